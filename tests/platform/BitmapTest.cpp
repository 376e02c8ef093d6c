// Bitmaps: sizes, transparency settings and picture files.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/win/Exceptions.h"
#include "tests/support/Pixels.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

using test::FromPicture;
using test::Picture;
using Rows = std::vector<std::string>;

// Each letter stands for one exact colour, so pictures compare without tolerance. Full red 'r' and
// widened red 'R' are kept apart: the largest 5-bit value, 31, shifted left by 3 gives 0xf8 and
// not 0xff.
const test::Legend kLegend = {{clWhite, '.'}, {clBlack, '#'}, {clRed, 'r'}, {clBlue, 'b'}, {clLime, 'g'},
                              {RGB(0x12, 0x34, 0x56), 'x'},
                              // 5-bit channels widen by a shift, as the system's own reader does
                              {RGB(0xf8, 0, 0), 'R'}, {RGB(0xf8, 0xf8, 0xf8), 'W'}, {RGB(0, 0, 0xf8), 'B'},
                              {RGB(0, 0xf8, 0), 'G'}};

// Writes the low byte first, as BMP headers need: the value 40 in 4 bytes becomes 28 00 00 00 in
// hex.
void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// A BMP file as another program writes it: the given depth and palette, rows
// bottom-up (or top-down with a negative height) and padded to 4 bytes.
std::string MakeBmp(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
                    const std::vector<std::vector<std::uint32_t>>& rows, bool topDown = false) {
    // Rounds the row up to whole 32-bit units. Three pixels of 24 bits are 72 bits, and (72 + 31)
    // / 32 = 3 units, or 12 bytes: 9 of pixels and 3 of padding.
    const int stride = ((width * bits + 31) / 32) * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes for each
    // palette entry, so a palette of six puts them at 78.
    const int offset = 14 + 40 + int(palette.size()) * 4;
    std::string out = "BM";
    Put(out, std::uint32_t(offset + stride * height), 4);
    Put(out, 0, 4);
    Put(out, std::uint32_t(offset), 4);
    Put(out, 40, 4);
    Put(out, std::uint32_t(width), 4);
    // A negative height marks top-down rows. The cast keeps its two's complement bits, so -2 is
    // written as 0xfffffffe.
    Put(out, std::uint32_t(topDown ? -height : height), 4);
    Put(out, 1, 2);
    Put(out, std::uint32_t(bits), 2);
    Put(out, 0, 4);
    Put(out, std::uint32_t(stride * height), 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    Put(out, std::uint32_t(palette.size()), 4);
    Put(out, 0, 4);
    for (std::uint32_t rgb : palette) Put(out, rgb, 4);  // 0x00RRGGBB is B, G, R, 0 in the file
    for (int i = 0; i < height; ++i) {
        // Callers give rows from top to bottom. For a bottom-up file of height 2, the first row
        // written is therefore rows[1].
        const auto& row = rows[std::size_t(topDown ? i : height - 1 - i)];
        std::string line;
        std::uint32_t acc = 0;
        int used = 0;
        for (std::uint32_t v : row) {
            if (bits >= 8) {
                Put(line, v, bits / 8);
                continue;
            }
            // Pixels under 8 bits are packed from the high end of the byte, so each value must fit
            // in its depth. The 4-bit row 0, 1, 2 gives byte 0x01, and the 2 left over is shifted
            // up to 0x20 after the loop.
            acc = (acc << bits) | v;
            used += bits;
            // The exact comparison works because the depths used here, 1 and 4, divide 8 evenly.
            if (used == 8) {
                line.push_back(char(acc));
                acc = 0;
                used = 0;
            }
        }
        if (used) line.push_back(char(acc << (8 - used)));
        // A row must not hold more pixels than width: the unsigned subtraction would wrap round to
        // a huge count.
        line.append(std::size_t(stride) - line.size(), '\0');
        out += line;
    }
    return out;
}

class BitmapFiles : public testing::Test {
protected:
    test::TempPrefix prefix;
    // Stores the file at its host path under the prefix but returns the C: path, because the
    // bitmap code under test is given Windows names.
    std::string Write(const std::string& name, const std::string& bytes) {
        test::WriteFile(prefix.Host(name), bytes);
        return "C:\\" + name;
    }
};

struct DepthCase {
    int bits;
    std::vector<std::uint32_t> palette;
    std::vector<std::vector<std::uint32_t>> rows;
};

const Rows kDepthPicture = {"r.b", "#gx"};

TEST_F(BitmapFiles, ReadsEveryCommonDepth) {
    const std::vector<std::uint32_t> palette = {0xff0000, 0xffffff, 0x0000ff, 0x000000, 0x00ff00, 0x123456};
    const DepthCase cases[] = {
        {1, {0xff0000, 0xffffff}, {{0, 1, 1}, {1, 0, 0}}},
        {4, palette, {{0, 1, 2}, {3, 4, 5}}},
        {8, palette, {{0, 1, 2}, {3, 4, 5}}},
        // 5-5-5: red 0x7c00, white 0x7fff, blue 0x001f, black, lime 0x03e0
        {16, {}, {{0x7c00, 0x7fff, 0x001f}, {0x0000, 0x03e0, 0x7fff}}},
        {24, {}, {{0xff0000, 0xffffff, 0x0000ff}, {0x000000, 0x00ff00, 0x123456}}},
        {32, {}, {{0xff0000, 0xffffff, 0x0000ff}, {0x000000, 0x00ff00, 0x123456}}},
    };
    // Matched to cases by index, so both arrays have to change together. The 16-bit case ends in
    // white because 0x123456 has no exact 5-bit form, and it expects the widened colours in
    // capitals.
    const Rows expected[] = {
        {"r..", ".rr"}, kDepthPicture, kDepthPicture, {"RWB", "#GW"}, kDepthPicture, kDepthPicture,
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const DepthCase& c = cases[i];
        const std::string name = Write("depth" + std::to_string(c.bits) + ".bmp", MakeBmp(3, 2, c.bits, c.palette, c.rows));
        TBitmap bitmap;
        bitmap.LoadFromFile(name);
        EXPECT_EQ(Picture(bitmap, kLegend), expected[i]) << c.bits << "-bit";
        // Everything below 32 bits is held as 24-bit after loading, whatever the depth of the
        // file.
        EXPECT_EQ(bitmap.PixelFormat(), c.bits == 32 ? pf32bit : pf24bit) << c.bits << "-bit";
    }
}

TEST_F(BitmapFiles, ReadsTopDownRows) {
    // The rows are not symmetric, so a reader that ignored the negative height would return them
    // swapped and fail.
    const std::string name = Write("topdown.bmp", MakeBmp(2, 2, 24, {}, {{0xff0000, 0}, {0xffffff, 0x0000ff}}, true));
    TBitmap bitmap;
    bitmap.LoadFromFile(name);
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{"r#", ".b"}));
}

