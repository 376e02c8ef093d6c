#pragma once
// The installer's runs that need no window: --list, --check and the
// unattended ones. Nothing of Qt, so a portable installer's static launcher
// runs them itself, on systems with no display and no toolkit.

#include <memory>
#include <string>

#include "installer/InstallLog.h"
#include "sfx/CommandLine.h"

namespace qor {

// Opens the log --log names into log, its first line saying how the
// installer exe started; none without --log. False, with the file and the
// reason on stderr, when it cannot be written: the run must then end before
// anything is unpacked.
bool StartLog(const TCommandLine& line, const std::string& exe, std::unique_ptr<TInstallLog>& log);

// Runs a line that needs no window (NeedsWindow false) for the installer exe,
// whose package is appended to it, and returns the exit code. Messages go to
// stderr, in the language the line chooses.
int RunWithoutWindow(const TCommandLine& line, const std::string& exe);

}  // namespace qor
