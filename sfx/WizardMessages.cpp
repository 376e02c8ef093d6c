#include "sfx/WizardMessages.h"

namespace qor {

TBox InstalledBox(bool fromInstallFolderPage) {
    return {"Установка успешно завершена!",
            fromInstallFolderPage ? "Примите... поздравления..." : "Примите поздравления", MB_OK | MB_ICONINFORMATION};
}

}  // namespace qor
