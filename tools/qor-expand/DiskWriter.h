#pragma once
// The expander's writes below the working folder, each one checked. A file
// is written under a temporary name beside its place and takes that place
// only once written and closed whole: a full disk or any write error leaves
// no partial file, and the file it was to replace stays as it was.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qor {

// A write that failed: "cannot write '<path>': <reason>". Fatal when the
// disk itself is the cause (full, out of quota, read-only, failing), so
// the next entries would fail too.
class DiskError : public std::runtime_error {
public:
    DiskError(const std::string& path, int error);
    bool Fatal() const { return fatal_; }

private:
    bool fatal_;
};

// What may be kept of an archive's mode: no set-id or sticky bit, and no
// write permission for everyone.
mode_t SafeMode(mode_t mode);

// A termination signal, or the end of the installer that started us,
// ends the expansion and removes the file being written.
void EndWithInstaller();

class DiskWriter {
public:
    // Gives the next block of a file's data: false at its end. May throw.
    using BlockReader = std::function<bool(const void*& block, std::size_t& size, std::int64_t& offset)>;

    // Paths are relative, separated by '/', without "." or ".." parts; the
    // folders on the way are made. A link on the way is never followed.
    // size: the file's length (-1 when unknown), for a hole at its end.
    void File(const std::string& path, mode_t mode, std::int64_t size, std::time_t modified, const BlockReader& next);
    void Folder(const std::string& path, mode_t mode);
    void Symlink(const std::string& path, const std::string& target);
    // target: a regular file unpacked before (else EPERM, or ENOENT when missing).
    void HardLink(const std::string& path, const std::string& target);
    // Gives the folders their own modes, once nothing more goes into them.
    void Finish();

private:
    std::vector<std::pair<std::string, mode_t>> folderModes_;
};

}  // namespace qor
