/*
 * Keeps a fixed table of paths that a signal handler deletes before the process ends. Constructing
 * a TSignalTemporary claims a slot, destroying it frees the slot, and the handler walks the same
 * table. The atomic State is all that guards a slot's Path, so the path must be complete before
 * State names its kind.
 */
#include "platform/win/SignalCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace qor {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A slot's state: free, being filled, or holding a path of a kind.
enum : int { kFree, kFilling, kFile, kFolder };

struct TSlot {
    std::atomic<int> State{kFree};
    char Path[PATH_MAX];
};

// Plain buffers: the handler may use nothing that allocates or locks.
constexpr int kSlots = 32;
TSlot gSlots[kSlots];

void RemoveRegistered(int signal) {
    for (TSlot& slot : gSlots)
        if (slot.State.load() == kFile) unlink(slot.Path);
    for (TSlot& slot : gSlots)
        if (slot.State.load() == kFolder) RemoveFlatFolder(slot.Path);
    ::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so this one stays pending and the default
    // action ends the process on return.
    raise(signal);
}

}  // namespace

void RemoveTemporariesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveRegistered;
    sigemptyset(&action.sa_mask);
    // Blocks all three during the handler, so a second signal cannot interrupt the removal
    // halfway.
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

TSignalTemporary::TSignalTemporary(const std::string& hostPath, TKind kind) {
    if (hostPath.size() >= PATH_MAX) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!gSlots[i].State.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(gSlots[i].Path, hostPath.c_str(), hostPath.size() + 1);
        // Set after the copy: a signal landing earlier sees kFilling and skips the slot.
        gSlots[i].State = kind == File ? kFile : kFolder;
        slot_ = i;
        return;
    }
}

TSignalTemporary::~TSignalTemporary() {
    if (slot_ >= 0) gSlots[slot_].State = kFree;
}

void RemoveFlatFolder(const char* hostPath) {
    const int dir = open(hostPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        alignas(8) char buffer[4096];
        // The raw call fills a stack buffer, where opendir would allocate.
        for (long n; (n = syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0;) {
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
                // The second call removes an empty sub-folder; one with contents stays, and then
                // the rmdir below fails too.
                if (unlinkat(dir, name, 0) != 0) unlinkat(dir, name, AT_REMOVEDIR);
            }
        }
        close(dir);
    }
    rmdir(hostPath);
}

}  // namespace qor
