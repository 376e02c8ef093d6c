// The hex converter's reading of "%d x %d\n" and "%2x": the worked examples,
// the freedoms of the format, and the texts it must refuse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "p32tool/HexText.h"
#include "platform/win/OutputFile.h"
#include "platform/win/Paths.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

// The greys of a picture, row by row.
std::vector<std::vector<int>> Greys(const TBitmap& picture) {
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < picture.Height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor c = picture.Pixel(x, y);
            EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << "not grey";
            rows.back().push_back(GetRValue(c));
        }
    }
    return rows;
}

using Rows = std::vector<std::vector<int>>;

TEST(HexText, ReadsTheWorkedExamples) {
    EXPECT_EQ(Greys(ParseHexText("3 x 2\n00 7f ff\n10 20 30\n")), (Rows{{0, 127, 255}, {16, 32, 48}}));
    EXPECT_EQ(Greys(ParseHexText("2 x 1\nFF00\n")), (Rows{{255, 0}}));
}

TEST(HexText, TakesTheFreedomsOfFormattedInput) {
    struct Case {
        const char* text;
        Rows greys;
    };
    const Case cases[] = {
        {"3 x 1\n00ff7f", {{0, 255, 127}}},              // two digits at most, no separators needed
        {"3x1 a B c", {{10, 11, 12}}},                   // no blanks around the x; one digit; either case
        {"  2 \t x\t2\r\n1\n2 3\r\n\n4", {{1, 2}, {3, 4}}},  // line breaks anywhere, CR LF
        {"1 x 2 fF Ab", {{255}, {171}}},                 // the row structure is not enforced
        {"2 x 1\n01 02 03 trailing", {{1, 2}}},          // what follows the picture is not read
        {"+2 x 1\n1 2", {{1, 2}}},                       // a sign is part of a decimal
        {"0 x 5\n", {}},                                 // an empty picture
        {"0x1100000100 x 1", {}},                        // "0" x "1100000100": empty, and quickly so
    };
    for (const Case& c : cases) EXPECT_EQ(Greys(ParseHexText(c.text)), c.greys) << c.text;
}

TEST(HexText, RefusesTextsThatAreNoPicture) {
    const char* const texts[] = {
        "",                     // no header
        "three x two\n00",      // header is not numbers
        "3 y 2\n00 00 00 00 00 00",  // not an x
        "3 X 2\n00 00 00 00 00 00",  // the x is lower case
        "3 x\n",                // no height
        "-1 x 2\n00 00",        // negative
        "2 x -1\n",             // negative
        "99999999999 x 1\n00",  // does not fit
        "3 x 2\n00 7f ff\n10 20",    // a value short
        "2 x 2\n00 7f\n10 zz",  // a value that does not parse
        "2 x 1\n-1 00",         // nor is a sign a hex digit
        "100000 x 100000\n00",  // far more values than characters: refused before any picture is made
        "2 x 1\n1ff 00",        // a value above ff, not "1f" and "f"
        "1 x 1\n100",           // the same alone
        "2 x 2\n00ff7 00",      // an odd run of digits holds a value above ff too
        "2 x 1\n0g 00",         // a word that is no number
    };
    for (const char* text : texts) EXPECT_THROW(ParseHexText(text), EHexTextError) << text;
}

TEST(HexText, MessagesSayWhatIsWrong) {
    const auto message = [](const char* text) {
        try {
            ParseHexText(text, "in.txt");
        } catch (const EHexTextError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message("2 x 2\n00 7f\n10"), "in.txt: holds fewer than the 4 values its header promises");
    EXPECT_EQ(message("2 x 2\n00 7f\n10 zz"), "in.txt: value 2 of row 2 is not a hexadecimal number");
    EXPECT_EQ(message("2 by 2"), "in.txt: the first line is not a size such as \"3 x 2\"");
    // The value as the text shows it: counted from its word, not from where
    // the digits ran out.
    EXPECT_EQ(message("3 x 1\n00 1g 02"), "in.txt: value 2 of row 1 is not a hexadecimal number");
    EXPECT_EQ(message("2 x 2\n00ff7fzz"), "in.txt: value 2 of row 2 is not a hexadecimal number");
    EXPECT_EQ(message("2 x 2\n00 7f\n1ff 00"), "in.txt: value 1 of row 2, 1ff, is above ff");
}

TEST(HexText, ReadsFilesAndReportsOnesThatCannotBeOpened) {
    test::TempPrefix prefix;
    EnsurePrefix();
    test::WriteFile(prefix.Host("grey.txt"), "2 x 1\nFF00\n");
    EXPECT_EQ(Greys(ReadHexText("C:\\grey.txt")), (Rows{{255, 0}}));
    EXPECT_THROW(ReadHexText("C:\\none.txt"), EFOpenError);
    ASSERT_EQ(::mkfifo(prefix.Host("fifo.txt").c_str(), 0644), 0);
    EXPECT_THROW(ReadHexText("C:\\fifo.txt"), EInputRefused);
}

}  // namespace
}  // namespace qor
