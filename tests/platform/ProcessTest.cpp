/*
 * Runs real shell scripts to check how programs are started: RunAndWait with its exit status and
 * captured output, and ShellExecute, which starts a program or hands a URL to the opener and
 * returns. SplitParameters, which cuts a command line into arguments, is checked on its own by a
 * table. Recorder scripts write the arguments they receive to a file, so a test sees what arrived.
 * As ShellExecute does not wait, EndWatch must be created before the start and waited on before
 * that file is read.
 */
#include "platform/win/Process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

using Arguments = std::vector<std::string>;

class ProcessTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(prefix.Host("TEMP")); }

    // A shell script at C:\<relative> with the given mode.
    std::string Script(const std::string& relative, const std::string& body, mode_t mode = 0755) {
        const std::string host = prefix.Host(relative);
        qor::test::WriteFile(host, "#!/bin/sh\n" + body + "\n");
        // chmod sets the mode exactly, whatever the umask. The result is checked with EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(chmod(host.c_str(), mode), 0);
        return host;
    }

    // A script that writes its argument count and arguments, one a line, to out.
    std::string Recorder(const std::string& relative, mode_t mode = 0755) {
        return Script(relative, "printf '%s\\n' \"$#\" \"$@\" > '" + out + "'", mode);
    }

    std::string Output() const { return qor::test::ReadFile(out); }

    qor::test::TempPrefix prefix;
    // Has to stay below prefix: members are initialized in order of declaration, and this one uses
    // it.
    const std::string out = prefix.Host("TEMP/out file");
};

mode_t ModeOf(const std::string& host) {
    struct stat info {};
    stat(host.c_str(), &info);
    return info.st_mode & 07777;
}

// --- RunAndWait ---

struct StatusCase {
    const char* body;
    int status;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.body; }

class ExitStatusTest : public ProcessTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatusTest, IsReturned) {
    const std::string program = Script("TEMP/status.exe", GetParam().body);
    EXPECT_EQ(qor::RunAndWait(program, {program}), GetParam().status);
}

// A program ended by a signal has no exit status of its own, so it is reported as a shell does:
// SIGTERM is 15, which gives 143.
INSTANTIATE_TEST_SUITE_P(Cases, ExitStatusTest,
                         testing::Values(StatusCase{"exit 0", 0}, StatusCase{"exit 3", 3},
                                         StatusCase{"exit 255", 255},
                                         StatusCase{"kill -TERM $$", 128 + SIGTERM}));

TEST_F(ProcessTest, PassesArgumentZeroAndTheOthersExactly) {
    // dd copies its own command line: argument 0 as given, no shell between.
    const std::string zero = "C:\\TEMP\\expand it's \"x\" $HOME *.exe";
    const Arguments arguments{zero, "if=/proc/self/cmdline", "of=" + out, "status=none"};
    ASSERT_EQ(qor::RunAndWait("/bin/dd", arguments), 0);
    std::string expected;
    // The kernel ends each argument in cmdline with a zero byte, the last one included, so the
    // expected text is built the same way.
    for (const std::string& argument : arguments) expected += argument + '\0';
    EXPECT_EQ(Output(), expected);
}

TEST_F(ProcessTest, RunsAWindowsPathWithTheScriptAsItsOnlyArgument) {
    Recorder("TEMP/Setup Temp/expand.exe");
    const std::string script = "C:\\TEMP\\Setup Temp\\script; echo $(id)";
    // The program's path differs in case from the file on disk and still has to find it. The
    // semicolon and $(id) must arrive as plain text, and the count is 1 because argument 0 is not
    // counted.
    ASSERT_EQ(qor::RunAndWait("c:\\temp\\setup temp\\EXPAND.EXE", {"C:\\TEMP\\Setup Temp\\expand.exe", script}), 0);
    EXPECT_EQ(Output(), "1\n" + script + "\n");
}

TEST_F(ProcessTest, GivesTheRunBitAndKeepsTheOtherBits) {
    const std::string program = Script("TEMP/plain.exe", "exit 7", 0640);
    EXPECT_EQ(qor::RunAndWait("C:\\TEMP\\plain.exe", {"C:\\TEMP\\plain.exe"}), 7);
    // All three run bits are added to the existing mode: 0640 | 0111 = 0751.
    EXPECT_EQ(ModeOf(program), 0751u);
}