TEST_F(BitmapFiles, RoundTripsThroughA24BitFile) {
    // Widths 1 to 5 cover every row padding.
    for (int width = 1; width <= 5; ++width) {
        TBitmap original(width, 3);
        // The products stay within a byte for these sizes, and no two pixels share a colour, so a
        // shifted, flipped or mirrored row would show up.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) original.Canvas().SetPixel(x, y, RGB(x * 40, y * 70, 255 - x * y));
        const std::string name = "C:\\round" + std::to_string(width) + ".bmp";
        original.SaveToFile(name);
        const std::string bytes = test::ReadFile(prefix.Host("round" + std::to_string(width) + ".bmp"));
        ASSERT_EQ(bytes.substr(0, 2), "BM");
        // Byte 28 is the low byte of the bit depth: 14 bytes of file header, then size, width,
        // height and planes.
        EXPECT_EQ(std::uint8_t(bytes[28]), 24);
        // The 54 bytes are the two headers without a palette. A row of width 1 takes (3 + 3) & ~3
        // = 4 bytes and one of width 5 takes 16, each times three rows.
        EXPECT_EQ(bytes.size(), 54u + std::size_t((width * 3 + 3) & ~3) * 3);
        TBitmap loaded;
        loaded.LoadFromFile(name);
        EXPECT_TRUE(loaded.SamePixels(original)) << "width " << width;
    }
}

