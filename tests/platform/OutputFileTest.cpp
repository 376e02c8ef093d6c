/*
 * Drives TOutputFile through its three steps: construction, which opens a temporary file beside
 * the real target, Write, which fills it, and Commit, which puts it under the target's name. An
 * object destroyed without Commit must leave the old file as it was and no temporary behind.
 * ErrorOf turns a typed exception into text, WriteWhole runs the three steps at once, and Names
 * lists a folder so that a stray temporary shows up. The last tests cover the Windows path entry
 * points and the matching check on input files.
 */
#include "platform/win/OutputFile.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Paths.h"
#include "tests/platform/FullDisk.h"
#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;
using qor::test::FileSizeLimit;
using qor::test::ReadFile;
using qor::test::SmallTmpfs;
using qor::test::WriteFile;

namespace {

// The text of the exception an action throws, "none" without one.
template <typename Error, typename Action>
std::string ErrorOf(Action action) {
    // Only Error and types derived from it are caught. An exception of another type leaves through
    // here and fails the test, so the template argument checks the kind of error as well as its
    // text.
    try {
        action();
    } catch (const Error& e) {
        return e.Message();
    }
    return "none";
}

// Directory iteration has no set order, hence the sort. It skips only the dot and dot-dot entries,
// so a leftover temporary changes the result even if its name is hidden.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An exception from any of the three steps passes to the caller. If it comes after construction,
// the destructor of out has already run by then, so callers can check the folder at once. With an
// empty name the messages are expected to use path.
void WriteWhole(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputs = {},
                const std::string& name = {}) {
    qor::TOutputFile out(path, inputs, name);
    out.Write(bytes.data(), bytes.size());
    out.Commit();
}

// Path gives a host name directly in the temporary folder, while prefix.Host gives one on drive C
// inside it. The folder starts empty, which is why the tests can compare the whole of Names.
class OutputFileTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return prefix.Dir() + "/" + name; }
    qor::test::TempPrefix prefix;
};

TEST_F(OutputFileTest, NewNameAppearsOnlyOnCommit) {
    const std::string target = Path("new.bin");
    qor::TOutputFile out(target);
    out.Write("hello", 5);
    EXPECT_FALSE(fs::exists(target));
    // The temporary has to share the target's folder: a rename works only within one file system.
    EXPECT_EQ(fs::path(out.TemporaryPath()).parent_path(), fs::path(prefix.Dir()));
    // Read while out is still open, so the bytes must have reached the file by the time Write
    // returns, not wait in a buffer of the object.
    EXPECT_EQ(ReadFile(out.TemporaryPath()), "hello");
    out.Commit();
    EXPECT_EQ(ReadFile(target), "hello");
    EXPECT_EQ(Names(prefix.Dir()), std::vector<std::string>{"new.bin"});
}

TEST_F(OutputFileTest, RegularFileIsReplacedWholeKeepingItsPermissions) {
    const std::string target = Path("old.bin");
    // 0640 is set because a new file would hardly get it by chance: with the common umask of 022
    // it would be 0644. Equal bits after the commit therefore show that they were carried over
    // from the old file.
    WriteFile(target, "old contents");
    ::chmod(target.c_str(), 0640);
    struct stat before;
    ::stat(target.c_str(), &before);
    {
        qor::TOutputFile out(target);
        out.Write("new", 3);
        EXPECT_EQ(ReadFile(target), "old contents");  // untouched until the commit
        out.Commit();
    }
    struct stat after;
    ::stat(target.c_str(), &after);
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_NE(after.st_ino, before.st_ino);  // renamed into place, not rewritten
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(prefix.Dir()), std::vector<std::string>{"old.bin"});
}

TEST_F(OutputFileTest, WithoutCommitTheOldFileStaysAndTheTemporaryGoes) {
    const std::string target = Path("kept.bin");
    WriteFile(target, "good");
    // Copied out of the block because the object is gone when the name is checked. The end of the
    // block is the step under test: it runs the destructor with no Commit before it.
    std::string temporary;
    {
        qor::TOutputFile out(target);
        out.Write("partial", 7);
        temporary = out.TemporaryPath();
        EXPECT_TRUE(fs::exists(temporary));
    }
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(ReadFile(target), "good");
    EXPECT_EQ(Names(prefix.Dir()), std::vector<std::string>{"kept.bin"});
}

