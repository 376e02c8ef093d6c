#pragma once
// The expander script the installer writes: a caption, the install folder,
// the archive, "0" to unpack every file or "1" to unpack only the listed
// ones, then with "1" the number of listed files and the files.

#include <stdexcept>
#include <string>
#include <vector>

namespace qor {

// Ends the expansion with a message and exit status 1.
class ExpandFailure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ExpanderScript {
    std::string installFolder;
    std::string archive;
    bool listedOnly = false;
    std::vector<std::string> files;  // Windows paths relative to the install folder
};

// name is the script's own, for the messages. ExpandFailure when the text
// is not such a script.
ExpanderScript ParseExpanderScript(const std::string& text, const std::string& name);
ExpanderScript ReadExpanderScript(const std::string& path);

}  // namespace qor
