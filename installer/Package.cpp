#include "installer/Package.h"

#include <elf.h>

#include <algorithm>
#include <array>
#include <bit>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/win/Files.h"
#include "platform/win/FindFile.h"
#include "platform/win/Paths.h"

namespace fs = std::filesystem;

namespace qor {

TUnpackProgress::~TUnpackProgress() = default;

namespace {

// ---- Temporary folder -------------------------------------------------------

int CountTempEntries() {
    TSearchRec rec;
    int count = 0;
    for (int found = FindFirst("C:\\TEMP\\*", faAnyFile, rec); found == 0; found = FindNext(rec)) ++count;
    FindClose(rec);
    return count;
}

// Anything of that name, a dangling link included, keeps the number taken.
bool PathTaken(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(ToHostPath(path), ec));
}

// ---- ELF image end ----------------------------------------------------------

// A header field in the host's byte order.
template <typename T>
T HostOrder(T value, bool swap) {
    if (swap) {
        auto* bytes = reinterpret_cast<unsigned char*>(&value);
        std::reverse(bytes, bytes + sizeof value);
    }
    return value;
}

std::uint64_t EndOf(std::uint64_t offset, std::uint64_t size) {
    return offset > std::numeric_limits<std::uint64_t>::max() - size ? std::numeric_limits<std::uint64_t>::max()
                                                                      : offset + size;
}

template <typename T>
std::optional<T> ReadStructAt(TFileStream& file, std::uint64_t offset) {
    if (EndOf(offset, sizeof(T)) > static_cast<std::uint64_t>(file.Size())) return std::nullopt;
    T value;
    file.SetPosition(static_cast<std::int64_t>(offset));
    file.ReadBuffer(&value, sizeof value);
    return value;
}

// The furthest byte that the headers, segments and sections of an ELF file
// claim. Table entries that lie beyond the file are not read; their table's
// end already lies beyond the file.
template <typename Ehdr, typename Phdr, typename Shdr>
std::uint64_t ElfImageEnd(TFileStream& file, const Ehdr& header, bool swap) {
    const auto field = [swap](auto value) { return HostOrder(value, swap); };
    const std::uint64_t phoff = field(header.e_phoff), shoff = field(header.e_shoff);
    const std::uint64_t phnum = field(header.e_phnum), shnum = field(header.e_shnum);
    const std::uint64_t phentsize = field(header.e_phentsize), shentsize = field(header.e_shentsize);

    std::uint64_t end = std::max<std::uint64_t>(field(header.e_ehsize), sizeof(Ehdr));
    if (phnum > 0) end = std::max(end, EndOf(phoff, phnum * phentsize));
    if (shnum > 0) end = std::max(end, EndOf(shoff, shnum * shentsize));
    for (std::uint64_t i = 0; i < phnum && phentsize >= sizeof(Phdr); ++i)
        if (const auto segment = ReadStructAt<Phdr>(file, EndOf(phoff, i * phentsize)))
            end = std::max(end, EndOf(field(segment->p_offset), field(segment->p_filesz)));
    for (std::uint64_t i = 0; i < shnum && shentsize >= sizeof(Shdr); ++i)
        if (const auto section = ReadStructAt<Shdr>(file, EndOf(shoff, i * shentsize));
            section && field(section->sh_type) != SHT_NOBITS)
            end = std::max(end, EndOf(field(section->sh_offset), field(section->sh_size)));
    return end;
}

std::int64_t StubLengthOf(TFileStream& file) {
    const std::int64_t size = file.Size();
    const auto ident = ReadStructAt<std::array<unsigned char, EI_NIDENT>>(file, 0);
    if (!ident || !std::equal(ELFMAG, ELFMAG + SELFMAG, ident->begin())) return size;
    const unsigned char byteOrder = (*ident)[EI_DATA];
    if (byteOrder != ELFDATA2LSB && byteOrder != ELFDATA2MSB) return size;
    const bool swap = (byteOrder == ELFDATA2LSB) != (std::endian::native == std::endian::little);

    std::uint64_t end = static_cast<std::uint64_t>(size);
    if ((*ident)[EI_CLASS] == ELFCLASS64) {
        const auto header = ReadStructAt<Elf64_Ehdr>(file, 0);
        if (!header) return size;
        end = ElfImageEnd<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(file, *header, swap);
    } else if ((*ident)[EI_CLASS] == ELFCLASS32) {
        const auto header = ReadStructAt<Elf32_Ehdr>(file, 0);
        if (!header) return size;
        end = ElfImageEnd<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(file, *header, swap);
    }
    return static_cast<std::int64_t>(std::min<std::uint64_t>(end, std::numeric_limits<std::int64_t>::max()));
}

// Positions exe at its appended package; false when it carries none.
bool SeekAppendedPackage(TFileStream& exe) {
    const std::int64_t stub = StubLengthOf(exe);
    if (exe.Size() <= stub) return false;
    exe.SetPosition(stub);
    return true;
}

// ---- Header -----------------------------------------------------------------

std::uint64_t LittleEndian(const unsigned char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

// Reads a stream byte by byte through a buffer, so a name table of thousands
// of names costs a few reads; it leaves the stream right behind the last byte
// taken.
class TByteReader {
public:
    explicit TByteReader(TFileStream& stream)
        : stream_(stream), position_(stream.Position()), size_(stream.Size()) {}
    ~TByteReader() { stream_.SetPosition(position_); }
    TByteReader(const TByteReader&) = delete;
    TByteReader& operator=(const TByteReader&) = delete;

    bool AtEnd() const { return position_ >= size_; }
    char Next() {
        if (next_ == buffer_.size()) Refill();
        ++position_;
        return buffer_[next_++];
    }

private:
    void Refill() {
        static constexpr std::size_t kChunk = 16 * 1024;
        buffer_.resize(kChunk);
        const std::size_t count = stream_.Read(buffer_.data(), buffer_.size());
        if (count == 0) throw EReadError();
        buffer_.resize(count);
        next_ = 0;
    }

    TFileStream& stream_;
    std::int64_t position_;
    std::int64_t size_;
    std::vector<char> buffer_;
    std::size_t next_ = 0;
};

bool IsTerminator(char c) {
    return c == '\n' || c == '\r' || c == '\0';
}

std::string ReadName(TByteReader& in) {
    std::string name;
    for (char c = in.Next(); !IsTerminator(c) && !in.AtEnd(); c = in.Next()) name += c;
    return name;
}

void ReadMagic(TFileStream& stream) {
    char magic[kPackageMagic.size()];
    stream.ReadBuffer(magic, sizeof magic);
    if (std::string_view(magic, sizeof magic) != kPackageMagic) throw EPackageDamaged("no package magic \"QSM\"");
}

std::int32_t ReadCount(TFileStream& stream) {
    unsigned char bytes[4];
    stream.ReadBuffer(bytes, sizeof bytes);
    const auto count = static_cast<std::int32_t>(LittleEndian(bytes, sizeof bytes));
    if (count < 0) throw EPackageDamaged("negative entry count " + std::to_string(count));
    return count;
}

// The size table is checked against the stream before it is allocated, so a
// false count cannot ask for gigabytes.
std::vector<TPackageEntry> ReadSizes(TFileStream& stream, std::int32_t count) {
    constexpr std::size_t kSizeBytes = 8;
    const std::int64_t left = stream.Size() - stream.Position();
    if (count > left / std::int64_t{kSizeBytes}) throw EReadError();
    std::vector<unsigned char> table(std::size_t(count) * kSizeBytes);
    stream.ReadBuffer(table.data(), table.size());

    std::vector<TPackageEntry> entries(static_cast<std::size_t>(count));
    std::int64_t total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto size = static_cast<std::int64_t>(LittleEndian(&table[i * kSizeBytes], kSizeBytes));
        if (size < 0) throw EPackageDamaged("entry " + std::to_string(i + 1) + " has a negative size");
        if (size > std::numeric_limits<std::int64_t>::max() - total)
            throw EPackageDamaged("entry sizes add up beyond 64 bits");
        total += size;
        entries[i].Size = size;
    }
    return entries;
}

void ReadNames(TFileStream& stream, std::vector<TPackageEntry>& entries) {
    TByteReader in(stream);
    for (TPackageEntry& entry : entries) {
        entry.Name = ReadName(in);
        if (!IsPlainFileName(entry.Name))
            throw EPackageDamaged("entry name \"" + entry.Name + "\" is no plain file name");
    }
}

// The directory, or nothing for a package the installer must not act on.
std::optional<std::vector<TPackageEntry>> ReadTrustedDirectory(TFileStream& package) {
    try {
        return ReadPackageDirectory(package);
    } catch (const EPackageDamaged&) {
        return std::nullopt;
    }
}

// ---- Extraction -------------------------------------------------------------

int Percent(std::int64_t done, std::int64_t total) {
    return total == 0 ? 100 : static_cast<int>(done * 100 / total);
}

std::int64_t TotalSize(const std::vector<TPackageEntry>& entries) {
    std::int64_t total = 0;
    for (const TPackageEntry& entry : entries) total += entry.Size;
    return total;
}

// Entry data follows entry data: the package position only moves forward.
void UnpackEntries(TFileStream& package, const std::vector<TPackageEntry>& entries, const std::string& folder,
                   TUnpackProgress& progress) {
    const std::int64_t total = TotalSize(entries);
    std::int64_t done = 0;
    for (const TPackageEntry& entry : entries) {
        TFileStream(folder + entry.Name, fmCreate).CopyFrom(package, entry.Size);
        done += entry.Size;
        progress.Step(Percent(done, total));
    }
}

TExtractResult Unpack(TFileStream& package, const std::string& folder, TUnpackProgress& progress) {
    const auto entries = ReadTrustedDirectory(package);
    if (!entries) return TExtractResult::Damaged;
    progress.Show();
    try {
        UnpackEntries(package, *entries, folder, progress);
    } catch (...) {
        progress.Close();
        throw;
    }
    progress.Close();
    return TExtractResult::Unpacked;
}

void DeleteNamedFiles(TFileStream& package, const std::string& folder) {
    const auto entries = ReadTrustedDirectory(package);
    if (!entries) return;
    for (const TPackageEntry& entry : *entries) DeleteFile(folder + entry.Name);
}

}  // namespace

