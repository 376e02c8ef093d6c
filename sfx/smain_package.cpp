// The wizard's side of the package session: unpacking with the splash
// window, the damaged- and unverified-package messages and the free-space
// checks' boxes.

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "sfx/WizardMessages.h"
#include "sfx/smain.h"
#include "sfx/splash.h"

namespace qor {

namespace {

void ShowBox(const TBox& box) { Dialogs().MessageBox(box.Text, box.Caption, box.Flags); }

}  // namespace

// A package that cannot be read, or could not be unpacked, leaves nothing to
// install from: the wizard closes. Without any package the program ends
// without a word, and leaves no folder behind. A package without a checksum
// is said to be unverified before the wizard goes on.
bool TSfxForm::OpenPackage() {
    TSplashProgress progress(SplashForm);
    TExtractResult result;
    try {
        result = Session.Open(progress);
    } catch (const ENotEnoughSpace& error) {
        const TBox box = NotEnoughSpaceBox(error.Shortage());
        if (log_) log_->Outcome(TOutcome::Failed(box.Text));
        ShowBox(box);
        Close();
        return false;
    } catch (const std::exception& error) {
        // The temporary folder cannot take the files: the library's text.
        if (log_) log_->Outcome(TOutcome::Failed(error.what()));
        Application->ShowException(error);
        Close();
        return false;
    }
    if (log_) log_->Package(exePath_, PackageFileArgument(), result, Session.Verified());
    if (result == TExtractResult::Damaged) ReportDamagedPackage();
    if (result == TExtractResult::NoPackage) Application->Terminate();
    if (result != TExtractResult::Unpacked) return false;
    if (!Session.Verified()) ShowBox(UnverifiedPackageBox());
    return true;
}

void TSfxForm::ReportDamagedPackage() {
    ShowBox(DamagedPackageBox());
    Close();
}

bool TSfxForm::InstallFolderHasRoom() {
    const std::optional<TSpaceShortage> shortage = Session.InstallFolderShortage(State.Choices.InstallFolder);
    if (shortage) ShowBox(NotEnoughSpaceBox(*shortage));
    return !shortage;
}

}  // namespace qor
