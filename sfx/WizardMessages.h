#pragma once
// The wizard's message boxes: their texts, captions and icons, the same for
// the window and for an unattended run, which writes them as lines.

#include <string>

#include "platform/win/MessageBoxFlags.h"

namespace qor {

struct TBox {
    const char* Text;
    const char* Caption;
    unsigned Flags;
};

inline constexpr TBox kDamagedPackageBox = {"Пакет повреждён. Установка невозможна", "Ошибка", MB_OK | MB_ICONERROR};
inline constexpr TBox kAbortQuestion = {"Вы действительно хотите прервать установку?", "Подтвердите",
                                        MB_YESNO | MB_ICONQUESTION};
inline constexpr TBox kModifiedBox = {"Добавление/удаление компонентов прошло успешно!", "Примите поздравления",
                                      MB_OK | MB_ICONINFORMATION};
inline constexpr TBox kRemoveQuestion = {"Вы действительно хотите удалить программу с компьютера?", "Удалить?",
                                         MB_YESNO | MB_ICONQUESTION};
inline constexpr TBox kRemovedBox = {"Удаление программы прошло успешно.", "Информация", MB_OK | MB_ICONINFORMATION};

// The success box of an installation; the install-folder page's own box
// carries a caption of its own.
TBox InstalledBox(bool fromInstallFolderPage);

// The title of the installer's windows, and of its error boxes.
inline constexpr const char* kInstallerTitle = "QOR Installer";

}  // namespace qor
