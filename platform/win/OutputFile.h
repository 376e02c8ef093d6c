#pragma once
// The one way the tools write an output: under a temporary name beside the
// target, renamed into place only once it is complete and on disk, so a
// failure or a kill never leaves a partial file under the output's name.
// The temporary name is one per output and locked while it is written, so a
// second writer of the same output is refused instead of racing the first;
// a program that asks for it (RemoveTemporariesOnSignals) removes it on a
// termination signal.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Exceptions.h"
#include "platform/win/SignalCleanup.h"

namespace qor {

// An output that must not be replaced: a device, FIFO, socket or folder, or a
// file that is also one of the run's inputs. A kind of "Cannot create file",
// as is an output whose temporary file cannot be made (EFCreateError).
class EOutputRefused : public EFCreateError {
public:
    EOutputRefused(const std::string& name, const std::string& why) : EFCreateError(name + ": " + why) {}
};
// Writing, flushing or renaming the output failed. Messages name the output
// as given (never the temporary name) and the system's reason.
class EOutputError : public EStreamError { using EStreamError::EStreamError; };
// An input that is no regular file and so cannot be read whole and at once,
// or one that changed while it was read.
class EInputRefused : public EStreamError { using EStreamError::EStreamError; };

// One output, written whole or not at all.
class TOutputFile {
public:
    // hostPath: where the output goes. inputs: host paths of the run's inputs.
    // name: the output as the user named it, for messages (hostPath if empty).
    // A symlink is followed and its target replaced. Refuses (EOutputRefused)
    // a device, FIFO, socket or folder, and a file that is one of the inputs
    // (same device and inode), and an output another program is writing now.
    // Creates the temporary file in the target's folder, taking over one a
    // writer killed outright left (EFCreateError with the reason when it
    // cannot).
    explicit TOutputFile(const std::string& hostPath, const std::vector<std::string>& inputs = {},
                         const std::string& name = {});
    ~TOutputFile();  // not committed: the temporary file goes, the old output stays
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void Write(const void* data, std::size_t size);  // all of it, or EOutputError
    int Descriptor() const { return fd_; }            // for writers that need one
    const std::string& Name() const { return name_; }
    const std::string& TemporaryPath() const { return temporaryPath_; }
    const std::string& TargetPath() const { return targetPath_; }
    // Flushes to disk, closes and renames onto the target, each step checked.
    void Commit();
    // EOutputError "Cannot ACTION file NAME: REASON", for writers that write
    // through a descriptor of their own.
    [[noreturn]] void Fail(const std::string& action, int error) const;

private:
    void Discard();  // the temporary file goes unless committed; the descriptors close

    std::string name_;
    std::string targetPath_;
    std::string temporaryPath_;
    int fd_ = -1;
    int lock_ = -1;  // holds the lock from the first write to the rename
    std::optional<TSignalTemporary> signalTemporary_;
    bool committed_ = false;
};

// The output for a file as the programs name files, a Windows path or a host
// path (ToHostPath), refused when it is one of the files inputNames names;
// messages use the names.
TOutputFile OutputFileFor(const std::string& fileName, const std::vector<std::string>& inputNames = {});

// Refuses (EInputRefused) a path that is no regular file once symlinks are
// followed: a FIFO would block the reader, a device never end. A path that
// does not exist passes: opening it reports that as usual. name as above.
void RequireRegularInput(const std::string& hostPath, const std::string& name = {});
// The same for a file as the programs name files.
void RequireRegularInputFile(const std::string& fileName);

// What shows that a file changed: its size and modification time.
struct TFileStamp {
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    bool operator==(const TFileStamp&) const = default;
};
// The stamp of an open file; nothing when it cannot be read.
std::optional<TFileStamp> StampOf(int fd);
// The stamp of an input about to be read: refuses (EInputRefused) what is no
// regular file, and one that cannot be opened for reading (EFOpenError
// "Cannot open file NAME: REASON").
TFileStamp StampOfInput(const std::string& hostPath, const std::string& name);
// Refuses (EInputRefused "NAME changed while it was read") an input whose
// stamp is not the one it had before its reading began.
void RequireUnchanged(const std::optional<TFileStamp>& before, const std::optional<TFileStamp>& after,
                      const std::string& name);

}  // namespace qor
