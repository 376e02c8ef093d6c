#pragma once
// Which features, files and shortcuts an installation or a modification
// takes, worked out from the install script and the user's choices alone.

#include <string>
#include <vector>

#include "installer/InstallChoices.h"
#include "installer/InstallScript.h"

namespace qor {

// The features an installation makes shortcuts for: those of the chosen
// setup type's list, or the checked ones of a custom installation. Without
// setup types, those of the normal list.
std::vector<const TFeature*> SelectedFeatures(const TInstallScript& script, const TInstallChoices& choices);

// The files an installation unpacks and the features it records. Without
// setup types every feature's files go in and no feature is recorded.
struct TInstallationContent {
    std::vector<std::string> Files;
    std::vector<std::string> Features;
    std::vector<TShortcut> Shortcuts;
};
TInstallationContent ContentOf(const TInstallScript& script, const TInstallChoices& choices);

// What a modification changes: the features checked now against those recorded.
struct TModificationPlan {
    std::vector<std::string> AddFeatures, AddFiles;
    std::vector<TShortcut> AddShortcuts;
    std::vector<std::string> RemoveFeatures, RemoveFiles, RemoveShortcutNames;
};
TModificationPlan PlanModification(const TInstallScript& script, const TInstallChoices& choices,
                                   const std::vector<std::string>& recorded);

// The components page's checks for the recorded features.
std::vector<bool> ChecksOf(const TInstallScript& script, const std::vector<std::string>& features);

// The names of every feature of the script, in order.
std::vector<std::string> FeatureNames(const TInstallScript& script);

}  // namespace qor
