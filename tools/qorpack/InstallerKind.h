#pragma once
// The two kinds of installer qorpack makes. A portable one starts with the
// static launcher and carries the wizard's runtime (Qt, its plugins, a font,
// the C/C++ runtime) as one more package entry, so it runs where no Qt is
// installed; a system-runtime one is the installer program and its package,
// for machines that have Qt 6.

#include <optional>
#include <string>
#include <vector>

#include "installer/Package.h"
#include "tools/qorpack/InstallerWriter.h"

namespace qor {

enum class TRuntimeKind { Portable, System };

// "portable" or "system"; none for anything else.
std::optional<TRuntimeKind> ParseRuntimeKind(const std::string& text);

// Portable where the build made the launcher and runtime; else system.
TRuntimeKind DefaultRuntimeKind();

// The build's tools for kind, with stub and expander in place of the build's
// when given; a portable installer's expander is linked statically.
// Exception when this build cannot make that kind.
TInstallerTools ToolsFor(TRuntimeKind kind, const std::string& stub, const std::string& expander);

// One line saying what a file with these entries is (offset: where its
// package starts, 0 for a package file).
std::string DescribeKind(std::int64_t offset, const std::vector<TPackageEntry>& entries);

}  // namespace qor
