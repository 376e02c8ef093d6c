// The log writer on its own: its lines, what a package's unpacking said,
// names that would break a line, and a file that cannot be written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "installer/InstallLog.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

// The log's lines without their time stamps.
std::vector<std::string> Steps(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);) {
        // A line begins with 25 characters of time stamp, the last two being "Z " at offset 23,
        // and must have a step after them.
        EXPECT_GT(line.size(), 25u) << line;
        EXPECT_EQ(line.substr(23, 2), "Z ") << line;
        // The min covers a line of 23 or 24 characters, where a start of 25 would make substr
        // throw; such a line has already failed above and gives an empty step.
        steps.push_back(line.substr(std::min<std::size_t>(25, line.size())));
    }
    return steps;
}

// An empty packageFile makes the log name the program itself, /opt/setup in these rows; otherwise
// the line names the package file.
struct PackageCase {
    const char* label;
    std::string packageFile;
    TExtractResult result;
    bool verified;
    std::string step;
};

class LogOfPackage : public testing::TestWithParam<PackageCase> {};

TEST_P(LogOfPackage, SaysWhatTheUnpackingFound) {
    test::TempPrefix prefix;
    const std::string path = prefix.Dir() + "/setup.log";
    {
        // The block ends the log's life before Steps reads the file.
        TInstallLog log(path);
        log.Package("/opt/setup", GetParam().packageFile, GetParam().result, GetParam().verified);
    }
    EXPECT_EQ(Steps(path), std::vector<std::string>{GetParam().step});
}

INSTANTIATE_TEST_SUITE_P(
    Log, LogOfPackage,
    testing::Values(
        PackageCase{"Verified", "", TExtractResult::Unpacked, true, "package /opt/setup: unpacked, checksum XXH3-128 ok"},
        PackageCase{"Unverified", "/p/app.qsm", TExtractResult::Unpacked, false,
                    "package /p/app.qsm: unpacked, no checksum: not verified"},
        PackageCase{"Damaged", "", TExtractResult::Damaged, false,
                    "package /opt/setup: damaged: unreadable, or its checksum does not match; nothing installed"},
        PackageCase{"Missing", "", TExtractResult::NoPackage, false, "package /opt/setup: no package found"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(InstallLog, AppendsOneLinePerStepWhateverTheNames) {
    test::TempPrefix prefix;
    const std::string path = prefix.Dir() + "/setup.log";
    {
        TInstallLog log(path);
        log.FileMade("C:\\App\\bad\nname\x1b[2J.txt", 12, 0);
    }
    {
        // A second log on the same path must append: the line of the first one has to stay ahead
        // of the new ones.
        TInstallLog log(path);
        log.Outcome(TOutcome::Failed("no room"));
        log.Exit(1);
    }
    // The line feed and the escape byte are written as \x0A and \x1B, so one step stays one line,
    // while the path's own backslashes are left single.
    EXPECT_EQ(Steps(path), (std::vector<std::string>{"file made C:\\App\\bad\\x0Aname\\x1B[2J.txt (12 bytes)",
                                                     "outcome failed: no room", "exit 1"}));
}

TEST(InstallLog, AFileThatCannotBeWrittenIsAnError) {
    test::TempPrefix prefix;
    // The first path lies in folders that do not exist, the second is itself a folder; the
    // constructor must throw for both.
    for (const std::string& path : {prefix.Dir() + "/no/such/folder/setup.log", prefix.Dir()}) {
        try {
            TInstallLog log(path);
            ADD_FAILURE() << path << " taken";
        } catch (const std::exception& error) {
            // rfind with position 0 asks whether the message starts with this text; the reason
            // after the colon is left open.
            EXPECT_EQ(std::string(error.what()).rfind("cannot write the log " + path + ": ", 0), 0u) << error.what();
        }
    }
}

}  // namespace
}  // namespace qor
