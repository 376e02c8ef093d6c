// The installer's entry point: sfx [OPTION]... [PACKAGE]

#include <unistd.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/win/Paths.h"
#include "installer/InstallLog.h"
#include "installer/Package.h"
#include "sfx/Translator.h"
#include "sfx/Unattended.h"
#include "sfx/WizardMessages.h"
#include "sfx/smain.h"
#include "sfx/splash.h"

namespace {

constexpr const char* kUsage =
    "Usage: sfx [OPTION]... [PACKAGE]\n"
    "The QOR installer: unpacks the package appended to it (and PACKAGE, a package\n"
    "file, when given) and leads through the installation wizard.\n"
    "\n"
    "  --list                 print the entries of the appended package (or of PACKAGE)\n"
    "                         and verify its checksum: exit 1 when it does not match\n"
    "  --check                verify the appended package (or PACKAGE) against its\n"
    "                         checksum, and an installer's stub against its own,\n"
    "                         without installing anything\n"
    "  --help                 show this help\n"
    "  --version              show the version\n"
    "  --lang en|ru           the language of the wizard's own texts; without it the\n"
    "                         first of LANGUAGE, LC_ALL, LC_MESSAGES, LANG that is set\n"
    "                         decides, and Russian is the default\n"
    "  --no-space-check       install without checking that the temporary folder\n"
    "                         and the install folder have room for the files\n"
    "  --log FILE             append a time-stamped line for each step to FILE (the\n"
    "                         package and its checksum, the choices, each file and\n"
    "                         shortcut made or removed, the record, the outcome and\n"
    "                         the exit status); a FILE that cannot be written ends\n"
    "                         the run before anything is unpacked\n"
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
    "  --quiet                no progress line (shown on stderr when it is a terminal)\n"
    "\n"
    "The emulated machine lives in $QOR_PREFIX (default ~/.local/share/qor).\n"
    "A package without a checksum installs after a warning that it cannot be verified.\n"
    "Exit status: 0 on success, 1 when the installation failed (or, for --check, the\n"
    "package is damaged or carries no checksum), 2 for bad usage.\n";

constexpr const char* kUsageLine = "Usage: sfx [OPTION]... [PACKAGE]  (sfx --help tells more)\n";

std::string OwnExecutable() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), std::size_t(n)) : std::string();
}

// The package at its place in file: behind the stub of an installer
// (appended), else at the start.
bool SeekPackage(qor::TFileStream& stream, const std::string& file, bool appended) {
    if (!appended) return true;
    const std::int64_t stub = qor::StubLength(qor::ToHostPath(file));
    if (stream.Size() == stub) return false;
    stream.SetPosition(stub);
    return true;
}

