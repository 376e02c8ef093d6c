// The P32 file: its exact bytes, round trips, the writer's refusal of a
// small alpha picture, and hostile files that must be refused without
// reading past their end or touching the pictures.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "p32/P32.h"
#include "platform/gfx/Canvas.h"
#include "platform/win/OutputFile.h"
#include "platform/win/Paths.h"
#include "tests/platform/FullDisk.h"
#include "tests/support/Pixels.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

using test::Filled;
using test::ReadFile;
using test::WriteFile;

// Checks the P32 file from both sides: the bytes WriteP32 produces and what ReadP32 and DecodeP32
// accept or refuse. Bytes, Le32 and Header build files by hand, so the layout is tested
// independently of the writer, while Sample supplies pictures for round trips. A file is an
// eight-byte header of width and height, then four bytes for each pixel. Reading tests often start
// from filled pictures, to show that success replaces them whole and failure leaves them alone.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

// Lowest byte first: 0x10000 becomes 00 00 01 00 and -1 becomes FF FF FF FF. Negative sizes can
// thus be written as a damaged file would hold them.
std::string Le32(std::int32_t v) {
    return Bytes({int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff), int((std::uint32_t(v) >> 24) & 0xff)});
}

std::string Header(std::int32_t width, std::int32_t height) { return Le32(width) + Le32(height); }

// A colour picture of distinct pixels and a grey alpha picture to go with it.
struct Pair {
    TBitmap colour, alpha;
};

