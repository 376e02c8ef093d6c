#include "tools/qorpack/PayloadArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>

#include "platform/win/Exceptions.h"

namespace qor {
namespace {

using WriterHandle = std::unique_ptr<archive, decltype(&archive_write_free)>;
using ReaderHandle = std::unique_ptr<archive, decltype(&archive_read_free)>;
using EntryHandle = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

[[noreturn]] void Fail(archive* a, const std::string& what) {
    const char* reason = archive_error_string(a);
    throw Exception(what + (reason ? ": " + std::string(reason) : std::string()));
}

std::string ArchiveName(std::string destination) {
    std::replace(destination.begin(), destination.end(), '\\', '/');
    return destination;
}

void AddFile(archive* out, const TPayloadFile& file) {
    struct stat info;
    if (stat(file.Source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw Exception(file.Source + ": no regular file to pack");
    EntryHandle entry(archive_entry_new(), &archive_entry_free);
    archive_entry_set_pathname(entry.get(), ArchiveName(file.Destination).c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), info.st_mode & 0777);
    archive_entry_set_size(entry.get(), info.st_size);
    archive_entry_set_mtime(entry.get(), info.st_mtime, 0);
    if (archive_write_header(out, entry.get()) != ARCHIVE_OK) Fail(out, file.Source);

    std::ifstream in(file.Source, std::ios::binary);
    std::array<char, 1 << 16> buffer;
    std::int64_t left = info.st_size;
    while (left > 0 && in.read(buffer.data(), std::streamsize(std::min<std::int64_t>(left, buffer.size())))) {
        const auto got = in.gcount();
        if (archive_write_data(out, buffer.data(), std::size_t(got)) != got) Fail(out, file.Source);
        left -= got;
    }
    if (left != 0) throw Exception(file.Source + ": the file shrank while it was packed");
}

}  // namespace

void WritePayloadArchive(const std::string& hostPath, const std::vector<TPayloadFile>& files) {
    WriterHandle out(archive_write_new(), &archive_write_free);
    archive_write_set_format_pax_restricted(out.get());
    archive_write_add_filter_gzip(out.get());
    if (archive_write_open_filename(out.get(), hostPath.c_str()) != ARCHIVE_OK) Fail(out.get(), hostPath);
    for (const TPayloadFile& file : files) AddFile(out.get(), file);
    if (archive_write_close(out.get()) != ARCHIVE_OK) Fail(out.get(), hostPath);
}

std::vector<std::string> PayloadArchiveNames(const std::string& hostPath) {
    ReaderHandle in(archive_read_new(), &archive_read_free);
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    if (archive_read_open_filename(in.get(), hostPath.c_str(), 1 << 16) != ARCHIVE_OK) Fail(in.get(), hostPath);
    std::vector<std::string> names;
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK)
        if (archive_entry_filetype(entry) == AE_IFREG) {
            const char* name = archive_entry_pathname_utf8(entry);
            names.push_back(name ? name : archive_entry_pathname(entry));
        }
    if (status != ARCHIVE_EOF) Fail(in.get(), hostPath);
    return names;
}

}  // namespace qor
