// qorpack: builds installer packages and self-extracting installers, and
// lists what they hold.

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "platform/win/Exceptions.h"
#include "platform/win/FileStream.h"
#include "platform/win/OutputFile.h"
#include "platform/win/SignalCleanup.h"
#include "installer/Package.h"
#include "installer/PackageWriter.h"
#include "tools/qorpack/InstallerKind.h"
#include "tools/qorpack/InstallerWriter.h"
#include "tools/qorpack/ScriptPrinter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "Usage: qorpack COMMAND [OPTION]... ARGUMENT...\n"
    "Builds QOR installer packages and installers, and lists what they hold.\n"
    "\n"
    "Commands:\n"
    "  installer -o OUT --name NAME --from DIR   an installer of a whole folder\n"
    "  installer -o OUT MANIFEST           an installer as a manifest describes it\n"
    "  build -o OUT [--sfx STUB] FILE...   write a package (or an installer) of FILEs\n"
    "  list FILE                           print the entries of a package or installer\n"
    "  show FILE                           print the install script of a script, package\n"
    "                                      or installer readably\n"
    "\n"
    "Run \"qorpack COMMAND --help\" for the details of a command;\n"
    "\"qorpack --version\" shows the version.\n"
    "Exit status: 0 on success, 1 on an error, 2 on wrong usage.\n";

constexpr const char* kBuildUsage =
    "Usage: qorpack build -o OUT [--sfx STUB] FILE...\n"
    "Writes a package holding the FILEs in the order given, each under its base name.\n"
    "\n"
    "  -o, --output OUT   the file to write\n"
    "  --sfx STUB         write an installer: the installer executable STUB with the\n"
    "                     package behind it; OUT gets the run bit\n"
    "  -h, --help         show this help\n"
    "\n"
    "Names must be plain file names without line breaks or NUL, and unique; names\n"
    "that differ only in case collide, as they do in a Windows folder. The package\n"
    "ends with an XXH3-128 checksum, and an installer also with one of its stub,\n"
    "which the installer verifies as it unpacks.\n";

constexpr const char* kInstallerUsage =
    "Usage: qorpack installer -o OUT [OPTION]... --name NAME --from DIR\n"
    "       qorpack installer -o OUT [OPTION]... MANIFEST\n"
    "Makes a self-extracting installer. With --from, every file below DIR is\n"
    "installed under \"Program Files\\NAME\" with the folder's tree and modes, as one\n"
    "feature without a setup-type page. With a MANIFEST (see the README's\n"
    "\"Installer manifest\"), texts, pictures, setup types, features, shortcuts and\n"
    "the licence are as it says. The package records the installed files' size, for\n"
    "the installer's free-space check, and checksums of itself and of the stub. The\n"
    "result is read back before it is kept.\n"
    "\n"
    "  -o, --output OUT      the installer to write (it gets the run bit)\n"
    "  --name NAME           the application's name (with --from)\n"
    "  --from DIR            the folder to install (with --name)\n"
    "  --runtime KIND        portable (the default where the build has it): the\n"
    "                        static launcher and the wizard's runtime, for machines\n"
    "                        without Qt; system: the installer program alone, for\n"
    "                        machines with Qt 6\n"
    "  --sfx STUB            the installer stub: the launcher of a portable installer,\n"
    "                        the installer program of a system one (default: the\n"
    "                        build's, stripped)\n"
    "  --expander PROGRAM    the expander packed as expand.exe (default: the build's,\n"
    "                        stripped; linked statically in a portable installer)\n"
    "  -h, --help            show this help\n";

constexpr const char* kShowUsage =
    "Usage: qorpack show FILE\n"
    "Prints the install script of FILE readably: an install script itself, or the\n"
    "\"install.qis\" of a package or installer, whose entries are listed first. A\n"
    "package whose checksums do not match is shown, then reported damaged (exit 1).\n"
    "\n"
    "  -h, --help   show this help\n";

