// qor-expand's archive reading and checks on any bytes, writing for real
// into a scratch folder that is emptied after each input. The first byte
// chooses every file or a few listed ones; the rest is the archive. After
// each run nothing may be left beside the scratch folder.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "installer/ExpanderScript.h"
#include "tools/qor-expand/ExpandFailure.h"
#include "tools/qor-expand/Unpacker.h"

namespace fs = std::filesystem;

namespace {

// <tmp>/qor-fuzz-XXXXXX/install is the install folder; its parent must
// hold nothing else after a run.
const fs::path& Sandbox() {
    static const fs::path sandbox = [] {
        std::string dir = (fs::temp_directory_path() / "qor-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        return fs::path(dir);
    }();
    return sandbox;
}

qor::TExpanderScript ScriptFor(std::uint8_t choice) {
    qor::TExpanderScript script;
    if (choice & 1) {
        script.ListedOnly = true;
        script.Files = {"a", "dir\\b", "l", "..\\x"};
    }
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const fs::path install = Sandbox() / "install";
    fs::create_directories(install);
    if (chdir(install.c_str()) != 0) std::abort();
    try {
        const qor::ArchiveReader reader = qor::OpenArchiveMemory(data + 1, size - 1);
        qor::Unpack(reader.get(), ScriptFor(data[0]));
    } catch (const qor::ExpandFailure&) {
    }
    if (chdir(Sandbox().c_str()) != 0) std::abort();
    for (const auto& item : fs::directory_iterator(Sandbox()))
        if (item.path() != install) std::abort();  // written outside the install folder
    fs::remove_all(install);
    return 0;
}
