/*
 * Builds a package in two steps: CollectSources checks the files and notes name, size and stamp of
 * each, then WritePackage writes header, data and trailer from those notes. The header goes out
 * before any data, so the sizes in it are promises the copying has to keep. The stamp is therefore
 * compared before and after each file is copied, and a file that changed in between stops the
 * writing with an exception.
 */
#include "installer/PackageWriter.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

#include "platform/win/Exceptions.h"
#include "installer/Package.h"
#include "platform/win/NameCase.h"

namespace fs = std::filesystem;

namespace qor {
namespace {

// Lowest byte first whatever the host's byte order: 258 in 4 bytes gives 02 01 00 00.
void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

TPackageSource SourceOf(const std::string& path) {
    const fs::path file = fs::absolute(path);
    // With an error code the query does not throw, so a missing file gets the message below.
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) throw Exception(path + ": no such file");
    if (!fs::is_regular_file(status)) throw Exception(path + ": not a regular file");
    const std::string name = file.filename().string();
    if (const std::string problem = EntryNameProblem(name); !problem.empty())
        throw Exception(path + ": entry name " + problem);
    const TFileStamp stamp = StampOfInput(file.string(), path);
    return {file.string(), name, stamp.Size, stamp};
}

// Magic, count, sizes and names; small beside the data, so built in memory.
std::string Header(const std::vector<TPackageSource>& sources) {
    std::string header(kPackageMagic);
    // The count fits its 4 bytes because CollectSources refuses longer lists.
    PutLittleEndian(header, sources.size(), 4);
    for (const TPackageSource& source : sources) PutLittleEndian(header, static_cast<std::uint64_t>(source.Size), 8);
    // NUL ends each name: the one terminator no text tool adds or rewrites.
    for (const TPackageSource& source : sources) header += source.Name + '\0';
    return header;
}

}  // namespace

std::string EntryNameProblem(const std::string& name) {
    // The length is given because the NUL would otherwise end the literal and drop out of the set.
    if (name.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
        return "\"" + name + "\" holds a line break or NUL, which end names in a package";
    if (!IsPlainFileName(name))
        return "\"" + name + "\" is no plain file name (it is empty, \".\" or \"..\", or holds a slash, backslash or colon)";
    return {};
}

std::vector<TPackageSource> CollectSources(const std::vector<std::string>& paths) {
    if (paths.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw Exception("too many files for one package");
    std::vector<TPackageSource> sources;
    // Names equal but for case are one file in the install folder.
    std::map<std::string, std::string> taken;  // folded name -> path
    for (const std::string& path : paths) {
        TPackageSource source = SourceOf(path);
        // A name already present leaves the map as it was, so at->second is still the earlier
        // path: "A.txt" followed by "a.TXT" is refused, naming the first.
        const auto [at, added] = taken.emplace(FoldedName(source.Name), path);
        if (!added) throw Exception(path + ": entry name \"" + source.Name + "\" is taken already by " + at->second);
        sources.push_back(std::move(source));
    }
    return sources;
}

void WritePackage(TFileStream& out, const std::vector<TPackageSource>& sources,
                  std::optional<std::int64_t> unpackedSize) {
    // Taken before the header, since the checksum covers the package from its magic on; it is
    // above zero when a stub precedes it.
    const std::int64_t start = out.Position();
    const std::string header = Header(sources);
    out.WriteBuffer(header.data(), header.size());
    for (const TPackageSource& source : sources) {
        // Opened as collected, or the reason why not.
        RequireUnchanged(source.Stamp, StampOfInput(source.Path, source.Path), source.Path);
        TFileStream in(source.Path, fmOpenRead);
        try {
            // Copies exactly the size the header states; bytes added to the file since then are
            // left to the stamp check below.
            out.CopyFrom(in, source.Size);
        } catch (const EReadError&) {
            // An error code means the read itself failed; zero means the file ended early.
            if (in.LastError() != 0) throw Exception("Cannot read file " + source.Path + ": " + std::strerror(in.LastError()));
            throw EInputRefused(source.Path + " shrank while it was read");
        }
        RequireUnchanged(source.Stamp, StampOfInput(source.Path, source.Path), source.Path);
    }
    AppendTrailer(out, start, out.Position(), unpackedSize);
}

}  // namespace qor