TEST_F(BitmapFiles, A32BitBitmapIsWrittenWith32Bits) {
    TBitmap original = FromPicture({"rb", "gx"}, kLegend);
    original.SetPixelFormat(pf32bit);
    original.SaveToFile("C:\\deep.bmp");
    EXPECT_EQ(std::uint8_t(test::ReadFile(prefix.Host("deep.bmp"))[28]), 32);
    TBitmap loaded;
    loaded.LoadFromFile("C:\\deep.bmp");
    EXPECT_EQ(loaded.PixelFormat(), pf32bit);
    EXPECT_EQ(Picture(loaded, kLegend), (Rows{"rb", "gx"}));
}

TEST_F(BitmapFiles, OtherFormatsLoadByExtension) {
    QImage png(2, 1, QImage::Format_RGB32);
    png.setPixel(0, 0, 0xffff0000u);
    png.setPixel(1, 0, 0xff0000ffu);
    test::WriteFile(prefix.Host("pic.png"), "");
    ASSERT_TRUE(png.save(QString::fromStdString(prefix.Host("pic.png")), "PNG"));
    TBitmap bitmap;
    // The file was saved in lower case and is asked for in upper case, so finding it and
    // recognising its extension must both ignore case.
    bitmap.LoadFromFile("C:\\PIC.PNG");
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{"rb"}));
}

TEST_F(BitmapFiles, UnreadableFilesRaiseTheLibrarysErrors) {
    // The first file has the right extension and signature, so only its contents can be rejected.
    // The second exists, so the error has to come from its extension and not from a missing file.
    Write("garbage.bmp", "BMnot really a bitmap");
    Write("picture.xyz", "whatever");
    TBitmap bitmap;
    try {
        bitmap.LoadFromFile("C:\\missing.bmp");
        FAIL() << "no error for a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file C:\\missing.bmp");
    }
    try {
        bitmap.LoadFromFile("C:\\picture.xyz");
        FAIL() << "no error for an unknown extension";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
    }
    EXPECT_THROW(bitmap.LoadFromFile("C:\\garbage.bmp"), EInvalidGraphic);
    EXPECT_THROW(bitmap.SaveToFile("C:\\no such folder\\out.bmp"), EFCreateError);
    // None of the four failed calls may leave a half-loaded picture behind; the bitmap is as empty
    // as it began.
    EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap, ResizingKeepsOldPixelsAndWhitensNewOnes) {
    TBitmap bitmap = FromPicture({"rb", "g#"}, kLegend);
    bitmap.SetSize(3, 3);
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{"rb.", "g#.", "..."}));
    bitmap.SetSize(1, 1);
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{"r"}));
    // One side of zero is enough to make the bitmap empty, even with a height of 5.
    bitmap.SetSize(0, 5);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap, CopiesAreIndependentAndKeepTheirOwnCanvas) {
    TBitmap original = FromPicture({"rr"}, kLegend);
    original.Transparent = true;
    original.SetTransparentColor(clRed);
    TBitmap copy = original;
    // Drawing through the copy's canvas must change the copy alone. A canvas still bound to the
    // original would turn the original's pixel blue. The assignment further down checks the same
    // for a bitmap that already existed.
    copy.Canvas().SetPixel(0, 0, clBlue);
    EXPECT_EQ(original.Pixel(0, 0), clRed);
    EXPECT_EQ(copy.Pixel(0, 0), clBlue);
    EXPECT_TRUE(copy.Transparent);
    EXPECT_EQ(copy.TransparentColor(), clRed);
    TBitmap assigned;
    assigned = copy;
    assigned.Canvas().SetPixel(1, 0, clBlue);
    EXPECT_EQ(copy.Pixel(1, 0), clRed);
}

}  // namespace
}  // namespace qor