constexpr const char* kListUsage =
    "Usage: qorpack list FILE\n"
    "Prints the size and name of every entry of FILE, a package file or an installer\n"
    "with a package appended, then verifies its checksums: exit status 1 when they do\n"
    "not match.\n"
    "\n"
    "  -h, --help   show this help\n";

// Both spellings work in place of a command and among the arguments of each command.
bool IsHelp(std::string_view arg) {
    return arg == "-h" || arg == "--help";
}

// Returns the exit status, so that callers can report and leave in one statement. The usage text
// goes to stderr here, while help that was asked for goes to stdout.
int UsageError(const std::string& message, const char* usage) {
    std::fprintf(stderr, "qorpack: %s\n\n%s", message.c_str(), usage);
    return kUsageError;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "qorpack: %s\n", message.c_str());
    return kFailure;
}

// An error said plainly: the file and the system's reason, without the
// library's wording around them.
std::string Plainly(const std::exception& error) {
    // Just the first path of the error is named; when it is empty the system's reason stands
    // alone. The result reads like "dir/file: No such file or directory".
    if (const auto* fsError = dynamic_cast<const fs::filesystem_error*>(&error)) {
        std::string message = fsError->path1().empty() ? "" : fsError->path1().string() + ": ";
        return message + fsError->code().message();
    }
    return error.what();
}

// Host paths from here on: a relative name such as "c:x" stays a file of the
// working folder instead of turning into a drive path.
std::string Absolute(const std::string& path) {
    return fs::absolute(path).string();
}

// An empty string means the option was not given.
struct TBuildOptions {
    std::string Output;
    std::string Stub;
    std::vector<std::string> Files;
};

// The options, or the exit status of a help or usage answer.
std::variant<TBuildOptions, int> ParseBuild(const std::vector<std::string>& args) {
    // One pass over the arguments, checked for completeness at the end. For "-o out.pkg a.txt --
    // -b.txt" the output is out.pkg and the files are a.txt and -b.txt, in that order.
    TBuildOptions options;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "-o" || arg == "--output" || arg == "--sfx";
        // An empty argument counts as a file; testing for it first also keeps arg[0] meaningful.
        // After "--" a leading dash no longer makes an option.
        if (optionsEnd || arg.empty() || arg[0] != '-') {
            options.Files.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (IsHelp(arg)) {
            std::fputs(kBuildUsage, stdout);
            return 0;
        } else if (!takesValue) {
            // A lone "-" ends here as well; it does not stand for standard input.
            return UsageError("unknown option " + arg, kBuildUsage);
        } else if (i + 1 == args.size()) {
            // Checked before the index moves on to the value. The value is taken as it stands,
            // even with a leading dash, and a repeated option replaces the earlier one.
            return UsageError(arg + " needs a value", kBuildUsage);
        } else {
            (arg == "--sfx" ? options.Stub : options.Output) = args[++i];
        }
    }
    // These wait until the loop is done, so that a help option is answered even when the output or
    // the files are missing.
    if (options.Output.empty()) return UsageError("no output file given (-o OUT)", kBuildUsage);
    if (options.Files.empty()) return UsageError("no files to pack", kBuildUsage);
    return options;
}

int Build(const std::vector<std::string>& args) {
    const auto parsed = ParseBuild(args);
    // An int in the variant means that help or a usage error was already printed, and just the
    // status is left to return.
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const TBuildOptions& options = std::get<TBuildOptions>(parsed);
    try {
        qor::WritePackageFile(options.Output, options.Stub, qor::CollectSources(options.Files));
        return 0;
    } catch (const std::exception& error) {
        return Failure(Plainly(error));
    }
}

// The strings hold the options as typed. Compression is derived from Compress and Level once the
// loop has ended.
struct TInstallerOptions {
    std::string Output, Name, From, Manifest, Runtime, Compress, Level;
    qor::TInstallerTools Tools;
    qor::TCompressionChoice Compression;
};

