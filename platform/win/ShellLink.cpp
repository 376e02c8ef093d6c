#include "platform/win/ShellLink.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "platform/win/CodePage.h"
#include "platform/win/Paths.h"

namespace qor {
namespace {

// Shell Link binary format: header, link info, one string, terminal block.
constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::array<std::uint8_t, 16> kLinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
constexpr std::uint32_t kIsUnicode = 0x80;
constexpr std::uint32_t kFileAttributeNormal = 0x80;
constexpr std::uint32_t kShowNormal = 1;

// The long link info header carries the Unicode path offsets too.
constexpr std::uint32_t kLinkInfoHeaderSize = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr std::uint32_t kVolumeIdSize = 0x11;  // four fields and the empty label
constexpr std::uint32_t kVolumeLabelOffset = 0x10;
constexpr std::uint32_t kDriveFixed = 3;
constexpr std::uint32_t kVolumeSerial = 0x51C0D15C;

// Little-endian output, as every field of the format is.
class LinkWriter {
public:
    void U16(std::uint32_t value) { Put(value, 2); }
    void U32(std::uint32_t value) { Put(value, 4); }
    void Zeros(std::size_t count) { bytes_.append(count, '\0'); }
    void Bytes(const std::array<std::uint8_t, 16>& bytes) { bytes_.append(bytes.begin(), bytes.end()); }
    void AnsiZ(std::string_view text) {
        bytes_ += text;
        bytes_ += '\0';
    }
    void Utf16(std::u16string_view text) {
        for (char16_t unit : text) U16(unit);
    }
    void Utf16Z(std::u16string_view text) {
        Utf16(text);
        U16(0);
    }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    const std::string& Result() const { return bytes_; }

private:
    void Put(std::uint32_t value, int size) {
        for (int k = 0; k < size; ++k) bytes_ += static_cast<char>((value >> (8 * k)) & 0xFF);
    }
    std::string bytes_;
};

void WriteHeader(LinkWriter& out) {
    out.U32(kHeaderSize);
    out.Bytes(kLinkClsid);
    out.U32(kHasLinkInfo | kHasName | kIsUnicode);
    out.U32(kFileAttributeNormal);
    out.Zeros(3 * 8);  // creation, access and write times: unknown
    out.U32(0);        // file size
    out.U32(0);        // icon index
    out.U32(kShowNormal);
    out.U16(0);        // hot key
    out.Zeros(2 + 4 + 4);
}

// The target as local base path on a fixed drive; the common path suffix is
// empty. Offsets count from the start of the link info.
void WriteLinkInfo(LinkWriter& out, const std::string& ansiPath, const std::u16string& unicodePath) {
    const std::uint32_t basePath = kLinkInfoHeaderSize + kVolumeIdSize;
    const std::uint32_t suffix = basePath + static_cast<std::uint32_t>(ansiPath.size() + 1);
    const std::uint32_t basePathUnicode = suffix + 1;
    const std::uint32_t suffixUnicode = basePathUnicode + static_cast<std::uint32_t>(2 * (unicodePath.size() + 1));
    const std::uint32_t size = suffixUnicode + 2;

    out.U32(size);
    out.U32(kLinkInfoHeaderSize);
    out.U32(kVolumeIdAndLocalBasePath);
    out.U32(kLinkInfoHeaderSize);  // the volume id follows the header
    out.U32(basePath);
    out.U32(0);  // no network location
    out.U32(suffix);
    out.U32(basePathUnicode);
    out.U32(suffixUnicode);

    out.U32(kVolumeIdSize);
    out.U32(kDriveFixed);
    out.U32(kVolumeSerial);
    out.U32(kVolumeLabelOffset);
    out.AnsiZ("");

    out.AnsiZ(ansiPath);
    out.AnsiZ("");
    out.Utf16Z(unicodePath);
    out.Utf16Z(u"");
}

bool WriteWhole(const std::string& hostPath, const std::string& bytes) {
    std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (file) return true;
    std::remove(hostPath.c_str());  // a half-written link is worse than none
    return false;
}

}  // namespace

int CreateShortcut(const std::string& target, const std::string& linkFile, const std::string& description) {
    const std::u16string name = Utf8ToUtf16(description);
    if (name.size() > 0xFFFF) return E_FAIL;  // the string's count is 16 bits wide

    LinkWriter out;
    WriteHeader(out);
    WriteLinkInfo(out, Utf8ToWindows1251(target), Utf8ToUtf16(target));
    out.U16(static_cast<std::uint32_t>(name.size()));
    out.Utf16(name);
    out.U32(0);  // terminal block
    return WriteWhole(ToHostPath(linkFile), out.Result()) ? S_OK : E_FAIL;
}

}  // namespace qor