TEST_F(OutputFileTest, SymlinkIsFollowedAndItsTargetReplaced) {
    fs::create_directories(Path("real"));
    WriteFile(Path("real/target.bin"), "old");
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory. Following this one must therefore lead to real/target.bin below the test's
    // folder.
    fs::create_symlink("real/target.bin", Path("relative-link"));
    fs::create_symlink(Path("relative-link"), Path("absolute-link"));  // a chain of two
    {
        qor::TOutputFile out(Path("absolute-link"));
        // The temporary belongs beside the final file, not beside the first link. A rename onto
        // the link's own name would replace the link and leave the old target unchanged.
        EXPECT_EQ(fs::path(out.TemporaryPath()).parent_path(), fs::path(Path("real")));
        out.Write("new", 3);
        out.Commit();
    }
    EXPECT_TRUE(fs::is_symlink(Path("relative-link")));
    EXPECT_TRUE(fs::is_symlink(Path("absolute-link")));
    EXPECT_EQ(ReadFile(Path("real/target.bin")), "new");
    EXPECT_EQ(Names(Path("real")), std::vector<std::string>{"target.bin"});
}

TEST_F(OutputFileTest, DanglingSymlinkCreatesItsTarget) {
    // The link's target does not exist yet, so following it cannot depend on finding a file at the
    // end. The new file must appear under the name the link holds.
    fs::create_symlink("made.bin", Path("link"));
    WriteWhole(Path("link"), "made");
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    EXPECT_EQ(ReadFile(Path("made.bin")), "made");
}

