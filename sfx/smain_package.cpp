// The wizard's side of the package session: unpacking with the splash
// window and the damaged-package message.

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "sfx/WizardMessages.h"
#include "sfx/smain.h"
#include "sfx/splash.h"

namespace qor {

// A package that cannot be read, or could not be unpacked, leaves nothing to
// install from: the wizard closes. Without any package the program ends
// without a word, and leaves no folder behind.
bool TSfxForm::OpenPackage() {
    TSplashProgress progress(SplashForm);
    TExtractResult result;
    try {
        result = Session.Open(progress);
    } catch (const std::exception& error) {
        // The temporary folder cannot take the files: the library's text.
        Application->ShowException(error);
        Close();
        return false;
    }
    if (result == TExtractResult::Damaged) ReportDamagedPackage();
    if (result == TExtractResult::NoPackage) Application->Terminate();
    return result == TExtractResult::Unpacked;
}

void TSfxForm::ReportDamagedPackage() {
    const TBox box = DamagedPackageBox();
    Dialogs().MessageBox(box.Text, box.Caption, box.Flags);
    Close();
}

}  // namespace qor
