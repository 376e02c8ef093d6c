// The wizard by keyboard: Return and Alt+Right for Next, Alt+Left for Back,
// Escape to stop after a question, Up and Down to move the choice on the
// setup-type and maintenance pages as in a group of radio buttons. Each key
// goes through the handler of its button and only while that button is
// enabled, so the keyboard can do nothing the mouse cannot.

#include "platform/ui/Dialogs.h"
#include "sfx/WizardMessages.h"
#include "sfx/smain.h"

namespace qor {

namespace {

constexpr TShiftState kModifiers = ssShift | ssAlt | ssCtrl;

}  // namespace

bool TSfxForm::ConfirmAbort() {
    const TBox box = AbortQuestion();
    return Dialogs().MessageBox(box.Text, box.Caption, box.Flags) == IDYES;
}

void TSfxForm::FormKeyDown(TObject*, unsigned& key, TShiftState shift) {
    // While a removal runs Next is disabled: no key steps or stops it then.
    if (State.Busy) return;
    const bool plain = (shift & kModifiers) == 0;
    const bool alt = (shift & kModifiers) == ssAlt;
    const bool arrow = key == VK_UP || key == VK_DOWN;
    if ((plain && key == VK_RETURN) || (alt && key == VK_RIGHT)) {
        key = 0;
        NextBtnClick(NextBtn);
    } else if (alt && key == VK_LEFT) {
        key = 0;
        if (State.BackEnabled) BackBtnClick(BackBtn);
    } else if (plain && key == VK_ESCAPE) {
        key = 0;
        if (ConfirmAbort()) Close();
    } else if (plain && arrow && State.Page == pgSetupType) {
        const int step = key == VK_DOWN ? 1 : -1;
        key = 0;
        ChooseSetupType(Stepped(OfferedTypes(Script.SetupTypes), State.Choices.ChosenType, step));
    } else if (plain && arrow && State.Page == pgMaintenance) {
        const int step = key == VK_DOWN ? 1 : -1;
        key = 0;
        ChooseMaintenance(Stepped(kMaintenanceChoices, State.Maintenance, step));
    }
}

}  // namespace qor
