#include "platform/win/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/win/Exceptions.h"
#include "platform/win/Paths.h"

namespace qor {

namespace {
// Bounded so a huge entry still moves in steps the kernel handles quickly.
constexpr std::int64_t kKernelChunk = std::int64_t{1} << 30;
}  // namespace
namespace {

static_assert(sizeof(off_t) == sizeof(std::int64_t), "streams need 64-bit offsets");

// Opens a file for the stream; -1 for a folder too, which open(2) lets
// through read-only but which is no stream.
int OpenFile(const std::string& hostPath, int flags) {
    int fd;
    do {
        fd = ::open(hostPath.c_str(), flags | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    struct stat info;
    if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// -1 for the unused fourth access mode.
int AccessFlags(unsigned mode) {
    static constexpr int flags[] = {O_RDONLY, O_WRONLY, O_RDWR, -1};
    return flags[mode & 3];
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : fileName_(fileName) {
    const std::string host = ToHostPath(fileName);
    if ((mode & fmCreate) == fmCreate) {
        fd_ = OpenFile(host, O_RDWR | O_CREAT | O_TRUNC);
        if (fd_ < 0) throw EFCreateError(fileName);
        return;
    }
    const int access = AccessFlags(mode);
    fd_ = access < 0 ? -1 : OpenFile(host, access);
    if (fd_ < 0) throw EFOpenError(fileName);
}

TFileStream::~TFileStream() {
    // No retry on EINTR: Linux has released the descriptor already.
    ::close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    // Pipes and signals may cut a read short; only the end of file or an
    // error stops it early.
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : 0;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void TFileStream::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) throw EReadError();
}

void TFileStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (Write(buffer, count) != count) throw EWriteError();
}

void TFileStream::CopyFrom(TFileStream& source, std::int64_t count) {
    // The kernel copies between the files itself where it can; a source that
    // ends early leaves the rest to the buffered loop, which reports it.
    while (count > 0) {
        const ssize_t moved = ::copy_file_range(source.fd_, nullptr, fd_, nullptr,
                                                static_cast<std::size_t>(std::min<std::int64_t>(count, kKernelChunk)), 0);
        if (moved <= 0) break;
        count -= moved;
    }
    // Packages are large; a fixed buffer keeps memory flat whatever the size.
    constexpr std::int64_t kChunk = std::int64_t{1} << 20;
    std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, kChunk)));
    while (count > 0) {
        const auto n = static_cast<std::size_t>(std::min(count, kChunk));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= static_cast<std::int64_t>(n);
    }
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    return ::lseek(fd_, offset, whence[origin]);
}

std::int64_t TFileStream::Position() const {
    return ::lseek(fd_, 0, SEEK_CUR);
}

std::int64_t TFileStream::Size() const {
    struct stat info;
    return ::fstat(fd_, &info) == 0 ? info.st_size : -1;
}

}  // namespace qor
