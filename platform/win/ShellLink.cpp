#include "platform/win/ShellLink.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>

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

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1251 bytes 0x80-0xBF; 0xC0-0xFF are А-я in Unicode order. 0x98 is
// undefined there and stands for U+0098, as Windows maps it.
constexpr std::array<char16_t, 64> kWindows1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  //
};

// The code point at text[i], advancing i past it. A malformed sequence gives
// U+FFFD and only its first byte is consumed.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || lead > 0xF4) return kReplacement;
    char32_t code = lead & (0x3F >> extra);
    std::size_t k = i;
    for (int n = 0; n < extra; ++n, ++k) {
        if (k >= text.size() || (byte(k) & 0xC0) != 0x80) return kReplacement;
        code = (code << 6) | (byte(k) & 0x3F);
    }
    constexpr std::array<char32_t, 4> kShortest = {0, 0x80, 0x800, 0x10000};
    if (code < kShortest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
    i = k;
    return code;
}

char ToWindows1251(char32_t code) {
    if (code < 0x80) return static_cast<char>(code);
    if (code >= 0x0410 && code <= 0x044F) return static_cast<char>(0xC0 + (code - 0x0410));
    const auto* found = std::find(kWindows1251High.begin(), kWindows1251High.end(), code);
    return found == kWindows1251High.end() ? '?' : static_cast<char>(0x80 + (found - kWindows1251High.begin()));
}

std::string ToAnsi(std::string_view utf8) {
    std::string ansi;
    for (std::size_t i = 0; i < utf8.size();) ansi += ToWindows1251(NextCodePoint(utf8, i));
    return ansi;
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t code = NextCodePoint(utf8, i);
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return units;
}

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
    const std::u16string name = ToUtf16(description);
    if (name.size() > 0xFFFF) return E_FAIL;  // the string's count is 16 bits wide

    LinkWriter out;
    WriteHeader(out);
    WriteLinkInfo(out, ToAnsi(target), ToUtf16(target));
    out.U16(static_cast<std::uint32_t>(name.size()));
    out.Utf16(name);
    out.U32(0);  // terminal block
    return WriteWhole(ToHostPath(linkFile), out.Result()) ? S_OK : E_FAIL;
}

}  // namespace qor
