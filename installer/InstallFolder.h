#pragma once
// The install folder's bookkeeping around one run of the expander.

#include <string>
#include <vector>

namespace qor {

// Appends a backslash unless the path ends with one.
std::string WithBackslash(std::string path);

// Removes the now empty folders along the files' paths below root (which
// ends with a backslash), deepest first; a folder that still holds anything
// stays.
void RemoveEmptyFolders(const std::string& root, const std::vector<std::string>& files);

// Removes those of the folders (drive paths) that are empty, deepest first.
void RemoveCreatedFolders(std::vector<std::string> folders);

// The install folder must be a folder that can be written: a name taken by
// a file, or a folder without rights, stops the installation before
// anything is recorded. An installation that fails after the expander ran
// takes back the files it added (never one that was there before) and the
// folders they emptied, and a folder made here goes again once empty; so
// does a termination signal while the expander runs.
class TInstallFolder {
public:
    // Exception when the folder cannot be made or written.
    TInstallFolder(const std::string& folder, const std::vector<std::string>& files);
    ~TInstallFolder();
    TInstallFolder(const TInstallFolder&) = delete;
    TInstallFolder& operator=(const TInstallFolder&) = delete;
    // The installation went through: everything stays.
    void Keep();
    // The folders (drive paths) this installation makes, deepest first: the
    // missing folders on the files' paths, and the install folder when it
    // was missing.
    const std::vector<std::string>& Created() const { return created_; }

private:
    void ArmTakeBackOnSignal() const;

    std::string folder_, root_;
    std::vector<std::string> added_;  // the files the installation is to add
    std::vector<std::string> created_;
    bool made_ = false;
    bool kept_ = false;
};

}  // namespace qor
