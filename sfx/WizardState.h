#pragma once
// The wizard's state as a plain object: the page transitions (WizardFlow),
// the engine and unattended runs work on it; the form's widgets show it.

#include <cstdint>
#include <string>
#include <vector>

#include "installer/InstallChoices.h"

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

// What the maintenance page does with an installed application.
enum class TMaintenanceChoice : std::uint8_t { Modify, Reinstall, Remove };

struct TWizardState {
    TPageIndex Page = pgWelcome;
    TMaintenanceChoice Maintenance = TMaintenanceChoice::Modify;
    // The setup type, features, folder and group the installation takes.
    TInstallChoices Choices;
    // The components page modifies an installed application.
    bool ModifyMode = false;
    // The licence page's check box; it starts checked.
    bool LicenseAccepted = true;
    bool BackEnabled = false;
    // A removal runs: Next and the wizard's keys rest.
    bool Busy = false;
    // The text of the memo the licence and the summary pages share: the
    // licence until a summary is written over it.
    std::vector<std::string> MemoLines;
};

}  // namespace qor
