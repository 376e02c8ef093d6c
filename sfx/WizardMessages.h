#pragma once
// The wizard's message boxes: their texts, captions and icons, the same for
// the window and for an unattended run, which writes them as lines. Each is
// made when shown, in the wizard's language.

#include <string>

#include "platform/win/MessageBoxFlags.h"

namespace qor {

struct TBox {
    std::string Text;
    std::string Caption;
    unsigned Flags;
};

TBox DamagedPackageBox();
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
