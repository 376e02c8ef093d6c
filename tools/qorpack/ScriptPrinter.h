#pragma once
// An install script's model as text for people: `qorpack show`.

#include <optional>
#include <string>

#include "installer/InstallScript.h"

namespace qor {

// The script readably; control characters in its texts are written as \xNN,
// so what it prints cannot move the terminal's cursor or change its state.
std::string DescribeInstallScript(const TInstallScript& script);

// The install script a file of its own holds; nothing for a file that is
// none: one that is no UTF-8 text, or whose reading does not write back to
// its own text (line ends aside), as any other file's would not.
std::optional<TInstallScript> ReadScriptFile(const std::string& hostPath);

}  // namespace qor
