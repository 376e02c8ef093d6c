#pragma once
// Starting programs: start-and-wait (the installer's expander) and shell
// execute (the packer, a mailto: link).

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Starts program (a Windows or host path) with the given argument vector,
// argument 0 included, giving the file its run bit first, and waits for it to
// end. The exit status, or -1 when it could not be started. With output, the
// program's standard output goes to a pipe whose bytes are handed to output
// as they come, until the program closes it; output must not throw.
using TOutputReader = std::function<void(std::string_view bytes)>;
int RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
               const TOutputReader& output = {});

// The program RunAndWait is waiting for, or 0 when none runs. Safe to call
// from a signal handler, which may pass the signal on to it.
pid_t WaitedProgram();

// Splits a Windows command-line parameter string into arguments by the
// Windows rules: blanks separate, double quotes group, backslashes escape a
// quote only when they precede one.
std::vector<std::string> SplitParameters(const std::string& parameters);

// Opens file with parameters without waiting: a program is started, a
// "mailto:" or other URL goes to the desktop's opener. True when started.
bool ShellExecute(const std::string& file, const std::string& parameters);

}  // namespace qor
