// picstrip: cuts the 4-byte header off "image1picturedata.bmp" into "i1pd.bmp"
// when its window is shown; the empty window stays open.

#include <cstdio>
#include <cstring>

#include "picstrip/Unit1.h"
#include "platform/ui/Application.h"

namespace {

constexpr const char* kUsage =
    "Usage: picstrip\n"
    "Copies image1picturedata.bmp of the current folder without its first 4 bytes\n"
    "into i1pd.bmp (replacing it) when its window opens; errors are shown there.\n"
    "\n"
    "  --help     show this help\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) return std::fputs(kUsage, stdout), 0;
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) return std::puts("picstrip (QOR) 1.0.0"), 0;
    qor::TApplication app(argc, argv);
    app.CreateForm<qor::picstrip::TForm1>();
    app.Run();
    return 0;
}
