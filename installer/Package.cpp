#include "installer/Package.h"

#include <elf.h>

#include <algorithm>
#include <array>
#include <bit>
#include <filesystem>
#include <limits>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>

// The shared library picks the widest vector unit the processor has.
#include <xxh_x86dispatch.h>

#include "installer/RuntimeEntry.h"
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
    constexpr std::string_view kElfMagic(ELFMAG, SELFMAG);
    if (!ident || !std::equal(kElfMagic.begin(), kElfMagic.end(), ident->begin())) return size;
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

std::int64_t TotalSize(const std::vector<TPackageEntry>& entries) {
    std::int64_t total = 0;
    for (const TPackageEntry& entry : entries) total += entry.Size;
    return total;
}

// ---- Trailer ----------------------------------------------------------------

// The trailer's records in the order they must come: each tag once at most,
// the package checksum last.
struct TRecordKind {
    std::string_view Tag;
    std::size_t ValueSize;
};
constexpr TRecordKind kRecordKinds[] = {
    {kUnpackedSizeTag, 8}, {kStubChecksumTag, kChecksumSize}, {kChecksumTag, kChecksumSize}};

TChecksum ChecksumValue(std::string_view value) {
    TChecksum checksum;
    std::copy(value.begin(), value.end(), checksum.begin());
    return checksum;
}

void TakeRecord(std::string_view tag, std::string_view value, TPackageLayout& layout) {
    if (tag == kChecksumTag) layout.Checksum = ChecksumValue(value);
    if (tag == kStubChecksumTag) layout.StubChecksum = ChecksumValue(value);
    if (tag == kUnpackedSizeTag) {
        const auto size = static_cast<std::int64_t>(
            LittleEndian(reinterpret_cast<const unsigned char*>(value.data()), value.size()));
        if (size < 0) throw EPackageDamaged("its trailer records a negative unpacked size");
        layout.UnpackedSize = size;
    }
}

// The trailer's records into the layout; none when the data ends the file.
// Anything else behind the data must be one whole trailer: one cut short or
// with a damaged tag would otherwise pass for no trailer at all. The records
// are few and small, so the trailer is read whole; a longer one is damage.
void ReadTrailer(TFileStream& stream, TPackageLayout& layout) {
    layout.SealedEnd = layout.DataEnd;
    const std::int64_t left = stream.Size() - layout.DataEnd;
    if (left == 0) return;
    const auto damaged = [left] {
        return EPackageDamaged("its data is followed by " + std::to_string(left) + " bytes that are no checksum trailer");
    };
    std::size_t longest = 0;
    for (const TRecordKind& kind : kRecordKinds) longest += kRecordTagSize + kind.ValueSize;
    if (left > std::int64_t(longest)) throw damaged();
    std::string trailer(static_cast<std::size_t>(left), '\0');
    stream.SetPosition(layout.DataEnd);
    if (stream.Read(trailer.data(), trailer.size()) != trailer.size()) throw damaged();

    std::string_view rest = trailer;
    std::size_t next = 0;  // the first kind that may still come
    while (!rest.empty()) {
        const std::string_view tag = rest.substr(0, kRecordTagSize);
        std::size_t kind = next;
        while (kind < std::size(kRecordKinds) && kRecordKinds[kind].Tag != tag) ++kind;
        if (kind == std::size(kRecordKinds) || rest.size() < kRecordTagSize + kRecordKinds[kind].ValueSize)
            throw damaged();
        if (kRecordKinds[kind].Tag == kChecksumTag) layout.SealedEnd = stream.Size() - std::int64_t(rest.size());
        TakeRecord(tag, rest.substr(kRecordTagSize, kRecordKinds[kind].ValueSize), layout);
        rest.remove_prefix(kRecordTagSize + kRecordKinds[kind].ValueSize);
        next = kind + 1;
    }
    // The package checksum ends the trailer; without it nothing is sealed.
    if (next != std::size(kRecordKinds)) throw damaged();
}

