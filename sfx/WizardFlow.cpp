/*
 * Holds the wizard's page order as functions that change only the state passed to them. StartState
 * builds the state, NextStep and BackStep move its page, and NextStep returns whatever the caller
 * must carry out. After PrepareModification the caller continues with EnterModification, and after
 * ConfirmRemoval with StartRemoval or CancelRemoval. MemoLines is shared between pages: it holds
 * the licence text first and the summary later.
 */
#include "sfx/WizardFlow.h"

#include <algorithm>

#include "sfx/Language.h"

namespace qor {
namespace {

// Replaces whatever the memo held with four fixed lines, then one line for each feature. The
// folder and group must be settled before this is called.
void WriteSummary(TWizardState& state, const std::string& typeLine, const std::vector<std::string>& features) {
    state.MemoLines = {typeLine, Tr("Summary", "Папка установки: ") + state.Choices.InstallFolder,
                       Tr("Summary", "Папка ярлыков: ") + state.Choices.ShortcutGroup,
                       Tr("Summary", "Устанавливаемые компоненты:")};
    state.MemoLines.insert(state.MemoLines.end(), features.begin(), features.end());
}

// Checks and features are matched by index, so CheckedFeatures must keep the order of
// script.Features.
std::vector<std::string> CheckedNames(const TWizardState& state, const TInstallScript& script) {
    std::vector<std::string> checked;
    for (std::size_t i = 0; i < script.Features.size(); ++i)
        if (state.Choices.Checked(i)) checked.push_back(script.Features[i].Name);
    return checked;
}

// A script without setup types skips that page and begins with the folder.
void EnterSetupType(TWizardState& state, const TInstallScript& script) {
    state.Page = script.SetupTypes == TSetupTypes::None ? pgInstallFolder : pgSetupType;
}

// Back from the first page after the welcome (and licence) pages.
void BackToStart(TWizardState& state, const TInstallScript& script) {
    // Back stays enabled on the licence page because the welcome page comes before it; on the
    // welcome page there is nothing to go back to.
    if (script.HasLicense) {
        state.Page = pgLicense;
        return;
    }
    state.Page = pgWelcome;
    state.BackEnabled = false;
}

// A custom installation starts from the script's defaults.
void FillComponents(TWizardState& state, const TInstallScript& script) {
    state.Choices.CheckedFeatures.clear();
    for (const TFeature& feature : script.Features)
        state.Choices.CheckedFeatures.push_back(std::ranges::count(script.CustomDefaults, feature.Name) > 0);
}

TWizardAction NextFromSetupType(TWizardState& state, const TInstallScript& script) {
    // Drops the licence text or an older summary. A custom installation gets its summary only on
    // leaving the shortcut page.
    state.MemoLines.clear();
    switch (state.Choices.ChosenType) {
    case TSetupType::Normal:
        WriteSummary(state, Tr("Summary", "Тип установки: обычная"), script.NormalFeatures);
        state.Page = pgSummary;
        break;
    case TSetupType::Minimal:
        WriteSummary(state, Tr("Summary", "Тип установки: минимальная"), script.MinimalFeatures);
        state.Page = pgSummary;
        break;
    case TSetupType::Custom:
        state.Page = pgInstallFolder;
        break;
    }
    return TWizardAction::None;
}

TWizardAction NextFromMaintenance(TWizardState& state) {
    // Modify and Remove leave no page current while the caller acts on the returned action;
    // EnterModification, StartRemoval or CancelRemoval then sets one.
    state.Page = pgNone;
    switch (state.Maintenance) {
    case TMaintenanceChoice::Modify: return TWizardAction::PrepareModification;
    case TMaintenanceChoice::Reinstall: state.Page = pgWelcome; return TWizardAction::None;
    case TMaintenanceChoice::Remove: return TWizardAction::ConfirmRemoval;
    }
    return TWizardAction::None;
}

}  // namespace

TWizardState StartState(const TInstallScript& script, bool recorded) {
    TWizardState state;
    state.Choices.ShortcutGroup = script.ShortcutGroup;
    // The two parts are joined as they are, with no separator added. Without a folder in the
    // script the state's own default stays.
    if (script.InstallFolder) state.Choices.InstallFolder = DefaultProgramsRoot() + *script.InstallFolder;
    state.MemoLines = script.LicenseLines;
    if (recorded) state.Page = pgMaintenance;
    return state;
}

TWizardAction NextStep(TWizardState& state, const TInstallScript& script) {
    // Set for every Next, even one that stays on its page. EnterModification clears it again and
    // so has to be called after NextStep.
    state.BackEnabled = true;
    switch (state.Page) {
    case pgWelcome:
        if (script.HasLicense)
            state.Page = pgLicense;
        else
            EnterSetupType(state, script);
        return TWizardAction::None;
    case pgLicense:
        if (!state.LicenseAccepted) return TWizardAction::AskAbort;
        EnterSetupType(state, script);
        return TWizardAction::None;
    case pgSetupType:
        return NextFromSetupType(state, script);
    case pgInstallFolder:
        // Without setup types this page is the last one: no components, shortcuts or summary
        // follow.
        if (script.SetupTypes == TSetupTypes::None) return TWizardAction::Install;
        state.Page = pgComponents;
        // Runs at every Next from the folder page, so going back to it and on again resets the
        // checks to the script's defaults.
        FillComponents(state, script);
        return TWizardAction::None;
    case pgComponents:
        // The components page serves two runs: a modification ends here, while a custom
        // installation goes on to the shortcut folder.
        if (state.ModifyMode) {
            state.Page = pgNone;
            return TWizardAction::Modify;
        }
        state.Page = pgShortcutFolder;
        return TWizardAction::None;
    case pgShortcutFolder:
        WriteSummary(state, Tr("Summary", "Тип установки: настроенная"), CheckedNames(state, script));
        state.Page = pgSummary;
        return TWizardAction::None;
    case pgSummary:
        return TWizardAction::Install;
    case pgMaintenance:
        return NextFromMaintenance(state);
    default:
        return TWizardAction::None;
    }
}

bool ChecksInstallSpace(TPageIndex page) { return page == pgInstallFolder || page == pgSummary; }

void BackStep(TWizardState& state, const TInstallScript& script) {
    switch (state.Page) {
    case pgLicense:
        state.BackEnabled = false;
        state.Page = pgWelcome;
        break;
    case pgSummary:
        // Retraces the way in: a custom installation came through the shortcut page, while normal
        // and minimal ones jumped here from the setup-type page.
        if (state.Choices.ChosenType == TSetupType::Custom)
            state.Page = pgShortcutFolder;
        else if (script.SetupTypes == TSetupTypes::None)
            state.Page = pgInstallFolder;
        else
            state.Page = pgSetupType;
        break;
    case pgShortcutFolder:
        state.Page = pgComponents;
        break;
    case pgSetupType:
        BackToStart(state, script);
        break;
    case pgComponents:
        state.Page = pgInstallFolder;
        break;
    case pgInstallFolder:
        if (script.SetupTypes == TSetupTypes::None)
            BackToStart(state, script);
        else
            state.Page = pgSetupType;
        break;
    default:
        break;
    }
}

// recordedChecks must follow the order of script.Features. ModifyMode is what makes the next
// NextStep return Modify instead of going on to the shortcut page.
void EnterModification(TWizardState& state, std::vector<bool> recordedChecks) {
    state.Choices.CheckedFeatures = std::move(recordedChecks);
    state.ModifyMode = true;
    state.Page = pgComponents;
    state.BackEnabled = false;
}

void StartRemoval(TWizardState& state) {
    state.Page = pgRemoval;
    state.Busy = true;
}

// For a declined question, in place of StartRemoval: it restores the page that NextStep had set to
// none.
void CancelRemoval(TWizardState& state) { state.Page = pgMaintenance; }

// Walks the script's features, not the names, so repeated or unknown names change nothing. With
// features A, B, C, of which C is mandatory, the names A and X give true, false, true.
void CheckFeatures(TWizardState& state, const TInstallScript& script, const std::vector<std::string>& names) {
    state.Choices.CheckedFeatures.clear();
    for (const TFeature& feature : script.Features)
        state.Choices.CheckedFeatures.push_back(std::ranges::count(names, feature.Name) > 0 ||
                                                std::ranges::count(script.MandatoryFeatures, feature.Name) > 0);
}

// Normal is offered by every script; the order here is the order on the page.
std::vector<TSetupType> OfferedTypes(TSetupTypes offered) {
    std::vector<TSetupType> types{TSetupType::Normal};
    if (OffersMinimal(offered)) types.push_back(TSetupType::Minimal);
    if (OffersCustom(offered)) types.push_back(TSetupType::Custom);
    return types;
}

}  // namespace qor
