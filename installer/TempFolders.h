#pragma once
// The installer's temporary folder carries a marker naming its owner: the
// process id, the process's start time and the boot it runs in. An installer
// killed before its close sequence leaves its folder behind; a later one
// removes such folders when it makes its own. A folder whose owner still runs,
// or one without a marker, is never touched.
//
// SIGTERM, SIGINT and SIGHUP run the close sequence's deletion at once, from
// wherever the installer is (unpacking, waiting for the expander, in a
// dialog): the expander, when one runs, gets the same signal and is waited
// for, what the installation added goes, the unpacked files and the folder
// go, then the signal ends the process as it would have.

#include <string>
#include <vector>

namespace qor {

// Marks folder (a Windows or host path, just made by this process) as this
// process's, removes the folders of dead installers beside it, and arranges
// for the folder to be emptied and removed on a termination signal.
void ClaimTempFolder(const std::string& folder);

// While the expander runs: a termination signal also takes back what the
// installation added, deleting the files (host paths) and then removing the
// folders (host paths, deepest first) that are empty by then.
void ArmSignalTakeBack(const std::vector<std::string>& files, const std::vector<std::string>& folders);
void DisarmSignalTakeBack();

// The close sequence's last step: drops the marker and removes the folder,
// which succeeds only when nothing else is left in it (Win32's rule).
bool RemoveTempFolder(const std::string& folder);

// Whether a marker's owner has ended; false for a marker that makes no sense.
bool OwnerGone(const std::string& markerText);

// The marker of this process.
std::string OwnMarker();

// The marker's file name inside the folder; no package entry can carry it.
inline constexpr const char* kOwnerMarker = "owner:QORINSTALLER";

}  // namespace qor
