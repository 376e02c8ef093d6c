#pragma once
// Shell links: real ".lnk" files in the Shell Link binary format (header with
// the link class id, link info with the target as local base path, and the
// description string), readable by Windows and by lnkinfo.

#include <string>

namespace qor {

constexpr int S_OK = 0;
constexpr int E_FAIL = int(0x80004005u);

// Creates (or replaces) linkFile pointing at target (Windows paths). S_OK, or
// E_FAIL when the file cannot be written.
int CreateShortcut(const std::string& target, const std::string& linkFile, const std::string& description);

}  // namespace qor
