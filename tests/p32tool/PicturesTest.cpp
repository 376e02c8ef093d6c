// Pictures the tool loads: hand-made BMPs of every depth, bottom-up and
// top-down, BMPs of width or height 0, PNG by extension, and the files it
// must refuse. Whatever the depth, the result is a 24-bit picture.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "p32tool/Pictures.h"
#include "platform/win/Exceptions.h"
#include "platform/win/OutputFile.h"
#include "platform/win/Paths.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

using Grid = std::vector<std::vector<TColor>>;

// Writes the low byte first, as BMP fields are stored: 0x1234 in two bytes becomes 34 12. Higher
// bytes that don't fit are dropped.
void Put(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// A BMP with a BITMAPINFOHEADER. Depths up to 8 get a palette of the
// picture's colours; 16 bits are 5-5-5.
std::string MakeBmp(const Grid& rows, int bits, bool topDown) {
    // The first row sets the width, so all rows must be equally long. An empty grid gives 0 × 0,
    // and a grid of three empty rows gives 0 × 3.
    const int height = int(rows.size()), width = height ? int(rows[0].size()) : 0;
    // Colours enter in order of first appearance. The caller must keep to 2 to the power of bits
    // different colours, as an index beyond that would spill into its neighbour's bits.
    std::vector<TColor> palette;
    if (bits <= 8)
        for (const auto& row : rows)
            for (TColor c : row)
                if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    // The search succeeds for each pixel, because the palette was gathered from these same rows.
    const auto index = [&](TColor c) { return std::uint32_t(std::find(palette.begin(), palette.end(), c) - palette.begin()); };
    std::string pixels;
    for (int j = 0; j < height; ++j) {
        // Bottom-up files begin with the last row: with two rows, j = 0 takes row 1.
        const auto& row = rows[std::size_t(topDown ? j : height - 1 - j)];
        std::string line;
        std::uint32_t acc = 0;
        int used = 0;
        for (TColor c : row) {
            const std::uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            if (bits <= 8) {
                // The leftmost pixel ends up in the highest bits: at 4 bits, indices 1 and 2 make
                // 0x12. Depths 1, 4 and 8 all divide 8, so used meets 8 exactly.
                acc = acc << bits | index(c);
                used += bits;
                if (used == 8) line.push_back(char(acc)), acc = 0, used = 0;
            } else if (bits == 16) {
                // Each channel loses its low three bits: RGB(248, 200, 8) becomes 31, 25 and 1,
                // stored as 0x7F21.
                Put(line, (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3), 2);
            } else {
                // In the file the order is blue, green, red; at 32 bits a fourth byte of zero
                // follows.
                Put(line, b | g << 8 | r << 16, bits / 8);
            }
        }
        // A byte begun but not filled is moved up to the high bits: three 1-bit pixels 0, 1, 1
        // give 3, shifted by 5 to 0x60.
        if (used) line.push_back(char(acc << (8 - used)));
        // Rows are padded to a multiple of four bytes: 9 bytes get 3 more, and 12 get none thanks
        // to the outer remainder.
        line.append((4 - line.size() % 4) % 4, '\0');
        pixels += line;
    }
    // File header, info header and four bytes for each palette entry: six colours put the pixels
    // at 54 + 24 = 78.
    const std::uint32_t offset = 14 + 40 + 4 * std::uint32_t(palette.size());
    std::string out = "BM";
    Put(out, offset + std::uint32_t(pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    Put(out, 40, 4);
    Put(out, std::uint32_t(width), 4);
    // A negative height, stored in two's complement, marks the rows as top-down.
    Put(out, std::uint32_t(topDown ? -height : height), 4);
    Put(out, 1, 2);
    Put(out, std::uint32_t(bits), 2);
    Put(out, 0, 4);
    Put(out, std::uint32_t(pixels.size()), 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, std::uint32_t(palette.size()), 4);
    Put(out, 0, 4);
    // Palette entries are blue, green, red and a zero byte, the reverse of the channel order in a
    // TColor.
    for (TColor c : palette) Put(out, std::uint32_t(GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16), 4);
    return out + pixels;
}

// The counterpart of MakeBmp's input: the top row comes first whatever the file's row order, so
// the result compares directly with the grid.
Grid Colours(const TBitmap& picture) {
    Grid rows(std::size_t(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) rows[std::size_t(y)].push_back(picture.Pixel(x, y));
    return rows;
}

class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override { EnsurePrefix(); }
    std::string Write(const std::string& name, const std::string& bytes) {
        test::WriteFile(prefix.Host(name), bytes);
        return "C:\\" + name;
    }
    test::TempPrefix prefix;
};

TEST_F(PicturesTest, BmpsOfEveryDepthLoadAt24Bits) {
    // The two rows differ, so a picture loaded upside down fails. Rows of three pixels leave a
    // part-filled byte at 1 and 4 bits, and need padding at each depth but 32.
    const Grid twoColours = {{clBlack, clWhite, clWhite}, {clWhite, clBlack, clBlack}};
    const Grid sixColours = {{clRed, clLime, clBlue}, {clWhite, clBlack, RGB(248, 200, 8)}};
    // Five bits a channel: the low three bits of a channel are zero.
    const Grid sixColours16 = {{RGB(248, 0, 0), RGB(0, 248, 0), RGB(0, 0, 248)}, {RGB(248, 248, 248), clBlack, RGB(248, 200, 8)}};
    struct Case {
        int bits;
        const Grid& picture;
    };
    for (const Case& c : {Case{1, twoColours}, Case{4, sixColours}, Case{8, sixColours}, Case{16, sixColours16},
                          Case{24, sixColours}, Case{32, sixColours}})
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(c.bits) + (topDown ? " bits, top-down" : " bits, bottom-up"));
            const TBitmap loaded = LoadPicture24(Write("p.bmp", MakeBmp(c.picture, c.bits, topDown)));
            EXPECT_EQ(Colours(loaded), c.picture);
            EXPECT_EQ(loaded.PixelFormat(), pf24bit);
        }
}

TEST_F(PicturesTest, BmpsOfWidthOrHeightZeroAreEmptyPictures) {
    const TBitmap threeRows = LoadPicture24(Write("0x3.bmp", MakeBmp(Grid{{}, {}, {}}, 24, false)));
    EXPECT_EQ(threeRows.Width(), 0);  // no pixels, yet its height as the file gives it
    EXPECT_EQ(threeRows.Height(), 3);
    EXPECT_TRUE(LoadPicture24(Write("w0.bmp", MakeBmp(Grid{{}, {}, {}}, 24, false))).Empty());  // 0 × 3
    EXPECT_TRUE(LoadPicture24(Write("h0.bmp", MakeBmp(Grid{}, 24, false))).Empty());            // 0 × 0
    std::string wideNoRows = MakeBmp(Grid{{clRed, clRed}}, 8, false);
    // Byte 22 is the low byte of the height, after the 14-byte file header and the header's size
    // and width fields. The pixel row stays in the file.
    wideNoRows[22] = 0;  // height 0, width 2
    EXPECT_TRUE(LoadPicture24(Write("h0w2.bmp", wideNoRows)).Empty());
    std::string core = "BM";  // the old 12-byte header, 4 × 0 at 24 bits
    // Offset and size are both 26, that is 14 + 12 with no pixels behind. This header holds width
    // and height in two bytes each.
    Put(core, 26, 4), Put(core, 0, 4), Put(core, 26, 4), Put(core, 12, 4);
    Put(core, 4, 2), Put(core, 0, 2), Put(core, 1, 2), Put(core, 24, 2);
    EXPECT_TRUE(LoadPicture24(Write("core.bmp", core)).Empty());
}

TEST_F(PicturesTest, PngLoadsByExtension) {
    QImage png(2, 1, QImage::Format_ARGB32);
    png.setPixel(0, 0, 0x80ff0000u);  // half-transparent red: the colour is kept, the alpha dropped
    png.setPixel(1, 0, 0xff00ff00u);
    ASSERT_TRUE(png.save(QString::fromStdString(prefix.Host("p.png"))));
    EXPECT_EQ(Colours(LoadPicture24("C:\\p.png")), (Grid{{clRed, clLime}}));
}

// Pixels missing at the end, or an offset beyond the file, would load as
// whatever memory held: every cut of a BMP of each depth is refused.
TEST_F(PicturesTest, RefusesBmpsCutShort) {
    const Grid picture = {{clRed, clLime, clBlue, clWhite, clBlack}, {clBlack, clWhite, clRed, clRed, clRed}};
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        const std::string whole = MakeBmp(picture, bits, false);
        std::string offsetPastTheEnd = whole;
        // Bytes 10 to 13 hold the pixel offset. These files are far below 64 KB, so setting the
        // lower two is enough.
        offsetPastTheEnd[10] = char(whole.size());  // the pixels start where the file ends
        offsetPastTheEnd[11] = char(whole.size() >> 8);
        std::vector<std::string> cut = {offsetPastTheEnd};
        // The cuts begin after both headers and run through palette, pixels and final padding, so
        // even one missing padding byte is refused.
        for (std::size_t n = 14 + 40; n < whole.size(); ++n) cut.push_back(whole.substr(0, n));
        for (const std::string& bytes : cut) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(bytes.size()) + " bytes");
            try {
                LoadPicture24(Write("cut.bmp", bytes));
                ADD_FAILURE() << "loaded";
            } catch (const EInvalidGraphic& e) {
                // Searching backwards from position 0 can match at the start only, so this tests
                // how the message begins.
                EXPECT_EQ(std::string(e.what()).rfind("C:\\cut.bmp: file cut short", 0), 0u) << e.what();
            }
        }
        // The control case: without it, a loader that refused every file would pass.
        EXPECT_NO_THROW(LoadPicture24(Write("whole.bmp", whole)));  // the uncut file loads
    }
}

TEST_F(PicturesTest, AFifoIsRefusedRatherThanWaitedOn) {
    // No one writes to this FIFO, so a loader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(prefix.Host("fifo.bmp").c_str(), 0644), 0);
    EXPECT_THROW(LoadPicture24("C:\\fifo.bmp"), EInputRefused);
}

TEST_F(PicturesTest, RefusesWhatIsNoPicture) {
    EXPECT_THROW(LoadPicture24("C:\\missing.bmp"), EFOpenError);
    EXPECT_THROW(LoadPicture24(Write("junk.bmp", "this is no bitmap")), EInvalidGraphic);
    // Twenty bytes keep the BM mark but end within the info header, earlier than the cuts of the
    // test above.
    EXPECT_THROW(LoadPicture24(Write("short.bmp", MakeBmp(Grid{{clRed}}, 24, false).substr(0, 20))), EInvalidGraphic);
    EXPECT_THROW(LoadPicture24(Write("p.xyz", "whatever")), EInvalidGraphic);
}

}  // namespace
}  // namespace qor
