// The installer's reader of the expander's report on any bytes, fed in
// pieces of any size: it never crashes, and what it hands on is a file with
// counts that are no negative and a name without a line break.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "installer/ExpanderReport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the piece size, as a pipe cuts the stream.
    const std::size_t piece = std::size_t(data[0]) + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t handed = 0;
    qor::TExpanderReportReader reader([&](const qor::TExpandedFile& file) {
        if (file.ArchiveBytes < 0 || file.Size < 0 || file.Name.empty()) std::abort();
        if (file.Name.find('\n') != std::string::npos) std::abort();
        ++handed;
    });
    for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
    // No more files than line ends.
    std::size_t lines = 0;
    for (const char c : bytes) lines += c == '\n';
    if (handed > lines) std::abort();
    return 0;
}