// The choice --compress and --level give, or why they do not go together.
std::variant<qor::TCompressionChoice, std::string> CompressionOf(const std::string& method, const std::string& level) {
    // Starts from the default method, zstd, so a level given alone is measured against zstd's
    // range: 15 passes by itself but is refused together with gzip.
    qor::TCompressionChoice choice;
    if (!method.empty()) {
        const std::optional<qor::TCompression> parsed = qor::ParseCompression(method);
        if (!parsed) return "--compress is zstd, xz, gzip or none, not " + method;
        choice.Method = *parsed;
    }
    // Leaves Level unset, which the archive writer takes as the method's own default.
    if (level.empty()) return choice;
    int number = 0;
    const char* end = level.data() + level.size();
    // The whole text must be the number: for "9x" the conversion stops at the x, short of the end,
    // and the level is refused.
    if (std::from_chars(level.data(), end, number).ptr != end) return "--level takes a number, not " + level;
    // An empty answer means that the level suits. Otherwise the message joins both parts, as in
    // "--level 15: gzip levels go from 1 to 9".
    if (const std::string problem = qor::CompressionLevelProblem(choice.Method, number); !problem.empty())
        return "--level " + level + ": " + problem;
    choice.Level = number;
    return choice;
}

// The options, or the exit status of a help or usage answer.
std::variant<TInstallerOptions, int> ParseInstaller(const std::vector<std::string>& args) {
    TInstallerOptions options;
    // Maps each spelling to the string it fills; "-o" and "--output" share one. The pointers lead
    // into the local options, so that object must stay in place until the loop is done.
    const std::vector<std::pair<std::string, std::string*>> valued = {
        {"-o", &options.Output},         {"--output", &options.Output}, {"--name", &options.Name},
        {"--from", &options.From},       {"--sfx", &options.Tools.Stub}, {"--expander", &options.Tools.Expander},
        {"--runtime", &options.Runtime}, {"--compress", &options.Compress}, {"--level", &options.Level},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The comma drops the result of fputs and returns 0, which becomes the variant's exit
        // status.
        if (IsHelp(arg)) return std::fputs(kInstallerUsage, stdout), 0;
        const auto option = std::find_if(valued.begin(), valued.end(), [&](const auto& v) { return v.first == arg; });
        if (option != valued.end()) {
            // As in ParseBuild, the next argument is the value whatever it looks like, and the
            // last of several wins.
            if (i + 1 == args.size()) return UsageError(arg + " needs a value", kInstallerUsage);
            *option->second = args[++i];
        } else if (arg.starts_with("-")) {
            // There is no "--" to end the options here, so a manifest whose name starts with a
            // dash needs a path such as "./-m".
            return UsageError("unknown option " + arg, kInstallerUsage);
        } else if (options.Manifest.empty()) {
            options.Manifest = arg;
        } else {
            return UsageError("one manifest only", kInstallerUsage);
        }
    }
    if (options.Output.empty()) return UsageError("no output file given (-o OUT)", kInstallerUsage);
    // Either option alone selects the folder form, so that a forgotten partner is reported as
    // such. The tests below then leave two cases: both options and no manifest, or a manifest and
    // neither option.
    const bool folder = !options.Name.empty() || !options.From.empty();
    if (folder && !options.Manifest.empty()) return UsageError("give either --name and --from or a manifest", kInstallerUsage);
    if (folder && (options.Name.empty() || options.From.empty()))
        return UsageError("--name and --from go together", kInstallerUsage);
    if (!folder && options.Manifest.empty()) return UsageError("give --name and --from, or a manifest", kInstallerUsage);
    // Installer parses this name again and uses the result unchecked; this test is what allows it.
    if (!options.Runtime.empty() && !qor::ParseRuntimeKind(options.Runtime))
        return UsageError("--runtime is portable or system, not " + options.Runtime, kInstallerUsage);
    // Evaluated after the loop because the options may come in any order, and the level cannot be
    // judged before the method is known.
    const auto compression = CompressionOf(options.Compress, options.Level);
    if (const auto* problem = std::get_if<std::string>(&compression)) return UsageError(*problem, kInstallerUsage);
    options.Compression = std::get<qor::TCompressionChoice>(compression);
    return options;
}

