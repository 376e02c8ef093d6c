#pragma once
// Writing installer packages: the layout that sfx/Package reads, from files
// on disk, their data streamed in bounded chunks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/FileStream.h"
#include "platform/win/OutputFile.h"

namespace qor {

struct TPackageSource {
    std::string Path;  // host path of the file
    std::string Name;  // its entry name
    std::int64_t Size = 0;
    TFileStamp Stamp;  // as collected: the file must still have it once copied
};

// Why name cannot be an entry name; empty when it can.
std::string EntryNameProblem(const std::string& name);

// The entries for the files at paths, in that order, each named by its base
// name. Raises Exception naming the first file that cannot go in: missing,
// no regular file, unreadable (with the reason), a bad name, or a name
// already taken (names that differ only in case collide, as they do in a
// Windows folder).
std::vector<TPackageSource> CollectSources(const std::vector<std::string>& paths);

// Writes the package of sources at out's position, with its trailer behind
// the data (see Package.h): the unpacked size when given, the digest of the
// stub when out holds one before the package, the package checksum. out
// must be open for reading too. A source that cannot be read (Exception with
// the reason) or that changed since it was collected (EInputRefused) is
// named; out's own read and write errors (EReadError, EWriteError) pass as
// they are, out.LastError() saying why.
void WritePackage(TFileStream& out, const std::vector<TPackageSource>& sources,
                  std::optional<std::int64_t> unpackedSize = std::nullopt);

}  // namespace qor
