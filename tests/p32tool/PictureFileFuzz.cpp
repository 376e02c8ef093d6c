// libFuzzer target: any bytes as a .bmp file for the tool's picture loader
// (its own check for empty BMPs, then the platform's reader). It must refuse
// or load, and what it loads is held at 24 bits.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "p32tool/Pictures.h"
#include "platform/win/Exceptions.h"

namespace {

// One scratch file for the whole run, removed at exit.
const std::string& ScratchFile() {
    static const std::string path = [] {
        std::string dir = "/tmp/qor-picture-fuzz-XXXXXX";
        if (!mkdtemp(dir.data())) std::abort();
        const std::string file = dir + "/input.bmp";
        static const std::string toRemove[2] = {file, dir};
        std::atexit([] {
            std::remove(toRemove[0].c_str());
            rmdir(toRemove[1].c_str());
        });
        return file;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        const qor::TBitmap picture = qor::LoadPicture24(ScratchFile());
        if (picture.PixelFormat() != qor::pf24bit) __builtin_trap();
    } catch (const qor::Exception&) {
    }
    return 0;
}
