// The expander script reader on any bytes: a script or a clear failure, and
// what it reads the writer writes back to the same script.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "installer/ExpanderScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const qor::TExpanderScript script =
            qor::ParseExpanderScript(std::string(reinterpret_cast<const char*>(data), size), "script");
        if (!script.ListedOnly && !script.Files.empty()) std::abort();
        const qor::TExpanderScript again = qor::ParseExpanderScript(qor::ExpanderScriptText(script), "script");
        if (again.InstallFolder != script.InstallFolder || again.Archive != script.Archive ||
            again.ListedOnly != script.ListedOnly || again.Files != script.Files)
            std::abort();
    } catch (const qor::EExpanderScriptError&) {
    }
    return 0;
}
