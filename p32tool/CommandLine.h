#pragma once
// The tool's batch command line, on the same code as the window:
//   p32tool --merge COLOR.bmp ALPHA.bmp -o OUT.p32
//   p32tool --split IN.p32 COLOR.bmp ALPHA.bmp
//   p32tool --composite IN.p32 --background RRGGBB -o OUT.bmp
//   p32tool --hex2bmp IN.txt -o OUT.bmp
//   p32tool --help | --version
// Outputs appear whole or not at all: each is written beside its final
// name and moved there only when everything succeeded; one that is also an
// input of the command is refused.

#include <ostream>
#include <string>
#include <vector>

namespace qor {

// True when the arguments (without the program name) ask for batch work
// rather than the window: the first one is an option.
bool IsBatchCommandLine(const std::vector<std::string>& args);

// Runs a batch command; returns the exit code: 0 on success, 1 when the
// work failed, 2 for a command line that makes no sense. Failures are one
// line on err.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qor