std::string MakeTempDir() {
    // Creating is the test for a free number: of two installers started
    // together only one can create a given folder.
    for (int n = CountTempEntries();; ++n) {
        const std::string dir = "C:\\TEMP\\QORINSTALLER.TMP." + std::to_string(n) + "\\";
        if (CreateDirectory(dir) || !PathTaken(dir)) return dir;
    }
}

std::int64_t StubLength(const std::string& exeHostPath) {
    TFileStream exe(exeHostPath, fmOpenRead);
    return StubLengthOf(exe);
}

bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

std::string ReadPackageName(TFileStream& stream) {
    TByteReader in(stream);
    return ReadName(in);
}

std::vector<TPackageEntry> ReadPackageDirectory(TFileStream& stream) {
    ReadMagic(stream);
    std::vector<TPackageEntry> entries = ReadSizes(stream, ReadCount(stream));
    ReadNames(stream, entries);
    return entries;
}

TExtractResult ExtractPackage(const std::string& exePath, const std::string& folder, TUnpackProgress& progress) {
    TFileStream exe(exePath, fmOpenRead);
    if (!SeekAppendedPackage(exe)) return TExtractResult::NoPackage;
    return Unpack(exe, folder, progress);
}

TExtractResult ExtractPackageFile(const std::string& packagePath, const std::string& folder,
                                  TUnpackProgress& progress) {
    TFileStream package(packagePath, fmOpenRead);
    return Unpack(package, folder, progress);
}

void DeletePackageFiles(const std::string& exePath, const std::string& folder) {
    TFileStream exe(exePath, fmOpenRead);
    if (SeekAppendedPackage(exe)) DeleteNamedFiles(exe, folder);
}

void DeletePackageFileFiles(const std::string& packagePath, const std::string& folder) {
    TFileStream package(packagePath, fmOpenRead);
    DeleteNamedFiles(package, folder);
}

}  // namespace qor
