// The install-script reader on any bytes: it never crashes and never holds
// more features than the wizard can; a script it reads and the writer can
// write reads back to the same model.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "installer/InstallScript.h"
#include "tests/matrixcipher/FuzzFile.h"

namespace {

qor::TInstallScript ReadBytes(const void* data, std::size_t size) {
    const qor::test::FuzzFile file(static_cast<const std::uint8_t*>(data), size);
    if (!file.Ok()) std::abort();
    return qor::ReadInstallScript(file.Name());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qor::TInstallScript script = ReadBytes(data, size);
    if (script.Features.size() > std::size_t(qor::kMaxFeatures)) std::abort();
    std::string text;
    try {
        text = qor::InstallScriptText(script);
    } catch (const qor::EScriptNotWritable&) {
        return 0;
    }
    if (!(ReadBytes(text.data(), text.size()) == script)) std::abort();
    return 0;
}
