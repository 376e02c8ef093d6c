#pragma once
// Where the suite's own files lie for the running program, found from the
// program's place (/proc/self/exe) and never from a path compiled in, so the
// build folder and an installed tree both work wherever they are moved.
//
// Installed, the programs lie in <prefix>/bin, the helpers that installers
// are made of (stub, expanders, launcher, runtime) in <prefix>/lib/qor and
// the data (skins, samples) in <prefix>/share/qor. In the build folder every
// file lies where the build writes it, at a path relative to the program's
// folder that the build names.

#include <string>

namespace qor {

enum class TSuitePlace { Helpers, Data };

// The running program's own file, and its folder.
std::string ProgramFile();
std::string ProgramFolder();

// The suite's file `name` for a program in programFolder: in the installed
// tree when the tree's folder for `place` is there (an installed tree is
// used whole, never with a build's files), else at buildPath relative to
// programFolder when that exists, else the installed place, so a message
// names where the file belongs.
std::string SuiteFile(const std::string& programFolder, TSuitePlace place, const std::string& name,
                      const std::string& buildPath);

// The same for the running program.
std::string SuiteFile(TSuitePlace place, const std::string& name, const std::string& buildPath);

}  // namespace qor
