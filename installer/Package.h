#pragma once
// The installer package: a flat list of named files behind a small header,
// appended to the installer executable or kept in a package file of its own.
//
//   "QSM"  count N (int32)  N sizes (int64)  N names, each ended by LF, CR or NUL
//   then the N files' contents, back to back.  All integers little-endian.
//
// Packages made by qorpack carry a trailer behind the data: records, each an
// 8-byte tag and a value whose length the tag fixes, in this order:
//
//   "UNPACKED"   8 bytes  the size of the files the package installs (int64);
//                         only an installer's package made from a manifest or
//                         folder carries it
//   "XXH3STUB"  16 bytes  the XXH3-128 digest of the stub: the file's bytes
//                         before the magic; only an installer carries it
//   "XXH3-128"  16 bytes  the XXH3-128 digest of every package byte from the
//                         magic up to this record's tag; it ends the file
//
// Digests are canonical (big-endian). A package file thus ends in the
// 24-byte "XXH3-128" record alone, as it always did. Readers that stop at the
// end of the data never see the trailer, so such packages still install
// anywhere; a package whose data ends the file installs unverified. Anything
// else behind the data (an unknown tag, records out of order or twice, a
// record cut short, a trailer without its "XXH3-128" record at the end) is
// damage.
//
// The routines here know nothing of forms; the wizard passes a progress
// object and shows the messages itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Exceptions.h"
#include "platform/win/FileStream.h"