// ---- Checksum ---------------------------------------------------------------

class THasher {
public:
    THasher() : state_(XXH3_createState()) {
        if (!state_) throw std::bad_alloc();
        XXH3_128bits_reset(state_);
    }
    ~THasher() { XXH3_freeState(state_); }
    THasher(const THasher&) = delete;
    THasher& operator=(const THasher&) = delete;

    void Add(const void* data, std::size_t size) { XXH3_128bits_update(state_, data, size); }
    TChecksum Digest() const {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_));
        TChecksum checksum;
        std::copy(std::begin(canonical.digest), std::end(canonical.digest), checksum.begin());
        return checksum;
    }

private:
    XXH3_state_t* state_;
};

// Hashes [from, to) in bounded chunks; false when stopped or the file ends early.
bool HashRange(TFileStream& file, std::int64_t from, std::int64_t to, THasher& hasher,
               std::stop_token stop = {}) {
    // A quarter MiB stays in the core's own cache from the read to the hash.
    constexpr std::int64_t kChunk = std::int64_t{1} << 18;
    std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(to - from, 0, kChunk)));
    file.SetPosition(from);
    for (std::int64_t left = to - from; left > 0;) {
        if (stop.stop_requested()) return false;
        const auto n = static_cast<std::size_t>(std::min(left, kChunk));
        if (file.Read(buffer.data(), n) != n) return false;
        hasher.Add(buffer.data(), n);
        left -= static_cast<std::int64_t>(n);
    }
    return true;
}

// The digest of [from, to); none when stopped or the file ends early.
std::optional<TChecksum> DigestOf(TFileStream& file, std::int64_t from, std::int64_t to, std::stop_token stop = {}) {
    THasher hasher;
    if (!HashRange(file, from, to, hasher, stop)) return std::nullopt;
    return hasher.Digest();
}

// Which of the layout's checksums the file's bytes do not match, the stub's
// first; none when all match or the package carries none.
std::optional<std::string> Mismatch(TFileStream& file, const TPackageLayout& layout, std::stop_token stop = {}) {
    if (layout.StubChecksum && DigestOf(file, 0, layout.Start, stop) != layout.StubChecksum)
        return "the installer's stub does not match its checksum";
    if (layout.Checksum && DigestOf(file, layout.Start, layout.SealedEnd, stop) != layout.Checksum)
        return "its checksum does not match its contents";
    return std::nullopt;
}

// Checks a package's checksums on a thread of its own while the caller copies
// its bytes in the kernel: on a second core the check costs the copy little
// (both read the page cache, so they share its bandwidth). It reads through
// its own stream, so the copy's position is never disturbed.
class TChecksumBeside {
public:
    TChecksumBeside(const TPackageLayout& layout, std::string fileName)
        : thread_([this, layout, fileName = std::move(fileName)](std::stop_token stop) { Check(fileName, layout, stop); }) {}

    // Waits for the check; true when every checksum matched.
    bool Matched() {
        thread_.join();
        return matched_;
    }

private:
    void Check(const std::string& fileName, const TPackageLayout& layout, std::stop_token stop) {
        try {
            TFileStream file(fileName, fmOpenRead);
            matched_ = !Mismatch(file, layout, stop);
        } catch (const std::exception&) {
            matched_ = false;
        }
    }

    bool matched_ = false;
    std::jthread thread_;  // last: started once the result exists, stopped and joined first
};

// The layout, or nothing for a package that cannot be read or acted on.
std::optional<TPackageLayout> ReadTrustedLayout(TFileStream& package) {
    try {
        return ReadPackageLayout(package);
    } catch (const EPackageDamaged&) {
        return std::nullopt;
    } catch (const EReadError&) {
        return std::nullopt;
    }
}

