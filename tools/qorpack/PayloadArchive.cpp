/*
 * Writes a list of files into one tar archive through libarchive, and reads back the names such an
 * archive holds. A table with one row per compression method drives the name parsing, the level
 * check and the default archive name, so these agree with each other. Writing sets up the format
 * and filter, opens the output, then passes the files one by one through a reader that takes a
 * stamp before and after the bytes. Errors leave as exceptions, and the owning handles free
 * libarchive's objects on the way out.
 */
#include "tools/qorpack/PayloadArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>

#include "platform/win/Exceptions.h"
#include "platform/win/OutputFile.h"

namespace qor {
namespace {

using WriterHandle = std::unique_ptr<archive, decltype(&archive_write_free)>;
using ReaderHandle = std::unique_ptr<archive, decltype(&archive_read_free)>;
using EntryHandle = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

// libarchive's text, and the system's reason when it has one.
[[noreturn]] void Fail(archive* a, const std::string& what) {
    // libarchive may have set no text, so a null reason leaves just the caller's words. Its code
    // for errors without a system cause is negative, and strerror has nothing to say about that;
    // hence the test for a positive number.
    const char* reason = archive_error_string(a);
    std::string message = what + (reason ? ": " + std::string(reason) : std::string());
    if (archive_errno(a) > 0) message += std::string(" (") + std::strerror(archive_errno(a)) + ")";
    throw Exception(message);
}

// The level range is inclusive at both ends. A MinLevel above MaxLevel marks a method without
// levels.
struct TMethodInfo {
    TCompression Method;
    std::string_view Name;
    std::string_view Suffix;
    int MinLevel, MaxLevel;
};

// The ranges differ at the low end: level 0 suits xz but not gzip or zstd. The 0 to -1 of "none"
// is the empty range that CompressionLevelProblem looks for.
constexpr TMethodInfo kMethods[] = {
    {TCompression::Zstd, "zstd", ".zst", 1, 22},
    {TCompression::Xz, "xz", ".xz", 0, 9},
    {TCompression::Gzip, "gzip", ".gz", 1, 9},
    {TCompression::None, "none", "", 0, -1},
};

// The search result is used without comparing it to the end, so each TCompression value must have
// a row in kMethods; a new method needs its row there first.
const TMethodInfo& InfoOf(TCompression method) {
    return *std::find_if(std::begin(kMethods), std::end(kMethods),
                         [&](const TMethodInfo& info) { return info.Method == method; });
}

void AddFilter(archive* out, const TCompressionChoice& compression) {
    switch (compression.Method) {
        case TCompression::Zstd: archive_write_add_filter_zstd(out); break;
        case TCompression::Xz: archive_write_add_filter_xz(out); break;
        case TCompression::Gzip: archive_write_add_filter_gzip(out); break;
        case TCompression::None: return;
    }
    // Without a level nothing is set, and the filter keeps its own default.
    if (!compression.Level) return;
    const std::string level = std::to_string(*compression.Level);
    // The null module name offers the option to whatever filter is installed, which is the single
    // one added above. "none" has returned before this point, as there would be no filter to take
    // it.
    if (archive_write_set_filter_option(out, nullptr, "compression-level", level.c_str()) != ARCHIVE_OK)
        Fail(out, "compression level " + level);
}

// A source file open for reading, closed at the end.
class TSource {
public:
    explicit TSource(const std::string& path) : path_(path) {
        // Not blocking: a FIFO is refused below, not waited on.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // When this throws, the destructor does not run, and with no descriptor opened there is
        // nothing to close.
        if (fd_ < 0) throw EFOpenError(path + ": " + std::strerror(errno));
    }
    ~TSource() { ::close(fd_); }
    TSource(const TSource&) = delete;
    TSource& operator=(const TSource&) = delete;
    int Descriptor() const { return fd_; }

    // Up to size bytes; 0 at the end. The reason when the reading fails.
    std::size_t Read(char* buffer, std::size_t size) {
        // A signal that interrupts the call before it delivers bytes repeats it. A short count is
        // returned as it is, so callers must loop.
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) return std::size_t(n);
            if (errno != EINTR) throw EReadError(path_, errno);
        }
    }

private:
    // "Cannot read file NAME: REASON".
    struct EReadError : Exception {
        EReadError(const std::string& path, int error)
            : Exception("Cannot read file " + path + ": " + std::strerror(error)) {}
    };
    std::string path_;
    int fd_ = -1;
};

std::string ArchiveName(std::string destination) {
    std::replace(destination.begin(), destination.end(), '\\', '/');
    return destination;
}

