/*
 * Converts between P32 bytes and a pair of bitmaps. Files and memory share one reading path:
 * CheckedHeader compares the header with the total size, then ReadPair pulls records in chunks
 * through a callback, decodes them into two new images and hands those to the caller's bitmaps
 * last. Writing checks the two pictures' sizes, then sends the header and the encoded chunks to a
 * TOutputFile, which only the overload taking a file name commits itself.
 */
#include "p32/P32.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "p32/PictureMemory.h"
#include "platform/win/FileStream.h"

namespace qor {

namespace {

// Rows move between file and pictures in chunks of about this many bytes.
constexpr std::int64_t kChunkBytes = 1 << 20;

// Each byte is made unsigned before its shift, since a byte of 0x80 or more shifted by 24 would
// not fit a signed int. Four ff bytes give -1, which CheckedHeader refuses as a size.
std::int32_t GetLE32(const unsigned char* p) {
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

// Lowest byte first, the reverse of GetLE32: 258 is stored as 02 01 00 00.
void PutLE32(unsigned char* p, std::int32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(std::uint32_t(value) >> (8 * i));
}

std::string SizeText(const TP32Header& h) { return std::to_string(h.Width) + " x " + std::to_string(h.Height); }

// The header, checked against the size of the whole file.
TP32Header CheckedHeader(std::string_view head, std::int64_t fileSize, const std::string& name) {
    const std::string notP32 = name + " is not a P32 picture: ";
    // Has to come before GetLE32, which reads all 8 bytes without looking at the length.
    if (head.size() < std::size_t(kP32HeaderSize)) throw EP32Error(notP32 + "it is shorter than the 8-byte header");
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    const TP32Header h{GetLE32(bytes), GetLE32(bytes + 4)};
    if (h.Width < 0 || h.Height < 0) throw EP32Error(notP32 + "its size " + SizeText(h) + " is negative");
    const std::int64_t available = fileSize - kP32HeaderSize;
    // Bytes after the pixels are let be, but not after a picture without
    // pixels: that is the header of some other file (a BMP under 64 KiB).
    if (h.DataSize() == 0 && available > 0)
        throw EP32Error(notP32 + "a picture of " + SizeText(h) + " pixels is its 8-byte header alone, the file holds " +
                        std::to_string(available) + " more bytes");
    // Compared as unsigned because DataSize can pass the signed 64-bit range: 2147483647 x
    // 2147483647 pixels need almost 2^64 bytes. A 3 x 2 picture needs 24 bytes, so its file must
    // hold at least 32.
    if (std::uint64_t(available) < h.DataSize())
        throw EP32Error(notP32 + "a picture of " + SizeText(h) + " pixels needs " + std::to_string(h.DataSize()) +
                        " bytes of pixels, the file holds " + std::to_string(available));
    return h;
}

// A 24-bit picture of the header's size; null when the size is empty. The
// header was checked against the file, so the size is that of data that
// exists.
QImage PictureFor(const TP32Header& h, const std::string& name) {
    if (h.Width == 0 || h.Height == 0) return {};
    QImage picture = NewPicture(h.Width, h.Height, QImage::Format_RGB32);
    // Empty sizes have returned already, so null here means the picture could not be had. That
    // lets ReadPair take a null result as an empty picture.
    if (picture.isNull()) throw EP32Error(name + ": a picture of " + SizeText(h) + " pixels is too large to hold");
    return picture;
}

std::uint32_t* Row(QImage& picture, int y) { return reinterpret_cast<std::uint32_t*>(picture.scanLine(y)); }
const std::uint32_t* Row(const TBitmap& picture, int y) { return picture.ScanLine(y); }

// The alpha byte is repeated in red, green and blue by the multiplication: 0x80 becomes the grey
// 0xff808080.
void DecodeRow(const unsigned char* records, int width, std::uint32_t* colour, std::uint32_t* alpha) {
    for (int i = 0; i < width; ++i, records += kP32RecordSize) {
        colour[i] = 0xff000000u | std::uint32_t(records[0]) << 16 | std::uint32_t(records[1]) << 8 | records[2];
        alpha[i] = 0xff000000u | std::uint32_t(records[3]) * 0x010101u;
    }
}

// The alpha comes from the alpha picture's red channel.
void EncodeRow(const std::uint32_t* colour, const std::uint32_t* alpha, int width, unsigned char* records) {
    // The top byte of a colour pixel is dropped, and so are green and blue of an alpha pixel:
    // 0xff804020 in the alpha picture is stored as 0x80.
    for (int i = 0; i < width; ++i, records += kP32RecordSize) {
        records[0] = static_cast<unsigned char>(colour[i] >> 16);
        records[1] = static_cast<unsigned char>(colour[i] >> 8);
        records[2] = static_cast<unsigned char>(colour[i]);
        records[3] = static_cast<unsigned char>(alpha[i] >> 16);
    }
}

// A width of 1000 makes rows of 4000 bytes and so 262 rows a chunk. A row longer than a chunk
// still gives 1, without which the loops over the rows would never advance. The width must not be
// 0, as it divides; both callers deal with empty pictures first.
int RowsPerChunk(int width) { return int(std::max<std::int64_t>(1, kChunkBytes / (kP32RecordSize * width))); }

// Fills count bytes of pixel records, in order.
using TReadRecords = std::function<void(unsigned char* buffer, std::size_t count)>;

// Decodes the records after a checked header; the pictures change only once
// everything was read.
void ReadPair(const TP32Header& h, const TReadRecords& read, const std::string& name, TBitmap& colour,
              TBitmap& alpha) {
    QImage colourPicture = PictureFor(h, name), alphaPicture = PictureFor(h, name);
    if (!colourPicture.isNull()) {
        const int chunkRows = RowsPerChunk(h.Width);
        const std::size_t rowBytes = std::size_t(kP32RecordSize) * h.Width;
        // Limited to the picture's height, so a small picture does not take a whole chunk's
        // memory.
        std::vector<unsigned char> chunk(rowBytes * std::size_t(std::min(chunkRows, h.Height)));
        for (int top = 0; top < h.Height; top += chunkRows) {
            // The last chunk may be shorter: 600 rows at 262 a chunk are read as 262, 262 and 76.
            const int rows = std::min(chunkRows, h.Height - top);
            read(chunk.data(), rowBytes * std::size_t(rows));
            for (int j = 0; j < rows; ++j)
                DecodeRow(chunk.data() + rowBytes * std::size_t(j), h.Width, Row(colourPicture, top + j),
                          Row(alphaPicture, top + j));
        }
    }
    // An empty size comes straight here with two null images, without any call to read.
    colour.SetImage(colourPicture);
    alpha.SetImage(alphaPicture);
}

}  // namespace

void ReadP32(const std::string& fileName, TBitmap& colour, TBitmap& alpha) {
    RequireRegularInputFile(fileName);
    TFileStream in(fileName, fmOpenRead);
    char head[kP32HeaderSize];
    // May return fewer than 8 bytes; the count is passed on so that a short file gets the header
    // message.
    const std::size_t got = in.Read(head, sizeof head);
    const TP32Header h = CheckedHeader({head, got}, in.Size(), fileName);
    // The stream now stands just after the header, so the first call gets the first record.
    ReadPair(h, [&in](unsigned char* buffer, std::size_t count) { in.ReadBuffer(buffer, count); }, fileName, colour,
             alpha);
}

void DecodeP32(std::string_view bytes, TBitmap& colour, TBitmap& alpha, const std::string& name) {
    const TP32Header h = CheckedHeader(bytes.substr(0, kP32HeaderSize), std::int64_t(bytes.size()), name);
    std::size_t offset = kP32HeaderSize;
    ReadPair(h, [&](unsigned char* buffer, std::size_t count) {
        // Needs no bounds check of its own: CheckedHeader made sure that the pixels are there, and
        // the counts ReadPair asks for add up to exactly DataSize.
        std::memcpy(buffer, bytes.data() + offset, count);
        offset += count;
    }, name, colour, alpha);
}

void WriteP32(const std::string& fileName, const TBitmap& colour, const TBitmap& alpha) {
    TOutputFile out = OutputFileFor(fileName);
    WriteP32(out, colour, alpha);
    out.Commit();
}

void WriteP32(TOutputFile& out, const TBitmap& colour, const TBitmap& alpha) {
    const int width = colour.Width(), height = colour.Height();
    // A larger alpha picture is accepted, and only its top left part is used. An empty colour
    // picture passes with any alpha, because no row of it is read.
    if (!colour.Empty() && (alpha.Width() < width || alpha.Height() < height))
        throw EP32Error("The alpha picture (" + std::to_string(alpha.Width()) + " x " + std::to_string(alpha.Height()) +
                        ") is smaller than the image picture (" + std::to_string(width) + " x " +
                        std::to_string(height) + "); nothing was written to " + out.Name());
    unsigned char header[kP32HeaderSize];
    PutLE32(header, width);
    PutLE32(header + 4, height);
    // Written for an empty picture too: the resulting 8-byte file is one that CheckedHeader
    // accepts.
    out.Write(header, sizeof header);
    if (colour.Empty()) return;
    const int chunkRows = RowsPerChunk(width);
    const std::size_t rowBytes = std::size_t(kP32RecordSize) * width;
    std::vector<unsigned char> chunk(rowBytes * std::size_t(std::min(chunkRows, height)));
    for (int top = 0; top < height; top += chunkRows) {
        const int rows = std::min(chunkRows, height - top);
        for (int j = 0; j < rows; ++j)
            EncodeRow(Row(colour, top + j), Row(alpha, top + j), width, chunk.data() + rowBytes * std::size_t(j));
        out.Write(chunk.data(), rowBytes * std::size_t(rows));
    }
}

}  // namespace qor
