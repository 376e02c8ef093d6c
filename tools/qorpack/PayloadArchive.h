#pragma once
// The archive an installer's expander unpacks: a gzip-compressed tar of the
// installed files, written through libarchive with their modes kept.

#include <string>
#include <vector>

namespace qor {

struct TPayloadFile {
    std::string Source;       // host path of the file to pack
    std::string Destination;  // relative to the install folder, backslashes
};

// Writes the files to a new tar.gz at hostPath, each under its destination
// with slashes. Exception naming the file on a read or write error.
void WritePayloadArchive(const std::string& hostPath, const std::vector<TPayloadFile>& files);

// The destinations of the regular files in the archive, with slashes.
std::vector<std::string> PayloadArchiveNames(const std::string& hostPath);

}  // namespace qor
