// The install script's reader: text-mode items and "%d\n" numbers, the
// Windows-1251 fallback, and where install folders go by default.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "installer/InstallScript.h"
#include "installer/ScriptReader.h"
#include "platform/win/CodePage.h"
#include "platform/win/Exceptions.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

using namespace std::string_literals;
using test::TempPrefix;
using test::WriteFile;

// A number read that must fail starts from this value and must keep it.
constexpr std::int32_t kUntouched = 4242;

// One expected read on a reader: kind picks the call that Check makes, text is what a Line step
// must return and value what a Number step must yield. The other two kinds leave both at their
// defaults.
struct ReadStep {
    enum Kind { Line, Number, NoNumber, End } kind;
    std::string text;
    std::int32_t value = 0;
};
ReadStep Line(std::string text) { return {ReadStep::Line, std::move(text)}; }
ReadStep Number(std::int32_t value) { return {ReadStep::Number, {}, value}; }
ReadStep NoNumber() { return {ReadStep::NoNumber, {}}; }
ReadStep End() { return {ReadStep::End, {}}; }

// Plays one step against the reader, whose position carries over from step to step, so a step also
// tests how much the one before it consumed.
void Check(TScriptReader& reader, const ReadStep& step) {
    std::int32_t value = kUntouched;
    switch (step.kind) {
    case ReadStep::Line:
        // Asked before the read, because ReadScriptLine returns "" both for an empty line and at
        // the end; this call tells the two apart.
        EXPECT_FALSE(reader.AtEnd());
        EXPECT_EQ(reader.ReadScriptLine(), step.text);
        break;
    case ReadStep::Number:
        EXPECT_TRUE(reader.ReadNumber(value));
        EXPECT_EQ(value, step.value);
        break;
    case ReadStep::NoNumber:
        EXPECT_FALSE(reader.ReadNumber(value));
        EXPECT_EQ(value, kUntouched);
        break;
    case ReadStep::End:
        // Reading past the end must be harmless: a line comes back empty, a number fails without
        // touching value, and the reader still reports the end afterwards.
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_EQ(reader.ReadScriptLine(), "");
        EXPECT_FALSE(reader.ReadNumber(value));
        EXPECT_EQ(value, kUntouched);
        EXPECT_TRUE(reader.AtEnd());
        break;
    }
}

class ScriptReaderTest : public testing::Test {
protected:
    // Writes the bytes under the host path of the prefix and opens the same file by its Windows
    // path. The file name is reused, so a second call replaces the bytes of the first.
    TScriptReader Open(const std::string& bytes) {
        WriteFile(prefix.Host("TEMP/reader.qis"), bytes);
        return TScriptReader("C:\\TEMP\\reader.qis");
    }

    TempPrefix prefix;
};

// Lists the reads in order for each input, since what a number swallows shows only in the next
// item. With "5\n   indented\n" the number takes the 5, the line end and three blanks, so the next
// line is "indented" without its margin.
TEST_F(ScriptReaderTest, ReadsTextAndNumberItemsInTextMode) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<ReadStep> steps;
    };
    // Inputs holding a NUL need the s suffix, as a plain literal would be cut there on its way
    // into std::string. The 0x1A literal is split in two because the hex escape would otherwise
    // run on into the letters c and d.
    const std::vector<Case> cases = {
        {"empty file", "", {End()}},
        {"CR dropped wherever it stands", "a\rb\r\nc\r", {Line("ab"), Line("c"), End()}},
        {"CR inside a number", "1\r2\r\n", {Number(12), End()}},
        {"CR alone is no line end", "a\rb", {Line("ab"), End()}},
        {"0x1A ends the file", "ab\x1A" "cd\nef\n", {Line("ab"), End()}},
        {"0x1A right after a number", "7\x1A\n8\n", {Number(7), End()}},
        {"NUL ends a line", "ab\0cd\n"s, {Line("ab"), Line("cd"), End()}},
        {"last line without end mark", "last", {Line("last"), End()}},
        {"empty lines between texts", "\n\nx\n", {Line(""), Line(""), Line("x"), End()}},
        {"blanks inside a text kept", "  a b  \n", {Line("  a b  "), End()}},
        {"number swallows following blank lines", "5\n\n \t\n\nnext\n", {Number(5), Line("next"), End()}},
        {"number swallows leading blanks of the next text", "5\n   indented\n", {Number(5), Line("indented")}},
        {"white space before a number", " \n\t-42\nx", {Number(-42), Line("x")}},
        {"plus sign", "+7 x\n", {Number(7), Line("x")}},
        {"digits run into text", "12ab\n", {Number(12), Line("ab")}},
        {"NUL after a number is no white space", "3\0x\n"s, {Number(3), Line(""), Line("x"), End()}},
        {"missing number keeps the value", "abc\n", {NoNumber(), Line("abc"), End()}},
        {"failed number consumes the white space before it", "  \n abc\n", {NoNumber(), Line("abc")}},
        {"lone sign is no number and stays", "-x\n", {NoNumber(), Line("-x")}},
        {"sign before white space is no number", "+ 5\n", {NoNumber(), Line("+ 5")}},
        {"only white space left", "   \n ", {NoNumber(), End()}},
        {"range ends exactly", "2147483647 -2147483648\n", {Number(kMax), Number(kMin), End()}},
        {"beyond the range clamps", "2147483648\n-2147483649\n99999999999999999999x", {Number(kMax), Number(kMin), Number(kMax), Line("x")}},
        {"leading zeros", "-000012\n", {Number(-12), End()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop, so it is destroyed before the next case writes the same file
        // again.
        TScriptReader reader = Open(c.bytes);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            Check(reader, c.steps[i]);
        }
    }
}

