#pragma once
// Writing packages and installers to disk: a half-written output never
// stays, an installer's stub must be one that finds its package, and a
// written installer is read back before it takes the output's name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/PackageWriter.h"
#include "platform/win/FileStream.h"
#include "platform/win/OutputFile.h"
#include "tools/qorpack/InstallerPlan.h"

namespace qor {

// Writes the package of sources, behind the stub when one is given, with the
// unpacked size in its trailer when given, to output (named as the user gave
// it) whole or not at all: under a temporary name beside it, renamed into
// place once written and checked, so a failure or a signal leaves an
// existing output as it was (see TOutputFile for what is refused as output).
// An installer gets the run bit and its stub's checksum, and a stub that
// would not find its package (no ELF executable, or data behind its image
// already) is refused.
void WritePackageFile(const std::string& output, const std::string& stubHostPath,
                      const std::vector<TPackageSource>& sources,
                      std::optional<std::int64_t> unpackedSize = std::nullopt);

// Where the package starts: a package file at 0, an installer behind its stub.
std::optional<std::int64_t> PackageOffset(TFileStream& file);

struct TInstallerTools {
    std::string Stub;      // the installer executable (or the portable launcher), stripped
    std::string Expander;  // packed as "expand.exe"
    std::string Runtime;   // the wizard's runtime of a portable installer; empty for none
};

// Writes the installer of a plan to output as WritePackageFile does: its
// script through the model, its files into a compressed tar, the expander
// and the pictures, behind the stub; then reads it back (entries, sizes, the
// script's model) before it is renamed into place.
void WriteInstaller(const TInstallerPlan& plan, const TInstallerTools& tools, const std::string& output);

// The install script an installer or package carries under name, read into
// its model; none when it carries no such file.
std::optional<TInstallScript> ReadPackedScript(const std::string& hostPath, const std::string& name = "install.qis");

}  // namespace qor
