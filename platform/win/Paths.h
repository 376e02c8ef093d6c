#pragma once
// The emulated machine lives in a prefix folder; drive X: is <prefix>/drive_x.
// Program logic keeps Windows path strings; only file-system calls translate.

#include <string>
#include <string_view>
#include <vector>

namespace qor {

// $QOR_PREFIX, else $XDG_DATA_HOME/qor, else ~/.local/share/qor. No trailing slash.
std::string PrefixDir();

// Creates the prefix's skeleton if it is missing: C:\TEMP, C:\WINDOWS,
// C:\Program Files and the user's Start Menu\Programs folder.
void EnsurePrefix();

// "C:\a\b" -> "<prefix>/drive_c/a/b"; "." and ".." are resolved as Windows
// does, ".." never climbing above the drive's root. A path starting with '/'
// is already a host path. A relative path keeps its place, backslashes
// becoming slashes.
// Existing components are matched without regard to case, as Windows does.
std::string ToHostPath(const std::string& path);

// The inverse: a host path inside <prefix>/drive_x becomes "X:\...";
// any other path comes back unchanged.
std::string ToWindowsPath(const std::string& hostPath);

// The non-empty parts of a path between separators, so that leading or
// doubled separators change nothing.
std::vector<std::string> SplitPathParts(std::string_view path, std::string_view separators);

// Whether a relative name from a script or a record (a file, a shortcut)
// stays below the folder it is relative to: not empty, no root, no drive, no
// ".." part. Other names are never written nor deleted.
bool StaysInside(const std::string& name);

}  // namespace qor
