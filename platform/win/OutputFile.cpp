#include "platform/win/OutputFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/win/Paths.h"

namespace qor {

namespace {

// As many hops as the kernel follows before it gives up with ELOOP.
constexpr int kMaxSymlinks = 40;
// Room for the dot and the suffix within a 255-byte file name.
constexpr std::size_t kMaxBaseInTemporaryName = 200;
constexpr const char* kTemporarySuffix = ".qor-partial";
// Enough to outlast other writers' stale-file take-overs.
constexpr int kTemporaryTries = 10;

std::string Reason(int error) {
    return std::strerror(error);
}

// The folder part with its trailing slash, "" for a bare name.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) {
    return path.substr(FolderOf(path).size());
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "no regular file";
}

std::string NotRegular(mode_t mode) {
    return std::string("it is ") + KindOf(mode) + ", not a regular file";
}

// Where a chain of symlinks ends; the end need not exist (a new output).
std::string FollowSymlinks(const std::string& hostPath, const std::string& name) {
    std::string current = hostPath;
    for (int hop = 0; hop < kMaxSymlinks; ++hop) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096), '\0');
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0) throw EOutputRefused(name, Reason(errno));
        link.resize(static_cast<std::size_t>(length));
        current = link.starts_with('/') ? link : FolderOf(current) + link;
    }
    throw EOutputRefused(name, Reason(ELOOP));
}

TFileStamp StampFrom(const struct stat& info) {
    return {info.st_size, std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Refuses what must not be replaced; the existing file's permissions, or
// nothing for a new name.
std::optional<mode_t> CheckTarget(const std::string& target, const std::vector<std::string>& inputs,
                                  const std::string& name) {
    struct stat info;
    if (::stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw EOutputRefused(name, Reason(errno));
    }
    if (!S_ISREG(info.st_mode)) throw EOutputRefused(name, NotRegular(info.st_mode));
    for (const auto& input : inputs) {
        struct stat inputInfo;
        if (::stat(input.c_str(), &inputInfo) == 0 && SameFile(info, inputInfo))
            throw EOutputRefused(name, "it is one of the inputs");
    }
    // Never the set-id bits: a copy written by root must not gain them.
    return info.st_mode & 0777;
}

// Removes a temporary file a writer killed outright left at path, unless
// another writer still holds it: then the output is being written now.
void TakeOverStale(const std::string& path, const std::string& name) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return;  // its writer has just finished
        throw EFCreateError(name + ": " + path + ": " + Reason(errno));
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    struct stat info;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!held && regular) ::unlink(path.c_str());
    ::close(fd);
    if (held) throw EOutputRefused(name, "another program is writing it now");
    if (!regular) throw EFCreateError(name + ": " + path + " is in the way of its temporary file");
}

// Creates the output's temporary file at path and locks it; the umask
// applies as to any new file. A second writer finds the lock held.
int CreateLockedTemporary(const std::string& path, const std::string& name) {
    for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            TakeOverStale(path, name);
            continue;
        }
        if (fd < 0) throw EFCreateError(name + ": " + Reason(errno));
        // Another writer may have taken it for a stale one before the lock.
        struct stat opened, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            SameFile(opened, named))
            return fd;
        ::close(fd);
        throw EOutputRefused(name, "another program is writing it now");
    }
    throw EOutputRefused(name, "another program is writing it now");
}

// Makes the rename itself durable; the output is in place either way, so a
// folder that cannot be synced is no failure of the write.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

TOutputFile::TOutputFile(const std::string& hostPath, const std::vector<std::string>& inputs,
                         const std::string& name)
    : name_(name.empty() ? hostPath : name), targetPath_(FollowSymlinks(hostPath, name_)) {
    const auto keptMode = CheckTarget(targetPath_, inputs, name_);
    const std::string base = BaseOf(targetPath_).substr(0, kMaxBaseInTemporaryName);
    const std::string temporary = FolderOf(targetPath_) + "." + base + kTemporarySuffix;
    fd_ = CreateLockedTemporary(temporary, name_);
    temporaryPath_ = temporary;
    signalTemporary_.emplace(temporaryPath_, TSignalTemporary::File);
    // The lock lives on the file's one open description while either
    // descriptor is open, so closing the written one keeps it.
    lock_ = ::dup(fd_);
    if (lock_ < 0 || (keptMode && ::fchmod(fd_, *keptMode) != 0)) {
        const int error = errno;
        Discard();
        Fail("write", error);
    }
}

TOutputFile::~TOutputFile() {
    Discard();
}

void TOutputFile::Discard() {
    if (!committed_ && !temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (lock_ >= 0) ::close(std::exchange(lock_, -1));
}

void TOutputFile::Fail(const std::string& action, int error) const {
    throw EOutputError("Cannot " + action + " file " + name_ + ": " + Reason(error));
}

void TOutputFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("write", errno);
        // A write that moves nothing has run out of room.
        if (n == 0) Fail("write", ENOSPC);
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TOutputFile::Commit() {
    // Delayed allocation reports a full disk only here, in fsync or close.
    if (::fsync(fd_) != 0) Fail("write", errno);
    // Linux releases the descriptor even when close fails.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) Fail("write", errno);
    if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) Fail("replace", errno);
    committed_ = true;
    signalTemporary_.reset();
    ::close(std::exchange(lock_, -1));
    SyncFolder(FolderOf(targetPath_));
}

TOutputFile OutputFileFor(const std::string& fileName, const std::vector<std::string>& inputNames) {
    std::vector<std::string> inputs;
    for (const auto& name : inputNames) inputs.push_back(ToHostPath(name));
    return TOutputFile(ToHostPath(fileName), inputs, fileName);
}

void RequireRegularInput(const std::string& hostPath, const std::string& name) {
    struct stat info;
    if (::stat(hostPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw EInputRefused("Cannot open file " + (name.empty() ? hostPath : name) + ": " + NotRegular(info.st_mode));
}

void RequireRegularInputFile(const std::string& fileName) {
    RequireRegularInput(ToHostPath(fileName), fileName);
}

std::optional<TFileStamp> StampOf(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return StampFrom(info);
}

TFileStamp StampOfInput(const std::string& hostPath, const std::string& name) {
    // Not blocking: a FIFO must be refused, not waited on for a writer.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw EFOpenError(name + ": " + Reason(errno));
    struct stat info;
    const bool known = ::fstat(fd, &info) == 0;
    const int error = errno;
    ::close(fd);
    if (!known) throw EFOpenError(name + ": " + Reason(error));
    if (!S_ISREG(info.st_mode)) throw EInputRefused("Cannot open file " + name + ": " + NotRegular(info.st_mode));
    return StampFrom(info);
}

void RequireUnchanged(const std::optional<TFileStamp>& before, const std::optional<TFileStamp>& after,
                      const std::string& name) {
    if (!before || !after || !(*before == *after))
        throw EInputRefused(name + " changed while it was read (its size or modification time is not what it was)");
}

}  // namespace qor
