/*
 * Checks how Windows paths map to host paths under a per-user prefix folder, and back. The first
 * tests settle where the prefix lies from environment variables and what skeleton is created in
 * it; the parameterized ones then run tables of paths through ToHostPath and ToWindowsPath. The
 * environment is shared by the whole process, so ScopedEnv and TempPrefix change it for a scope
 * only. Lookups depend on what is on disk, which is why the fixture creates files with mixed case
 * first.
 */
#include "platform/win/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "platform/win/Files.h"
#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears one environment variable for a scope and puts it back.
class ScopedEnv {
public:
    // A null value clears the variable. The old value is copied, since the pointer from getenv may
    // not survive the setenv below. Only the pointer to the name is kept, so it must outlive the
    // object, as a literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An empty optional means the variable was not set, which differs from set but empty, and each
    // is restored as it was. Nested guards on one variable unwind in reverse order, so the
    // outermost value comes back last.
    ~ScopedEnv() {
        if (previous_)
            setenv(name_, previous_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// "P" in an expected path stands for the prefix.
std::string Expand(const std::string& text, const std::string& prefix) {
    // Only a P at the very start is replaced. "Px/drive_c/x" thus becomes a sibling folder whose
    // name merely begins with the prefix.
    return text.rfind("P", 0) == 0 ? prefix + text.substr(1) : text;
}

// TEMP is not made here; the cases that expect it rely on the prefix's own skeleton.
class PathsTest : public testing::Test {
protected:
    void SetUp() override {
        qor::test::WriteFile(prefix.Host("Data/File.TXT"), "x");
        fs::create_directories(prefix.Host("Data/Sub Folder"));
    }
    qor::test::TempPrefix prefix;
};

}  // namespace

TEST(PrefixDirTest, PrefersQorPrefixThenXdgDataHomeThenHome) {
    const ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data/");
    const ScopedEnv home("HOME", "/home/someone");
    {
        // The variable shares its name with the namespace. That is harmless, as a name before ::
        // is looked up only among namespaces and types.
        const ScopedEnv qor("QOR_PREFIX", "/the/prefix//");
        EXPECT_EQ(qor::PrefixDir(), "/the/prefix");
    }
    {
        const ScopedEnv qor("QOR_PREFIX", nullptr);
        EXPECT_EQ(qor::PrefixDir(), "/xdg/data/qor");
        // An empty XDG_DATA_HOME counts as unset, so the search moves on to HOME.
        const ScopedEnv noXdg("XDG_DATA_HOME", "");
        EXPECT_EQ(qor::PrefixDir(), "/home/someone/.local/share/qor");
    }
}

// The answer must not be cached: the second prefix takes over while the first still exists, and
// the next call has to return it.
TEST(PrefixDirTest, FollowsTheVariableBetweenCalls) {
    const qor::test::TempPrefix first;
    const std::string firstDir = qor::PrefixDir();
    const qor::test::TempPrefix second;
    EXPECT_EQ(firstDir, first.Dir());
    EXPECT_EQ(qor::PrefixDir(), second.Dir());
}

TEST(EnsurePrefixTest, CreatesTheSkeletonAndKeepsWhatIsThere) {
    const qor::test::TempPrefix prefix;
    const ScopedEnv user("USER", "alice");
    qor::EnsurePrefix();
    for (const char* folder : {"TEMP", "WINDOWS", "Program Files",
                               "Documents and Settings/alice/Start Menu/Programs"})
        EXPECT_TRUE(fs::is_directory(prefix.Host(folder))) << folder;

    qor::test::WriteFile(prefix.Host("TEMP/keep.txt"), "kept");
    // The second call finds the skeleton in place and must neither empty nor recreate TEMP.
    qor::EnsurePrefix();
    EXPECT_EQ(qor::test::ReadFile(prefix.Host("TEMP/keep.txt")), "kept");
}

TEST(EnsurePrefixTest, FallsBackToUserWithoutUserVariable) {
    const qor::test::TempPrefix prefix;
    const ScopedEnv user("USER", nullptr);
    qor::EnsurePrefix();
    EXPECT_TRUE(fs::is_directory(prefix.Host("Documents and Settings/user/Start Menu/Programs")));
}

// EnsurePrefix is not called here on purpose: the folders have to be there for a program that
// never asks for them.
TEST(EnsurePrefixTest, AFreshPrefixWorksAtOnce) {
    const qor::test::TempPrefix prefix;
    EXPECT_TRUE(qor::DirectoryExists("C:\\TEMP"));
    EXPECT_TRUE(qor::DirectoryExists(qor::GetProgramsFolder()));
}

// Remembering only that a prefix was prepared would not be enough, because the user's name is part
// of the skeleton.
TEST(EnsurePrefixTest, AnotherUserInTheSamePrefixGetsHisFolder) {
    const qor::test::TempPrefix prefix;
    {
        const ScopedEnv user("USER", "alice");
        qor::EnsurePrefix();
    }
    const ScopedEnv user("USER", "bob");
    qor::EnsurePrefix();
    EXPECT_TRUE(fs::is_directory(prefix.Host("Documents and Settings/bob/Start Menu/Programs")));
}

struct HostCase {
    const char* windows;
    const char* host;  // "P" stands for the prefix
};
// GoogleTest finds this by argument-dependent lookup and names a failing case by its path instead
// of dumping the bytes of the struct.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.windows; }

class ToHostPathTest : public PathsTest, public testing::WithParamInterface<HostCase> {};

TEST_P(ToHostPathTest, Maps) {
    EXPECT_EQ(qor::ToHostPath(GetParam().windows), Expand(GetParam().host, prefix.Dir()));
}

// Each part that exists takes the spelling on disk, and from the first missing part on the text is
// kept: "C:\data\Missing\file.txt" gives Data/Missing/file.txt. In "C:\Missing\DATA" the last part
// stays DATA, since Data exists only in the root. A path that starts with a slash is returned
// untouched, backslash included; a relative one only gets its separators turned and the last one
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToHostPathTest,
    testing::Values(HostCase{"C:\\TEMP\\a.txt", "P/drive_c/TEMP/a.txt"},
                    HostCase{"c:\\temp\\A.txt", "P/drive_c/TEMP/A.txt"},
                    HostCase{"C:/Temp/a.txt", "P/drive_c/TEMP/a.txt"},
                    HostCase{"C:\\DATA\\file.txt", "P/drive_c/Data/File.TXT"},
                    HostCase{"C:\\data\\SUB FOLDER\\", "P/drive_c/Data/Sub Folder"},
                    HostCase{"C:\\data\\\\sub folder", "P/drive_c/Data/Sub Folder"},
                    HostCase{"C:\\Missing\\DATA", "P/drive_c/Missing/DATA"},
                    HostCase{"C:\\data\\Missing\\file.txt", "P/drive_c/Data/Missing/file.txt"},
                    // "." and ".." resolved as Windows does, never above the drive's root.
                    HostCase{"C:\\data\\..\\temp", "P/drive_c/TEMP"},
                    HostCase{"C:\\.\\..\\x", "P/drive_c/x"},
                    HostCase{"C:\\..\\..\\..\\..\\tmp\\x", "P/drive_c/tmp/x"},
                    HostCase{"C:", "P/drive_c"},
                    HostCase{"C:\\", "P/drive_c"},
                    HostCase{"c:/", "P/drive_c"},
                    HostCase{"D:\\Setup\\x.exe", "P/drive_d/Setup/x.exe"},
                    HostCase{"/usr/Share\\x", "/usr/Share\\x"},
                    HostCase{"Sub\\Dir\\", "Sub/Dir"},
                    HostCase{"file.txt", "file.txt"},
                    HostCase{"", ""}));

TEST_F(PathsTest, LookupPrefersTheExactSpellingWhenSeveralExist) {
    fs::create_directories(prefix.Host("Data/sub folder"));
    EXPECT_EQ(qor::ToHostPath("C:\\Data\\sub folder"), prefix.Host("Data/sub folder"));
    EXPECT_EQ(qor::ToHostPath("C:\\Data\\Sub Folder"), prefix.Host("Data/Sub Folder"));
    // Neither folder is spelled this way, and the order of a directory listing is not fixed. The
    // expected one comes first by byte value, as capital S sorts before small s.
    EXPECT_EQ(qor::ToHostPath("C:\\Data\\SUB FOLDER"), prefix.Host("Data/Sub Folder"));
}

// Cyrillic folds as ASCII does: one folder, as it is one registry key.
TEST_F(PathsTest, LookupFoldsCyrillicLettersToo) {
    fs::create_directories(prefix.Host("Program Files/Моя Программа"));
    EXPECT_EQ(qor::ToHostPath("C:\\PROGRAM FILES\\Моя Программа"), prefix.Host("Program Files/Моя Программа"));
    EXPECT_EQ(qor::ToHostPath("C:\\program files\\моя программа\\Файл.txt"),
              prefix.Host("Program Files/Моя Программа/Файл.txt"));
    // A longer name must not match the existing folder it begins with, so the missing folder keeps
    // its own spelling.
    EXPECT_EQ(qor::ToHostPath("C:\\Program Files\\Моя Программа 2"), prefix.Host("Program Files/Моя Программа 2"));
}

struct WindowsCase {
    const char* host;  // "P" stands for the prefix
    const char* windows;
};
void PrintTo(const WindowsCase& c, std::ostream* os) { *os << c.host; }

class ToWindowsPathTest : public PathsTest, public testing::WithParamInterface<WindowsCase> {};

TEST_P(ToWindowsPathTest, Maps) {
    // Both sides are expanded, because a path that maps to no drive comes back as it was, prefix
    // included.
    EXPECT_EQ(qor::ToWindowsPath(Expand(GetParam().host, prefix.Dir())),
              Expand(GetParam().windows, prefix.Dir()));
}

// Only drive_ followed by a single small letter is a drive, so drive_C and drive_cd stay host
// paths. A drive's root keeps its backslash, while a closing slash elsewhere is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToWindowsPathTest,
    testing::Values(WindowsCase{"P/drive_c/Data/File.TXT", "C:\\Data\\File.TXT"},
                    WindowsCase{"P/drive_d/a b/c/", "D:\\a b\\c"},
                    WindowsCase{"P/drive_c", "C:\\"},
                    WindowsCase{"P/drive_c/", "C:\\"},
                    WindowsCase{"P/drive_C/x", "P/drive_C/x"},
                    WindowsCase{"P/drive_cd/x", "P/drive_cd/x"},
                    WindowsCase{"P/drive_", "P/drive_"},
                    WindowsCase{"P/other/x", "P/other/x"},
                    WindowsCase{"P", "P"},
                    WindowsCase{"Px/drive_c/x", "Px/drive_c/x"},
                    WindowsCase{"/elsewhere/drive_c/x", "/elsewhere/drive_c/x"},
                    WindowsCase{"drive_c/x", "drive_c/x"}));

// Holds for names spelled as on disk and for names that do not exist. An existing file asked for
// in another case would come back in its disk spelling.
TEST_F(PathsTest, WindowsPathsSurviveTheRoundTrip) {
    for (const char* path : {"C:\\Data\\File.TXT", "C:\\Data\\Sub Folder", "C:\\New\\Name.bin", "E:\\"})
        EXPECT_EQ(qor::ToWindowsPath(qor::ToHostPath(path)), path);
}
