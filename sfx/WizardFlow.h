#pragma once
// The wizard's page transitions as plain functions over its state and the
// install script. Next and Back change the page; what a page's Next asks to
// be carried out (an installation, a question) is returned, and the caller
// (the form, or an unattended run) does it and reports the outcome back.

#include <string>
#include <vector>

#include "installer/InstallScript.h"
#include "sfx/WizardState.h"

namespace qor {

enum class TWizardAction {
    None,
    AskAbort,             // the licence was declined: ask whether to stop
    Install,              // install with the state's choices
    Modify,               // change the installed features to the checked ones
    PrepareModification,  // look up the recorded features, then EnterModification
    ConfirmRemoval,       // ask, then StartRemoval or CancelRemoval
};

// The state a script starts the wizard in: its shortcut group, its install
// folder below the programs root, its licence text; on the maintenance page
// when the application is recorded.
TWizardState StartState(const TInstallScript& script, bool recorded);

TWizardAction NextStep(TWizardState& state, const TInstallScript& script);
// Whether Next on the page first checks the install folder's free space: on
// the page that chooses the folder, and on the summary that installs (a
// normal or minimal installation never shows the folder's page).
bool ChecksInstallSpace(TPageIndex page);
void BackStep(TWizardState& state, const TInstallScript& script);

// The components page of a modification, checked as recorded; no way back.
void EnterModification(TWizardState& state, std::vector<bool> recordedChecks);
void StartRemoval(TWizardState& state);
void CancelRemoval(TWizardState& state);

// Checks exactly the named features, then the mandatory ones.
void CheckFeatures(TWizardState& state, const TInstallScript& script, const std::vector<std::string>& names);

// The setup types the setup-type page offers, top to bottom.
std::vector<TSetupType> OfferedTypes(TSetupTypes offered);
inline const std::vector<TMaintenanceChoice> kMaintenanceChoices = {
    TMaintenanceChoice::Modify, TMaintenanceChoice::Reinstall, TMaintenanceChoice::Remove};

// The option one step up (-1) or down (+1) from the current one; the first
// and last stay where they are.
template <class Option>
Option Stepped(const std::vector<Option>& options, Option current, int step) {
    std::size_t index = 0;
    while (index < options.size() && options[index] != current) ++index;
    if (index == options.size()) index = 0;
    const long moved = long(index) + step;
    return options[std::size_t(std::max(0L, std::min(moved, long(options.size()) - 1)))];
}

}  // namespace qor