// Runs a read-only look at the package of file: 0 when it succeeds, 1 with
// the reason when the package is missing or cannot be read.
int InspectPackage(const std::string& file, bool appended,
                   const std::function<void(qor::TFileStream&)>& inspect) {
    try {
        qor::TFileStream stream(file, qor::fmOpenRead);
        if (!SeekPackage(stream, file, appended)) {
            std::fprintf(stderr, "sfx: %s carries no package\n", file.c_str());
            return 1;
        }
        inspect(stream);
        return 0;
    } catch (const qor::EPackageDamaged& error) {
        std::fprintf(stderr, "sfx: %s: damaged package: %s\n", file.c_str(), error.what());
    } catch (const qor::EReadError&) {
        std::fprintf(stderr, "sfx: %s: damaged package: it ends inside its header\n", file.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sfx: %s\n", error.what());
    }
    return 1;
}

// The entries as the directory gives them, then the checksums: a listing of
// a package that does not verify ends in the damage and exit status 1.
int List(const std::string& file, bool appended) {
    return InspectPackage(file, appended, [](qor::TFileStream& stream) {
        const qor::TPackageLayout layout = qor::ReadPackageLayout(stream);
        for (const qor::TPackageEntry& entry : layout.Entries)
            std::printf("%12lld  %s\n", static_cast<long long>(entry.Size), qor::PrintableName(entry.Name).c_str());
        std::fflush(stdout);
        qor::VerifyPackage(stream, layout);
    });
}

int Check(const std::string& file, bool appended) {
    bool verified = false;
    const int status = InspectPackage(file, appended, [&](qor::TFileStream& stream) {
        const qor::TPackageLayout layout = qor::CheckPackage(stream);
        verified = layout.Checksum.has_value();
        if (verified)
            std::printf("%s: %zu entries, %lld bytes of data, checksum %s ok\n", file.c_str(), layout.Entries.size(),
                        static_cast<long long>(layout.DataEnd - layout.DataStart), std::string(qor::kChecksumTag).c_str());
        else
            std::fprintf(stderr, "sfx: %s: the package carries no checksum; its %zu entries are all there, but "
                                 "their contents cannot be verified\n", file.c_str(), layout.Entries.size());
    });
    return status != 0 || !verified ? 1 : 0;
}

struct CommandLine {
    std::vector<std::string> packages;
    qor::TUnattendedOptions unattended;
    bool unattendedOptionSeen = false;
    bool list = false;
    bool check = false;
    std::optional<qor::TLanguage> language;
    std::optional<std::string> logFile;
};

int UsageError(const std::string& message) {
    std::fprintf(stderr, "sfx: %s\n%s", message.c_str(), kUsageLine);
    return 2;
}

// "--lang VALUE" or "--lang=VALUE" at args[i]: 0 with i moved past it, else
// the exit code of the usage error.
int ParseLanguage(const std::vector<std::string>& args, std::size_t& i, CommandLine& line) {
    const std::string& arg = args[i];
    const bool inlineValue = arg != "--lang";
    if (!inlineValue && i + 1 >= args.size()) return UsageError("--lang needs a value: en or ru");
    const std::string value = inlineValue ? arg.substr(arg.find('=') + 1) : args[i + 1];
    line.language = qor::ParseLanguageOption(value);
    if (!line.language) return UsageError("--lang takes en or ru, not \"" + value + "\"");
    i += inlineValue ? 1 : 2;
    return 0;
}

// "--log FILE" or "--log=FILE" at args[i]: 0 with i moved past it, else the
// exit code of the usage error.
int ParseLog(const std::vector<std::string>& args, std::size_t& i, CommandLine& line) {
    const std::string& arg = args[i];
    const bool inlineValue = arg != "--log";
    if (!inlineValue && i + 1 >= args.size()) return UsageError("--log needs a file");
    line.logFile = inlineValue ? arg.substr(arg.find('=') + 1) : args[i + 1];
    if (line.logFile->empty()) return UsageError("--log needs a file");
    i += inlineValue ? 1 : 2;
    return 0;
}

// The language asked for on the command line, else by the locale.
qor::TLanguage ChosenLanguage(const CommandLine& line) {
    return line.language.value_or(qor::EnvironmentLanguage([](const char* name) { return std::getenv(name); }));
}

// 0: go on; otherwise the exit code.
int Parse(const std::vector<std::string>& args, CommandLine& line) {
    for (std::size_t i = 0; i < args.size();) {
        const std::string& arg = args[i];
        if (arg == "--help") return std::fputs(kUsage, stdout), -1;
        if (arg == "--version") return std::puts("sfx (QOR Installer) 1.0.0"), -1;
        if (arg == "--list" || arg == "--check") {
            (arg == "--list" ? line.list : line.check) = true;
            ++i;
            continue;
        }
        if (arg == "--no-space-check") {
            line.unattended.SpaceCheck = false;
            ++i;
            continue;
        }
        if (arg == "--lang" || arg.starts_with("--lang=")) {
            if (const int code = ParseLanguage(args, i, line)) return code;
            continue;
        }
        if (arg == "--log" || arg.starts_with("--log=")) {
            if (const int code = ParseLog(args, i, line)) return code;
            continue;
        }
        std::string error;
        if (qor::ParseUnattendedOption(args, i, line.unattended, error)) {
            line.unattendedOptionSeen = line.unattendedOptionSeen || arg.rfind("--silent", 0) != 0;
            if (!error.empty()) return UsageError(error);
            continue;
        }
        if (arg.rfind("--", 0) == 0) return std::fprintf(stderr, "sfx: unknown option %s\n%s", arg.c_str(), kUsage), 2;
        line.packages.push_back(arg);
        ++i;
    }
    if (line.packages.size() > 1) return UsageError("one package file at most; " + line.packages[1] + " is a second");
    if (line.list && line.check) return UsageError("--list and --check go alone");
    if ((line.list || line.check) && (line.unattended.Silent || line.unattendedOptionSeen || line.logFile))
        return UsageError(std::string(line.list ? "--list" : "--check") + " installs nothing: it takes no installing options");
    if (line.unattended.Remove && line.unattended.Modify) return UsageError("--remove and --modify exclude each other");
    if (line.unattendedOptionSeen && !line.unattended.Silent) return UsageError("the unattended options need --silent");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    if (const int code = Parse({argv + 1, argv + argc}, line)) return code < 0 ? 0 : code;
    const std::string exe = OwnExecutable();
    if (line.list) return line.packages.empty() ? List(exe, true) : List(line.packages.front(), false);
    if (line.check) return line.packages.empty() ? Check(exe, true) : Check(line.packages.front(), false);

    // A log that cannot be written stops the run before anything else.
    std::optional<qor::TInstallLog> log;
    if (line.logFile) {
        try {
            log.emplace(*line.logFile);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "sfx: %s\n", error.what());
            return 1;
        }
        log->Line(std::string("start ") + (line.unattended.Silent ? "unattended" : "wizard") + ", installer " + exe);
    }
    qor::TInstallLog* logged = log ? &*log : nullptr;
    // A translation that cannot be loaded leaves the texts Russian.
    qor::UseLanguage(ChosenLanguage(line));
    qor::EnsurePrefix();
    // Unattended runs need no window system at all.
    if (line.unattended.Silent)
        return qor::RunUnattended(line.unattended, exe, line.packages.empty() ? std::string() : line.packages.front(),
                                  logged);
    qor::TApplication app(argc, argv);
    app.SetTitle(qor::kInstallerTitle);
    auto* wizard = app.CreateForm<qor::TSfxForm>(line.packages, exe);
    wizard->SetLog(logged);
    // Nobody would see the splash window without a screen.
    if (QGuiApplication::platformName() != "offscreen") wizard->SetSplash(app.CreateForm<qor::TSplashForm>());
    if (!line.unattended.SpaceCheck) wizard->SkipSpaceCheck();
    app.Run();
    if (log) log->Exit(0);
    return 0;
}