TEST_F(ProcessTest, HandsTheStandardOutputOverAsItComes) {
    // More than a pipe holds: the reading goes on while the program writes.
    const std::string program = Script("TEMP/talk.exe", "head -c 300000 /dev/zero | tr '\\0' x; echo; exit 5");
    // A pipe on Linux holds 65536 bytes by default. Waiting for the exit before reading would hang
    // here, with the program blocked on a full pipe.
    std::string output;
    int pieces = 0;
    EXPECT_EQ(qor::RunAndWait(program, {program}, [&](std::string_view bytes) {
                  output.append(bytes);
                  ++pieces;
              }),
              5);
    EXPECT_EQ(output, std::string(300000, 'x') + "\n");
    EXPECT_GT(pieces, 1);
}

// The four cases fail in different ways: no file, a folder, a text with no interpreter line, and a
// script whose interpreter is missing. The text must not be handed to a shell as a fallback.
class NotStartedTest : public ProcessTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // The override hides the base version, so TEMP is created only if that one is called here.
        ProcessTest::SetUp();
        qor::test::WriteFile(prefix.Host("TEMP/notes.txt"), "just text, no interpreter line\n");
        qor::test::WriteFile(prefix.Host("TEMP/broken.exe"), "#!/no/such/interpreter\nexit 0\n");
    }
};

TEST_P(NotStartedTest, GivesMinusOne) {
    EXPECT_EQ(qor::RunAndWait(GetParam(), {GetParam()}), -1);
    // An empty argument list must give the same failure, not a crash on the missing argument 0.
    EXPECT_EQ(qor::RunAndWait(GetParam(), {}), -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotStartedTest,
                         testing::Values("C:\\TEMP\\missing.exe", "C:\\TEMP", "C:\\TEMP\\notes.txt",
                                         "C:\\TEMP\\broken.exe"));

// --- SplitParameters ---

struct SplitCase {
    const char* parameters;
    Arguments arguments;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.parameters; }

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, FollowsTheWindowsRules) { EXPECT_EQ(qor::SplitParameters(GetParam().parameters), GetParam().arguments); }

// In """Call Me Ishmael""" the first quote opens, and the next two give a literal quote and close,
// so the spaces split. After Ishmael one quote opens again and the last two give a literal quote,
// leaving "Call, Me and Ishmael".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    testing::Values(
        SplitCase{"", {}}, SplitCase{" \t ", {}}, SplitCase{"a b\t\tc ", {"a", "b", "c"}},
        SplitCase{"\"C:\\Program Files\\App\\x.exe\" /s", {"C:\\Program Files\\App\\x.exe", "/s"}},
        SplitCase{"a\\\\b \\c\\", {"a\\\\b", "\\c\\"}},         // backslashes alone stay
        SplitCase{"a\\\"b", {"a\"b"}},                        // 1 backslash, quote: literal quote
        SplitCase{"a\\\\\"b c\"", {"a\\b c"}},                // 2: one backslash, quote opens
        SplitCase{"a\\\\\\\"b", {"a\\\"b"}},                  // 3: one backslash, literal quote
        SplitCase{"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},  // 4: two, quote opens
        SplitCase{"\"ab\\\"c\" \"\\\\\" d", {"ab\"c", "\\", "d"}},
        SplitCase{"a\\\\\\b d\"e f\"g h", {"a\\\\\\b", "de fg", "h"}},
        SplitCase{"a \"\" b", {"a", "", "b"}},                // empty quotes: an empty argument
        SplitCase{"a\"\"b", {"ab"}},
        SplitCase{"\"a\"\"b c\"", {"a\"b", "c"}},            // "" inside quotes: a quote, quotes end
        SplitCase{"\"\"\"x\"\"\" y", {"\"x\"", "y"}},
        SplitCase{"\"\"\"Call Me Ishmael\"\"\"", {"\"Call", "Me", "Ishmael\""}},
        SplitCase{"\"a b", {"a b"}}));                        // an open quote runs to the end

// --- ShellExecute ---

