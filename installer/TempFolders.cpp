#include "installer/TempFolders.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/SignalCleanup.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderPrefix = "QORINSTALLER.TMP.";
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::string HostFolder(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return ToHostPath(folder);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string BootId() {
    std::string id = ReadWhole("/proc/sys/kernel/random/boot_id");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id.empty() ? "-" : id;
}

// The start time of a running process in clock ticks since boot, or empty
// when there is no such process (or only its zombie).
std::string StartTime(long pid) {
    const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');  // the name before it may hold anything
    if (close == std::string::npos) return {};
    std::istringstream fields(stat.substr(close + 1));
    std::string field, state, start;
    fields >> state;
    if (state == "Z" || state == "X") return {};
    for (int i = 4; i <= 22 && fields >> field; ++i)
        if (i == 22) start = field;
    return start;
}

// The folder a termination signal empties: a host path kept in a plain
// buffer, for the handler may use nothing that allocates.
char gSignalFolder[PATH_MAX];
std::atomic<bool> gSignalArmed{false};
pthread_t gMainThread;

// What an installation has added so far, for a termination signal to take
// back: host paths, each ended by NUL, the files first, then after an empty
// one the folders to remove when empty, deepest first. Made before it is
// armed, so the handler only reads it.
std::string gTakeBack;
std::atomic<bool> gTakeBackArmed{false};

void TakeBack() {
    const char* at = gTakeBack.data();
    const char* end = at + gTakeBack.size();
    bool folders = false;
    for (; at < end; at += std::strlen(at) + 1) {
        if (*at == '\0') {
            folders = true;
            continue;
        }
        if (folders)
            rmdir(at);
        else
            unlink(at);
    }
}

void OnTerminationSignal(int signal) {
    // Whatever thread the signal reached, the main thread does the work, so
    // that it writes nothing more into the folder meanwhile.
    if (!pthread_equal(pthread_self(), gMainThread)) {
        pthread_kill(gMainThread, signal);
        return;
    }
    // The expander stops with us rather than writing on unwatched; what it
    // wrote goes once it has ended.
    if (const pid_t program = WaitedProgram(); program > 0) {
        kill(program, signal);
        waitpid(program, nullptr, 0);
    }
    if (gTakeBackArmed.exchange(false)) TakeBack();
    if (gSignalArmed.exchange(false)) RemoveFlatFolder(gSignalFolder);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void ArmSignals(const std::string& hostFolder) {
    if (hostFolder.size() >= sizeof gSignalFolder) return;
    gSignalArmed = false;
    std::memcpy(gSignalFolder, hostFolder.c_str(), hostFolder.size() + 1);
    gMainThread = pthread_self();
    gSignalArmed = true;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

// Removes the folders beside ours whose marked owner has ended.
void RemoveDeadFolders(const fs::path& own) {
    std::error_code ec;
    for (fs::directory_iterator it(own.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path folder = it->path();
        if (folder == own || !folder.filename().string().starts_with(kFolderPrefix)) continue;
        if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
        const fs::path marker = folder / kOwnerMarker;
        if (!fs::is_regular_file(fs::symlink_status(marker, ec))) continue;
        std::error_code removeError;
        if (OwnerGone(ReadWhole(marker.string()))) fs::remove_all(folder, removeError);
    }
}

}  // namespace

std::string OwnMarker() {
    const long pid = getpid();
    return std::to_string(pid) + " " + StartTime(pid) + " " + BootId() + "\n";
}

bool OwnerGone(const std::string& markerText) {
    std::istringstream fields(markerText);
    long pid = 0;
    std::string start, boot;
    // A marker that makes no sense is left alone: better a folder too many.
    if (!(fields >> pid >> start >> boot) || pid <= 0) return false;
    return boot != BootId() || StartTime(pid) != start;
}

void ClaimTempFolder(const std::string& folder) {
    const std::string host = HostFolder(folder);
    // Written aside and renamed, so that no one ever reads half a marker.
    const std::string marker = host + "/" + kOwnerMarker;
    std::ofstream(marker + ".new", std::ios::binary) << OwnMarker();
    std::rename((marker + ".new").c_str(), marker.c_str());
    ArmSignals(host);
    RemoveDeadFolders(fs::path(host));
}

void ArmSignalTakeBack(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
    gTakeBackArmed = false;
    std::string paths;
    for (const std::string& file : files) (paths += file) += '\0';
    paths += '\0';
    for (const std::string& folder : folders) (paths += folder) += '\0';
    gTakeBack = std::move(paths);
    gTakeBackArmed = true;
}

void DisarmSignalTakeBack() { gTakeBackArmed = false; }

bool RemoveTempFolder(const std::string& folder) {
    const std::string host = HostFolder(folder);
    if (gSignalArmed && host == gSignalFolder) gSignalArmed = false;
    unlink((host + "/" + kOwnerMarker).c_str());
    return RemoveDirectory(host);
}

}  // namespace qor
