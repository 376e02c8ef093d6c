// matrixcipher's commands, in-process and through the real binary.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "matrixcipher/Cipher.h"
#include "matrixcipher/CommandLine.h"
#include "tests/matrixcipher/CipherFixture.h"
#include "tests/platform/FullDisk.h"

namespace qor::matrixcipher {
namespace {

// What one run leaves behind: the exit status and the texts for stdout and stderr, kept apart so a
// test can tell which stream was used.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class CommandLineTest : public test::InWorkFolder {
protected:
    // Runs the command within the test process, with string streams in place of the real ones.
    // Bare file names land in the work folder that the base class has entered.
    static Outcome Run(const std::vector<std::string>& arguments) {
        std::ostringstream out, err;
        const int status = RunCommandLine(arguments, out, err);
        return {status, out.str(), err.str()};
    }
};

TEST_F(CommandLineTest, WritesTheStandardAndARandomMatrix) {
    EXPECT_EQ(Run({"--write-standard", "standart.qfm"}).status, 0);
    EXPECT_EQ(Read("standart.qfm"), test::MatrixBytes(StandardMatrix));
    EXPECT_EQ(Run({"--random", "very2.qfm"}).status, 0);
    // Random contents can't be compared with fixed bytes, so the check is that the matrix can be
    // used for enciphering.
    EXPECT_TRUE(IsWellFormed(LoadMatrix("very2.qfm")));
}

TEST_F(CommandLineTest, EnciphersBytesAsGivenAndDeciphersThemExactly) {
    ASSERT_EQ(Run({"--random", "very2.qfm"}).status, 0);
    const std::string text = "line one\nline two\r\n\xD0\x9F\xFF";  // no re-encoding, no newline added
    const Outcome enciphered = Run({"--encipher", "very2.qfm", "test.enc", text});
    EXPECT_EQ(enciphered.status, 0) << enciphered.err;
    EXPECT_EQ(Read("test.enc").size(), 2 * text.size());
    const Outcome deciphered = Run({"--decipher", "very2.qfm", "test.enc"});
    EXPECT_EQ(deciphered.status, 0) << deciphered.err;
    // The deciphered text goes out alone: a newline or message added to it would change the user's
    // bytes.
    EXPECT_EQ(deciphered.out, text);
    EXPECT_EQ(deciphered.err, "");
}

TEST_F(CommandLineTest, FileErrorsGoToStderrWithTheLibraryTexts) {
    Write("test.enc", "kept");
    // very2.qfm has not been written yet in this test, so the matrix is what fails.
    const Outcome missing = Run({"--encipher", "very2.qfm", "test.enc", "Edit2"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "matrixcipher: Cannot open file very2.qfm\n");
    EXPECT_EQ(Read("test.enc"), "kept");

    std::filesystem::create_directory("folder");
    const Outcome create = Run({"--write-standard", "folder"});
    EXPECT_EQ(create.status, 1);
    EXPECT_EQ(create.err, "matrixcipher: Cannot create file folder: it is a folder, not a regular file\n");

    // Now the matrix exists, and the message has to name the cipher file instead.
    ASSERT_EQ(Run({"--write-standard", "very2.qfm"}).status, 0);
    const Outcome noCipher = Run({"--decipher", "very2.qfm", "none.enc"});
    EXPECT_EQ(noCipher.status, 1);
    EXPECT_EQ(noCipher.err, "matrixcipher: Cannot open file none.enc\n");
    EXPECT_EQ(noCipher.out, "");
}

TEST_F(CommandLineTest, DamagedFilesAreRefused) {
    // A well-formed start that is too short: the second byte stands for rows 1 to 23, so they are
    // all equal. Enciphering refuses such a matrix.
    Write("short.qfm", "\xE4\x1B");
    const Outcome malformed = Run({"--encipher", "short.qfm", "test.enc", "text"});
    EXPECT_EQ(malformed.status, 1);
    EXPECT_NE(malformed.err.find("short.qfm"), std::string::npos) << malformed.err;
    EXPECT_FALSE(Exists("test.enc"));

    ASSERT_EQ(Run({"--write-standard", "very2.qfm"}).status, 0);
    // The literal is in two parts because \x takes every hex digit after it, and the b would be
    // read as one. The length 4 keeps the zero byte in the string. The second pair names row 31,
    // which does not exist.
    Write("bad.enc", std::string("a\x00" "b\x1F", 4));
    const Outcome damaged = Run({"--decipher", "very2.qfm", "bad.enc"});
    EXPECT_EQ(damaged.status, 1);
    // The first pair is good, yet nothing of it is printed: the whole file must decipher before
    // any text goes out.
    EXPECT_EQ(damaged.out, "");
    EXPECT_NE(damaged.err.find("bad.enc"), std::string::npos) << damaged.err;
}

TEST_F(CommandLineTest, HelpVersionAndBadUsage) {
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--decipher MATRIX IN"), std::string::npos);
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("matrixcipher"), std::string::npos);

    const std::vector<std::vector<std::string>> bad = {
        {"--encipher", "m.qfm", "out.enc"},  // no text
        {"--random"},
        {"--write-standard", "a", "b"},
        {"--frobnicate"},
        {"plain.txt"},
    };
    for (const auto& arguments : bad) {
        const Outcome outcome = Run(arguments);
        // Status 2 is for a command line that can't be understood, 1 for a command that was tried
        // and failed.
        EXPECT_EQ(outcome.status, 2) << arguments[0];
        EXPECT_NE(outcome.err.find("Usage:"), std::string::npos) << arguments[0];
    }
    // Arguments are counted before any file is created, so neither rejected command leaves its
    // output behind.
    EXPECT_FALSE(Exists("out.enc"));
    EXPECT_FALSE(Exists("a"));
}

// Enciphering into the matrix file would destroy the key: the same file by
// device and inode, whatever the names, is refused.
TEST_F(CommandLineTest, EncipheringNeverWritesOverItsMatrix) {
    ASSERT_EQ(Run({"--random", "key.qfm"}).status, 0);
    const std::string key = Read("key.qfm");
    // A hard link is a second name with the same inode, which comparing paths would not notice;
    // the symlink below needs following first.
    ASSERT_EQ(::link("key.qfm", "hard.qfm"), 0);
    std::filesystem::create_symlink("key.qfm", "soft.qfm");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"key.qfm", "key.qfm"}, {"key.qfm", "hard.qfm"}, {"soft.qfm", "key.qfm"}, {"key.qfm", "soft.qfm"}};
    for (const auto& [matrix, output] : cases) {
        SCOPED_TRACE(matrix + " -> " + output);
        const Outcome outcome = Run({"--encipher", matrix, output, "TEXT"});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "matrixcipher: Cannot create file " + output + ": it is one of the inputs\n");
        // Checked in every round, so damage shows up under the pair of names that did it.
        EXPECT_EQ(Read("key.qfm"), key);
    }
}

