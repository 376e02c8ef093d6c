/*
 * Works out which features, files and shortcuts an installation gets, and what a later
 * modification adds or removes. For an installation, either the chosen setup type's list or the
 * user's check marks decide; a modification goes by check marks alone, compared with the recorded
 * feature names. Check marks are matched to features by index, so their order has to be that of
 * the script's features.
 */
#include "installer/FeatureSelection.h"

#include <algorithm>

namespace qor {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

void AppendShortcuts(std::vector<TShortcut>& to, const TFeature& feature) {
    to.insert(to.end(), feature.Shortcuts.begin(), feature.Shortcuts.end());
}

void AppendShortcutNames(std::vector<std::string>& to, const TFeature& feature) {
    for (const TShortcut& shortcut : feature.Shortcuts) to.push_back(shortcut.Name);
}

// The features' list of the chosen setup type; none for a custom installation.
const std::vector<std::string>* ListOfChosenType(const TInstallScript& script, const TInstallChoices& choices) {
    // A script without setup types uses its normal list, whatever type the choices hold. The
    // returned pointer leads into the script; null tells the callers to go by the check marks.
    if (script.SetupTypes == TSetupTypes::None) return &script.NormalFeatures;
    switch (choices.ChosenType) {
        case TSetupType::Normal: return &script.NormalFeatures;
        case TSetupType::Minimal: return &script.MinimalFeatures;
        default: return nullptr;
    }
}

}  // namespace

// The result follows the order of the script's features, not that of the list, and a listed name
// without a matching feature adds nothing. The pointers lead into script, which has to outlive
// them unchanged.
std::vector<const TFeature*> SelectedFeatures(const TInstallScript& script, const TInstallChoices& choices) {
    const std::vector<std::string>* listed = ListOfChosenType(script, choices);
    std::vector<const TFeature*> selected;
    for (std::size_t i = 0; i < script.Features.size(); ++i)
        if (listed ? Contains(*listed, script.Features[i].Name) : choices.Checked(i))
            selected.push_back(&script.Features[i]);
    return selected;
}

TInstallationContent ContentOf(const TInstallScript& script, const TInstallChoices& choices) {
    TInstallationContent content;
    const std::vector<const TFeature*> selected = SelectedFeatures(script, choices);
    for (const TFeature* feature : selected) AppendShortcuts(content.Shortcuts, *feature);
    if (script.SetupTypes == TSetupTypes::None) {
        // Without setup types the files of all features go in, selected or not; the selection
        // decides only the shortcuts, and content.Features stays empty.
        for (const TFeature& feature : script.Features) Append(content.Files, feature.Files);
        return content;
    }
    const std::vector<std::string>* listed = ListOfChosenType(script, choices);
    for (const TFeature* feature : selected) {
        Append(content.Files, feature->Files);
        if (!listed) content.Features.push_back(feature->Name);
    }
    // A setup type's list is taken over as it stands, in its own order; a custom installation has
    // collected the names of its checked features in the loop instead.
    if (listed) content.Features = *listed;
    return content;
}

TModificationPlan PlanModification(const TInstallScript& script, const TInstallChoices& choices,
                                   const std::vector<std::string>& recorded) {
    TModificationPlan plan;
    std::vector<std::string> keptFiles, keptNames;
    // The second bound ends the loop where the check marks run out: features beyond them are
    // neither added nor removed.
    for (std::size_t i = 0; i < script.Features.size() && i < choices.CheckedFeatures.size(); ++i) {
        const TFeature& feature = script.Features[i];
        const bool wasInstalled = Contains(recorded, feature.Name);
        const bool checked = choices.Checked(i);
        // This covers newly added features as well as those already installed, so a file that
        // passes from a removed feature to an added one is not deleted.
        if (checked) {
            // Files and shortcuts that a feature staying installed also lists must stay.
            Append(keptFiles, feature.Files);
            AppendShortcutNames(keptNames, feature);
        }
        if (!wasInstalled && checked) {
            plan.AddFeatures.push_back(feature.Name);
            Append(plan.AddFiles, feature.Files);
            AppendShortcuts(plan.AddShortcuts, feature);
        } else if (wasInstalled && !checked) {
            plan.RemoveFeatures.push_back(feature.Name);
            Append(plan.RemoveFiles, feature.Files);
            AppendShortcutNames(plan.RemoveShortcutNames, feature);
        }
    }
    // Only after the loop are the kept lists complete, since a later feature may share a file with
    // an earlier one. If A with x and y is unchecked while B with y and z is checked, only x is
    // removed.
    std::erase_if(plan.RemoveFiles, [&](const std::string& file) { return Contains(keptFiles, file); });
    std::erase_if(plan.RemoveShortcutNames, [&](const std::string& name) { return Contains(keptNames, name); });
    return plan;
}

// Gives one entry per script feature, in script order, as PlanModification expects of its check
// marks. Made from the recorded names, the marks yield an empty plan, since each feature is then
// checked exactly when it was installed. Names unknown to the script are ignored.
std::vector<bool> ChecksOf(const TInstallScript& script, const std::vector<std::string>& features) {
    std::vector<bool> checks;
    for (const TFeature& feature : script.Features) checks.push_back(Contains(features, feature.Name));
    return checks;
}

std::vector<std::string> FeatureNames(const TInstallScript& script) {
    std::vector<std::string> names;
    for (const TFeature& feature : script.Features) names.push_back(feature.Name);
    return names;
}

}  // namespace qor
