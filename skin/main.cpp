// qor-skin: draws the skin of the demo and of the packer front end and writes
// it beside each program that uses it. Run by the build.

#include <cstdio>
#include <cstring>
#include <exception>

#include "skin/SkinArt.h"

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::printf("Usage: qor-skin FOLDER...\n"
                    "Writes the skin pictures into FOLDER/skin/ and the alpha picture\n"
                    "label_blue_active.p32 into FOLDER, for each FOLDER given.\n");
        return argc < 2 ? 2 : 0;
    }
    try {
        for (int i = 1; i < argc; ++i) qor::skin::WriteSkin(argv[i]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qor-skin: %s\n", error.what());
        return 1;
    }
    return 0;
}
