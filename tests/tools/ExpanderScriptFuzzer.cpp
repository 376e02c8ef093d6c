// The expander script reader on any bytes: a script or a clear failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/qor-expand/ExpanderScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const qor::ExpanderScript script =
            qor::ParseExpanderScript(std::string(reinterpret_cast<const char*>(data), size), "script");
        if (!script.listedOnly && !script.files.empty()) std::abort();
    } catch (const qor::ExpandFailure&) {
    }
    return 0;
}
