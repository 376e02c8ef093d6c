#pragma once
// Packages for tests, written byte by byte as the format lays them out, and
// install scripts for the wizard.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor::test {

using PackageFiles = std::vector<std::pair<std::string, std::string>>;

// "QSM", count, 64-bit sizes, names each ended by one LF, then the data.
std::string PackageBytes(const PackageFiles& files);

// The package file as qorpack seals it: PackageBytes with its trailer, which
// records the unpacked size when given.
void WriteSealedPackage(const std::string& hostPath, const PackageFiles& files,
                        std::optional<std::int64_t> unpackedSize = std::nullopt);

// A copy of an executable stub with the sealed package behind it (its
// trailer holds the stub's digest), with its run bit.
void WriteInstaller(const std::string& hostPath, const std::string& stubHostPath, const PackageFiles& files);

struct ScriptOptions {
    int SetupTypes = 3;
    bool License = false;
    std::string AppName = "Test App";
    std::string ShortcutGroup = "Test Group";
};

// A complete install script, written through the script model: two
// features, "Core" (mandatory, in every list) and "Extras" (custom default,
// with one shortcut), and the lists the setup type asks for.
std::string InstallScript(const ScriptOptions& options);

}  // namespace qor::test
