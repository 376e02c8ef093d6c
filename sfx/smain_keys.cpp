// The wizard by keyboard: Return and Alt+Right for Next, Alt+Left for Back,
// Escape to stop after a question, Up and Down to move the choice on the
// setup-type and maintenance pages as in a group of radio buttons. Each key
// goes through the handler of its button and only while that button is
// enabled, so the keyboard can do nothing the mouse cannot.

#include <algorithm>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "sfx/smain.h"

namespace qor {

namespace {

constexpr TShiftState kModifiers = ssShift | ssAlt | ssCtrl;

// The setup types the page offers, top to bottom.
std::vector<TSetupType> OfferedTypes(TSetupTypes offered) {
    std::vector<TSetupType> types{TSetupType::Normal};
    if (OffersMinimal(offered)) types.push_back(TSetupType::Minimal);
    if (OffersCustom(offered)) types.push_back(TSetupType::Custom);
    return types;
}

const std::vector<TMaintenanceChoice> kMaintenanceChoices = {TMaintenanceChoice::Modify, TMaintenanceChoice::Reinstall,
                                                             TMaintenanceChoice::Remove};

// The option one step up (-1) or down (+1) from the current one; the first
// and last stay where they are.
template <class Option>
Option Stepped(const std::vector<Option>& options, Option current, int step) {
    const auto at = std::find(options.begin(), options.end(), current);
    const int index = at == options.end() ? 0 : int(at - options.begin());
    return options[std::size_t(std::clamp(index + step, 0, int(options.size()) - 1))];
}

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
    const bool arrow = key == VK_UP || key == VK_DOWN;
    if ((plain && key == VK_RETURN) || (alt && key == VK_RIGHT)) {
        key = 0;
        NextBtnClick(NextBtn);
    } else if (alt && key == VK_LEFT) {
        key = 0;
        if (BackBtn->Enabled()) BackBtnClick(BackBtn);
    } else if (plain && key == VK_ESCAPE) {
        key = 0;
        if (ConfirmAbort()) Close();
    } else if (plain && arrow && State.Page == pgSetupType) {
        const int step = key == VK_DOWN ? 1 : -1;
        key = 0;
        ChooseSetupType(Stepped(OfferedTypes(Script.SetupTypes), State.ChosenType, step));
    } else if (plain && arrow && State.Page == pgMaintenance) {
        const int step = key == VK_DOWN ? 1 : -1;
        key = 0;
        ChooseMaintenance(Stepped(kMaintenanceChoices, State.Maintenance, step));
    }
}

}  // namespace qor