// The package file, or nothing when it cannot be opened (missing, a folder).
std::optional<TFileStream> OpenPackage(const std::string& path) {
    try {
        return std::optional<TFileStream>(std::in_place, path, fmOpenRead);
    } catch (const EFOpenError&) {
        return std::nullopt;
    }
}

// ---- Extraction -------------------------------------------------------------

int Percent(std::int64_t done, std::int64_t total) {
    return total == 0 ? 100 : static_cast<int>(done * 100 / total);
}

// The files an extraction made; deleted again unless it succeeds.
class TUnpackedFiles {
public:
    explicit TUnpackedFiles(std::string folder) : folder_(std::move(folder)) {}
    ~TUnpackedFiles() {
        if (!kept_)
            for (const std::string& name : names_) DeleteFile(folder_ + name);
    }
    TUnpackedFiles(const TUnpackedFiles&) = delete;
    TUnpackedFiles& operator=(const TUnpackedFiles&) = delete;

    TFileStream Create(const std::string& name) {
        names_.push_back(name);
        return TFileStream(folder_ + name, fmCreate);
    }
    void Keep() { kept_ = true; }

private:
    std::string folder_;
    std::vector<std::string> names_;
    bool kept_ = false;
};

// Show now, Close however the extraction ends.
class TShownProgress {
public:
    explicit TShownProgress(TUnpackProgress& progress) : progress_(progress) { progress_.Show(); }
    ~TShownProgress() { progress_.Close(); }
    TShownProgress(const TShownProgress&) = delete;
    TShownProgress& operator=(const TShownProgress&) = delete;

private:
    TUnpackProgress& progress_;
};

// Entry data follows entry data: the package position only moves forward.
// The wizard's runtime is passed over (the checksum still covers it).
void UnpackEntries(TFileStream& package, const std::vector<TPackageEntry>& entries, TUnpackedFiles& files,
                   TUnpackProgress& progress) {
    const std::int64_t total = TotalSize(entries);
    std::int64_t done = 0;
    for (const TPackageEntry& entry : entries) {
        if (entry.Name == kRuntimeEntry) package.Seek(entry.Size, soCurrent);
        else files.Create(entry.Name).CopyFrom(package, entry.Size);
        done += entry.Size;
        progress.Step(Percent(done, total));
    }
}

TExtractResult Unpack(TFileStream& package, const std::string& folder, TUnpackProgress& progress) {
    const std::optional<TPackageLayout> layout = ReadTrustedLayout(package);
    if (!layout) return TExtractResult::Damaged;
    const TShownProgress shown(progress);
    TUnpackedFiles files(folder);
    TChecksumBeside checksum(*layout, package.FileName());
    try {
        UnpackEntries(package, layout->Entries, files, progress);
    } catch (const EReadError&) {
        return TExtractResult::Damaged;  // the package shrank while it was read
    }
    if (!checksum.Matched()) return TExtractResult::Damaged;
    files.Keep();
    return TExtractResult::Unpacked;
}

void DeleteNamedFiles(TFileStream& package, const std::string& folder) {
    const std::optional<TPackageLayout> layout = ReadTrustedLayout(package);
    if (!layout) return;
    for (const TPackageEntry& entry : layout->Entries) DeleteFile(folder + entry.Name);
}

bool IsPrintable(char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != '\\';
}

