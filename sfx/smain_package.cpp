// The wizard's side of the package: unpacking with the splash window, the
// damaged-package message, and deleting the unpacked files on close.

#include <functional>
#include <optional>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "installer/Package.h"
#include "sfx/smain.h"
#include "sfx/splash.h"

namespace qor {

namespace {

// The extraction's result; none when it failed writing (the temporary folder
// cannot take the files), which is shown with the library's text. Either way
// the extraction leaves nothing unpacked.
std::optional<TExtractResult> Attempt(const std::function<TExtractResult()>& extract) {
    try {
        return extract();
    } catch (const std::exception& error) {
        Application->ShowException(error);
        return std::nullopt;
    }
}

}  // namespace

// A package that cannot be read, or could not be unpacked, leaves nothing to
// install from: the wizard closes.
bool TSfxForm::ExtractAppendedPackage() {
    TSplashProgress progress(SplashForm);
    const auto result = Attempt([&] { return ExtractPackage(exePath_, TempDir, progress); });
    if (!result) Close();
    if (result == TExtractResult::Damaged) ReportDamagedPackage();
    return result == TExtractResult::Unpacked;
}

void TSfxForm::ExtractPackageFileArgument() {
    TSplashProgress progress(SplashForm);
    const auto result = Attempt([&] { return ExtractPackageFile(PackageFileArgument(), TempDir, progress); });
    if (!result) Close();
    if (result == TExtractResult::Damaged) ReportDamagedPackage();
}

void TSfxForm::ReportDamagedPackage() {
    Dialogs().MessageBox("Пакет повреждён. Установка невозможна", "Ошибка", MB_OK | MB_ICONERROR);
    Close();
}

void TSfxForm::DeleteUnpackedFiles() {
    DeletePackageFiles(exePath_, TempDir);
    if (!PackageFileArgument().empty()) DeletePackageFileFiles(PackageFileArgument(), TempDir);
}

}  // namespace qor
