// The rules for an application's name and for the folders and names that
// must stay below their roots: every way out seen in hostile scripts, and
// the ordinary names that must still pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/AppNames.h"

namespace qor {
namespace {

// Runs two tables of names through WhyNotOneKeyName and WhyNotBelowFolder, which return an
// optional text: no value means the name is allowed, a value is the reason for refusing it. A
// row's label is printed when the answer differs from its flag. After each table the text of a
// refusal is searched for the word that tells the cause.
struct NameCase {
    std::string label;
    std::string name;
    bool allowed;
};

TEST(AppNamesTest, AKeyNameIsOneKeyOfAtMost255Characters) {
    // The limit counts characters, not bytes: 255 Cyrillic letters take 510 bytes in UTF-8 and
    // pass, while 256 ASCII letters are refused.
    const std::vector<NameCase> cases = {
        {"plain", "QOR Tools", true},
        {"Cyrillic", "Авторская программа", true},
        {"dots and punctuation", "App 2.0 (x86) - beta!", true},
        {"slash", "A/B", true},  // a slash is an ordinary character in a key name
        {"255 Cyrillic characters", [] { std::string s; for (int i = 0; i < 255; ++i) s += "я"; return s; }(), true},
        {"empty", "", false},
        {"backslash", "A\\B", false},
        {"trailing backslash", "A\\", false},
        {"leading backslash", "\\A", false},
        {"climbing", "..\\..\\WINDOWS", false},
        {"tab", "A\tB", false},
        {"escape", "A\x1b[2J", false},
        {"delete", "A\x7f", false},
        {"256 characters", std::string(256, 'a'), false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(!WhyNotOneKeyName(c.name).has_value(), c.allowed) << c.label;
    // The arrow reads the optional unchecked, so this has to be a name that is refused; it is the
    // table's backslash row.
    EXPECT_NE(WhyNotOneKeyName("A\\B")->find("backslash"), std::string::npos);
}

TEST(AppNamesTest, AFolderStaysBelowItsRoot) {
    // Dots are judged by whole parts: "App..2" passes and ".." is refused. A single-dot part may
    // stand among real names, but a path of dots and separators alone names no folder below the
    // root.
    const std::vector<NameCase> cases = {
        {"plain", "QOR Tools", true},
        {"nested", "Vendor\\QOR Tools", true},
        {"nested with slashes", "Vendor/QOR Tools", true},
        {"dots in a name", "App..2", true},
        {"a dot part inside", "Vendor\\.\\App", true},
        {"empty", "", false},
        {"a dot", ".", false},
        {"three dots (Windows drops a name's trailing dots)", "...", false},
        {"dots and separators only", ".\\.\\", false},
        {"parent", "..", false},
        {"climbing to WINDOWS", "..\\..\\WINDOWS", false},
        {"climbing with slashes", "../x", false},
        {"climbing inside", "App\\..\\..\\x", false},
        {"trailing parent", "App\\..", false},
        {"drive", "C:\\WINDOWS", false},
        {"drive-relative", "C:WINDOWS", false},
        {"root", "\\WINDOWS", false},
        {"host root", "/etc", false},
        {"share", "\\\\server\\share", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(!WhyNotBelowFolder(c.name).has_value(), c.allowed) << c.label;
    EXPECT_NE(WhyNotBelowFolder("C:\\WINDOWS")->find("drive"), std::string::npos);
    // The quotes belong to the searched text: the message has to quote the offending part.
    EXPECT_NE(WhyNotBelowFolder("a\\..\\..")->find("\"..\""), std::string::npos);
}

}  // namespace
}  // namespace qor
