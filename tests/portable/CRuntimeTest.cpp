// How the launcher reads the newest symbol version a C or C++ library
// defines, which decides whether the wizard runs on the host's runtime or on
// the one it carries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Files.h"
#include "tests/support/TempPrefix.h"
#include "tools/launcher/CRuntime.h"

namespace qor::test {
namespace {

struct VersionCase {
    const char* label;
    std::string bytes;
    const char* prefix;
    std::vector<int> newest;  // of what follows the prefix
};

TEST(NewestVersionTest, IsTheHighestOfTheNamesInTheFile) {
    const std::string nul(1, '\0');
    const VersionCase cases[] = {
        {"in any order", "\x7f" "ELF" + nul + "GLIBC_2.2.5" + nul + "GLIBC_2.36" + nul + "GLIBC_2.4" + nul, "GLIBC_2.",
         {36}},
        {"numbers, not text", "GLIBC_2.9" + nul + "GLIBC_2.10" + nul, "GLIBC_2.", {10}},
        {"several parts", "GLIBCXX_3.4.30" + nul + "GLIBCXX_3.4.9" + nul + "GLIBCXX_3.5" + nul, "GLIBCXX_", {3, 5}},
        {"at the file's very end", "xxGLIBC_2.31", "GLIBC_2.", {31}},
        {"no version", "no names here", "GLIBC_2.", {}},
        {"the prefix alone", "GLIBC_2.", "GLIBC_2.", {}},
        {"empty", "", "GLIBC_2.", {}},
    };
    TempPrefix prefix;
    const std::string path = prefix.Dir() + "/library";
    for (const VersionCase& c : cases) {
        WriteFile(path, c.bytes);
        EXPECT_EQ(NewestVersion(path, c.prefix), c.newest) << c.label;
    }
    EXPECT_TRUE(NewestVersion(prefix.Dir() + "/missing", "GLIBC_2.").empty());
    EXPECT_TRUE(NewestVersion(prefix.Dir(), "GLIBC_2.").empty()) << "a folder";
}

}  // namespace
}  // namespace qor::test
