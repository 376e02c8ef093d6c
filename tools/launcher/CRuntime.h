#pragma once
// Which C and C++ runtime the wizard runs on. The runtime carries the build
// machine's; a host whose own are at least as new keeps its own (its
// libraries may need their newer symbols), an older host gets the carried
// ones, loaded by the carried dynamic loader, so that the wizard built
// against the newer C library runs there too.

#include <string>
#include <vector>

namespace qor {

// The newest symbol version "<prefix>N.M..." that a library file defines, as
// numbers ({2, 36} for "GLIBC_2.36"); empty when the file holds none.
std::vector<int> NewestVersion(const std::string& hostPath, const std::string& prefix);

// The host's copy of a library: the first of the usual places that has it.
std::string HostLibrary(const std::string& soname);

// Whether the host's C and C++ libraries serve a program linked against the
// ones in runtimeLibc (the runtime's "libc" folder).
bool HostRuntimeSuffices(const std::string& runtimeLibc);

// The command that starts program with args: the program itself, or the
// carried loader running it with the carried runtime first in the search.
std::vector<std::string> WizardCommand(const std::string& runtimeFolder, const std::vector<std::string>& args);

}  // namespace qor
