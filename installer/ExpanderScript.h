#pragma once
// The expander script: the text file the installer hands to the expander
// ("expand.exe" from the package) as its only argument. Lines, ended by
// CR LF: a caption, the install folder, the archive, "0" to unpack every
// file or "1" to unpack only the listed ones, then with "1" the number of
// listed files and the files. One model, one writer (the installer) and one
// reader (the expander).

#include <string>
#include <vector>

#include "platform/win/Exceptions.h"

namespace qor {

// The environment variable naming the installer that runs the expander: an
// expander whose installer has already ended does not start writing.
inline constexpr const char* kInstallerPidVariable = "QOR_INSTALLER_PID";

// The script's first line; the expander does not use it.
inline constexpr const char* kExpanderScriptCaption = "Отмена";

struct TExpanderScript {
    std::string InstallFolder;       // as typed: it may lack its trailing backslash
    std::string Archive;             // the archive's full path
    bool ListedOnly = false;         // "1": unpack only Files
    std::vector<std::string> Files;  // Windows paths relative to the install folder
};

// A text that is no expander script; the message says why.
class EExpanderScriptError : public Exception {
    using Exception::Exception;
};

// The script's text. Only a listed-only script carries its files.
std::string ExpanderScriptText(const TExpanderScript& script);
// Writes the text to path (a Windows or host path), replacing what is there;
// the library's stream errors when it cannot.
void WriteExpanderScript(const std::string& path, const TExpanderScript& script);

// name is the script's own, for the messages. EExpanderScriptError when the
// text is not such a script; lines may end with LF alone.
TExpanderScript ParseExpanderScript(const std::string& text, const std::string& name);
TExpanderScript ReadExpanderScript(const std::string& path);

}  // namespace qor
