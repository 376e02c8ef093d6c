/*
 * Locates the runtime entry in a package and writes a copy of the package without it. Entry data
 * lies back to back from DataStart in the order of Entries, so both functions find an offset by
 * adding up the sizes before it.
 */
#include "tools/launcher/PortablePackage.h"

namespace qor {

namespace {

// Lowest byte first: 258 in four bytes is 2, 1, 0, 0.
void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

}  // namespace

std::optional<TEntrySpan> RuntimeSpan(const TPackageLayout& layout) {
    std::int64_t offset = layout.DataStart;
    for (const TPackageEntry& entry : layout.Entries) {
        if (entry.Name == kRuntimeEntry) return TEntrySpan{offset, entry.Size};
        offset += entry.Size;
    }
    return std::nullopt;
}

void WriteWizardPackage(TFileStream& source, const TPackageLayout& layout, const std::string& hostPath) {
    std::string header(kPackageMagic);
    std::int32_t count = 0;
    // The count, the sizes and the names must skip the same entry and keep the same order as the
    // data copied below.
    for (const TPackageEntry& entry : layout.Entries) count += entry.Name != kRuntimeEntry;
    PutLittleEndian(header, static_cast<std::uint32_t>(count), 4);
    for (const TPackageEntry& entry : layout.Entries)
        if (entry.Name != kRuntimeEntry) PutLittleEndian(header, static_cast<std::uint64_t>(entry.Size), 8);
    for (const TPackageEntry& entry : layout.Entries)
        if (entry.Name != kRuntimeEntry) header += entry.Name + '\0';

    TFileStream out(hostPath, fmCreate);
    out.WriteBuffer(header.data(), header.size());
    std::int64_t offset = layout.DataStart;
    for (const TPackageEntry& entry : layout.Entries) {
        if (entry.Name != kRuntimeEntry) {
            source.SetPosition(offset);
            out.CopyFrom(source, entry.Size);
        }
        // Advances past the runtime too, or the entries behind it would be copied from the wrong
        // place.
        offset += entry.Size;
    }
    // Comes last, because the range handed over runs from 0 to the end of everything written so
    // far.
    if (layout.Checksum) AppendTrailer(out, 0, out.Position(), layout.UnpackedSize);
}

}  // namespace qor
