// matrixcipher's commands, in-process and through the real binary.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "matrixcipher/Cipher.h"
#include "matrixcipher/CommandLine.h"
#include "tests/matrixcipher/CipherFixture.h"

namespace qor::matrixcipher {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class CommandLineTest : public test::InWorkFolder {
protected:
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
    EXPECT_EQ(deciphered.out, text);
    EXPECT_EQ(deciphered.err, "");
}

TEST_F(CommandLineTest, FileErrorsGoToStderrWithTheLibraryTexts) {
    Write("test.enc", "kept");
    const Outcome missing = Run({"--encipher", "very2.qfm", "test.enc", "Edit2"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "matrixcipher: Cannot open file very2.qfm\n");
    EXPECT_EQ(Read("test.enc"), "kept");

    std::filesystem::create_directory("folder");
    const Outcome create = Run({"--write-standard", "folder"});
    EXPECT_EQ(create.status, 1);
    EXPECT_EQ(create.err, "matrixcipher: Cannot create file folder\n");

    ASSERT_EQ(Run({"--write-standard", "very2.qfm"}).status, 0);
    const Outcome noCipher = Run({"--decipher", "very2.qfm", "none.enc"});
    EXPECT_EQ(noCipher.status, 1);
    EXPECT_EQ(noCipher.err, "matrixcipher: Cannot open file none.enc\n");
    EXPECT_EQ(noCipher.out, "");
}

TEST_F(CommandLineTest, DamagedFilesAreRefused) {
    Write("short.qfm", "\xE4\x1B");
    const Outcome malformed = Run({"--encipher", "short.qfm", "test.enc", "text"});
    EXPECT_EQ(malformed.status, 1);
    EXPECT_NE(malformed.err.find("short.qfm"), std::string::npos) << malformed.err;
    EXPECT_FALSE(Exists("test.enc"));

    ASSERT_EQ(Run({"--write-standard", "very2.qfm"}).status, 0);
    Write("bad.enc", std::string("a\x00" "b\x1F", 4));
    const Outcome damaged = Run({"--decipher", "very2.qfm", "bad.enc"});
    EXPECT_EQ(damaged.status, 1);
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
        EXPECT_EQ(outcome.status, 2) << arguments[0];
        EXPECT_NE(outcome.err.find("Usage:"), std::string::npos) << arguments[0];
    }
    EXPECT_FALSE(Exists("out.enc"));
    EXPECT_FALSE(Exists("a"));
}

// The binary itself: bytes on stdout exactly, the exit status, stderr.
TEST_F(CommandLineTest, RealBinaryWritesTheBytesExactly) {
    const auto run = [](const std::string& arguments) {
        const int status = std::system((std::string("'" MATRIXCIPHER_BIN "' ") + arguments + " >out 2>err").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run("--random very2.qfm"), 0);
    ASSERT_EQ(run("--encipher very2.qfm test.enc 'Edit2'"), 0);
    EXPECT_EQ(Read("test.enc").size(), 10u);
    EXPECT_EQ(run("--decipher very2.qfm test.enc"), 0);
    EXPECT_EQ(Read("out"), "Edit2");
    EXPECT_EQ(run("--decipher missing.qfm test.enc"), 1);
    EXPECT_EQ(Read("out"), "");
    EXPECT_EQ(Read("err"), "matrixcipher: Cannot open file missing.qfm\n");
}

}  // namespace
}  // namespace qor::matrixcipher
