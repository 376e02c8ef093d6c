/*
 * Exercises the existence, create, remove and delete calls of Files.h, then the lookups of the
 * Windows folder and the Start Menu folder. The path tests share a fixture that fills a temporary
 * drive C:, call the function with a Windows path and then check the result, often through
 * std::filesystem on the host path. GoogleTest builds a fresh fixture for each test and table row,
 * so a row that creates or deletes something can't affect another. The folder lookups make their
 * own prefix, which has to exist before the call.
 */
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

// C:\Data holds a file, an empty folder and a folder with a file in it.
class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        qor::test::WriteFile(prefix.Host("Data/File.txt"), "content");
        fs::create_directories(prefix.Host("Data/Empty"));
        qor::test::WriteFile(prefix.Host("Data/Full/inner.txt"), "inner");
    }
    qor::test::TempPrefix prefix;
};

// The kind expected for a path; both flags false means nothing is there.
struct ExistsCase {
    const char* path;
    bool file;
    bool folder;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExistsCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const ExistsCase& c, std::ostream* os) { *os << c.path; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one from FilesTest.
class ExistsTest : public FilesTest, public testing::WithParamInterface<ExistsCase> {};

TEST_P(ExistsTest, TellsFilesFromFolders) {
    // Both questions are put to every path, so a folder that passed for a file, or the reverse,
    // would fail here.
    EXPECT_EQ(qor::FileExists(GetParam().path), GetParam().file);
    EXPECT_EQ(qor::DirectoryExists(GetParam().path), GetParam().folder);
}

// Letter case and a trailing backslash make no difference, and the drive root counts as a folder.
// An empty path is neither kind, and neither is a file below a missing folder.
INSTANTIATE_TEST_SUITE_P(Cases, ExistsTest,
                         testing::Values(ExistsCase{"C:\\Data\\File.txt", true, false},
                                         ExistsCase{"c:\\DATA\\FILE.TXT", true, false},
                                         ExistsCase{"C:\\Data\\Empty", false, true},
                                         ExistsCase{"C:\\data\\empty\\", false, true},
                                         ExistsCase{"C:\\", false, true},
                                         ExistsCase{"C:\\Data\\Nothing", false, false},
                                         ExistsCase{"C:\\Nothing\\File.txt", false, false},
                                         ExistsCase{"", false, false}));

TEST_F(FilesTest, ExistsTakesHostPathsToo) {
    EXPECT_TRUE(qor::FileExists(prefix.Host("Data/File.txt")));
    EXPECT_TRUE(qor::DirectoryExists(prefix.Host("Data/Empty")));
}

// What the call returns and whether a folder is there afterwards. The two differ for a folder that
// already exists: the call returns false, yet the folder is present.
struct CreateCase {
    const char* path;
    bool created;
    bool folderAfter;
};
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.path; }

class CreateDirectoryTest : public FilesTest, public testing::WithParamInterface<CreateCase> {};

TEST_P(CreateDirectoryTest, Creates) {
    // The call must come first, as the next line looks at the state it leaves.
    EXPECT_EQ(qor::CreateDirectory(GetParam().path), GetParam().created);
    EXPECT_EQ(qor::DirectoryExists(GetParam().path), GetParam().folderAfter);
}

// Missing parents are not made: C:\Missing\New fails and leaves no folder. A name that differs
// from an existing folder just in case counts as taken.
INSTANTIATE_TEST_SUITE_P(Cases, CreateDirectoryTest,
                         testing::Values(CreateCase{"C:\\Data\\New", true, true},
                                         CreateCase{"C:\\data\\New Folder\\", true, true},
                                         CreateCase{"C:\\Data\\Empty", false, true},
                                         CreateCase{"C:\\DATA\\EMPTY", false, true},
                                         CreateCase{"C:\\Data\\File.txt", false, false},
                                         CreateCase{"C:\\Missing\\New", false, false}));

TEST_F(FilesTest, CreateDirectoryFailsOnAFileAndLeavesIt) {
    EXPECT_FALSE(qor::CreateDirectory("C:\\Data\\File.txt"));
    EXPECT_EQ(qor::test::ReadFile(prefix.Host("Data/File.txt")), "content");
}

TEST_F(FilesTest, RemoveDirectoryRemovesOnlyEmptyFolders) {
    // The path is spelled in another case than the folder on disk, so this covers the lookup as
    // well as the removal.
    EXPECT_TRUE(qor::RemoveDirectory("C:\\DATA\\empty"));
    EXPECT_FALSE(fs::exists(prefix.Host("Data/Empty")));

    EXPECT_FALSE(qor::RemoveDirectory("C:\\Data\\Full"));
    EXPECT_TRUE(fs::exists(prefix.Host("Data/Full/inner.txt")));
    EXPECT_FALSE(qor::RemoveDirectory("C:\\Data\\File.txt"));
    EXPECT_TRUE(fs::exists(prefix.Host("Data/File.txt")));
    // The folder went in the first step, so a second removal has nothing to remove and reports
    // failure.
    EXPECT_FALSE(qor::RemoveDirectory("C:\\Data\\Empty"));
}

