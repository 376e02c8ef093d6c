// The one case-insensitive comparison: registry names, path components and
// package names all match through it.

#include "platform/win/NameCase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/FindFile.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

TEST(NameCaseTest, MatchesAsWindowsDoes) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"Program Files", "PROGRAM files", true},
        {"Моя Программа", "моя программа", true},
        {"МОЯ ПРОГРАММА", "моя программа", true},
        {"Ёлка", "ёЛКА", true},
        {"Їжак Ґанок", "їжак ґанок", true},        // Ukrainian letters below and above the main block
        {"Ѣ", "ѣ", true},                          // an old letter of the even-capital blocks
        {"Émile Ça", "émile ça", true},             // Latin-1
        {"×", "÷", false},                         // Latin-1 signs that are no letters
        {"a_b", "A_B", true},
        {"a[b", "A{b", false},                      // punctuation next to the letters does not fold
        {"файл", "файлы", false},
        {"файл", "фаил", false},
        {"", "", true},
        {"\xD0", "\xD0", true},                     // a cut sequence compares bytewise
        {"\xD0", "\xF0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(SameName(c.a, c.b), c.same);
        EXPECT_EQ(SameName(c.b, c.a), c.same);
        EXPECT_EQ(FoldedName(c.a).size(), c.a.size()) << "folding keeps the length";
    }
}

class NameCaseUseTest : public testing::Test {
protected:
    test::TempPrefix prefix;
};

// A folder, a search and a registry key under names that differ only in the
// case of Cyrillic letters are one and the same.
TEST_F(NameCaseUseTest, PathsSearchesAndRegistryAgree) {
    std::filesystem::create_directories(prefix.Host("Program Files/Моя Программа"));
    EXPECT_EQ(ToHostPath("C:\\Program Files\\моя программа"), prefix.Host("Program Files/Моя Программа"));

    TSearchRec rec;
    ASSERT_EQ(FindFirst("C:\\Program Files\\МОЯ*", faDirectory, rec), 0);
    EXPECT_EQ(rec.Name, "Моя Программа");
    FindClose(rec);
    ASSERT_EQ(FindFirst("C:\\Program Files\\моя ?рограмма", faDirectory, rec), 0);
    EXPECT_EQ(rec.Name, "Моя Программа");
    FindClose(rec);

    TRegistry registry;
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(registry.OpenKey("Моя Программа", true));
    registry.CloseKey();
    EXPECT_TRUE(registry.KeyExists("моя программа"));
}

}  // namespace
}  // namespace qor
