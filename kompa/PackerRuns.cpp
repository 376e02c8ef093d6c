/*
 * Names files by resolved path and keeps a list of packer runs that is pruned whenever someone
 * asks whether a file is busy.
 */
#include "kompa/PackerRuns.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace qor {

std::string FileIdentity(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    // An absolute name replaces the folder.
    const fs::path path = fs::path(folder) / name;
    std::error_code error;
    // Works for an output file that does not exist yet: the existing part is resolved and the rest
    // normalised. On an error the unresolved path serves.
    const fs::path resolved = fs::weakly_canonical(path, error);
    return (error ? path.lexically_normal() : resolved).string();
}

void TPackerRuns::Add(std::vector<std::string> files, TRunning running) {
    runs_.push_back({std::move(files), std::move(running)});
}

bool TPackerRuns::Busy(const std::string& file) {
    std::erase_if(runs_, [](const TRun& run) { return !run.Running(); });
    return std::ranges::any_of(runs_, [&](const TRun& run) { return std::ranges::count(run.Files, file) > 0; });
}

}  // namespace qor
