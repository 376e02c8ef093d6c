#pragma once
// The installer's command line, sfx [OPTION]... [PACKAGE], as both the wizard
// program and a portable installer's launcher read it: one parser, one usage
// text, one rule for which runs need a window.

#include <optional>
#include <string>
#include <vector>

#include "sfx/Language.h"
#include "sfx/Unattended.h"

namespace qor {

struct TCommandLine {
    std::vector<std::string> Packages;  // at most one: a package file given beside the installer's own
    TUnattendedOptions Unattended;
    bool UnattendedOptionSeen = false;  // an unattended option other than --silent
    bool List = false;
    bool Check = false;
    std::optional<TLanguage> Language;
    std::optional<std::string> LogFile;
};

// Reads args (without the program's name) into line. None: go on with the
// run; otherwise the run is over with that exit code: 0 after --help or
// --version was printed, 2 after a usage error was.
std::optional<int> ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line);

// Whether the run shows the wizard: all but --list, --check and --silent.
bool NeedsWindow(const TCommandLine& line);

// The language asked for on the command line, else by the environment.
TLanguage ChosenLanguage(const TCommandLine& line);

}  // namespace qor
