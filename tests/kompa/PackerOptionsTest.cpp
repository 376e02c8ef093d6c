// The pack and unpack parameter texts, case by case.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kompa/PackerOptions.h"
#include "platform/win/Process.h"

namespace qor {
namespace {

// One row of the table. `set` changes an options object that already holds kProgram as its input,
// and `pack` and `unpack` are the whole texts expected from it. A null `unpack` means the row
// checks the pack text alone.
struct LineCase {
    const char* name;
    std::function<void(TPackerOptions&)> set;
    const char* pack;
    const char* unpack;
};

const char* const kProgram = "C:\\Tools\\app.exe";

// Defaults plus an input name, so a case has to state just what it changes.
TPackerOptions WithInput() {
    TPackerOptions o;
    o.InputFile = kProgram;
    return o;
}

// The expected texts are raw strings, so backslashes and quotes stand as they do in the
// parameters. The order is part of what is checked: level, exports, icons, resources, relocations,
// overlay, the plain switches, -k, -o with its name, and the input last.
const std::vector<LineCase> kCases = {
    {"defaults", [](TPackerOptions&) {}, R"(--best --compress-icons=2 -k "C:\Tools\app.exe")",
     R"(-d -k "C:\Tools\app.exe")"},
    {"level 7, exports kept, overlay stripped",
     [](TPackerOptions& o) {
         // Exports go before the icons option and the overlay after it, whatever order they are
         // set in. None of the three reaches the unpack text.
         o.Level = 7;
         o.ExportSection = esKeep;
         o.Overlay = omStrip;
     },
     R"(-7 --compress-exports=0 --compress-icons=2 --overlay=strip -k "C:\Tools\app.exe")", R"(-d -k "C:\Tools\app.exe")"},
    {"level 1", [](TPackerOptions& o) { o.Level = 1; }, R"(-1 --compress-icons=2 -k "C:\Tools\app.exe")", nullptr},
    {"level 9 is a digit, not best", [](TPackerOptions& o) { o.Level = 9; },
     R"(-9 --compress-icons=2 -k "C:\Tools\app.exe")", nullptr},
    {"icons not compressed", [](TPackerOptions& o) { o.Icons = imKeepAll; },
     R"(--best --compress-icons=0 -k "C:\Tools\app.exe")", nullptr},
    {"icons all but first", [](TPackerOptions& o) { o.Icons = imAllButFirst; },
     R"(--best --compress-icons=1 -k "C:\Tools\app.exe")", nullptr},
    {"all options off, no backup",
     [](TPackerOptions& o) {
         // Clearing KeepBackup drops -k from both texts, since unpacking honours it too.
         o.Level = 5;
         o.KeepBackup = false;
     },
     R"(-5 --compress-icons=2 "C:\Tools\app.exe")", R"(-d "C:\Tools\app.exe")"},
    {"every pack option on, in order",
     [](TPackerOptions& o) {
         // All of these are for packing, so the unpack text stays the same as with the defaults.
         o.Level = 3;
         o.ExportSection = esKeep;
         o.Icons = imKeepAll;
         o.KeepResources = true;
         o.RelocationTable = rtKeep;
         o.Overlay = omSkip;
         o.Any8086 = o.NoDosRelocs = o.LeOutput = o.CoffOutput = true;
     },
     R"(-3 --compress-exports=0 --compress-icons=0 --compress-resources=0 --strip-relocs=0 --overlay=skip --8086 --no-reloc --le --coff -k "C:\Tools\app.exe")",
     R"(-d -k "C:\Tools\app.exe")"},
    {"output file",
     [](TPackerOptions& o) {
         // The output name follows its -o directly and comes before the input.
         o.WriteToFile = true;
         o.OutputFile = "C:\\Out\\small.exe";
     },
     R"(--best --compress-icons=2 -k -o "C:\Out\small.exe" "C:\Tools\app.exe")",
     R"(-d -k -o "C:\Out\small.exe" "C:\Tools\app.exe")"},
    {"output unchecked keeps its name out",
     [](TPackerOptions& o) {
         // WriteToFile alone decides: a name left over in OutputFile must not bring in -o.
         o.WriteToFile = false;
         o.OutputFile = "C:\\Out\\small.exe";
     },
     R"(--best --compress-icons=2 -k "C:\Tools\app.exe")", R"(-d -k "C:\Tools\app.exe")"},
    {"output checked but empty",
     [](TPackerOptions& o) { o.WriteToFile = true; },
     R"(--best --compress-icons=2 -k -o "" "C:\Tools\app.exe")", R"(-d -k -o "" "C:\Tools\app.exe")"},
    {"blanks in paths, kept untrimmed",
     [](TPackerOptions& o) {
         // The leading blank of the input and the trailing blank of the output have to survive
         // inside the quotes; trimming either would name another file.
         o.InputFile = " C:\\Program Files\\my app.exe";
         o.WriteToFile = true;
         o.OutputFile = "/tmp/out dir/x.exe ";
     },
     R"(--best --compress-icons=2 -k -o "/tmp/out dir/x.exe " " C:\Program Files\my app.exe")",
     R"(-d -k -o "/tmp/out dir/x.exe " " C:\Program Files\my app.exe")"},
    {"empty input", [](TPackerOptions& o) { o.InputFile.clear(); }, R"(--best --compress-icons=2 -k "")",
     R"(-d -k "")"},
};

TEST(PackerOptions, CommandLines) {
    for (const LineCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so no setting carries over to the next.
        TPackerOptions o = WithInput();
        c.set(o);
        EXPECT_EQ(PackParameters(o), c.pack);
        if (c.unpack) {
            EXPECT_EQ(UnpackParameters(o), c.unpack);
        }
    }
}

// Level 10 is the value written as --best, and Icons 2 gives --compress-icons=2. The three
// settings that start at 0 add nothing to the text.
TEST(PackerOptions, DefaultsAreTheWindowsStartingState) {
    const TPackerOptions o;
    EXPECT_EQ(o.Level, 10);
    EXPECT_EQ(o.Icons, 2);
    EXPECT_TRUE(o.KeepBackup);
    EXPECT_TRUE(o.ShowConsole);
    EXPECT_FALSE(o.WriteToFile);
    EXPECT_EQ(o.ExportSection, 0);
    EXPECT_EQ(o.RelocationTable, 0);
    EXPECT_EQ(o.Overlay, 0);
}

// Level 0 is written as 1, and 11 as 10, which reads --best. The blank in each compared prefix
// matters: without it "-10" would pass for "-1".
TEST(PackerOptions, LevelOutsideTheSliderIsHeldToItsEnds) {
    TPackerOptions o = WithInput();
    o.Level = 0;
    EXPECT_EQ(PackParameters(o).substr(0, 3), "-1 ");
    o.Level = 11;
    EXPECT_EQ(PackParameters(o).substr(0, 7), "--best ");
}

// Runs the same table against rules of form, so a new row is held to them as well, even where its
// `unpack` is null.
TEST(PackerOptions, NoDoubleBlanksAndNothingAfterTheInput) {
    for (const LineCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TPackerOptions o = WithInput();
        c.set(o);
        for (const std::string& line : {PackParameters(o), UnpackParameters(o)}) {
            EXPECT_EQ(line.find("  \""), std::string::npos);
            EXPECT_EQ(line.back(), '"');
            // The tail is the name plus three characters, a blank and two quotes: 19 for the 16 of
            // kProgram, and 3 for an empty input. This holds for names that do not start with a
            // minus, as those are changed on the way.
            EXPECT_EQ(line.substr(line.size() - o.InputFile.size() - 3), " \"" + o.InputFile + "\"");
        }
    }
}

TEST(PackerOptions, QuotedPathsWithBlanksSplitIntoOneArgumentEach) {
    TPackerOptions o;
    o.InputFile = "C:\\Program Files\\my app.exe";
    o.WriteToFile = true;
    o.OutputFile = "/tmp/out dir/x.exe";
    const std::vector<std::string> expected = {"--best", "--compress-icons=2", "-k", "-o", "/tmp/out dir/x.exe",
                                               "C:\\Program Files\\my app.exe"};
    EXPECT_EQ(SplitParameters(PackParameters(o)), expected);
    o.InputFile.clear();
    // An empty input must come back as an empty last argument, not vanish, or the output name
    // would stand in its place.
    EXPECT_EQ(SplitParameters(UnpackParameters(o)), (std::vector<std::string>{"-d", "-k", "-o", "/tmp/out dir/x.exe", ""}));
}

TEST(PackerOptions, NamesStartingWithAMinusGoAsRelativePaths) {
    TPackerOptions o;
    // The "./" in front keeps the name from being read as an option while it still means the same
    // file.
    o.InputFile = "-v.exe";
    o.WriteToFile = true;
    o.OutputFile = "--output.exe";
    EXPECT_EQ(PackParameters(o), R"(--best --compress-icons=2 -k -o "./--output.exe" "./-v.exe")");
    EXPECT_EQ(UnpackParameters(o), R"(-d -k -o "./--output.exe" "./-v.exe")");
    // Only a minus as the very first character counts, not one inside the name, after a folder or
    // after a blank.
    for (const char* name : {"a-b.exe", "/tmp/-v.exe", " -v.exe", "C:\\-v.exe"}) {
        o.InputFile = name;
        EXPECT_EQ(SplitParameters(UnpackParameters(o)).back(), name) << "not an option: as it is";
    }
    // The input is still the last name of the loop above. The output name comes back without the
    // "./" that the parameter text gives it.
    EXPECT_EQ(PassedFileNames(o), (std::vector<std::string>{"C:\\-v.exe", "--output.exe"})) << "as typed";
    o.WriteToFile = false;
    EXPECT_EQ(PassedFileNames(o), (std::vector<std::string>{"C:\\-v.exe"}));
}

TEST(PackerOptions, NamesWithQuotesAreRefused) {
    TPackerOptions o;
    o.InputFile = "a.exe";
    EXPECT_EQ(FirstUnquotableName(o), std::nullopt);
    // Put between quotes, this name would end its own argument early and start a second one.
    o.OutputFile = "x\" \"other.exe";
    EXPECT_EQ(FirstUnquotableName(o), std::nullopt) << "an unused output name does not matter";
    o.WriteToFile = true;
    EXPECT_EQ(FirstUnquotableName(o), o.OutputFile);
    o.InputFile = "in\"put";
    // Both names are bad now, and the input is the one reported, so it is looked at first.
    EXPECT_EQ(FirstUnquotableName(o), o.InputFile);
    EXPECT_FALSE(QuotableFileName("\""));
    EXPECT_TRUE(QuotableFileName(""));
}

}  // namespace
}  // namespace qor