// The file as it was when its reading began; a change meanwhile (a size or
// modification time of its own at the end) would pack old and new bytes.
void AddFile(archive* out, const TPayloadFile& file, const std::string& archivePath) {
    // The checks and the stamps go through the open descriptor, not the path, so they describe the
    // very file whose bytes are read even if the name is replaced meanwhile.
    TSource in(file.Source);
    struct stat info;
    if (::fstat(in.Descriptor(), &info) != 0) throw EFOpenError(file.Source + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw Exception(file.Source + ": no regular file to pack");
    const std::optional<TFileStamp> before = StampOf(in.Descriptor());
    EntryHandle entry(archive_entry_new(), &archive_entry_free);
    archive_entry_set_pathname(entry.get(), ArchiveName(file.Destination).c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    // The mask keeps the read, write and run bits and drops set-user-ID, set-group-ID and sticky.
    archive_entry_set_perm(entry.get(), info.st_mode & 0777);
    // A tar header comes before the data and states its length, so the size taken here binds the
    // loop below.
    archive_entry_set_size(entry.get(), info.st_size);
    archive_entry_set_mtime(entry.get(), info.st_mtime, 0);
    if (archive_write_header(out, entry.get()) != ARCHIVE_OK) Fail(out, file.Source);

    std::array<char, 1 << 16> buffer;
    // Counts down from the size in the header, in pieces of at most 64 KiB: 150000 bytes go as
    // 65536, 65536 and 18928. Bytes appended meanwhile are not read; comparing the stamps
    // afterwards is the check for those.
    std::int64_t left = info.st_size;
    while (left > 0) {
        const std::size_t got = in.Read(buffer.data(), std::size_t(std::min<std::int64_t>(left, buffer.size())));
        if (got == 0) break;
        if (archive_write_data(out, buffer.data(), got) != la_ssize_t(got))
            Fail(out, "cannot write the temporary archive " + archivePath);
        left -= std::int64_t(got);
    }
    // The entry promised more bytes than the file had left, so packing cannot go on.
    if (left != 0) throw EInputRefused(file.Source + " shrank while it was read");
    RequireUnchanged(before, StampOf(in.Descriptor()), file.Source);
}

}  // namespace

std::optional<TCompression> ParseCompression(std::string_view name) {
    for (const TMethodInfo& info : kMethods)
        if (info.Name == name) return info.Method;
    return std::nullopt;
}

std::string CompressionLevelProblem(TCompression method, int level) {
    const TMethodInfo& info = InfoOf(method);
    // Tested first, since the range message below would otherwise read "from 0 to -1". For gzip
    // and level 0 the answer is "gzip levels go from 1 to 9".
    if (info.MinLevel > info.MaxLevel) return std::string(info.Name) + " has no levels";
    if (level >= info.MinLevel && level <= info.MaxLevel) return {};
    return std::string(info.Name) + " levels go from " + std::to_string(info.MinLevel) + " to " +
           std::to_string(info.MaxLevel);
}

std::string DefaultArchiveName(TCompression method) {
    return "payload.tar" + std::string(InfoOf(method).Suffix);
}

void WritePayloadArchive(const std::string& hostPath, const std::vector<TPayloadFile>& files,
                         const TCompressionChoice& compression) {
    // Format and filter must be set before the archive is opened. Entries then follow in the order
    // of the list.
    WriterHandle out(archive_write_new(), &archive_write_free);
    archive_write_set_format_pax_restricted(out.get());
    AddFilter(out.get(), compression);
    const std::string what = "cannot write the temporary archive " + hostPath;
    if (archive_write_open_filename(out.get(), hostPath.c_str()) != ARCHIVE_OK) Fail(out.get(), what);
    for (const TPayloadFile& file : files) AddFile(out.get(), file, hostPath);
    // Closing writes out what the compressor and the blocking still hold, so a full disk may show
    // up just here. Freeing the handle would close it too, but its result is not looked at.
    if (archive_write_close(out.get()) != ARCHIVE_OK) Fail(out.get(), what);
}

std::vector<std::string> PayloadArchiveNames(const std::string& hostPath) {
    ReaderHandle in(archive_read_new(), &archive_read_free);
    archive_read_support_filter_gzip(in.get());
    archive_read_support_filter_xz(in.get());
    archive_read_support_filter_zstd(in.get());
    archive_read_support_format_tar(in.get());
    if (archive_read_open_filename(in.get(), hostPath.c_str(), 1 << 16) != ARCHIVE_OK) Fail(in.get(), hostPath);
    std::vector<std::string> names;
    archive_entry* entry = nullptr;
    int status;
    // Any status but ARCHIVE_OK ends the loop, warnings included, and the test after it accepts
    // nothing but the regular end of the archive.
    while ((status = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK)
        if (archive_entry_filetype(entry) == AE_IFREG) {
            // The UTF-8 form is null when the stored name cannot be converted; the name as
            // libarchive holds it is used then.
            const char* name = archive_entry_pathname_utf8(entry);
            names.push_back(name ? name : archive_entry_pathname(entry));
        }
    if (status != ARCHIVE_EOF) Fail(in.get(), hostPath);
    return names;
}

}  // namespace qor
