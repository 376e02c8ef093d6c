#pragma once
// Finding and starting the packer. kompa looks for it beside itself
// ("upx.exe", then "upx"), then as "upx" on the search path. It is started
// with an argument list (never through a shell) in kompa's own folder, and
// not waited for.

#include <string>
#include <vector>

#include "kompa/PackerRuns.h"

namespace qor {

class TComponent;

// The files beside kompa that may be the packer, in the order they are tried.
std::vector<std::string> PackerCandidates(const std::string& programFolder);
// The packer's path, or empty when there is none.
std::string FindPacker(const std::string& programFolder);
// Where FindPacker looked, for the user.
std::string PackerSearchPlaces(const std::string& programFolder);

struct TPackerLaunch {
    std::string Program;
    std::vector<std::string> Arguments;
    std::string WorkingFolder;
};

// Starts the packer. With a console, a window owned by owner shows its output
// as it comes and its exit status at the end, and closing it ends the packer;
// without, the packer runs on its own and may outlive kompa. Empty when it
// could not be started; otherwise it tells whether the packer still runs.
TPackerRuns::TRunning LaunchPacker(const TPackerLaunch& launch, bool showConsole, TComponent* owner);

}  // namespace qor
