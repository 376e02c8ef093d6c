// What a page's Next asks for, carried out by the installation engine; its
// outcomes become the wizard's message boxes, the removal's progress the bar.

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "sfx/WizardMessages.h"
#include "sfx/smain.h"

namespace qor {

namespace {

// The removal's progress on the wizard's bar; the window repaints after each file.
class TBarProgress : public TRemovalProgress {
public:
    // The bar is borrowed from the form and must outlive the removal it reports on.
    explicit TBarProgress(TProgressBar* bar) : bar_(bar) {}
    void Start(int files) override {
        bar_->SetRange(0, files);
        bar_->SetPosition(0);
    }
    void Step() override {
        bar_->StepIt();
        // Queued messages run here, key presses and clicks included, so the form's handlers can be
        // entered in the middle of the removal.
        Application->ProcessMessages();
    }

private:
    TProgressBar* bar_;
};

}  // namespace

// Runs after the state has moved on and been rendered, so State.Page may already be the next page;
// from is the page whose Next was pressed.
void TSfxForm::CarryOut(TWizardAction action, TPageIndex from) {
    switch (action) {
    case TWizardAction::AskAbort:
        if (ConfirmAbort()) Close();
        break;
    case TWizardAction::Install: Install(from); break;
    case TWizardAction::Modify: ModifyFeatures(); break;
    case TWizardAction::PrepareModification: PrepareModification(); break;
    case TWizardAction::ConfirmRemoval: Uninstall(); break;
    case TWizardAction::None: break;
    }
}

// Built anew for each operation, so it works with Script and TempDir() as they are at the call.
TInstallation TSfxForm::Engine() {
    TInstallation engine(Script, TempDir());
    if (log_) engine.Tell(*log_);
    return engine;
}

// The log hears of every outcome first. A vanished record closes the wizard without a box, a
// failure shows its message and leaves the wizard open; callers stop at once on false.
bool TSfxForm::Succeeded(const TOutcome& outcome) {
    if (log_) log_->Outcome(outcome);
    if (outcome.Kind == TOutcome::TKind::RecordGone) Close();
    if (outcome.Kind == TOutcome::TKind::Failed) Application->ShowException(Exception(outcome.Message));
    return outcome.Ok();
}

void TSfxForm::Install(TPageIndex from) {
    if (!Succeeded(Engine().Install(State.Choices))) return;
    const TBox box = InstalledBox(from == pgInstallFolder);
    Dialogs().MessageBox(box.Text, box.Caption, box.Flags);
    Close();
}

void TSfxForm::PrepareModification() {
    const std::optional<std::vector<bool>> checks = Engine().RecordedChecks();
    // A record gone since start-up closes the wizard without changing anything.
    if (!checks) {
        Close();
        return;
    }
    EnterModification(State, *checks);
    Render();
}

void TSfxForm::ModifyFeatures() {
    if (!Succeeded(Engine().Modify(State.Choices))) return;
    const TBox box = ModifiedBox();
    Dialogs().MessageBox(box.Text, box.Caption, box.Flags);
    Close();
}

void TSfxForm::Uninstall() {
    const TBox question = RemoveQuestion();
    // Any answer but Yes takes the request back in the state and leaves the wizard open.
    if (Dialogs().MessageBox(question.Text, question.Caption, question.Flags) != IDYES) {
        CancelRemoval(State);
        Render();
        return;
    }
    // The removal runs inside this handler, so the changed page is rendered and its pending paint
    // messages are handled first; otherwise the old picture could stay on screen until the first
    // step.
    StartRemoval(State);
    Render();
    Application->ProcessMessages();

    TBarProgress progress(ProgressBar1);
    if (!Succeeded(Engine().Remove(progress))) return;
    State.Page = pgNone;
    Render();
    Application->ProcessMessages();
    const TBox box = RemovedBox();
    Dialogs().MessageBox(box.Text, box.Caption, box.Flags);
    Close();
}

}  // namespace qor
