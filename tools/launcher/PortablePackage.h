#pragma once
// The launcher's view of its package: where the runtime lies, and the
// package the wizard gets, which is the one without it.

#include <cstdint>
#include <string>
#include <optional>

#include "installer/Package.h"
#include "platform/win/FileStream.h"
#include "installer/RuntimeEntry.h"

namespace qor {

// Where an entry's data lies in the package's file.
struct TEntrySpan {
    std::int64_t Offset = 0;
    std::int64_t Size = 0;
};

// The runtime's place in a package's layout; none in a system-runtime package.
std::optional<TEntrySpan> RuntimeSpan(const TPackageLayout& layout);

// Writes the package of layout (read from source) without its runtime entry
// to hostPath: what the wizard unpacks. It gets a trailer of its own, with
// the recorded unpacked size, when the installer's package has one; without
// one the wizard finds it unverified, as the installer is.
void WriteWizardPackage(TFileStream& source, const TPackageLayout& layout, const std::string& hostPath);

}  // namespace qor
