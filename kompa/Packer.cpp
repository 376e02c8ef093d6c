#include "kompa/Packer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "kompa/PackerConsole.h"

extern char** environ;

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

// The spawn's one action: start in the packer's working folder.
class TStartIn {
public:
    explicit TStartIn(const std::string& folder) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
    }
    ~TStartIn() { posix_spawn_file_actions_destroy(&actions_); }
    TStartIn(const TStartIn&) = delete;
    TStartIn& operator=(const TStartIn&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The packer as kompa's own child, its output going where kompa's goes. The
// child's id, or -1 when it could not be started.
pid_t StartWithoutWindow(const TPackerLaunch& launch) {
    std::vector<std::string> strings{launch.Program};
    strings.insert(strings.end(), launch.Arguments.begin(), launch.Arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const TStartIn startIn(launch.WorkingFolder);
    pid_t pid = -1;
    return posix_spawn(&pid, launch.Program.c_str(), startIn.get(), nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// A packer without a window: never waited for, so kompa stays responsive
// and the packer may outlive it; asked, it collects the exit status of a
// packer that has ended.
class TWindowlessPacker {
public:
    explicit TWindowlessPacker(pid_t pid) : pid_(pid) {}
    bool Running() {
        if (pid_ <= 0) return false;
        const pid_t ended = waitpid(pid_, nullptr, WNOHANG);
        if (ended == pid_ || (ended < 0 && errno != EINTR)) pid_ = 0;
        return pid_ > 0;
    }

private:
    pid_t pid_;
};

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

TPackerRuns::TRunning LaunchPacker(const TPackerLaunch& launch, bool showConsole, TComponent* owner) {
    if (!showConsole) {
        const pid_t pid = StartWithoutWindow(launch);
        if (pid < 0) return {};
        return [packer = std::make_shared<TWindowlessPacker>(pid)] { return packer->Running(); };
    }
    auto console = std::make_unique<TPackerConsole>(owner);
    if (!console->Start(launch)) return {};
    console->Show();
    // The owner has it now, for kompa's whole run.
    TPackerConsole* shown = console.release();
    return [shown] { return shown->Running(); };
}

}  // namespace qor
