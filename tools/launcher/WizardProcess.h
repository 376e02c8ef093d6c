#pragma once
// The wizard as the launcher's child: started with the environment the
// launcher was given plus a few settings of its own, ended with the
// launcher (it is told SIGTERM if the launcher dies first), and reached by
// the termination signals sent to the launcher itself. Signals that the
// terminal sends to the whole process group reach it directly, so they are
// not passed on a second time.

#include <string>
#include <vector>

namespace qor {

// Signals that stop the launcher until the child ends: termination signals
// it passes on, instead of dying with the unpacked runtime left behind.
void PassTerminationSignals();

// A termination signal that arrived while no child ran, or 0.
int PendingSignal();

// Starts command (a host path and its arguments) with extra "NAME=value"
// settings added to the environment and waits for it. The wait status.
int RunWizard(const std::vector<std::string>& command, const std::vector<std::string>& settings);

// Ends the launcher as the wizard ended: the same exit code, or the same signal.
[[noreturn]] void ExitLike(int waitStatus);

}  // namespace qor
