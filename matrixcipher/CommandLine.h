#pragma once
// matrixcipher's commands for scripted runs, on the same code as the window.

#include <ostream>
#include <string>
#include <vector>

namespace qor::matrixcipher {

// Runs the command the arguments (program name excluded) ask for; the
// deciphered bytes go to out as they are, messages to err. The exit status:
// 0 done, 1 a file error, 2 bad usage.
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace qor::matrixcipher