// Waits for started programs to end without a clock: they inherit the write
// end of a pipe, and the read end sees its end once all of them are gone.
class EndWatch {
public:
    EndWatch() {
        EXPECT_EQ(pipe(fds_), 0);
        // Only the write end may be inherited; it is what keeps the pipe open while a started
        // program runs.
        fcntl(fds_[0], F_SETFD, FD_CLOEXEC);
    }
    ~EndWatch() {
        CloseWriteEnd();
        close(fds_[0]);
    }
    void WaitForEnd() {
        // This process holds a write end too, and as long as it is open the read below never sees
        // the end.
        CloseWriteEnd();
        char byte;
        for (;;) {
            const ssize_t n = read(fds_[0], &byte, 1);
            // A read cut short by a signal is tried again, and bytes that arrive are ignored. Any
            // other error ends the wait.
            if (n == 0 || (n < 0 && errno != EINTR)) return;
        }
    }

private:
    void CloseWriteEnd() {
        if (fds_[1] >= 0) close(fds_[1]);
        // Marks the end as closed, so the destructor does not close it again after WaitForEnd; by
        // then the number may belong to another file.
        fds_[1] = -1;
    }
    int fds_[2] = {-1, -1};
};

bool NoChildLeft() {
    errno = 0;
    // With WNOHANG a running child gives 0 and a zombie gives its pid, so only -1 with ECHILD
    // means that none is left. A zombie found here is reaped by the call.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST_F(ProcessTest, ShellExecuteStartsAProgramWithSplitParametersAndLeavesNoZombie) {
    const std::string program = Recorder("Program Files/Packer/packer.exe", 0644);
    // Must exist before the program starts, or there would be no write end for it to inherit.
    EndWatch watch;
    ASSERT_TRUE(qor::ShellExecute("C:\\Program Files\\Packer\\packer.exe", "\"C:\\My Files\\a.exe\" -9 a\\\"b $(id)"));
    watch.WaitForEnd();
    // The escaped quote arrives as a literal one and $(id) unexpanded, which shows that no shell
    // took part.
    EXPECT_EQ(Output(), "4\nC:\\My Files\\a.exe\n-9\na\"b\n$(id)\n");
    EXPECT_EQ(ModeOf(program), 0755u);
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(ProcessTest, ShellExecuteReportsAProgramThatCannotStart) {
    // The failure has to reach the caller even though a successful start is not waited for, and
    // the attempt must leave no child behind.
    EXPECT_FALSE(qor::ShellExecute("C:\\Program Files\\Missing\\packer.exe", ""));
    EXPECT_TRUE(NoChildLeft());
}

// PATH leads to a recording xdg-open while the object lives.
class FakeOpener {
public:
    // The folder goes in front, so its xdg-open hides an installed one, while the rest of PATH
    // stays usable. The old value is copied before setenv replaces it.
    explicit FakeOpener(const std::string& folder) : previous_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", (folder + ":" + previous_).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", previous_.c_str(), 1); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

private:
    std::string previous_;
};

class UrlTest : public ProcessTest, public testing::WithParamInterface<const char*> {};

TEST_P(UrlTest, GoesToTheOpenerAsOneArgument) {
    Recorder("bin/xdg-open");
    const FakeOpener opener(prefix.Host("bin"));
    EndWatch watch;
    ASSERT_TRUE(qor::ShellExecute(GetParam(), "-x --not-passed"));
    watch.WaitForEnd();
    // The count of 1 shows that the parameters given with a URL are dropped, and that spaces in it
    // do not split it.
    EXPECT_EQ(Output(), std::string("1\n") + GetParam() + "\n");
    EXPECT_TRUE(NoChildLeft());
}

// The schemes are recognized in any mix of case and passed on as spelled. Quotes, backquotes and
// $(id) would do something in a shell, so their arrival unchanged shows that none is used.
INSTANTIATE_TEST_SUITE_P(Cases, UrlTest,
                         testing::Values("mailto:someone@example.com?subject=Hello World&body=it's \"fine\"; rm -rf ~",
                                         "http://example.com/a b?x=$(id)", "HTTPS://example.com/`id`",
                                         "MailTo:a@b.c"));

}  // namespace