// A rename onto a FIFO, socket or device node succeeds and replaces it with a regular file, so
// these have to be refused by kind before the commit. Each case brings its own test that the
// object is still what it was.
TEST_F(OutputFileTest, SpecialFilesAndFoldersAreRefusedAndLeftAlone) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    fs::create_directories(Path("folder"));
    WriteFile(Path("folder/inside"), "x");
    fs::create_symlink(Path("fifo"), Path("link-to-fifo"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("sock");
    // sun_path has a fixed size. The strict comparison leaves one byte for the closing zero, which
    // copy does not write but the zeroed address already holds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding is what creates the socket's entry in the folder. Closing the descriptor later does
    // not remove it, so sock is still in the final listing.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::string path;
        std::string kind;
        std::function<bool(const fs::path&)> unchanged;
    } cases[] = {
        {"/dev/null", "a device", [](const fs::path& p) { return fs::is_character_file(p); }},
        {"/dev/full", "a device", [](const fs::path& p) { return fs::is_character_file(p); }},
        {Path("fifo"), "a FIFO", [](const fs::path& p) { return fs::is_fifo(p); }},
        {Path("link-to-fifo"), "a FIFO", [](const fs::path& p) { return fs::is_symlink(p) && fs::is_fifo(p); }},
        {Path("folder"), "a folder", [](const fs::path& p) { return fs::exists(p / "inside"); }},
        {Path("sock"), "a socket", [](const fs::path& p) { return fs::is_socket(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string message = ErrorOf<qor::EOutputRefused>([&] { WriteWhole(c.path, "data"); });
        // The message holds the path as given but the kind of what it leads to: link-to-fifo is
        // named as the link and described as a FIFO.
        EXPECT_EQ(message, "Cannot create file " + c.path + ": it is " + c.kind + ", not a regular file");
        EXPECT_TRUE(c.unchanged(c.path));
    }
    ::close(sock);
    EXPECT_EQ(Names(prefix.Dir()), (std::vector<std::string>{"fifo", "folder", "link-to-fifo", "sock"}));
}

// Each pair reaches the same inode by a different route, so comparing names would miss most of
// them: hard-link and input.txt share no name, yet writing one would destroy the other. Links have
// to be followed on the input side as well as on the output side.
TEST_F(OutputFileTest, OutputThatIsAnInputIsRefusedByInodeNotName) {
    WriteFile(Path("input.txt"), "precious");
    ASSERT_EQ(::link(Path("input.txt").c_str(), Path("hard-link").c_str()), 0);
    fs::create_symlink("input.txt", Path("soft-link"));
    WriteFile(Path("other.txt"), "other");
    const struct {
        std::string output;
        std::string input;
    } cases[] = {
        {Path("input.txt"), Path("input.txt")},
        {Path("hard-link"), Path("input.txt")},
        {Path("soft-link"), Path("input.txt")},
        {Path("input.txt"), Path("soft-link")},
        {Path("./input.txt"), Path("hard-link")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output + " from " + c.input);
        // other.txt comes first in the list, so the check has to go past an input that does not
        // match.
        const std::string message =
            ErrorOf<qor::EOutputRefused>([&] { WriteWhole(c.output, "clobbered", {Path("other.txt"), c.input}); });
        EXPECT_EQ(message, "Cannot create file " + c.output + ": it is one of the inputs");
        // Read again after each case, so damage is reported under the pair that caused it.
        EXPECT_EQ(ReadFile(Path("input.txt")), "precious");
    }
    // Other inputs, and inputs that do not exist, are no reason to refuse.
    WriteWhole(Path("out.txt"), "fine", {Path("other.txt"), Path("missing.txt")});
    EXPECT_EQ(ReadFile(Path("out.txt")), "fine");
}

TEST_F(OutputFileTest, FailedWriteNamesTheOutputAndKeepsTheOldFile) {
    const std::string target = Path("big.bin");
    WriteFile(target, "good old file");
    const std::string data(64 * 1024, 'x');
    std::string temporary;
    std::string message;
    {
        qor::TOutputFile out(target);
        temporary = out.TemporaryPath();
        // Set after out has opened its temporary, and lifted before out is destroyed, as locals go
        // in reverse order. Of the 65536 bytes only the first 4096 fit, so the write fails partway
        // with part of the data already on disk.
        FileSizeLimit limit(4096);
        message = ErrorOf<qor::EOutputError>([&] { out.Write(data.data(), data.size()); });
    }
    EXPECT_EQ(message, "Cannot write file " + target + ": File too large");
    EXPECT_EQ(ReadFile(target), "good old file");
    // Checked after the block, when the failed write and the destructor have both had their turn
    // at removing the partial file.
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(Names(prefix.Dir()), std::vector<std::string>{"big.bin"});
}

TEST_F(OutputFileTest, FullDiskNamesTheOutputAndKeepsTheOldFile) {
    const std::string folder = Path("small");
    // Declared before the files are written, so the mount outlives every use of the folder.
    SmallTmpfs disk(folder);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string target = folder + "/out.bin";
    WriteFile(target, "good old file");
    const std::string data(256 * 1024, 'x');
    // A full disk may be noticed while writing or only when the file is finished. WriteWhole
    // covers both, and the test does not fix which step throws.
    const std::string message = ErrorOf<qor::EOutputError>([&] { WriteWhole(target, data); });
    EXPECT_EQ(message, "Cannot write file " + target + ": No space left on device");
    EXPECT_EQ(ReadFile(target), "good old file");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"out.bin"});
}

TEST_F(OutputFileTest, MissingFolderIsAnErrorNamingTheOutput) {
    const std::string target = Path("no-such-folder/out.bin");
    // Construction alone must throw, because the temporary is opened there, in the missing folder.
    // A caller learns of it before producing any data.
    EXPECT_EQ(ErrorOf<qor::EFCreateError>([&] { qor::TOutputFile out(target); }),
              "Cannot create file " + target + ": No such file or directory");
}

// Messages name the output as the user gave it, a Windows path say, never
// the host path or the temporary name.
TEST_F(OutputFileTest, MessagesUseTheGivenName) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    WriteFile(Path("in.txt"), "in");
    // The fourth argument replaces the path in the text only; the file itself is still found
    // through the host path in the first.
    EXPECT_EQ(ErrorOf<qor::EOutputRefused>([&] { WriteWhole(Path("fifo"), "x", {}, "C:\\fifo"); }),
              "Cannot create file C:\\fifo: it is a FIFO, not a regular file");
    EXPECT_EQ(ErrorOf<qor::EOutputRefused>([&] { WriteWhole(Path("in.txt"), "x", {Path("in.txt")}, "in.txt"); }),
              "Cannot create file in.txt: it is one of the inputs");
    EXPECT_EQ(ErrorOf<qor::EFCreateError>([&] { WriteWhole(Path("none/x"), "x", {}, "C:\\none\\x"); }),
              "Cannot create file C:\\none\\x: No such file or directory");
    qor::TOutputFile out(Path("out.bin"), {}, "out.bin");
    // With a limit of zero even one byte is too many. The object is built first, as creating an
    // empty file needs no space under the limit.
    FileSizeLimit limit(0);
    EXPECT_EQ(ErrorOf<qor::EOutputError>([&] { out.Write("x", 1); }), "Cannot write file out.bin: File too large");
}

