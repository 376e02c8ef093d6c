// The wizard by keyboard: Return and Alt+Right for Next, Alt+Left for Back,
// Escape to stop after a question. Each key goes through the handler of its
// button and only while that button is enabled, so the keyboard can do
// nothing the mouse cannot.

#include "platform/ui/Dialogs.h"
#include "sfx/smain.h"

namespace qor {

namespace {

constexpr TShiftState kModifiers = ssShift | ssAlt | ssCtrl;

}  // namespace

bool TSfxForm::ConfirmAbort() {
    return Dialogs().MessageBox("Вы действительно хотите прервать установку?", "Подтвердите",
                                MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TSfxForm::FormKeyDown(TObject*, unsigned& key, TShiftState shift) {
    // While a removal runs Next is disabled: no key steps or stops it then.
    if (!NextBtn->Enabled()) return;
    const bool plain = (shift & kModifiers) == 0;
    const bool alt = (shift & kModifiers) == ssAlt;
    if ((plain && key == VK_RETURN) || (alt && key == VK_RIGHT)) {
        key = 0;
        NextBtnClick(NextBtn);
    } else if (alt && key == VK_LEFT) {
        key = 0;
        if (BackBtn->Enabled()) BackBtnClick(BackBtn);
    } else if (plain && key == VK_ESCAPE) {
        key = 0;
        if (ConfirmAbort()) Close();
    }
}

}  // namespace qor