// The error must come from the constructor itself, before any read is tried.
TEST_F(ScriptReaderTest, MissingFileRaisesOpenError) {
    EXPECT_THROW(TScriptReader("C:\\TEMP\\absent.qis"), EFOpenError);
}

// An item that is valid UTF-8 comes back unchanged; one malformed sequence sends the whole item
// through Windows-1251, including its well-formed parts.
TEST(TextToUtf8Test, KeepsUtf8AndConvertsWindows1251) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string utf8;
    };
    // In the stray byte case the letter Ж is the two bytes D0 96. With FF behind them the item is
    // no longer UTF-8, so the three bytes become three letters of their own: Р, – and я.
    const std::vector<Case> cases = {
        {"ASCII", "Setup 1.0", "Setup 1.0"},
        {"empty", "", ""},
        {"UTF-8 kept", "Привет, мир — №1", "Привет, мир — №1"},
        {"Windows-1251 letters", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"Windows-1251 both ends of the alphabet", "\xC0\xDF\xE0\xFF", "АЯая"},
        {"Windows-1251 specials", "\xA8\xB8\xB9\x88\x96\xAB\xBB", "Ёё№€–«»"},
        {"undefined 0x98 as Windows converts it", "a\x98", "a\xC2\x98"},
        // One stray byte makes the whole item Windows-1251.
        {"UTF-8 with a stray byte", "Ж\xFF", "Р–я"},
        {"overlong form is no UTF-8", "\xC0\xAF", "АЇ"},
        {"overlong three-byte form is no UTF-8", "\xE0\x80\xAF", "аЂЇ"},
        {"beyond U+10FFFF is no UTF-8", "\xF4\x90\x80\x80", "фђЂЂ"},
        {"cut sequence is no UTF-8", "ok\xD0", "okР"},
        {"surrogate is no UTF-8", "\xED\xA0\x80", "н\xC2\xA0Ђ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextToUtf8(c.bytes), c.utf8);
    }
}

// Both lines hold the same word, the first in Windows-1251 and the second in UTF-8. A choice made
// once for the whole file would garble one of them.
TEST_F(ScriptReaderTest, ConvertsEachTextItemOnItsOwn) {
    TScriptReader reader = Open("\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE0\r\nУстановка\r\n");
    EXPECT_EQ(reader.ReadScriptLine(), "Установка");
    EXPECT_EQ(reader.ReadScriptLine(), "Установка");
    EXPECT_TRUE(reader.AtEnd());
}

class DefaultProgramsRootTest : public testing::Test {
protected:
    TempPrefix prefix;
};

// Whatever folder follows the drive is dropped: E:\WINNT\System gives E:\Program Files\, and a
// trailing backslash makes no difference.
TEST_F(DefaultProgramsRootTest, IsTheDriveRootOfTheWindowsFolder) {
    struct Case {
        std::string windowsFolder;
        std::string root;
    };
    const std::vector<Case> cases = {
        {"C:\\WINDOWS", "C:\\Program Files\\"},
        {"C:\\WINDOWS\\", "C:\\Program Files\\"},
        {"E:\\WINNT\\System", "E:\\Program Files\\"},
        {"D:\\", "D:\\Program Files\\"},
        {"D:\\\\", "D:\\Program Files\\"},
        {"E:", "E:\\Program Files\\"},
        {"F:\\W", "F:\\Program Files\\"},
        // Cut at the next-to-last backslash, nothing of the drive is left.
        {"\\W", "\\Program Files\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsFolder);
        // Rewritten before each call, so the root must follow the file's present content and not a
        // value kept from the case before. The line end written here must not show up in the
        // result.
        WriteFile(prefix.Dir() + "/windows-folder", c.windowsFolder + "\n");
        EXPECT_EQ(DefaultProgramsRoot(), c.root);
    }
}

}  // namespace
}  // namespace qor
