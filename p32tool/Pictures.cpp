#include "p32tool/Pictures.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>

#include "platform/win/Exceptions.h"
#include "platform/win/OutputFile.h"
#include "platform/win/Paths.h"

namespace qor {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;  // the old OS/2 header with 16-bit sizes
constexpr int kPixelOffsetAt = 10;
const std::set<std::uint32_t> kInfoHeaderSizes = {kCoreHeaderSize, 40, 52, 56, 64, 108, 124};
const std::set<int> kBitCounts = {1, 4, 8, 16, 24, 32};
// Compressions whose rows have a fixed length: none, and the bit-field masks.
const std::set<std::uint32_t> kFixedRowCompressions = {0, 3, 6};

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

// What a BMP's headers say about its pixels.
struct TBmpLayout {
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // rows, whichever way they run
    int BitCount = 0;
    std::uint32_t Compression = 0;
    std::int64_t PixelOffset = 0;
    std::int64_t ImageSize = 0;  // as the header gives it; 0 for "not said"
    std::int64_t FileSize = 0;   // of the file itself

    bool Empty() const { return Width == 0 || Height == 0; }
    // Whether the file holds all the bytes the pixels take after their
    // offset; for compressed rows, all that the header promises.
    bool PixelsWhole() const {
        const std::int64_t available = FileSize - PixelOffset;
        if (available <= 0) return false;
        if (!kFixedRowCompressions.count(Compression)) return ImageSize <= available;
        // Row bytes times rows, compared without overflow.
        const std::int64_t rowBytes = (Width * BitCount + 31) / 32 * 4;
        return rowBytes <= available / Height;
    }
};

// The layout of a BMP whose headers are of a kind the tool knows; nothing
// for anything else, which the platform's reader then judges.
std::optional<TBmpLayout> ReadBmpLayout(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary | std::ios::ate);
    const std::int64_t fileSize = in.tellg();
    in.seekg(0);
    unsigned char h[kFileHeaderSize + 24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const std::streamsize got = in.gcount();
    if (got < kFileHeaderSize + kCoreHeaderSize || h[0] != 'B' || h[1] != 'M') return std::nullopt;
    const unsigned char* info = h + kFileHeaderSize;
    const std::uint32_t infoSize = Le(info, 4);
    if (!kInfoHeaderSizes.count(infoSize)) return std::nullopt;
    TBmpLayout layout;
    layout.FileSize = fileSize;
    layout.PixelOffset = Le(h + kPixelOffsetAt, 4);
    if (infoSize == kCoreHeaderSize) {
        if (Le(info + 8, 2) != 1) return std::nullopt;
        layout.Width = Le(info + 4, 2);
        layout.Height = Le(info + 6, 2);
        layout.BitCount = int(Le(info + 10, 2));
    } else {
        if (got < kFileHeaderSize + 24 || Le(info + 12, 2) != 1) return std::nullopt;
        layout.Width = std::int32_t(Le(info + 4, 4));
        layout.Height = std::abs(std::int64_t(std::int32_t(Le(info + 8, 4))));
        layout.BitCount = int(Le(info + 14, 2));
        layout.Compression = Le(info + 16, 4);
        layout.ImageSize = Le(info + 20, 4);
    }
    if (!kBitCounts.count(layout.BitCount) || layout.Width < 0) return std::nullopt;
    return layout;
}

// A BMP cut short would load with whatever memory held where its rows are
// missing.
void RequireWholePixels(const TBmpLayout& bmp, const std::string& fileName) {
    if (bmp.PixelsWhole()) return;
    throw EInvalidGraphic(fileName + ": file cut short (its " + std::to_string(bmp.FileSize) +
                          " bytes do not hold the pixels of a picture of " + std::to_string(bmp.Width) + " x " +
                          std::to_string(bmp.Height) + " from byte " + std::to_string(bmp.PixelOffset) + " on)");
}

}  // namespace

TBitmap LoadPicture24(const std::string& fileName) {
    const std::string host = ToHostPath(fileName);
    RequireRegularInputFile(fileName);
    TBitmap picture;
    if (HasBmpExtension(fileName)) {
        if (!std::ifstream(host, std::ios::binary)) throw EFOpenError(fileName);
        if (const auto bmp = ReadBmpLayout(host)) {
            // A valid picture without pixels, which Qt's reader refuses.
            if (bmp->Empty()) {
                picture.SetSize(int(bmp->Width), int(bmp->Height));
                return picture;
            }
            RequireWholePixels(*bmp, fileName);
        }
    }
    picture.LoadFromFile(fileName);
    picture.SetPixelFormat(pf24bit);
    return picture;
}

}  // namespace qor
