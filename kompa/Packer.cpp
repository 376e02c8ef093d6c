#include "kompa/Packer.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "kompa/PackerConsole.h"

namespace qor {

namespace {

constexpr const char* kPackerNames[] = {"upx.exe", "upx"};
constexpr const char* kSearchPathName = "upx";

std::string Joined(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The first runnable "upx" in the folders of PATH.
std::string OnSearchPath() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    const std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = Joined(folder.empty() ? "." : folder, kSearchPathName);
        if (IsFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

std::vector<std::string> PackerCandidates(const std::string& programFolder) {
    std::vector<std::string> candidates;
    for (const char* name : kPackerNames) candidates.push_back(Joined(programFolder, name));
    return candidates;
}

std::string FindPacker(const std::string& programFolder) {
    for (const std::string& candidate : PackerCandidates(programFolder))
        if (IsFile(candidate)) return candidate;
    return OnSearchPath();
}

std::string PackerSearchPlaces(const std::string& programFolder) {
    std::string places;
    for (const std::string& candidate : PackerCandidates(programFolder)) places += candidate + "\n";
    return places + "«" + kSearchPathName + "» в папках пути поиска (PATH)";
}

bool LaunchPacker(const TPackerLaunch& launch, bool showConsole, TComponent* owner) {
    if (!showConsole) return StartWithoutWindow(launch);
    auto console = std::make_unique<TPackerConsole>(owner);
    if (!console->Start(launch)) return false;
    console->Show();
    console.release();  // the owner has it now
    return true;
}

}  // namespace qor
