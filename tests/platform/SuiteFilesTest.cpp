// Where the suite's files are found from a program's place: the build
// folder's layout, the installed one, and a program moved away from both.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/SuiteFiles.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

struct LayoutCase {
    const char* Title;
    std::vector<std::string> Files;  // made below the scratch folder
    const char* Program;             // the program's folder, below it
    TSuitePlace Place;
    const char* Name;
    const char* BuildPath;
    const char* Expected;  // below the scratch folder
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.Title; }

class SuiteFilesTest : public testing::TestWithParam<LayoutCase> {
protected:
    test::TempPrefix prefix;
};

TEST_P(SuiteFilesTest, FindsTheFileFromTheProgramsPlace) {
    const LayoutCase& c = GetParam();
    const fs::path root = prefix.Dir();
    for (const std::string& file : c.Files) test::WriteFile((root / file).string(), "x");
    fs::create_directories(root / c.Program);
    EXPECT_EQ(SuiteFile((root / c.Program).string(), c.Place, c.Name, c.BuildPath), (root / c.Expected).string());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SuiteFilesTest,
    testing::Values(
        LayoutCase{"BuildHelper", {"build/sfx/sfx-stub"}, "build/tools/qorpack", TSuitePlace::Helpers, "sfx-stub",
                   "../../sfx/sfx-stub", "build/sfx/sfx-stub"},
        LayoutCase{"BuildData", {"build/kompa/skin/about.bmp"}, "build/kompa", TSuitePlace::Data, "skin", "skin",
                   "build/kompa/skin"},
        LayoutCase{"InstalledHelper", {"usr/lib/qor/sfx-stub"}, "usr/bin", TSuitePlace::Helpers, "sfx-stub",
                   "../../sfx/sfx-stub", "usr/lib/qor/sfx-stub"},
        LayoutCase{"InstalledData", {"usr/share/qor/skin/about.bmp"}, "usr/bin", TSuitePlace::Data, "skin", "skin",
                   "usr/share/qor/skin"},
        // An installed tree is used whole: a build's file that the relative
        // path happens to reach never stands in for a missing installed one.
        LayoutCase{"InstalledTreeNeverTakesTheBuilds",
                   {"sfx/sfx-stub", "usr/lib/qor/expand.exe"},
                   "usr/bin",
                   TSuitePlace::Helpers,
                   "sfx-stub",
                   "../../sfx/sfx-stub",
                   "usr/lib/qor/sfx-stub"},
        LayoutCase{"NeitherNamesTheInstalledPlace", {}, "opt/bin", TSuitePlace::Helpers, "sfx-stub",
                   "../../sfx/sfx-stub", "opt/lib/qor/sfx-stub"}));

TEST(ProgramFolderTest, IsTheFolderOfTheRunningBinary) {
    EXPECT_EQ(fs::path(ProgramFolder()), fs::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace qor
