// The installer manifest reader on any text: it names the bad line, it never
// crashes. Patterns are matched in a small folder of its own; inputs that
// point above it or at the root are passed over, so a run never walks the
// whole disk.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "tools/qorpack/InstallerPlan.h"

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A folder with a few files for the patterns to find, made once a run.
fs::path Sandbox() {
    static const fs::path folder = [] {
        const fs::path dir = fs::temp_directory_path() / ("qor-manifest-fuzz." + std::to_string(getpid()));
        Put(dir / "LICENSE.txt", "Licence.\n");
        Put(dir / "bin/tool", "#!/bin/sh\n");
        Put(dir / "doc/README.md", "Read me.\n");
        Put(dir / "doc/Моя Программа.txt", "Cyrillic name.\n");
        return dir;
    }();
    return folder;
}

bool LeavesSandbox(const std::string& text) {
    return text.find("..") != std::string::npos || text.find('/') == 0 ||
           text.find("=/") != std::string::npos || text.find("= /") != std::string::npos ||
           text.find("\t/") != std::string::npos || text.find("~") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (LeavesSandbox(text)) return 0;
    const fs::path manifest = Sandbox() / "setup.manifest";
    Put(manifest, text);
    try {
        qor::TInstallerPlan plan = qor::ReadManifest(manifest.string());
        (void)plan;
    } catch (const std::exception&) {
        // A manifest it refuses is a message for its author, not a fault.
    }
    return 0;
}
