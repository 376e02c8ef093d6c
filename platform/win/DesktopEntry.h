#pragma once
// Freedesktop menu entries beside the installer's shortcuts: a Linux user
// looks for a program in the desktop menu, not in the prefix's Start menu.
// Each ".lnk" shortcut gets a launcher in $XDG_DATA_HOME/applications
// (~/.local/share/applications without it), made and removed with it.
// QOR_DESKTOP_ENTRIES=0 in the environment switches them off.

#include <string>

namespace qor {

// Whether menu entries are made at all (QOR_DESKTOP_ENTRIES is not "0").
bool DesktopEntriesEnabled();

// The host folder the entries go to.
std::string DesktopEntriesFolder();

// The entry's file name for a shortcut of a group (the shortcut's folder
// below the Programs folder): "qor-", the names' ASCII letters and digits,
// and a hash of both names so that every group and name has its own.
std::string DesktopEntryFileName(const std::string& group, const std::string& name);

// The entry's text: Name and Comment from the shortcut, Exec the target's
// host path quoted as the desktop-entry format asks (opened with xdg-open unless
// it is a program).
std::string DesktopEntryText(const std::string& name, const std::string& description, const std::string& targetHostPath,
                             bool program);

// Writes the entry of a shortcut to a target (a Windows path in the
// prefix); nothing when entries are off. Failures are raised as the
// library's file errors.
void CreateDesktopEntry(const std::string& group, const std::string& name, const std::string& description,
                        const std::string& target);

// Removes the entry of a shortcut, if there is one.
void DeleteDesktopEntry(const std::string& group, const std::string& name);

}  // namespace qor
