#include "tests/sfx/BuiltInstallerFixture.h"

#include <filesystem>

#include "platform/win/Files.h"

namespace qor::test {

namespace fs = std::filesystem;

// Builds a real installer out of generated parts and runs it as a child process. BuildInstaller
// writes the script, archive and expander under the prefix and has qorpack join them; Setup starts
// the result, so it needs an earlier BuildInstaller. Both give the child the same variables, which
// point it at the test's prefix.
std::map<std::string, std::string> BuiltInstallerTest::Environment() const {
    return {{"QOR_PREFIX", prefix.Dir()}, {"QT_QPA_PLATFORM", "offscreen"}, {"GO", Material("go")},
            {"STARTED", Material("started")}};
}

void BuiltInstallerTest::BuildInstaller(const ScriptSpec& spec, const std::string& expander,
                                        const std::optional<std::string>& archiveBytes) {
    WriteFile(Material("install.qis"), ScriptText(spec));
    MakeArchive(prefix.Dir() + "/stage", Material(spec.Archive), ListedFiles(spec));
    // Written after MakeArchive, so the given bytes take the place of the real archive.
    if (archiveBytes) WriteFile(Material(spec.Archive), *archiveBytes);
    // copy_file throws when its target exists; removing it first lets a test build twice.
    fs::remove(Material("expand.exe"));
    fs::copy_file(expander, Material("expand.exe"));
    fs::remove(Installer());
    const RunResult pack = RunProgram({QORPACK_BIN, "build", "--sfx", SFX_BIN, "-o", Installer(),
                                       Material("install.qis"), Material(spec.Archive), Material("expand.exe")},
                                      Environment());
    ASSERT_EQ(pack.Status, 0) << pack.Err;
}

std::string BuiltInstallerTest::ExpandThenWait() const {
    const std::string path = Material("expand-then-wait");
    WriteExpanderThatWaits(path, QOR_EXPAND_BIN);
    return path;
}

RunResult BuiltInstallerTest::Setup(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), Installer());
    return RunProgram(arguments, Environment());
}

}  // namespace qor::test