TEST_F(FilesTest, DeleteFileDeletesOnlyFiles) {
    EXPECT_TRUE(qor::DeleteFile("c:\\data\\file.TXT"));
    EXPECT_FALSE(fs::exists(prefix.Host("Data/File.txt")));
    // The file was deleted above under another spelling; a missing file gives false.
    EXPECT_FALSE(qor::DeleteFile("C:\\Data\\File.txt"));

    EXPECT_FALSE(qor::DeleteFile("C:\\Data\\Empty"));
    EXPECT_TRUE(fs::is_directory(prefix.Host("Data/Empty")));
    EXPECT_FALSE(qor::DeleteFile("C:\\Data\\Full"));
    EXPECT_TRUE(fs::exists(prefix.Host("Data/Full/inner.txt")));
}

TEST_F(FilesTest, DeleteFileRemovesALinkToAFolderButNotTheFolder) {
    fs::create_directory_symlink(prefix.Host("Data/Full"), prefix.Host("Data/Link"));
    EXPECT_TRUE(qor::DeleteFile("C:\\Data\\Link"));
    // symlink_status looks at the link itself. A plain exists would follow it and answer for the
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(prefix.Host("Data/Link"))));
    EXPECT_TRUE(fs::exists(prefix.Host("Data/Full/inner.txt")));
}

// An absent file and an empty one are separate cases: nullopt writes no file, "" writes one of
// zero bytes.
struct WindowsFolderCase {
    std::optional<std::string> file;  // contents of <prefix>/windows-folder
    const char* folder;
};
void PrintTo(const WindowsFolderCase& c, std::ostream* os) { *os << testing::PrintToString(c.file); }

class GetWindowsDirectoryTest : public testing::TestWithParam<WindowsFolderCase> {};

TEST_P(GetWindowsDirectoryTest, Reads) {
    const qor::test::TempPrefix prefix;
    if (GetParam().file) qor::test::WriteFile(prefix.Dir() + "/windows-folder", *GetParam().file);
    EXPECT_EQ(qor::GetWindowsDirectory(), GetParam().folder);
}

// The first line counts, with its trailing blanks and line end cut and its leading blanks kept. If
// nothing is left of it the default is used, even when a later line holds a path, as in the last
// row.
INSTANTIATE_TEST_SUITE_P(Cases, GetWindowsDirectoryTest,
                         testing::Values(WindowsFolderCase{std::nullopt, "C:\\WINDOWS"},
                                         WindowsFolderCase{"D:\\", "D:\\"},
                                         WindowsFolderCase{"D:\\\r\n", "D:\\"},
                                         WindowsFolderCase{"E:\\WinNT \t\r\nsecond line\n", "E:\\WinNT"},
                                         WindowsFolderCase{" C:\\Old Windows", " C:\\Old Windows"},
                                         WindowsFolderCase{"", "C:\\WINDOWS"},
                                         WindowsFolderCase{"  \r\nD:\\\n", "C:\\WINDOWS"}));

// Sets or clears USER for a scope and puts it back.
class ScopedUser {
public:
    explicit ScopedUser(const char* value) {
        // The value is copied into a string at once, because setenv and unsetenv below may
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv("USER")) previous_ = old;
        if (value)
            setenv("USER", value, 1);
        else
            unsetenv("USER");
    }
    ~ScopedUser() {
        if (previous_)
            setenv("USER", previous_->c_str(), 1);
        else
            unsetenv("USER");
    }
    // A copy would put the variable back a second time, at the end of its own scope.
    ScopedUser(const ScopedUser&) = delete;
    ScopedUser& operator=(const ScopedUser&) = delete;

private:
    // Empty when USER was not set at all, which the destructor restores with unsetenv; a USER set
    // to "" is kept as an empty string.
    std::optional<std::string> previous_;
};

TEST(GetProgramsFolderTest, NamesTheUsersStartMenuPrograms) {
    const qor::test::TempPrefix prefix;
    {
        // The inner scope restores USER before the second half saves it again.
        const ScopedUser user("carol");
        EXPECT_EQ(qor::GetProgramsFolder(), "C:\\Documents and Settings\\carol\\Start Menu\\Programs");
    }
    // With USER unset the folder is named after the literal "user".
    const ScopedUser user(nullptr);
    EXPECT_EQ(qor::GetProgramsFolder(), "C:\\Documents and Settings\\user\\Start Menu\\Programs");
    EXPECT_TRUE(qor::DirectoryExists(qor::GetProgramsFolder()));
}

}  // namespace