Pair Sample(int width, int height) {
    Pair p{TBitmap(width, height), TBitmap(width, height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            p.colour.Canvas().SetPixel(x, y, RGB(10 * x + 1, 20 * y + 2, 3 * x + 7 * y));
            // The factors make the alpha change along rows and columns: pixel (2, 1) has 74 + 91 =
            // 165.
            const int a = (x * 37 + y * 91) & 0xff;
            p.alpha.Canvas().SetPixel(x, y, RGB(a, a, a));
        }
    return p;
}

class P32FormatTest : public ::testing::Test {
protected:
    void SetUp() override { EnsurePrefix(); }
    // Gives the host path of a file in the test's own prefix, so the tests can reach it with plain
    // file functions as well as with the P32 ones.
    std::string Path(const std::string& name) const { return prefix.Host(name); }

    test::TempPrefix prefix;
};

TEST_F(P32FormatTest, OnePixelIsTwelveBytes) {
    Pair p{Filled(1, 1, RGB(10, 20, 30)), Filled(1, 1, RGB(40, 40, 40))};
    WriteP32(Path("one.p32"), p.colour, p.alpha);
    // Width 1 and height 1, then red, green, blue and alpha: 10, 20, 30 and 40 in hexadecimal.
    EXPECT_EQ(ReadFile(Path("one.p32")), Bytes({1, 0, 0, 0, 1, 0, 0, 0, 0x0A, 0x14, 0x1E, 0x28}));
}

TEST_F(P32FormatTest, RecordsRunRowByRowFromTheTopLeft) {
    const Pair p = Sample(3, 2);
    WriteP32(Path("p.p32"), p.colour, p.alpha);
    const std::string bytes = ReadFile(Path("p.p32"));
    ASSERT_EQ(bytes.size(), 8u + 4 * 3 * 2);
    EXPECT_EQ(bytes.substr(0, 8), Header(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Pixel (2, 1) of the 3 by 2 picture is record 5 and starts at byte 8 + 4 * 5 = 28.
            const std::size_t at = 8 + 4 * std::size_t(y * 3 + x);
            const TColor c = p.colour.Pixel(x, y);
            EXPECT_EQ(std::uint8_t(bytes[at]), GetRValue(c));
            EXPECT_EQ(std::uint8_t(bytes[at + 1]), GetGValue(c));
            EXPECT_EQ(std::uint8_t(bytes[at + 2]), GetBValue(c));
            EXPECT_EQ(std::uint8_t(bytes[at + 3]), GetRValue(p.alpha.Pixel(x, y)));
        }
}

TEST_F(P32FormatTest, EmptyPicturesAreEightByteFiles) {
    WriteP32(Path("empty.p32"), TBitmap(), TBitmap());
    EXPECT_EQ(ReadFile(Path("empty.p32")), Header(0, 0));

    for (const auto& [w, h] : {std::pair{0, 5}, {5, 0}, {0, 0}}) {
        WriteFile(Path("zero.p32"), Header(w, h));
        // Starting with 16 pixels shows that a valid empty file replaces the old pictures and does
        // not just leave them.
        Pair p = Sample(4, 4);
        ReadP32(Path("zero.p32"), p.colour, p.alpha);
        EXPECT_TRUE(p.colour.Empty()) << w << " x " << h;
        EXPECT_TRUE(p.alpha.Empty()) << w << " x " << h;
    }
}

// W and H go into the header as the picture has them, also when one is 0;
// such a file still reads as empty pictures.
TEST_F(P32FormatTest, APictureWithoutPixelsKeepsItsSize) {
    for (const auto& [w, h] : {std::pair{0, 3}, {3, 0}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const TBitmap colour(w, h);
        // The header can only carry the size if the bitmap keeps it without pixels, so this is
        // settled before the writer is tested.
        ASSERT_EQ(colour.Width(), w);
        ASSERT_EQ(colour.Height(), h);
        // An alpha of 0 by 0 is accepted even beside a width of 3, since there is no pixel that
        // would need an alpha value.
        WriteP32(Path("size.p32"), colour, TBitmap());
        EXPECT_EQ(ReadFile(Path("size.p32")), Header(w, h));
        Pair p = Sample(4, 4);
        ReadP32(Path("size.p32"), p.colour, p.alpha);
        EXPECT_TRUE(p.colour.Empty());
        EXPECT_TRUE(p.alpha.Empty());
    }
    EXPECT_EQ(ReadFile(Path("size.p32")).size(), 8u);
}

// P32 files have no signature: what marks another file is a header whose
// pixels the file cannot hold, or, for a picture without pixels, bytes after
// the header. A BMP under 64 KiB reads as a picture "BM.." wide and 0 high.
TEST_F(P32FormatTest, OtherFilesAreNoP32Pictures) {
    Filled(2, 2, clRed).SaveToFile(Path("small.bmp"));
    const std::string cases[] = {
        ReadFile(Path("small.bmp")),
        Header(0, 0) + "x",
        Header(0, 3) + std::string(12, '\0'),
        std::string(20, '\0'),
        "plain text, no picture",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        WriteFile(Path("other.p32"), bytes);
        Pair p = Sample(3, 3);
        const Pair before = p;
        try {
            ReadP32(Path("other.p32"), p.colour, p.alpha);
            ADD_FAILURE() << "read without error";
        } catch (const EP32Error& e) {
            // The reader adds the path to its message; DecodeP32 below gets only bytes and must
            // refuse the same contents.
            EXPECT_NE(std::string(e.what()).find(Path("other.p32") + " is not a P32 picture"), std::string::npos)
                << e.what();
        }
        EXPECT_THROW(DecodeP32(bytes, p.colour, p.alpha), EP32Error);
        EXPECT_TRUE(p.colour.SamePixels(before.colour));
    }
}

// The writer runs into a file size limit halfway. The old contents must survive, so a failed write
// cannot have gone straight into the target file.
TEST_F(P32FormatTest, AFailedWriteKeepsTheOldFile) {
    WriteFile(Path("keep.p32"), "old contents");
    const Pair p = Sample(8, 8);
    try {
        // The picture needs 8 + 4 * 64 = 264 bytes, far above the limit of 64. The limit lives
        // inside the try block, so it is gone before the checks below.
        test::FileSizeLimit limit(64);
        WriteP32(Path("keep.p32"), p.colour, p.alpha);
        ADD_FAILURE() << "written beyond the limit";
    } catch (const EOutputError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file " + Path("keep.p32") + ": File too large");
    }
    EXPECT_EQ(ReadFile(Path("keep.p32")), "old contents");
    // Looks for a leftover partial file. The kept file does not match, because the search includes
    // a dot before its name.
    for (const auto& entry : std::filesystem::directory_iterator(prefix.Host("")))
        EXPECT_EQ(entry.path().filename().string().find(".keep.p32"), std::string::npos) << "left behind";
}

// Colours must be stored as they are, not multiplied by alpha: at alpha 0 a multiplied colour
// would be lost for good.
TEST_F(P32FormatTest, RoundTripKeepsColourUnderFullTransparency) {
    Pair written = Sample(17, 9);
    written.alpha.Canvas().Brush.Color = clBlack;
    // Covers the left 5 of 17 columns over the full height of 9.
    written.alpha.Canvas().FillRect({0, 0, 5, 9});  // alpha 0 over colours that must survive
    WriteP32(Path("rt.p32"), written.colour, written.alpha);

    Pair read;
    ReadP32(Path("rt.p32"), read.colour, read.alpha);
    EXPECT_TRUE(read.colour.SamePixels(written.colour));
    EXPECT_TRUE(read.alpha.SamePixels(written.alpha));
    EXPECT_EQ(read.colour.PixelFormat(), pf24bit);
    EXPECT_EQ(read.alpha.PixelFormat(), pf24bit);
}

// The writer takes one channel of the alpha picture and the reader puts it into all three, so pure
// red comes back as white.
TEST_F(P32FormatTest, AlphaComesFromTheRedChannelAndReadsBackGrey) {
    const TBitmap colour = Filled(2, 2, RGB(1, 2, 3));
    WriteP32(Path("red.p32"), colour, Filled(2, 2, RGB(255, 0, 0)));
    const std::string bytes = ReadFile(Path("red.p32"));
    // The alpha is the fourth byte of each record: offsets 11, 15, 19 and 23 in this 24-byte file.
    for (std::size_t at = 8 + 3; at < bytes.size(); at += 4) EXPECT_EQ(std::uint8_t(bytes[at]), 255);

    TBitmap c, a;
    ReadP32(Path("red.p32"), c, a);
    EXPECT_TRUE(a.SamePixels(Filled(2, 2, clWhite)));
}

// The colour picture sets the size. From the 6 by 6 alpha the top left 2 by 3 pixels are used,
// unscaled.
TEST_F(P32FormatTest, LargerAlphaIsCutToTheColourPicture) {
    const Pair big = Sample(6, 6);
    WriteP32(Path("cut.p32"), Filled(2, 3, clRed), big.alpha);
    TBitmap c, a;
    ReadP32(Path("cut.p32"), c, a);
    ASSERT_EQ(a.Width(), 2);
    ASSERT_EQ(a.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(a.Pixel(x, y), big.alpha.Pixel(x, y));
}

TEST_F(P32FormatTest, WriterRefusesASmallerAlphaAndLeavesTheFileAlone) {
    WriteFile(Path("keep.p32"), "old contents");
    // One column short, one row short and no pixels at all: each leaves some colour pixel without
    // an alpha value.
    for (const auto& [w, h] : {std::pair{3, 4}, {4, 3}, {0, 0}}) {
        EXPECT_THROW(WriteP32(Path("keep.p32"), Filled(4, 4, clRed), Filled(w, h, clWhite)), EP32Error);
        EXPECT_EQ(ReadFile(Path("keep.p32")), "old contents");
    }
    EXPECT_THROW(WriteP32(Path("new.p32"), Filled(4, 4, clRed), Filled(3, 4, clWhite)), EP32Error);
    // The sizes must be checked before the target is created, or the refusal would leave a new
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(Path("new.p32")));
}

// Writes by a drive path and finds the file under the prefix's host path, so both names must lead
// to the same place.
TEST_F(P32FormatTest, FilesGoByWindowsPath) {
    const Pair p = Sample(3, 3);
    WriteP32("C:\\win.p32", p.colour, p.alpha);
    EXPECT_EQ(ReadFile(Path("win.p32")).size(), 8u + 4 * 9);
    TBitmap c, a;
    ReadP32("C:\\win.p32", c, a);
    EXPECT_TRUE(c.SamePixels(p.colour));
}

TEST_F(P32FormatTest, MissingFilesRaiseThePlatformsErrors) {
    Pair p = Sample(3, 3);
    const Pair before = p;
    try {
        ReadP32("C:\\none.p32", p.colour, p.alpha);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        // The message repeats the Windows path as the caller gave it, not the host path it stands
        // for.
        EXPECT_STREQ(e.what(), "Cannot open file C:\\none.p32");
    }
    EXPECT_TRUE(p.colour.SamePixels(before.colour));
    EXPECT_TRUE(p.alpha.SamePixels(before.alpha));
    EXPECT_THROW(WriteP32("C:\\no such folder\\x.p32", p.colour, p.alpha), EFCreateError);
}

// What a hostile or damaged file holds, and whether a reader must refuse it.
struct HostileCase {
    const char* name;
    std::string bytes;
};

// Builds headers whose sizes are negative, overflow or promise more than follows. Two of the sizes
// need care: -2 by -2 multiplies to 4 pixels and is given exactly the 16 bytes for them, and
// 0x10000 by 0x10000 needs 2^34 bytes, which is 0 in 32-bit arithmetic. A reader that looked only
// at the product, or computed it too narrowly, would accept them.
std::vector<HostileCase> HostileFiles() {
    std::vector<HostileCase> cases = {
        {"empty file", ""},
        {"negative width", Header(-1, 1) + std::string(4, 'x')},
        {"negative height", Header(1, -1) + std::string(4, 'x')},
        {"most negative sizes", Header(INT_MIN, INT_MIN)},
        {"negative times negative is positive", Header(-2, -2) + std::string(16, 'x')},
        {"huge sizes, no pixels", Header(INT_MAX, INT_MAX)},
        {"huge width", Header(INT_MAX, 1) + std::string(64, 'x')},
        {"byte count beyond 32 bits", Header(0x10000, 0x10000) + std::string(64, 'x')},
        {"one byte short", Header(2, 2) + std::string(15, 'x')},
    };
    // Every truncation of a small valid file.
    const std::string whole = Header(2, 3) + std::string(24, '\x55');
    // The whole file has 8 + 24 = 32 bytes. Lengths 0 to 7 cut the header, 8 to 31 the pixels; the
    // complete file is left out because it is valid.
    for (std::size_t n = 0; n < whole.size(); ++n)
        cases.push_back({"truncated", whole.substr(0, n)});
    return cases;
}

// Sends each case through the file reader and the decoder. The same pictures serve both calls, so
// the final comparison shows that neither changed them.
TEST_F(P32FormatTest, HostileFilesAreRefusedAndThePicturesKeptAsTheyWere) {
    for (const HostileCase& c : HostileFiles()) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.bytes.size()) + " bytes");
        WriteFile(Path("bad.p32"), c.bytes);
        Pair p = Sample(5, 4);
        const Pair before = p;
        try {
            ReadP32(Path("bad.p32"), p.colour, p.alpha);
            // Records the failure and goes on, so one accepted file does not hide the results of
            // the other cases.
            ADD_FAILURE() << "read without error";
        } catch (const EP32Error& e) {
            EXPECT_NE(std::string(e.what()).find("not a P32 picture"), std::string::npos) << e.what();
        }
        EXPECT_THROW(DecodeP32(c.bytes, p.colour, p.alpha), EP32Error);
        EXPECT_TRUE(p.colour.SamePixels(before.colour));
        EXPECT_TRUE(p.alpha.SamePixels(before.alpha));
    }
}

