/*
 * Builds the wizard's message boxes as plain values of text, caption and button flags, without
 * showing them. The texts go through Tr at each call, so they follow the language in force at that
 * moment. The form can show a box, while an unattended run prints just its caption and text.
 */
#include "sfx/WizardMessages.h"

#include <vector>

#include "sfx/Language.h"

namespace qor {

namespace {

constexpr std::int64_t kMegabyte = 1024 * 1024;

// The text with %1, %2, ... replaced by the values.
std::string Filled(std::string text, const std::vector<std::string>& values) {
    // values[0] belongs to %1. Only the first occurrence of a mark is replaced, and a value whose
    // mark is absent from the text is left out.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), values[i]);
    }
    return text;
}

}  // namespace

TBox DamagedPackageBox() {
    return {Tr("Messages", "Пакет повреждён. Установка невозможна"), Tr("Messages", "Ошибка"), MB_OK | MB_ICONERROR};
}

TBox UnverifiedPackageBox() {
    return {Tr("Messages", "Пакет не несёт контрольной суммы: его содержимое не может быть проверено. "
                           "Установка продолжится без проверки"),
            Tr("Messages", "Предупреждение"), MB_OK | MB_ICONWARNING};
}

TBox NotEnoughSpaceBox(const TSpaceShortage& shortage) {
    // Needed space is rounded up and free space down, so a shortage never shows as two equal
    // numbers: 1.2 MB needed with 1.1 MB free reads as 2 and 1.
    const std::int64_t needed = shortage.Needed / kMegabyte + (shortage.Needed % kMegabyte != 0);
    return {Filled(Tr("Messages", "Недостаточно места на диске для папки %1: нужно %2 МБ, свободно %3 МБ"),
                   {shortage.Folder, std::to_string(needed), std::to_string(shortage.Free / kMegabyte)}),
            Tr("Messages", "Ошибка"), MB_OK | MB_ICONERROR};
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

// The flag is true when Next on the folder page started the installation, which happens for
// scripts without setup types.
TBox InstalledBox(bool fromInstallFolderPage) {
    return {Tr("Messages", "Установка успешно завершена!"),
            fromInstallFolderPage ? Tr("Messages", "Примите... поздравления...") : Tr("Messages", "Примите поздравления"),
            MB_OK | MB_ICONINFORMATION};
}

}  // namespace qor
