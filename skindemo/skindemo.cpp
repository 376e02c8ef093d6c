// skindemo: the skinned controls working together in two windows.

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Application.h"
#include "skin/SkinFiles.h"
#include "skindemo/Screenshot.h"
#include "skindemo/Unit1.h"
#include "skindemo/Unit2.h"

namespace {

void PrintUsage() {
    std::printf("Usage: skindemo [--screenshot DIR]\n"
                "       skindemo --help | --version\n"
                "Shows the skinned controls in two windows. The skin is read from\n"
                "\"skin\" beside the program, or share/qor/skin when installed,\n"
                "\"label_blue_active.p32\" from the current folder. Tree files are\n"
                "loaded with \"Грузануть...\".\n"
                "  --screenshot DIR  save both windows as Form1.png and Form2.png\n"
                "                    into DIR once they have painted, then exit\n"
                "  --help            show this help\n"
                "  --version         show the version\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Stays empty unless --screenshot was given, so its mere presence later selects the saving
    // mode, whatever folder text it holds.
    std::optional<std::string> screenshotFolder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("skindemo (QOR) 1.0.0");
            return 0;
        }
        // A trailing --screenshot with no folder after it fails the i + 1 < argc test, drops to
        // the unknown-argument branch and exits with 2. The ++i consumes the folder so that it is
        // not parsed as an option.
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshotFolder = argv[++i];
            continue;
        }
        std::fprintf(stderr, "skindemo: unknown argument %s\n", argv[i]);
        PrintUsage();
        return 2;
    }

    qor::TApplication application(argc, argv);
    const std::string skinFolder = qor::skin::ProgramSkinFolder();
    qor::TForm1* form1 = nullptr;
    qor::TForm2* form2 = nullptr;
    // Both pointers start null and are set only when their form was created, so the check below
    // turns a creation that did not complete into exit code 1.
    qor::GuardedCall([&] {
        form1 = application.CreateForm<qor::TForm1>(skinFolder);
        form2 = application.CreateForm<qor::TForm2>(skinFolder);
    });
    if (!form1 || !form2) return 1;

    std::unique_ptr<qor::TScreenshot> screenshot;
    // Created before Run() so that it exists while the forms paint, and kept until afterwards
    // because its result decides the exit code.
    if (screenshotFolder) screenshot = std::make_unique<qor::TScreenshot>(*form1, *form2, *screenshotFolder);
    application.Run();
    if (screenshot) return screenshot->Succeeded() ? 0 : 1;
    return 0;
}
