#pragma once
// P32 alpha pictures on disk: a signed 32-bit width and height (little
// endian), then width × height records of red, green, blue and alpha bytes,
// the top row first. No signature, no padding; colours are not premultiplied.
//
// In memory a P32 picture is a pair of 24-bit bitmaps of one size: the colour
// picture and the alpha picture, a grey whose red channel is the alpha.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/Bitmap.h"
#include "platform/win/Exceptions.h"
#include "platform/win/OutputFile.h"

namespace qor {

// A file that is not a P32 picture, or a pair the writer cannot write.
class EP32Error : public Exception {
    using Exception::Exception;
};

constexpr std::int64_t kP32HeaderSize = 8;
constexpr std::int64_t kP32RecordSize = 4;

struct TP32Header {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Bytes of pixel records the header promises; for sizes that are not
    // negative this fits 64 unsigned bits even at the largest.
    std::uint64_t DataSize() const {
        return std::uint64_t(kP32RecordSize) * std::uint32_t(Width) * std::uint32_t(Height);
    }
};

// Reads the pair from a file (Windows or host path). A file that cannot be
// opened raises EFOpenError, one that is no regular file EInputRefused; a
// header with a negative size, a file shorter than its header promises, an
// empty picture followed by more bytes (no P32 file: a small BMP reads as
// one), or a picture too large to hold raise EP32Error. On any failure
// colour and alpha keep what they held.
void ReadP32(const std::string& fileName, TBitmap& colour, TBitmap& alpha);
// The same from bytes in memory; name only goes into the messages.
void DecodeP32(std::string_view bytes, TBitmap& colour, TBitmap& alpha, const std::string& name = "data");

// Writes the pair, sized by the colour picture (also one 0 pixels wide or
// high), replacing the file whole or not at all. An alpha picture smaller
// than a colour picture with pixels raises EP32Error before the file is
// touched; an output that cannot be created or is refused raises
// EFCreateError, a failed write EOutputError.
void WriteP32(const std::string& fileName, const TBitmap& colour, const TBitmap& alpha);
// The same into an output the caller commits.
void WriteP32(TOutputFile& out, const TBitmap& colour, const TBitmap& alpha);

}  // namespace qor
