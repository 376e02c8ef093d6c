#pragma once
// The installer package: a flat list of named files behind a small header,
// appended to the installer executable or kept in a package file of its own.
//
//   "QSM"  count N (int32)  N sizes (int64)  N names, each ended by LF, CR or NUL
//   then the N files' contents, back to back.  All integers little-endian.
//
// The routines here know nothing of forms; the wizard passes a progress
// object and shows the messages itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Exceptions.h"
#include "platform/win/FileStream.h"

namespace qor {

inline constexpr std::string_view kPackageMagic = "QSM";

struct TPackageEntry {
    std::string Name;
    std::int64_t Size = 0;
};

// A package whose header the installer must not act on: wrong magic, a
// negative count or size, sizes beyond 64 bits, or a name that is no plain
// file name. The text says which.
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

enum class TExtractResult { NoPackage, Damaged, Unpacked };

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

// Unpack the package appended to the executable, or the package file, into
// folder (a path ending with a backslash, or a slash for a host path). A
// damaged package writes nothing. Stream errors propagate; the files unpacked
// before stay.
TExtractResult ExtractPackage(const std::string& exePath, const std::string& folder,
                              TUnpackProgress& progress);
TExtractResult ExtractPackageFile(const std::string& packagePath, const std::string& folder,
                                  TUnpackProgress& progress);

// Delete from folder every file the package names; missing files are
// ignored, and a missing or damaged package deletes nothing.
void DeletePackageFiles(const std::string& exePath, const std::string& folder);
void DeletePackageFileFiles(const std::string& packagePath, const std::string& folder);

}  // namespace qor
