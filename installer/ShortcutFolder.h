#pragma once
// The folder shortcuts are made in, listed once. Windows matches file names
// without regard to case, so each new link is looked up among the folder's
// files; looking it up on disk lists the whole folder each time (every new
// name is missing, and a missing name is searched for in every spelling),
// which made thousands of shortcuts cost time in the square of their number.
// Here the listing is read once and kept up to date with the links made.

#include <map>
#include <string>

namespace qor {

class TShortcutFolder {
public:
    // folder: a Windows path, with or without a trailing backslash.
    explicit TShortcutFolder(const std::string& folder);

    // The folder as given, without a trailing backslash.
    const std::string& Folder() const { return folder_; }

    // The host path of the link file name + ".lnk": the file already there
    // under any case, else the name as given, which counts as there from now on.
    std::string LinkPath(const std::string& name);

private:
    std::string folder_;
    std::string host_;
    std::map<std::string, std::string> spellings_;  // folded name -> name on disk
};

}  // namespace qor
