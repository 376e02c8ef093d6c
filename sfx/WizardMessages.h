#pragma once
// The wizard's message boxes: their texts, captions and icons, the same for
// the window and for an unattended run, which writes them as lines. Each is
// made when shown, in the wizard's language.

#include <string>

#include "installer/FreeSpace.h"
#include "platform/win/MessageBoxFlags.h"

namespace qor {

struct TBox {
    std::string Text;
    std::string Caption;
    unsigned Flags;
};

TBox DamagedPackageBox();
// A package without a checksum: the installation goes on after it.
TBox UnverifiedPackageBox();
// Too little free space for a folder: needed and free space in MB (needed
// rounded up, free down, so the two never look equal).
TBox NotEnoughSpaceBox(const TSpaceShortage& shortage);
TBox AbortQuestion();
TBox ModifiedBox();
TBox RemoveQuestion();
TBox RemovedBox();
// The success box of an installation; the install-folder page's own box
// carries a caption of its own.
TBox InstalledBox(bool fromInstallFolderPage);

// The title of the installer's windows, and of its error boxes.
inline constexpr const char* kInstallerTitle = "QOR Installer";

}  // namespace qor
