// The wizard's side of the package: unpacking with the splash window, the
// damaged-package message, and deleting the unpacked files on close.

#include "platform/ui/Dialogs.h"
#include "installer/Package.h"
#include "sfx/smain.h"
#include "sfx/splash.h"

namespace qor {

bool TSfxForm::ExtractAppendedPackage() {
    TSplashProgress progress(SplashForm);
    const TExtractResult result = ExtractPackage(exePath_, TempDir, progress);
    if (result == TExtractResult::Damaged) ReportDamagedPackage();
    return result == TExtractResult::Unpacked;
}

void TSfxForm::ExtractPackageFileArgument() {
    TSplashProgress progress(SplashForm);
    if (ExtractPackageFile(PackageFileArgument(), TempDir, progress) == TExtractResult::Damaged) ReportDamagedPackage();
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
