// The installer's command-line parser on any arguments (the bytes split at
// NUL): it never crashes, and a line it lets through keeps the rules between
// the options, which the runs after it rely on.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sfx/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    qor::TCommandLine line;
    if (qor::ParseCommandLine(args, line)) return 0;
    const qor::TUnattendedOptions& options = line.Unattended;
    if (line.Packages.size() > 1 || (line.List && line.Check)) std::abort();
    if ((line.List || line.Check) && (options.Silent || line.UnattendedOptionSeen || line.LogFile)) std::abort();
    if (options.Remove && options.Modify) std::abort();
    if (line.UnattendedOptionSeen && !options.Silent) std::abort();
    if (line.LogFile && line.LogFile->empty()) std::abort();
    if (!options.Dir.empty() && (options.Dir.size() < 2 || options.Dir[1] != ':')) std::abort();
    return 0;
}
