#include "tools/qor-expand/DiskWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/ExpanderScript.h"

namespace qor {
namespace {

constexpr mode_t kMadeFolderMode = 0755;

bool IsDiskFault(int error) { return error == ENOSPC || error == EDQUOT || error == EIO || error == EROFS; }

void Check(bool done, const std::string& path) {
    if (!done) throw DiskError(path, errno);
}

// The kind of what is at path now, without following a link; 0 for nothing.
mode_t KindAt(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) return info.st_mode & S_IFMT;
    if (errno == ENOENT) return 0;
    throw DiskError(path, errno);
}

// Makes every folder above path; a file or a link in the way is an error.
void MakeParents(const std::string& path) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), kMadeFolderMode) == 0 || (errno == EEXIST && KindAt(folder) == S_IFDIR)) continue;
        throw DiskError(folder, errno == EEXIST ? ENOTDIR : errno);
    }
}

// Clears path for a link; a folder there stays and is an error.
void RemoveOld(const std::string& path) {
    const mode_t kind = KindAt(path);
    if (kind == S_IFDIR) throw DiskError(path, EISDIR);
    if (kind != 0) Check(unlink(path.c_str()) == 0, path);
}

// The scratch file being written, for a termination signal to remove: a
// plain buffer, for the handler may use nothing that allocates.
char gScratch[PATH_MAX];
volatile sig_atomic_t gScratchSet = 0;

void OnTerminationSignal(int signal) {
    if (gScratchSet) unlink(gScratch);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// A file being written under a name of its own; removed unless it took its place.
class TempFile {
public:
    explicit TempFile(const std::string& path) : path_(path) {
        const std::size_t slash = path.rfind('/');
        const std::size_t cut = slash == std::string::npos ? 0 : slash + 1;
        name_ = path.substr(0, cut) + ".qor-expand-XXXXXX";
        fd_ = mkostemp(name_.data(), O_CLOEXEC);
        Check(fd_ >= 0, path_);
        if (name_.size() < sizeof gScratch) {
            std::memcpy(gScratch, name_.c_str(), name_.size() + 1);
            gScratchSet = 1;
        }
    }
    ~TempFile() {
        gScratchSet = 0;
        if (fd_ >= 0) close(fd_);
        if (!placed_) unlink(name_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(const void* block, std::size_t size, std::int64_t offset) {
        const auto* bytes = static_cast<const char*>(block);
        while (size > 0) {
            const ssize_t written = pwrite(fd_, bytes, size, offset);
            if (written < 0 && errno == EINTR) continue;
            Check(written > 0, path_);
            bytes += written;
            size -= static_cast<std::size_t>(written);
            offset += written;
        }
        end_ = std::max(end_, offset);
    }

    // Sets the length, mode and time, closes and puts the file in place.
    void Place(std::int64_t size, mode_t mode, std::time_t modified) {
        if (size > end_) Check(ftruncate(fd_, size) == 0, path_);
        Check(fchmod(fd_, mode) == 0, path_);
        const timespec times[2] = {{modified, 0}, {modified, 0}};
        Check(futimens(fd_, times) == 0, path_);
        const int fd = fd_;
        fd_ = -1;
        Check(close(fd) == 0, path_);
        Check(rename(name_.c_str(), path_.c_str()) == 0, path_);
        placed_ = true;
    }

private:
    std::string path_;
    std::string name_;
    int fd_ = -1;
    std::int64_t end_ = 0;
    bool placed_ = false;
};

}  // namespace

void EndWithInstaller() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    // An installer killed outright takes its expander with it. One that
    // ended before this line is no parent to wait for: the installer names
    // itself in the environment (a package's own wrapper may stand between).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const char* installer = std::getenv(kInstallerPidVariable);
    if (installer && kill(pid_t(std::atol(installer)), 0) != 0 && errno == ESRCH) raise(SIGTERM);
}

DiskError::DiskError(const std::string& path, int error)
    : std::runtime_error("cannot write '" + path + "': " + std::strerror(error)), fatal_(IsDiskFault(error)) {}

mode_t SafeMode(mode_t mode) { return mode & 0775; }

void DiskWriter::File(const std::string& path, mode_t mode, std::int64_t size, std::time_t modified,
                      const BlockReader& next) {
    MakeParents(path);
    if (KindAt(path) == S_IFDIR) throw DiskError(path, EISDIR);
    TempFile file(path);
    const void* block = nullptr;
    std::size_t length = 0;
    std::int64_t offset = 0;
    while (next(block, length, offset)) file.Write(block, length, offset);
    file.Place(size, SafeMode(mode), modified);
}

void DiskWriter::Folder(const std::string& path, mode_t mode) {
    MakeParents(path + "/");
    folderModes_.emplace_back(path, SafeMode(mode));
}

void DiskWriter::Symlink(const std::string& path, const std::string& target) {
    MakeParents(path);
    RemoveOld(path);
    Check(symlink(target.c_str(), path.c_str()) == 0, path);
}

void DiskWriter::HardLink(const std::string& path, const std::string& target) {
    struct stat from, to;
    Check(lstat(target.c_str(), &from) == 0, path);
    if (!S_ISREG(from.st_mode)) throw DiskError(path, EPERM);
    MakeParents(path);
    if (lstat(path.c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino) return;
    RemoveOld(path);
    Check(link(target.c_str(), path.c_str()) == 0, path);
}

void DiskWriter::Finish() {
    // Inner folders first: an outer one may lose its write permission.
    for (auto it = folderModes_.rbegin(); it != folderModes_.rend(); ++it)
        if (KindAt(it->first) == S_IFDIR) Check(chmod(it->first.c_str(), it->second) == 0, it->first);
    folderModes_.clear();
}

}  // namespace qor
