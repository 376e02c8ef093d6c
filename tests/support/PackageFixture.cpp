#include "tests/support/PackageFixture.h"

#include <cstdint>
#include <filesystem>

#include "installer/InstallScript.h"
#include "tests/support/InstallerKit.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {

namespace {

void PutLE(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string PackageBytes(const PackageFiles& files) {
    std::string out = "QSM";
    PutLE(out, files.size(), 4);
    for (const auto& file : files) PutLE(out, file.second.size(), 8);
    for (const auto& file : files) out += file.first + "\n";
    for (const auto& file : files) out += file.second;
    return out;
}

void WriteInstaller(const std::string& hostPath, const std::string& stubHostPath, const PackageFiles& files) {
    WriteFile(hostPath, ReadFile(stubHostPath) + PackageBytes(files));
    std::filesystem::permissions(hostPath, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
}

std::string InstallScript(const ScriptOptions& o) {
    ScriptSpec spec;
    spec.AppName = o.AppName;
    spec.SetupTypes = o.SetupTypes;
    spec.Group = o.ShortcutGroup;
    spec.Features = {{"Core", {"core.txt"}, {}}, {"Extras", {"extras\\extra.txt"}, {{"Extras", "extras\\extra.txt", "The extras"}}}};
    spec.Normal = {"Core"};
    spec.Minimal = {"Core"};
    spec.CustomDefaults = {"Extras"};
    spec.Mandatory = {"Core"};
    if (o.License) spec.License = {"Licence line one.", "Licence line two."};
    spec.Folder = "Test App";
    TInstallScript script = ScriptOf(spec);
    script.InfoLines = {"Installs the test application."};
    script.Caption = "Test App Setup";
    script.WelcomeLines = {"Welcome to the test.", "Second welcome line."};
    return InstallScriptText(script);
}

}  // namespace qor::test
