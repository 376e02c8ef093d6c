// The installer's entry point: sfx [OPTION]... [PACKAGE]

#include <unistd.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Paths.h"
#include "installer/Package.h"
#include "sfx/Unattended.h"
#include "sfx/smain.h"
#include "sfx/splash.h"

namespace {

constexpr const char* kUsage =
    "Usage: sfx [OPTION]... [PACKAGE]\n"
    "The QOR installer: unpacks the package appended to it (and PACKAGE, a package\n"
    "file, when given) and leads through the installation wizard.\n"
    "\n"
    "  --list                 print the entries of the appended package (or of PACKAGE)\n"
    "  --help                 show this help\n"
    "  --version              show the version\n"
    "\n"
    "Unattended runs (the same steps as the wizard, without its pages):\n"
    "  --silent               run unattended; message boxes become lines on stderr\n"
    "  --type TYPE            normal, minimal or custom (default: normal)\n"
    "  --components A,B       the features of a custom installation (mandatory ones are added)\n"
    "  --dir PATH             the install folder, e.g. \"C:\\Program Files\\App\"\n"
    "  --shortcut-group G     the shortcut folder below the Start menu's programs\n"
    "  --accept-license       accept the licence (required when there is one)\n"
    "  --remove               remove the installed application\n"
    "  --modify A,B           change the installed features to exactly these\n"
    "\n"
    "The emulated machine lives in $QOR_PREFIX (default ~/.local/share/qor).\n"
    "Exit status: 0 on success, 1 when the installation failed, 2 for bad usage.\n";

std::string OwnExecutable() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), std::size_t(n)) : std::string();
}

int List(const std::string& file, bool appended) {
    try {
        qor::TFileStream stream(file, qor::fmOpenRead);
        if (appended) {
            const std::int64_t stub = qor::StubLength(qor::ToHostPath(file));
            if (stream.Size() == stub) {
                std::fprintf(stderr, "sfx: %s carries no package\n", file.c_str());
                return 1;
            }
            stream.SetPosition(stub);
        }
        for (const qor::TPackageEntry& entry : qor::ReadPackageDirectory(stream))
            std::printf("%12lld  %s\n", static_cast<long long>(entry.Size), entry.Name.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sfx: %s\n", error.what());
        return 1;
    }
}

struct CommandLine {
    std::vector<std::string> packages;
    qor::TUnattendedOptions unattended;
    bool unattendedOptionSeen = false;
    bool list = false;
};

// 0: go on; otherwise the exit code.
int Parse(const std::vector<std::string>& args, CommandLine& line) {
    for (std::size_t i = 0; i < args.size();) {
        const std::string& arg = args[i];
        if (arg == "--help") return std::fputs(kUsage, stdout), -1;
        if (arg == "--version") return std::puts("sfx (QOR Installer) 1.0.0"), -1;
        if (arg == "--list") {
            line.list = true;
            ++i;
            continue;
        }
        std::string error;
        if (qor::ParseUnattendedOption(args, i, line.unattended, error)) {
            line.unattendedOptionSeen = line.unattendedOptionSeen || arg.rfind("--silent", 0) != 0;
            if (!error.empty()) return std::fprintf(stderr, "sfx: %s\n", error.c_str()), 2;
            continue;
        }
        if (arg.rfind("--", 0) == 0) return std::fprintf(stderr, "sfx: unknown option %s\n%s", arg.c_str(), kUsage), 2;
        line.packages.push_back(arg);
        ++i;
    }
    if (line.unattendedOptionSeen && !line.unattended.Silent)
        return std::fprintf(stderr, "sfx: the unattended options need --silent\n"), 2;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    if (const int code = Parse({argv + 1, argv + argc}, line)) return code < 0 ? 0 : code;
    const std::string exe = OwnExecutable();
    if (line.list) return line.packages.empty() ? List(exe, true) : List(line.packages.front(), false);

    const bool silent = line.unattended.Silent;
    if (silent && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qor::EnsurePrefix();
    qor::TApplication app(argc, argv);
    app.SetTitle("QOR Installer");
    auto* dialogs = silent ? new qor::TScriptedDialogs(&std::cerr) : nullptr;
    if (dialogs) qor::SetDialogs(std::unique_ptr<qor::TDialogService>(dialogs));
    auto* wizard = app.CreateForm<qor::TSfxForm>(line.packages, exe);
    // Nobody would see the splash window without a screen.
    if (QGuiApplication::platformName() != "offscreen") wizard->SetSplash(app.CreateForm<qor::TSplashForm>());
    if (!silent) {
        app.Run();
        return 0;
    }
    qor::GuardedCall([wizard] { wizard->Show(); });
    return qor::RunUnattended(*wizard, line.unattended, *dialogs);
}
