#include "sfx/WizardMessages.h"

#include "sfx/Language.h"

namespace qor {

TBox DamagedPackageBox() {
    return {Tr("Messages", "Пакет повреждён. Установка невозможна"), Tr("Messages", "Ошибка"), MB_OK | MB_ICONERROR};
}

TBox AbortQuestion() {
    return {Tr("Messages", "Вы действительно хотите прервать установку?"), Tr("Messages", "Подтвердите"),
            MB_YESNO | MB_ICONQUESTION};
}

TBox ModifiedBox() {
    return {Tr("Messages", "Добавление/удаление компонентов прошло успешно!"), Tr("Messages", "Примите поздравления"),
            MB_OK | MB_ICONINFORMATION};
}

TBox RemoveQuestion() {
    return {Tr("Messages", "Вы действительно хотите удалить программу с компьютера?"), Tr("Messages", "Удалить?"),
            MB_YESNO | MB_ICONQUESTION};
}

TBox RemovedBox() {
    return {Tr("Messages", "Удаление программы прошло успешно."), Tr("Messages", "Информация"),
            MB_OK | MB_ICONINFORMATION};
}

TBox InstalledBox(bool fromInstallFolderPage) {
    return {Tr("Messages", "Установка успешно завершена!"),
            fromInstallFolderPage ? Tr("Messages", "Примите... поздравления...") : Tr("Messages", "Примите поздравления"),
            MB_OK | MB_ICONINFORMATION};
}

}  // namespace qor
