// kompa: a window in front of the UPX packer.

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "kompa/main.h"
#include "skin/SkinFiles.h"
#include "platform/ui/Application.h"

namespace {

constexpr const char* kUsage =
    "Usage: kompa\n"
    "       kompa --help | --version\n"
    "A window in front of the UPX packer: its options on four pages, and the\n"
    "buttons \"Сжать\" (pack) and \"Распаковать\" (unpack). The packer is looked\n"
    "for beside kompa (upx.exe, then upx), then as upx on the search path.\n"
    "\n"
    "  --help     show this help\n"
    "  --version  show the version\n";

constexpr const char* kVersion = "kompa (QOR) 1.0.0";

}  // namespace

int main(int argc, char** argv) {
    // Answered before the window system is asked for: they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return std::fputs(kUsage, stdout), 0;
        if (std::strcmp(argv[i], "--version") == 0) return std::puts(kVersion), 0;
    }
    qor::TApplication application(argc, argv);
    // What the window system did not take is not kompa's either.
    if (argc > 1) {
        std::fprintf(stderr, "kompa: unknown argument %s\n%s", argv[1], kUsage);
        return 2;
    }
    application.SetTitle(qor::kAppTitle);
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
    qor::GuardedCall(
        [&] { application.CreateForm<qor::TMainForm>(programFolder, qor::skin::ProgramSkinFolder()); });
    if (!application.MainForm()) return 1;
    application.Run();
    return 0;
}
