// The package reader on any bytes: the directory, the data length, the
// trailer's records, the listing's escaping, the ELF stub length and an
// appended package behind it. It reports damage, it never crashes, and what
// it accepts holds together.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "installer/Package.h"
#include "tests/matrixcipher/FuzzFile.h"

namespace {

void CheckLayout(const qor::TPackageLayout& layout, std::int64_t fileSize, std::int64_t start = 0) {
    std::int64_t total = 0;
    for (const qor::TPackageEntry& entry : layout.Entries) {
        if (!qor::IsPlainFileName(entry.Name) || entry.Size < 0) std::abort();
        total += entry.Size;
    }
    if (layout.Start != start || layout.DataStart < layout.Start || layout.DataEnd - layout.DataStart != total ||
        layout.DataEnd > fileSize)
        std::abort();
    // Behind the data: nothing, or records sealed by the checksum record that ends the file.
    if (layout.SealedEnd < layout.DataEnd) std::abort();
    if (!layout.Checksum && (layout.SealedEnd != fileSize || layout.StubChecksum || layout.UnpackedSize)) std::abort();
    if (layout.Checksum && layout.SealedEnd + std::int64_t(qor::kChecksumRecordSize) != fileSize) std::abort();
    if (layout.UnpackedSize && *layout.UnpackedSize < 0) std::abort();
}

// Nothing below a space and no DEL may reach a terminal.
void CheckPrintable(const std::string& name) {
    for (const char c : qor::PrintableName(name))
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qor::test::FuzzFile file(data, size);
    if (!file.Ok()) return 0;
    qor::StubLength(file.Name());
    if (const std::optional<qor::TPackageLayout> appended = qor::AppendedPackageLayout(file.Name())) {
        if (appended->Start <= 0) std::abort();
        qor::TFileStream exe(file.Name(), qor::fmOpenRead);
        CheckLayout(*appended, exe.Size(), appended->Start);
    }
    qor::TFileStream stream(file.Name(), qor::fmOpenRead);
    try {
        const qor::TPackageLayout layout = qor::ReadPackageLayout(stream);
        CheckLayout(layout, stream.Size());
        for (const qor::TPackageEntry& entry : layout.Entries) CheckPrintable(entry.Name);
        qor::VerifyPackage(stream, layout);
        stream.SetPosition(0);
        qor::CheckPackage(stream);
    } catch (const qor::EPackageDamaged&) {
    } catch (const qor::EReadError&) {
    }
    return 0;
}
