#pragma once
// The rules for the names an install script gives: the application's name,
// which is the name of its record's registry key, and the folders and names
// that go below the programs root, the Start menu's programs or the install
// folder. The package tool refuses scripts that break them; the installer
// checks them again before it acts on a script.

#include <optional>
#include <string>

namespace qor {

// Why name cannot be the name of one registry key: it is empty, holds a
// backslash (which starts a sub-key, so the record would nest in another
// application's), holds a control character, or is longer than the 255
// characters a key name may have. Nothing when it can.
std::optional<std::string> WhyNotOneKeyName(const std::string& name);

// Why a relative path, joined to a folder, would not name something below
// that folder: it is empty or only "." parts (the folder itself), starts
// with a backslash or slash (the drive's root, or a \\server share), holds a
// colon (a drive, as in C:\WINDOWS), or has a ".." part (which climbs out,
// up to C:\WINDOWS or the drive's root). Nothing when it stays below.
std::optional<std::string> WhyNotBelowFolder(const std::string& path);

}  // namespace qor
