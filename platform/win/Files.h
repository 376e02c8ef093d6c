#pragma once
// File and folder services with Win32's results: true on success, false on
// failure, never an exception. Paths are Windows paths (or host paths).

#include <string>

namespace qor {

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool DeleteFile(const std::string& path);
// Fails if the folder exists already or its parent is missing.
bool CreateDirectory(const std::string& path);
// Fails unless the folder exists and is empty.
bool RemoveDirectory(const std::string& path);

// "C:\WINDOWS", unless the prefix's "windows-folder" file names another.
std::string GetWindowsDirectory();
// The user's Start Menu\Programs folder, without trailing backslash:
// "C:\Documents and Settings\<user>\Start Menu\Programs".
std::string GetProgramsFolder();

}  // namespace qor