namespace qor {

inline constexpr std::string_view kPackageMagic = "QSM";
inline constexpr std::string_view kChecksumTag = "XXH3-128";
inline constexpr std::string_view kStubChecksumTag = "XXH3STUB";
inline constexpr std::string_view kUnpackedSizeTag = "UNPACKED";
inline constexpr std::size_t kRecordTagSize = 8;
inline constexpr std::size_t kChecksumSize = 16;
// The "XXH3-128" record, the whole trailer of a package file.
inline constexpr std::size_t kChecksumRecordSize = kRecordTagSize + kChecksumSize;

using TChecksum = std::array<unsigned char, kChecksumSize>;

struct TPackageEntry {
    std::string Name;
    std::int64_t Size = 0;
};

// A package whose header the installer must not act on: wrong magic, a
// negative count or size, sizes beyond 64 bits, or a name that is no plain
// file name; for a whole package also data shorter than its sizes, a trailer
// cut short or unknown, or a checksum (of the package or of the installer's
// stub) that does not match. The text says which.
class EPackageDamaged : public Exception {
    using Exception::Exception;
};

// What the extraction tells its window: Show before the first entry, Step
// with the share of bytes done after each entry, Close at the end. Close
// follows Show also when a stream error stops the extraction.
class TUnpackProgress {
public:
    virtual ~TUnpackProgress();
    virtual void Show() = 0;
    virtual void Step(int percent) = 0;
    virtual void Close() = 0;
};

// Damaged: the package cannot be read (missing, no file, cut short), its
// header must not be acted on, or its checksum does not match.
enum class TExtractResult { NoPackage, Damaged, Unpacked };

// A package in its file: where its parts lie and the checksum it carries.
struct TPackageLayout {
    std::int64_t Start = 0;      // the magic; the stub is the file's bytes before it
    std::int64_t DataStart = 0;  // the first entry's data
    std::int64_t DataEnd = 0;    // behind the last entry's data; the trailer starts here
    std::int64_t SealedEnd = 0;  // where the "XXH3-128" record starts: Checksum covers [Start, SealedEnd)
    std::vector<TPackageEntry> Entries;
    std::optional<TChecksum> Checksum;      // none for a package without a trailer
    std::optional<TChecksum> StubChecksum;  // an installer's, over [0, Start)
    std::optional<std::int64_t> UnpackedSize;  // of the files it installs, when recorded
};

// Chooses "C:\TEMP\QORINSTALLER.TMP.<n>\" with n the number of entries in
// C:\TEMP ("." and ".." included) and creates it; when that folder exists the
// next free number is taken, so two installers never share one. When C:\TEMP
// is missing the name is returned all the same and nothing is created.
std::string MakeTempDir();

// The length of the installer executable proper, where an appended package
// starts: the end of its ELF image (headers, segments, sections), so that
// stub + package works as it comes and a stripped stub still does. A file
// that is no ELF executable is all stub.
std::int64_t StubLength(const std::string& exeHostPath);

// True for a name that stays inside the folder it is joined to: not empty,
// not "." or "..", and without slash, backslash or colon.
bool IsPlainFileName(std::string_view name);

// One name of the name table: the bytes up to LF, CR or NUL, which is
// consumed. At the end of the stream the name stops without the last byte
// read. EReadError when no byte is left at all.
std::string ReadPackageName(TFileStream& stream);

// Reads a package header from the stream's position (magic, count, sizes,
// names) and leaves the stream at the first byte of entry data.
// EPackageDamaged for a header that must not be acted on; EReadError when
// the stream ends inside the header.
std::vector<TPackageEntry> ReadPackageDirectory(TFileStream& stream);

// Reads the directory at the stream's position as ReadPackageDirectory does,
// checks that all the entry data follows and reads the trailer when the data
// does not end the file. Leaves the stream at DataStart. EPackageDamaged also
// for data cut short and for bytes behind the data that are no trailer.
TPackageLayout ReadPackageLayout(TFileStream& stream);

// The layout of the package appended to an executable, or of a package file;
// none when there is no package or it cannot be read or acted on.
std::optional<TPackageLayout> AppendedPackageLayout(const std::string& exePath);
std::optional<TPackageLayout> PackageFileLayout(const std::string& packagePath);

// The XXH3-128 digest of the file's bytes in [from, to). EReadError when the
// file ends before to.
TChecksum ChecksumOf(TFileStream& file, std::int64_t from, std::int64_t to);

// Writes the trailer of the package whose bytes are [start, dataEnd) of file,
// at dataEnd: the unpacked size when given, the stub's digest when bytes
// precede the package (start > 0), then the package checksum.
void AppendTrailer(TFileStream& file, std::int64_t start, std::int64_t dataEnd,
                   std::optional<std::int64_t> unpackedSize = std::nullopt);

// Checks the layout's checksums against the file's bytes: the stub's, then
// the package's. EPackageDamaged naming the one that does not match;
// nothing to check for a package without a trailer.
void VerifyPackage(TFileStream& file, const TPackageLayout& layout);

// Reads the whole package at the stream's position and checks its checksums,
// writing nothing. The layout; its Checksum is empty when the package
// carries none, so nothing could be checked. EPackageDamaged for a mismatch
// and whatever ReadPackageLayout raises.
TPackageLayout CheckPackage(TFileStream& stream);

// The name with every byte that is no printable character (control bytes,
// DEL, bytes that are no UTF-8) and the backslash written as \xNN, so a
// listing can neither hide a name nor move the terminal's cursor.
std::string PrintableName(std::string_view name);

// Unpack the package appended to the executable, or the package file, into
// folder (a path ending with a backslash, or a slash for a host path). A
// package with a trailer is verified (its stub too) in the same pass as it is
// copied. A
// package that cannot be read or does not verify is Damaged and leaves no
// file behind; so does a failing write (EFCreateError, EWriteError), which
// propagates.
TExtractResult ExtractPackage(const std::string& exePath, const std::string& folder,
                              TUnpackProgress& progress);
TExtractResult ExtractPackageFile(const std::string& packagePath, const std::string& folder,
                                  TUnpackProgress& progress);

// Delete from folder every file the package names; missing files are
// ignored, and a package that cannot be read or is damaged deletes nothing.
void DeletePackageFiles(const std::string& exePath, const std::string& folder);
void DeletePackageFileFiles(const std::string& packagePath, const std::string& folder);

}  // namespace qor
