#pragma once
// The archive an installer's expander unpacks: a tar of the installed files,
// compressed with zstd (the default), xz or gzip or not at all, written
// through libarchive with their modes kept.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

enum class TCompression { Zstd, Xz, Gzip, None };

struct TCompressionChoice {
    TCompression Method = TCompression::Zstd;
    std::optional<int> Level;  // the method's own default when none
};

// "zstd", "xz", "gzip" or "none"; none for any other name.
std::optional<TCompression> ParseCompression(std::string_view name);

// Why the level does not suit the method (each has its range, and "none"
// has no levels); empty when it does.
std::string CompressionLevelProblem(TCompression method, int level);

// The archive's name in the package when the manifest gives none:
// "payload.tar.zst", "payload.tar.xz", "payload.tar.gz" or "payload.tar".
std::string DefaultArchiveName(TCompression method);

struct TPayloadFile {
    std::string Source;       // host path of the file to pack
    std::string Destination;  // relative to the install folder, backslashes
};

// Writes the files to a new archive at hostPath, each under its destination
// with slashes. Exception naming the file and the reason on a read or write
// error; EInputRefused for a source that is no regular file, or that
// changed while it was packed (its size or modification time moved).
void WritePayloadArchive(const std::string& hostPath, const std::vector<TPayloadFile>& files,
                         const TCompressionChoice& compression = {});

// The destinations of the regular files in the archive, with slashes.
std::vector<std::string> PayloadArchiveNames(const std::string& hostPath);

}  // namespace qor
