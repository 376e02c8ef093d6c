/*
 * Checks the shortcut files that qor::CreateShortcut writes, both through the report of the
 * external lnkinfo tool and by reading their raw bytes. The fixture makes C:\Links in a scratch
 * prefix before a test body runs; Create then writes a link there by its Windows path and reads it
 * back by its host path. Lnkinfo and Field turn the tool's output into single values, while U32At
 * reads numbers at given offsets. The tests that use the report need lnkinfo to be found by the
 * shell.
 */
#include "platform/win/ShellLink.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

// lnkinfo's report of a link file, the independent reader of the format.
std::string Lnkinfo(const std::string& hostPath) {
    std::string output;
    // The shell gets the path in single quotes, so hostPath must hold none itself; stderr is
    // merged so that the tool's errors show in a failed test's message.
    FILE* pipe = popen(("lnkinfo '" + hostPath + "' 2>&1").c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer;
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

// The value of "\tName : value" in lnkinfo's report; "<missing>" without one.
std::string Field(const std::string& report, const std::string& name) {
    const std::size_t at = report.find("\t" + name);
    if (at == std::string::npos) return "<missing>";
    const std::size_t colon = report.find(": ", at);
    const std::size_t end = report.find('\n', colon);
    // Skips the colon and the space; without a final newline end is npos, and substr stops at the
    // report's end.
    return report.substr(colon + 2, end - colon - 2);
}

std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    // Builds the little-endian number from its highest byte down: 4C 00 00 00 gives 0x4C. The cast
    // keeps bytes from 0x80 up from turning negative, and at() throws past the end.
    for (int k = 3; k >= 0; --k) value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + k));
    return value;
}

class ShellLinkTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(prefix.Host("Links")); }

    // Creates C:\Links\<name> and returns its bytes.
    std::string Create(const std::string& target, const std::string& description,
                       const std::string& name = "App.lnk") {
        EXPECT_EQ(qor::CreateShortcut(target, "C:\\Links\\" + name, description), qor::S_OK);
        return qor::test::ReadFile(prefix.Host("Links/" + name));
    }

    qor::test::TempPrefix prefix;
};

struct LinkCase {
    const char* target;
    const char* description;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.target << " / " << c.description; }

class LnkinfoTest : public ShellLinkTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LnkinfoTest, ReadsTheTargetAndDescriptionBack) {
    Create(GetParam().target, GetParam().description);
    const std::string report = Lnkinfo(prefix.Host("Links/App.lnk"));
    EXPECT_EQ(Field(report, "Local path"), GetParam().target) << report;
    EXPECT_EQ(Field(report, "Description"), GetParam().description) << report;
    // The D: target is expected to be reported as a fixed drive too.
    EXPECT_EQ(Field(report, "Drive type"), "Fixed (3)") << report;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LnkinfoTest,
    testing::Values(LinkCase{"C:\\Program Files\\App\\app.exe", "Run the app"},
                    LinkCase{"C:\\Program Files\\Приложение\\запуск.exe", "Запуск программы"},
                    LinkCase{"D:\\Игры\\ü 日本.exe", "ü 日本 ёЁ"},
                    LinkCase{"C:\\App\\readme.txt", "Файл \"readme\" — описание"}));

TEST_F(ShellLinkTest, HeaderHasTheFormatsSizeClassIdAndFlags) {
    const std::string bytes = Create("C:\\App\\app.exe", "App");
    ASSERT_GE(bytes.size(), 0x4Cu);
    EXPECT_EQ(U32At(bytes, 0), 0x4Cu);
    // The length is given because a string built from the literal alone would end at its first
    // zero byte.
    const std::string clsid("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    EXPECT_EQ(bytes.substr(4, 16), clsid);
    EXPECT_EQ(U32At(bytes, 0x14), 0x02u | 0x04u | 0x80u);  // link info, name, Unicode
    EXPECT_EQ(U32At(bytes, 0x18), 0x80u);                  // normal file
    EXPECT_EQ(U32At(bytes, 0x3C), 1u);                     // shown normally
    EXPECT_EQ(U32At(bytes, bytes.size() - 4), 0u);         // terminal block
}

TEST_F(ShellLinkTest, LinkInfoHoldsTheTargetInWindows1251AndUtf16) {
    // "ü" and "🎲" have no Windows-1251 byte, "€" has 0x88. (lnkinfo's own
    // reading of a surrogate pair is off, so the pair is checked here.)
    const std::string target = "C:\\Игры\\ü€🎲.exe";
    const std::string bytes = Create(target, "x");
    // The header's flags lack 0x01, the bit for an item list, so the link info directly follows
    // the 0x4C header bytes.
    const std::size_t info = 0x4C;
    EXPECT_EQ(U32At(bytes, info + 4), 0x24u);  // header with the Unicode offsets
    EXPECT_EQ(U32At(bytes, info + 8), 1u);     // volume id and local base path

    const std::size_t ansi = info + U32At(bytes, info + 16);
    // The four letters of "Игры" become C8 E3 F0 FB, and the surrogate pair of "🎲" becomes one
    // question mark, not two.
    EXPECT_EQ(std::string(bytes.c_str() + ansi), "C:\\\xC8\xE3\xF0\xFB\\?\x88?.exe");
    EXPECT_EQ(bytes.at(info + U32At(bytes, info + 24)), '\0');  // empty common suffix

    const std::size_t unicode = info + U32At(bytes, info + 28);
    const std::u16string expected = u"C:\\Игры\\ü€🎲.exe";
    std::u16string found;
    // Only a pair of zero bytes ends the text: "C" is stored as 43 00, so a single zero byte is
    // ordinary.
    for (std::size_t k = unicode; bytes.at(k) != 0 || bytes.at(k + 1) != 0; k += 2)
        found += static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) |
                                       static_cast<unsigned char>(bytes[k + 1]) << 8);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(U32At(bytes, info), U32At(bytes, info + 32) + 2);  // the suffix ends the link info
}

TEST_F(ShellLinkTest, ReplacesAnExistingLinkWhole) {
    Create("C:\\Old\\a very long target path that makes the first file bigger.exe",
           "a long description that the new link must not keep any part of");
    Create("C:\\New\\b.exe", "short");
    const std::string report = Lnkinfo(prefix.Host("Links/App.lnk"));
    EXPECT_EQ(Field(report, "Local path"), "C:\\New\\b.exe") << report;
    EXPECT_EQ(Field(report, "Description"), "short") << report;
}

TEST_F(ShellLinkTest, AcceptsAHostPathForTheLinkFile) {
    const std::string host = prefix.Dir() + "/host.lnk";
    ASSERT_EQ(qor::CreateShortcut("C:\\App\\app.exe", host, "App"), qor::S_OK);
    EXPECT_EQ(Field(Lnkinfo(host), "Local path"), "C:\\App\\app.exe");
}

TEST_F(ShellLinkTest, FailsWhenTheFileCannotBeWritten) {
    // A folder already holds the link's name, so no file can be written under it.
    fs::create_directories(prefix.Host("Links/Folder.lnk"));
    EXPECT_EQ(qor::CreateShortcut("C:\\App\\app.exe", "C:\\Missing\\App.lnk", "App"), qor::E_FAIL);
    EXPECT_FALSE(fs::exists(prefix.Host("Missing")));
    EXPECT_EQ(qor::CreateShortcut("C:\\App\\app.exe", "C:\\Links\\Folder.lnk", "App"), qor::E_FAIL);
    EXPECT_TRUE(fs::is_directory(prefix.Host("Links/Folder.lnk")));  // left as it was
}

}  // namespace
