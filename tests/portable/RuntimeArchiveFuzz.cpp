// Fuzz target: the launcher's reader of the runtime archive (zstd, then
// ustar), with members counted instead of written.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/launcher/RuntimeArchive.h"

namespace {

class TCountingSink : public qor::TRuntimeSink {
public:
    void Folder(const std::string&) override { ++members; }
    void FileStart(const std::string&, unsigned, std::uint64_t) override { ++members; }
    void FileData(std::string_view bytes) override { size += bytes.size(); }
    void FileEnd() override {}
    std::size_t members = 0;
    std::size_t size = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TCountingSink sink;
    qor::TTarReader reader(sink);
    try {
        qor::DecompressInto(std::string_view(reinterpret_cast<const char*>(data), size), reader);
    } catch (const qor::ERuntimeArchive&) {
    }
    return 0;
}
