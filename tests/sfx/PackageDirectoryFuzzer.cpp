// The package reader on any bytes: the directory, the data length, the
// checksum trailer, the listing's escaping and the ELF stub length. It
// reports damage, it never crashes, and what it accepts holds together.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "installer/Package.h"
#include "tests/matrixcipher/FuzzFile.h"

namespace {

void CheckLayout(const qor::TPackageLayout& layout, std::int64_t fileSize) {
    std::int64_t total = 0;
    for (const qor::TPackageEntry& entry : layout.Entries) {
        if (!qor::IsPlainFileName(entry.Name) || entry.Size < 0) std::abort();
        total += entry.Size;
    }
    if (layout.Start != 0 || layout.DataStart < layout.Start || layout.DataEnd - layout.DataStart != total ||
        layout.DataEnd > fileSize)
        std::abort();
    if (layout.Checksum && layout.DataEnd + std::int64_t(qor::kTrailerSize) > fileSize) std::abort();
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
    qor::TFileStream stream(file.Name(), qor::fmOpenRead);
    try {
        const qor::TPackageLayout layout = qor::ReadPackageLayout(stream);
        CheckLayout(layout, stream.Size());
        for (const qor::TPackageEntry& entry : layout.Entries) CheckPrintable(entry.Name);
        stream.SetPosition(0);
        qor::CheckPackage(stream);
    } catch (const qor::EPackageDamaged&) {
    } catch (const qor::EReadError&) {
    }
    return 0;
}