// The length of the UTF-8 sequence at the start of text and its character;
// 0 when it is none (bad lead, short, overlong, surrogate or beyond U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    if (lead < 0x80) return c = lead, 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07;
    else return 0;
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        c = c << 6 | (byte(i) & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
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

TPackageLayout ReadPackageLayout(TFileStream& stream) {
    TPackageLayout layout;
    layout.Start = stream.Position();
    layout.Entries = ReadPackageDirectory(stream);
    layout.DataStart = stream.Position();
    const std::int64_t total = TotalSize(layout.Entries);
    const std::int64_t left = stream.Size() - layout.DataStart;
    if (total > left)
        throw EPackageDamaged("its entries need " + std::to_string(total) + " bytes of data, " +
                              std::to_string(left) + " follow");
    layout.DataEnd = layout.DataStart + total;
    ReadTrailer(stream, layout);
    stream.SetPosition(layout.DataStart);
    return layout;
}

std::optional<TPackageLayout> AppendedPackageLayout(const std::string& exePath) {
    std::optional<TFileStream> exe = OpenPackage(exePath);
    if (!exe || !SeekAppendedPackage(*exe)) return std::nullopt;
    return ReadTrustedLayout(*exe);
}

std::optional<TPackageLayout> PackageFileLayout(const std::string& packagePath) {
    std::optional<TFileStream> package = OpenPackage(packagePath);
    return package ? ReadTrustedLayout(*package) : std::nullopt;
}

TChecksum ChecksumOf(TFileStream& file, std::int64_t from, std::int64_t to) {
    const std::optional<TChecksum> digest = DigestOf(file, from, to);
    if (!digest) throw EReadError();
    return *digest;
}

void AppendTrailer(TFileStream& file, std::int64_t start, std::int64_t dataEnd,
                   std::optional<std::int64_t> unpackedSize) {
    std::string records;
    if (unpackedSize) {
        records += kUnpackedSizeTag;
        for (int i = 0; i < 8; ++i) records.push_back(static_cast<char>(std::uint64_t(*unpackedSize) >> (8 * i) & 0xFF));
    }
    if (start > 0) {
        const TChecksum stub = ChecksumOf(file, 0, start);
        records += kStubChecksumTag;
        records.append(stub.begin(), stub.end());
    }
    file.SetPosition(dataEnd);
    file.WriteBuffer(records.data(), records.size());
    // Read back from the file, so the checksum covers the bytes as they landed.
    const TChecksum checksum = ChecksumOf(file, start, file.Position());
    file.SetPosition(dataEnd + std::int64_t(records.size()));
    file.WriteBuffer(kChecksumTag.data(), kChecksumTag.size());
    file.WriteBuffer(checksum.data(), checksum.size());
}

void VerifyPackage(TFileStream& file, const TPackageLayout& layout) {
    if (const std::optional<std::string> mismatch = Mismatch(file, layout)) throw EPackageDamaged(*mismatch);
}

TPackageLayout CheckPackage(TFileStream& stream) {
    TPackageLayout layout = ReadPackageLayout(stream);
    VerifyPackage(stream, layout);
    stream.SetPosition(layout.DataStart);
    return layout;
}

std::string PrintableName(std::string_view name) {
    std::string printable;
    while (!name.empty()) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(name, c);
        if (length > 0 && IsPrintable(c)) {
            printable.append(name.substr(0, length));
            name.remove_prefix(length);
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(name.front()));
        printable += escaped;
        name.remove_prefix(1);
    }
    return printable;
}

TExtractResult ExtractPackage(const std::string& exePath, const std::string& folder, TUnpackProgress& progress) {
    std::optional<TFileStream> exe = OpenPackage(exePath);
    if (!exe) return TExtractResult::Damaged;
    if (!SeekAppendedPackage(*exe)) return TExtractResult::NoPackage;
    return Unpack(*exe, folder, progress);
}

TExtractResult ExtractPackageFile(const std::string& packagePath, const std::string& folder,
                                  TUnpackProgress& progress) {
    std::optional<TFileStream> package = OpenPackage(packagePath);
    return package ? Unpack(*package, folder, progress) : TExtractResult::Damaged;
}

void DeletePackageFiles(const std::string& exePath, const std::string& folder) {
    std::optional<TFileStream> exe = OpenPackage(exePath);
    if (exe && SeekAppendedPackage(*exe)) DeleteNamedFiles(*exe, folder);
}

void DeletePackageFileFiles(const std::string& packagePath, const std::string& folder) {
    if (std::optional<TFileStream> package = OpenPackage(packagePath)) DeleteNamedFiles(*package, folder);
}

}  // namespace qor
