// The .reg reader of `qor-reg import` on any bytes: it reports errors, it
// never crashes; what it accepts comes out again as the same value lines.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/qor-reg/RegFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const qor::RegScript script = qor::ParseRegFile(in);
    if (!script.errors.empty()) return 0;
    for (const qor::RegOperation& operation : script.operations) {
        if (operation.kind != qor::RegOperation::Kind::SetValue) continue;
        // A value read from a line reads back the same from its own line.
        std::istringstream again(std::string(qor::kRegFileHeader) + "\n[HKCU\\K]\n" + qor::ValueLine(operation.value) + "\n");
        const qor::RegScript back = qor::ParseRegFile(again);
        if (!back.errors.empty() || back.operations.size() != 2) std::abort();
        const qor::TRegValue& value = back.operations[1].value;
        if (value.Name != operation.value.Name || value.Type != operation.value.Type ||
            value.String != operation.value.String || value.Integer != operation.value.Integer)
            std::abort();
    }
    return 0;
}
