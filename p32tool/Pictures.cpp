#include "p32tool/Pictures.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <set>

#include "platform/win/Exceptions.h"
#include "platform/win/Paths.h"

namespace qor {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;  // the old OS/2 header with 16-bit sizes
const std::set<std::uint32_t> kInfoHeaderSizes = {kCoreHeaderSize, 40, 52, 56, 64, 108, 124};
const std::set<int> kBitCounts = {1, 4, 8, 16, 24, 32};

bool HasBmpExtension(const std::string& fileName) {
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || fileName.size() - dot != 4) return false;
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == "bmp";
}

std::uint32_t Le(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// A well-formed BMP header whose width or height is 0: a valid empty picture
// that Qt's reader refuses.
bool IsEmptyBmp(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    unsigned char h[kFileHeaderSize + 16] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const std::streamsize got = in.gcount();
    if (got < kFileHeaderSize + kCoreHeaderSize || h[0] != 'B' || h[1] != 'M') return false;
    const unsigned char* info = h + kFileHeaderSize;
    const std::uint32_t infoSize = Le(info, 4);
    if (!kInfoHeaderSizes.count(infoSize)) return false;
    if (infoSize == kCoreHeaderSize)
        return Le(info + 8, 2) == 1 && kBitCounts.count(int(Le(info + 10, 2))) &&
               (Le(info + 4, 2) == 0 || Le(info + 6, 2) == 0);
    if (got < kFileHeaderSize + 16) return false;
    return Le(info + 12, 2) == 1 && kBitCounts.count(int(Le(info + 14, 2))) &&
           (Le(info + 4, 4) == 0 || Le(info + 8, 4) == 0);
}

}  // namespace

TBitmap LoadPicture24(const std::string& fileName) {
    TBitmap picture;
    if (HasBmpExtension(fileName)) {
        const std::string host = ToHostPath(fileName);
        if (!std::ifstream(host, std::ios::binary)) throw EFOpenError(fileName);
        if (IsEmptyBmp(host)) return picture;
    }
    picture.LoadFromFile(fileName);
    picture.SetPixelFormat(pf24bit);
    return picture;
}

}  // namespace qor
