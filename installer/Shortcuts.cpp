/*
 * Derives the menu entry's group from the link's folder both when making and when removing, so a
 * removal given the same folder and name addresses the entry that was made.
 */
#include "installer/Shortcuts.h"

#include "platform/win/DesktopEntry.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/ShellLink.h"

namespace qor {

std::string ShortcutGroupOf(const std::string& shortcutFolder) {
    const std::string programs = GetProgramsFolder() + "\\";
    std::string group = shortcutFolder.starts_with(programs) ? shortcutFolder.substr(programs.size()) : shortcutFolder;
    if (!group.empty() && group.back() == '\\') group.pop_back();
    return group;
}

void MakeShortcut(const std::string& installFolder, TShortcutFolder& shortcutFolder, const TShortcut& shortcut) {
    const std::string target = installFolder + shortcut.Target;
    CreateShortcut(target, shortcutFolder.LinkPath(shortcut.Name), shortcut.Description);
    CreateDesktopEntry(ShortcutGroupOf(shortcutFolder.Folder()), shortcut.Name, shortcut.Description, target);
}

void RemoveShortcut(const std::string& shortcutFolder, const std::string& name) {
    if (!StaysInside(name)) return;
    DeleteFile(shortcutFolder + name + ".lnk");
    DeleteDesktopEntry(ShortcutGroupOf(shortcutFolder), name);
}

}  // namespace qor
