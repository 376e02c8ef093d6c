#pragma once
// What the user chose for an installation: the setup type, the features of a
// custom one, the install folder and the shortcut group. The wizard fills it
// page by page, an unattended run from its options; the engine installs it.

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The setup type chosen on the setup-type page.
enum class TSetupType : std::uint8_t { Normal = 0, Minimal = 1, Custom = 2 };

struct TInstallChoices {
    TSetupType ChosenType = TSetupType::Normal;
    // Per feature of the script, the components page's checks; empty until
    // that page is filled.
    std::vector<bool> CheckedFeatures;
    std::string InstallFolder;  // as typed: it may lack its trailing backslash
    std::string ShortcutGroup;  // below the Programs folder

    bool Checked(std::size_t feature) const {
        return feature < CheckedFeatures.size() && CheckedFeatures[feature];
    }
};

}  // namespace qor
