#pragma once
// A shortcut of an installation: its ".lnk" in the shortcut folder and its
// launcher in the desktop menu, made and removed together.

#include <string>

#include "installer/InstallScript.h"
#include "installer/ShortcutFolder.h"

namespace qor {

// The shortcut group of a shortcut folder: its part below the Programs folder.
std::string ShortcutGroupOf(const std::string& shortcutFolder);

// installFolder ends with a backslash; the target is relative to it.
void MakeShortcut(const std::string& installFolder, TShortcutFolder& shortcutFolder, const TShortcut& shortcut);

// Names that would leave the folder are skipped; failures are ignored.
void RemoveShortcut(const std::string& shortcutFolder, const std::string& name);

}  // namespace qor