// Extra bytes are tolerated only behind real pixels; after the header of a picture without pixels
// they make the file invalid.
TEST_F(P32FormatTest, BytesAfterThePixelsAreIgnored) {
    const Pair p = Sample(2, 2);
    WriteP32(Path("p.p32"), p.colour, p.alpha);
    WriteFile(Path("long.p32"), ReadFile(Path("p.p32")) + "trailing");
    TBitmap c, a;
    ReadP32(Path("long.p32"), c, a);
    EXPECT_TRUE(c.SamePixels(p.colour));
    EXPECT_TRUE(a.SamePixels(p.alpha));
}

TEST_F(P32FormatTest, ReadingReplacesALargerPictureWhole) {
    const Pair small = Sample(2, 3);
    WriteP32(Path("small.p32"), small.colour, small.alpha);
    // The old 40 by 30 pictures must take the size of the file, 2 by 3, and not keep pixels beyond
    // it.
    Pair p = Sample(40, 30);
    ReadP32(Path("small.p32"), p.colour, p.alpha);
    EXPECT_TRUE(p.colour.SamePixels(small.colour));
    EXPECT_TRUE(p.alpha.SamePixels(small.alpha));
}

TEST_F(P32FormatTest, PicturesOfManyChunksRoundTrip) {
    // Wider than a read chunk holds rows of, and taller than one chunk.
    const Pair p = Sample(300000, 2);
    // 700 * 900 * 4 is about 2.5 million bytes of pixels, spread over many rows, while the first
    // picture has 1.2 million bytes in each of its two rows.
    const Pair q = Sample(700, 900);
    for (const Pair* pair : {&p, &q}) {
        // Both rounds use one name, so the second also replaces an existing file.
        WriteP32(Path("big.p32"), pair->colour, pair->alpha);
        TBitmap c, a;
        ReadP32(Path("big.p32"), c, a);
        EXPECT_TRUE(c.SamePixels(pair->colour));
        EXPECT_TRUE(a.SamePixels(pair->alpha));
    }
}

}  // namespace
}  // namespace qor