int Installer(const std::vector<std::string>& args) {
    const auto parsed = ParseInstaller(args);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const TInstallerOptions& options = std::get<TInstallerOptions>(parsed);
    try {
        // ParseInstaller has made sure that exactly one form was given, so an empty manifest means
        // name and folder are both there. Host paths are made absolute before they are handed on.
        const qor::TInstallerPlan plan = options.Manifest.empty()
                                             ? qor::PlanFolder(options.Name, Absolute(options.From), options.Compression)
                                             : qor::ReadManifest(Absolute(options.Manifest), options.Compression);
        // An empty Runtime asks for the build's default kind; any other text has passed the parser
        // once already.
        const qor::TRuntimeKind kind =
            options.Runtime.empty() ? qor::DefaultRuntimeKind() : *qor::ParseRuntimeKind(options.Runtime);
        qor::WriteInstaller(plan, qor::ToolsFor(kind, options.Tools.Stub, options.Tools.Expander), options.Output);
        // Comes after the writing, so the line appears just for an installer that was finished. An
        // exception skips it and ends with status 1.
        std::printf("%s: installer of \"%s\", %zu files in %zu features\n", options.Output.c_str(),
                    plan.Script.AppName.c_str(), plan.Payload.size(), plan.Script.Features.size());
        return 0;
    } catch (const std::exception& error) {
        return Failure(Plainly(error));
    }
}

// What of the package's checksums does not match; none when all do.
std::optional<std::string> Damage(qor::TFileStream& file, const qor::TPackageLayout& layout) {
    // Turns a checksum mismatch alone into text, which lets the callers show the contents first
    // and report the damage afterwards. Other errors, such as failed reads, pass through to the
    // caller's handlers.
    try {
        qor::VerifyPackage(file, layout);
        return std::nullopt;
    } catch (const qor::EPackageDamaged& error) {
        return error.what();
    }
}

void PrintEntry(const qor::TPackageEntry& entry) {
    // The cast matches the argument to the format's long long, whatever type the size has. Sizes
    // are set flush right in 12 columns, and names go through PrintableName before they reach the
    // terminal.
    std::printf("%12lld  %s\n", static_cast<long long>(entry.Size), qor::PrintableName(entry.Name).c_str());
}

int List(const std::vector<std::string>& args) {
    if (args.size() == 1 && IsHelp(args[0])) return std::fputs(kListUsage, stdout), 0;
    if (args.size() != 1) return UsageError("list takes one file", kListUsage);
    const std::string& path = args[0];
    try {
        // The absolute path is for the file access; the messages below name the file as the user
        // typed it.
        qor::RequireRegularInput(Absolute(path), path);
        qor::TFileStream file(Absolute(path), qor::fmOpenRead);
        const std::optional<std::int64_t> offset = qor::PackageOffset(file);
        if (!offset) return Failure(path + ": neither a package nor an installer with a package");
        // An installer has its stub in front of the package, so reading the layout has to begin at
        // the offset found.
        file.SetPosition(*offset);
        const qor::TPackageLayout layout = qor::ReadPackageLayout(file);
        for (const qor::TPackageEntry& entry : layout.Entries) PrintEntry(entry);
        // Pushes the entries out before anything goes to stderr, so that a damage report follows
        // the list when both streams share a terminal or a file.
        std::fflush(stdout);
        if (const std::optional<std::string> damage = Damage(file, layout))
            return Failure(path + ": damaged package: " + *damage);
        return 0;
    } catch (const qor::EFOpenError&) {
        // The handlers are tried from top to bottom, so the particular errors must stand before
        // std::exception, which would take them with a less fitting text.
        return Failure("cannot open " + path);
    } catch (const qor::EPackageDamaged& error) {
        return Failure(path + ": damaged package: " + error.what());
    } catch (const qor::EReadError&) {
        // Running out of bytes while the layout is read is reported as damage, not as a failed
        // read.
        return Failure(path + ": damaged package: it ends inside its header");
    } catch (const qor::EInputRefused& error) {
        // This message is printed without the path in front, unlike the ones around it.
        return Failure(error.what());
    } catch (const std::exception& error) {
        return Failure(path + ": " + Plainly(error));
    }
}

