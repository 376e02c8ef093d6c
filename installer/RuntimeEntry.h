#pragma once
// A portable installer is the static launcher with a package behind it whose
// entries are those of the system-runtime installer plus one: the wizard's
// runtime, covered by the package's checksum like every other entry. Only
// the launcher reads it: an installation never unpacks it, so that an
// unattended run that the launcher does itself writes no runtime at all.

#include <string_view>

namespace qor {

// The runtime's entry name; no file an install script names may take it.
inline constexpr std::string_view kRuntimeEntry = "qor-runtime.tar.zst";

}  // namespace qor