TEST_F(CommandLineTest, OutputsFollowSymlinksAndRefuseFifos) {
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    std::filesystem::create_directory("real");
    // The link points to a file that does not exist yet. Writing has to create it in `real` and
    // leave the link itself in place.
    std::filesystem::create_symlink("real/key.qfm", "link.qfm");
    ASSERT_EQ(Run({"--write-standard", "link.qfm"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink("link.qfm"));
    EXPECT_EQ(Read("real/key.qfm"), test::MatrixBytes(StandardMatrix));

    // Every command that writes a file is tried. The matrix for --encipher is the good one written
    // above, so the FIFO is the only thing left to refuse.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--write-standard", "fifo"}, {"--random", "fifo"}, {"--encipher", "link.qfm", "fifo", "T"}}) {
        SCOPED_TRACE(arguments[0]);
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "matrixcipher: Cannot create file fifo: it is a FIFO, not a regular file\n");
        // Replacing the FIFO with a regular file would also be wrong, so its type is checked after
        // each run.
        EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
    }
}

// A write that fails (the file size limit standing in for a full disk) names
// the file and the reason, and the old file stays whole.
TEST_F(CommandLineTest, AFailedWriteKeepsTheOldFiles) {
    ASSERT_EQ(Run({"--random", "very2.qfm"}).status, 0);
    const std::string matrix = Read("very2.qfm");
    Write("test.enc", "kept");
    // Declared outside the block, so the results can be checked once the limit object is gone.
    Outcome matrixOutcome, cipherOutcome;
    {
        // Both outputs are longer than 10 bytes: the matrix takes 24, and the 20 characters of
        // text take 40.
        test::FileSizeLimit limit(10);
        matrixOutcome = Run({"--write-standard", "very2.qfm"});
        cipherOutcome = Run({"--encipher", "very2.qfm", "test.enc", "a text of many bytes"});
    }
    EXPECT_EQ(matrixOutcome.status, 1);
    EXPECT_EQ(matrixOutcome.err, "matrixcipher: Cannot write file very2.qfm: File too large\n");
    EXPECT_EQ(Read("very2.qfm"), matrix);
    EXPECT_EQ(cipherOutcome.status, 1);
    EXPECT_EQ(cipherOutcome.err, "matrixcipher: Cannot write file test.enc: File too large\n");
    EXPECT_EQ(Read("test.enc"), "kept");
    for (const auto& entry : std::filesystem::directory_iterator("."))  // no temporary file left
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// The binary itself, so that a FIFO read that blocks ends (timeout's 124)
// instead of hanging the tests.
TEST_F(CommandLineTest, RealBinaryRefusesAFifoAsInput) {
    ASSERT_EQ(Run({"--write-standard", "very2.qfm"}).status, 0);
    // Both regular files are valid, so in each command below the FIFO is the only possible cause
    // of the error.
    ASSERT_EQ(Run({"--encipher", "very2.qfm", "test.enc", "T"}).status, 0);
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    for (const std::string arguments : {"--decipher fifo test.enc", "--decipher very2.qfm fifo", "--encipher fifo out.enc T"}) {
        SCOPED_TRACE(arguments);
        // MATRIXCIPHER_BIN must be a string literal, as it is joined to its neighbours at compile
        // time. The shell sends both streams to files in the work folder.
        const int status = std::system(("timeout 20 '" MATRIXCIPHER_BIN "' " + arguments + " >out 2>err").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        // Being refused gives 1, while a run cut off by timeout gives 124 and fails here.
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(Read("err"), "matrixcipher: Cannot open file fifo: it is a FIFO, not a regular file\n");
        EXPECT_FALSE(Exists("out.enc"));
    }
}

// The binary itself: bytes on stdout exactly, the exit status, stderr.
TEST_F(CommandLineTest, RealBinaryWritesTheBytesExactly) {
    const auto run = [](const std::string& arguments) {
        const int status = std::system((std::string("'" MATRIXCIPHER_BIN "' ") + arguments + " >out 2>err").c_str());
        // The exit status means something only after a normal end; -1 matches none of the statuses
        // expected below.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run("--random very2.qfm"), 0);
    ASSERT_EQ(run("--encipher very2.qfm test.enc 'Edit2'"), 0);
    EXPECT_EQ(Read("test.enc").size(), 10u);
    EXPECT_EQ(run("--decipher very2.qfm test.enc"), 0);
    EXPECT_EQ(Read("out"), "Edit2");
    EXPECT_EQ(run("--decipher missing.qfm test.enc"), 1);
    // The shell empties `out` at the start of each run, so the text of the run before can't be
    // mistaken for output of this one.
    EXPECT_EQ(Read("out"), "");
    EXPECT_EQ(Read("err"), "matrixcipher: Cannot open file missing.qfm\n");
}

}  // namespace
}  // namespace qor::matrixcipher
