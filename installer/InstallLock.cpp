/*
 * Holds an exclusive flock on a file per application from construction to destruction. The file
 * stays behind afterwards, which blocks nobody: the lock belongs to the open descriptor, not to
 * the file's existence.
 */
#include "installer/InstallLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/win/Exceptions.h"
#include "platform/win/NameCase.h"
#include "platform/win/Paths.h"

namespace qor {

namespace {

// FNV-1a over the folded name: names that differ only in case share a record,
// so they share the lock too.
std::string NameHash(const std::string& appName) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : FoldedName(appName)) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    // Sixteen hex digits and the closing zero fill the array exactly; backslashes in a name never
    // reach the path.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

std::string TInstallLock::FileOf(const std::string& appName) {
    return PrefixDir() + "/locks/install-" + NameHash(appName) + ".lock";
}

TInstallLock::TInstallLock(const std::string& appName) {
    const std::string file = FileOf(appName);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Without O_CLOEXEC a program started from here would inherit the descriptor and could keep
    // the lock after this process ends.
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw Exception("Не удалось открыть файл блокировки " + file);
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    // Saved first, because close may change errno and so pick the wrong message.
    const int error = errno;
    // No destructor runs for a constructor that throws.
    close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK)
        throw Exception("Другая программа установки \"" + appName +
                        "\" уже работает. Дождитесь её окончания и запустите установку снова");
    throw Exception("Не удалось заблокировать файл " + file);
}

TInstallLock::~TInstallLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace qor
