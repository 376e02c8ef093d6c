#pragma once
// The wizard's state as a plain object: navigation, the engine and
// unattended runs work on it; the form's widgets show it.

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

enum TPageIndex {
    pgWelcome = 0,
    pgLicense = 1,
    pgSetupType = 2,
    pgComponents = 3,
    pgInstallFolder = 4,
    pgSummary = 5,
    pgMaintenance = 6,
    pgRemoval = 7,
    pgShortcutFolder = 8,
    pgNone = 9,
};

// The setup type chosen on the setup-type page.
enum class TSetupType : std::uint8_t { Normal = 0, Minimal = 1, Custom = 2 };

// What the maintenance page does with an installed application.
enum class TMaintenanceChoice : std::uint8_t { Modify, Reinstall, Remove };

struct TWizardState {
    TPageIndex Page = pgWelcome;
    TSetupType ChosenType = TSetupType::Normal;
    TMaintenanceChoice Maintenance = TMaintenanceChoice::Modify;
    // Per feature of the script, the components page's checks; empty until
    // that page is filled.
    std::vector<bool> CheckedFeatures;
    std::string InstallFolder;
    std::string ShortcutGroup;
    // The components page modifies an installed application.
    bool ModifyMode = false;

    bool Checked(std::size_t feature) const {
        return feature < CheckedFeatures.size() && CheckedFeatures[feature];
    }
};

}  // namespace qor