// A package or installer: its entries, then its script; else a script file.
// A package whose checksums do not match is shown, then reported damaged.
int Show(const std::vector<std::string>& args) {
    if (args.size() == 1 && IsHelp(args[0])) return std::fputs(kShowUsage, stdout), 0;
    if (args.size() != 1) return UsageError("show takes one file", kShowUsage);
    const std::string path = Absolute(args[0]);
    try {
        qor::RequireRegularInput(path, args[0]);
        // Both outlive the inner block: the script may come from either source, and the damage is
        // reported after the script is shown.
        std::optional<qor::TInstallScript> script;
        std::optional<std::string> damage;
        {
            // The block closes this stream before a file without a package is read again as a
            // plain script.
            qor::TFileStream file(path, qor::fmOpenRead);
            if (const std::optional<std::int64_t> offset = qor::PackageOffset(file)) {
                file.SetPosition(*offset);
                const qor::TPackageLayout layout = qor::ReadPackageLayout(file);
                std::printf("%s\n\nPackage entries:\n", qor::DescribeKind(*offset, layout.Entries).c_str());
                for (const qor::TPackageEntry& entry : layout.Entries) PrintEntry(entry);
                // Kept for the end instead of returned, since a damaged package may still have a
                // script worth seeing.
                damage = Damage(file, layout);
                script = qor::ReadPackedScript(path);
                // A package that lacks a script ends here, so the attempt to read the file as a
                // script below is left to files in which no package was found.
                if (!script) return Failure(args[0] + ": the package carries no install.qis");
                std::printf("\n");
            }
        }
        if (!script) script = qor::ReadScriptFile(path);
        if (!script) return Failure(args[0] + ": neither a package, an installer nor an install script");
        // Written with fputs, not as a format, so percent signs in a script's texts come out as
        // they are.
        std::fputs(qor::DescribeInstallScript(*script).c_str(), stdout);
        std::fflush(stdout);
        // The flush above puts the description ahead of this report. The status is 1 for a damaged
        // package even though its script was printed.
        return damage ? Failure(args[0] + ": damaged package: " + *damage) : 0;
    } catch (const qor::EInputRefused& error) {
        return Failure(error.what());
    } catch (const qor::EFOpenError&) {
        return Failure("cannot open " + args[0]);
    } catch (const std::exception& error) {
        return Failure(args[0] + ": " + Plainly(error));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Names in archives are UTF-8, the system code page here.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
    // A stopped run leaves no temporary file beside its output, no folder
    // in the temporary folder.
    qor::RemoveTemporariesOnSignals();
    // Skips the program and the command names: "qorpack list a.pkg" has argc 3 and leaves just
    // a.pkg. The minimum keeps the start from passing the end when there is no command, which
    // gives an empty list.
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    // Looks at the first argument alone; in "qorpack build --help" the option is left to the
    // command's own parser.
    if (IsHelp(command)) return std::fputs(kUsage, stdout), 0;
    if (command == "--version") return std::puts("qorpack (QOR) 1.0.0"), 0;
    if (command == "build") return Build(args);
    if (command == "list") return List(args);
    if (command == "installer") return Installer(args);
    if (command == "show") return Show(args);
    // An empty command covers both a missing argument and one given as an empty string. Either way
    // the general usage is shown and the status is 2.
    return UsageError(command.empty() ? "no command given" : "unknown command " + command, kUsage);
}
