/*
 * Builds installer packages in memory, writes them to disk and then reopens them to append the
 * trailer. The trailer needs to know where the package starts: at 0 for a bare package, after the
 * stub for an installer. Install scripts take a separate path, from a ScriptSpec through the
 * script model to text.
 */
#include "tests/support/PackageFixture.h"

#include <cstdint>
#include <filesystem>

#include "installer/InstallScript.h"
#include "installer/Package.h"
#include "platform/win/FileStream.h"
#include "tests/support/InstallerKit.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {

namespace {

// Lowest byte first: 258 in 4 bytes comes out as 02 01 00 00.
void PutLE(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string PackageBytes(const PackageFiles& files) {
    std::string out = "QSM";
    PutLE(out, files.size(), 4);
    // Sizes, names and data are three separate runs over the same list, so an entry's place is
    // what ties them together.
    for (const auto& file : files) PutLE(out, file.second.size(), 8);
    for (const auto& file : files) out += file.first + "\n";
    for (const auto& file : files) out += file.second;
    return out;
}

namespace {

// Seals the package that starts at start and ends the file.
void Seal(const std::string& hostPath, std::int64_t start, std::optional<std::int64_t> unpackedSize) {
    // Opened for update, since the bytes already there must stay; the size is taken before the
    // trailer is added.
    TFileStream file(hostPath, fmOpenReadWrite);
    AppendTrailer(file, start, file.Size(), unpackedSize);
}

}  // namespace

void WriteSealedPackage(const std::string& hostPath, const PackageFiles& files, std::optional<std::int64_t> unpackedSize) {
    WriteFile(hostPath, PackageBytes(files));
    Seal(hostPath, 0, unpackedSize);
}

void WriteInstaller(const std::string& hostPath, const std::string& stubHostPath, const PackageFiles& files) {
    const std::string stub = ReadFile(stubHostPath);
    WriteFile(hostPath, stub + PackageBytes(files));
    Seal(hostPath, std::int64_t(stub.size()), std::nullopt);
    // Adds the one bit and leaves the rest of the mode as it was.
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