// The programs' own file names: Windows paths into the prefix, host paths as
// they are; the messages keep the names.
TEST_F(OutputFileTest, ProgramsNameFilesByWindowsPath) {
    // Drive C has to exist as a folder before a file can be created in its root.
    qor::EnsurePrefix();
    WriteFile(prefix.Host("in.txt"), "input");
    {
        // Inputs may mix Windows and host paths. The second one does not exist, which must not
        // hinder the output.
        qor::TOutputFile out = qor::OutputFileFor("C:\\out.bin", {"C:\\in.txt", Path("other")});
        out.Write("out", 3);
        out.Commit();
    }
    EXPECT_EQ(ReadFile(prefix.Host("out.bin")), "out");
    // The two spellings differ in case but lead to the same file, so it is refused, and the
    // message keeps the spelling of the output.
    EXPECT_EQ(ErrorOf<qor::EOutputRefused>([] { qor::OutputFileFor("c:\\IN.TXT", {"C:\\in.txt"}); }),
              "Cannot create file c:\\IN.TXT: it is one of the inputs");
    EXPECT_EQ(ReadFile(prefix.Host("in.txt")), "input");
    ASSERT_EQ(::mkfifo(prefix.Host("fifo").c_str(), 0644), 0);
    EXPECT_EQ(ErrorOf<qor::EInputRefused>([] { qor::RequireRegularInputFile("C:\\fifo"); }),
              "Cannot open file C:\\fifo: it is a FIFO, not a regular file");
}

// Links are judged by what they lead to: the one to plain.txt passes, the one to the FIFO does
// not. Refusing a FIFO up front matters because opening one for reading normally blocks until a
// writer comes.
TEST_F(OutputFileTest, OnlyRegularFilesAreInputs) {
    WriteFile(Path("plain.txt"), "text");
    fs::create_symlink("plain.txt", Path("link"));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    fs::create_symlink("fifo", Path("link-to-fifo"));
    fs::create_directories(Path("folder"));
    // A missing file is left to the opener, which says so in its own words.
    for (const auto& accepted : {Path("plain.txt"), Path("link"), Path("missing")})
        EXPECT_EQ(ErrorOf<qor::EInputRefused>([&] { qor::RequireRegularInput(accepted); }), "none") << accepted;
    const struct {
        std::string path;
        std::string message;
    } refused[] = {
        {Path("fifo"), "Cannot open file " + Path("fifo") + ": it is a FIFO, not a regular file"},
        {Path("link-to-fifo"), "Cannot open file " + Path("link-to-fifo") + ": it is a FIFO, not a regular file"},
        {Path("folder"), "Cannot open file " + Path("folder") + ": it is a folder, not a regular file"},
        {"/dev/zero", "Cannot open file /dev/zero: it is a device, not a regular file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ErrorOf<qor::EInputRefused>([&] { qor::RequireRegularInput(c.path); }), c.message);
    }
    // The optional second argument is the name shown to the user; the check still runs on the host
    // path.
    EXPECT_EQ(ErrorOf<qor::EInputRefused>([&] { qor::RequireRegularInput(Path("fifo"), "C:\\fifo"); }),
              "Cannot open file C:\\fifo: it is a FIFO, not a regular file");
}

}  // namespace
