#pragma once
// Unpacking an archive into the working folder as an expander script asks:
// every entry, or only the listed ones. Entries that would land outside the
// folder, and anything but files, folders and links, are refused with a
// message; the rest is still unpacked.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct archive;

namespace qor {

struct TExpanderScript;

using ArchiveReader = std::unique_ptr<archive, int (*)(archive*)>;

// Tar (plain, gzip, xz, zstd) and zip only. ExpandFailure when it cannot
// be opened; name is the archive's for the message.
ArchiveReader OpenArchiveFile(const std::string& hostPath, const std::string& name);
ArchiveReader OpenArchiveMemory(const void* data, std::size_t size);

// Told of each file and link once it is in place: the archive's bytes read
// so far, the entry's size and its name below the folder.
using FileReport = std::function<void(std::int64_t archiveBytes, std::int64_t size, const std::string& name)>;

// False when an entry was refused or could not be written, or a listed
// file is missing (each said on stderr). ExpandFailure when the archive
// cannot be read or the disk takes no more.
bool Unpack(archive* in, const TExpanderScript& script, const FileReport& report = {});

}  // namespace qor
