// `qorpack show`'s reading of a script file on any bytes: it never crashes,
// a file it takes for a script reads back to the same model, and what it
// prints of any script holds no control byte but the line feed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "installer/InstallScript.h"
#include "tests/matrixcipher/FuzzFile.h"
#include "tools/qorpack/ScriptPrinter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qor::test::FuzzFile file(data, size);
    if (!file.Ok()) std::abort();
    const std::optional<qor::TInstallScript> script = qor::ReadScriptFile(file.Name());
    if (script && !(qor::ReadInstallScript(file.Name()) == *script)) std::abort();
    // Printed whether or not the file is a script, as a package's script is.
    for (const char c : qor::DescribeInstallScript(qor::ReadInstallScript(file.Name()))) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) std::abort();
    }
    return 0;
}
