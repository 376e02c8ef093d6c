/*
 * Reads the arguments from left to right in one pass, filling a TCommandLine, and judges how the
 * options go together only when all are read, so their order does not matter to those rules. The
 * index i is the shared cursor: ParseCommandLine hands it by reference to the option parsers, and
 * the loop relies on them to move it past what they accept. A returned number ends the run with
 * that exit status, and none lets it go on. NeedsWindow and ChosenLanguage then answer from the
 * filled line alone, apart from the environment.
 */
#include "sfx/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace qor {

namespace {

// Written by hand, not built from the parsers: an option added to or changed in ParseOwnOption or
// ParseUnattendedOption has to be changed here too.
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
    "A portable installer runs the unattended options, --list and --check without\n"
    "any library of the system; only its wizard needs a display.\n"
    "Exit status: 0 on success, 1 when the installation failed (or, for --check, the\n"
    "package is damaged or carries no checksum), 2 for bad usage.\n";

constexpr const char* kUsageLine = "Usage: sfx [OPTION]... [PACKAGE]  (sfx --help tells more)\n";

// Returns the exit status so that a caller can report and leave in one statement. It ends the
// message's line itself, so messages come without a newline.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "sfx: %s\n%s", message.c_str(), kUsageLine);
    return 2;
}

// The value of the option NAME at args[i], given as "NAME VALUE" or
// "NAME=VALUE", with i moved past it; none when it is missing.
std::optional<std::string> TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name) {
    const std::string& arg = args[i];
    // Needs an argument that IsOption accepted for the same name, since the "=" form is cut by
    // length: "--lang=en" drops 6 + 1 characters and leaves "en". "--lang=" yields an empty value,
    // not none.
    if (arg != name) {
        i += 1;
        return arg.substr(name.size() + 1);
    }
    // As the last argument the option has no value; i stays put, so the caller must report an
    // error or the loop would meet the same argument again.
    if (i + 1 >= args.size()) return std::nullopt;
    i += 2;
    return args[i - 1];
}

// The "=" is part of the test, so "--language" is not mistaken for --lang.
bool IsOption(const std::string& arg, const std::string& name) {
    return arg == name || arg.starts_with(name + "=");
}

// Takes the installer's own option at args[i] (not an unattended one) into
// line, moving i past what it used. False when args[i] is none of them;
// error is set when its value is missing or bad.
bool ParseOwnOption(const std::vector<std::string>& args, std::size_t& i, TCommandLine& line, std::string& error) {
    const std::string& arg = args[i];
    // These take no value and must match whole: "--list=x" is not accepted here.
    const std::pair<const char*, bool*> flags[] = {{"--list", &line.List}, {"--check", &line.Check}};
    for (const auto& [name, flag] : flags)
        if (arg == name) {
            *flag = true;
            ++i;
            return true;
        }
    // Kept among the unattended settings but not counted in UnattendedOptionSeen, so a wizard run
    // may use it without --silent.
    if (arg == "--no-space-check") {
        line.Unattended.SpaceCheck = false;
        ++i;
        return true;
    }
    if (IsOption(arg, "--lang")) {
        const std::optional<std::string> value = TakeValue(args, i, "--lang");
        if (!value) error = "--lang needs a value: en or ru";
        else if (!(line.Language = ParseLanguageOption(*value))) error = "--lang takes en or ru, not \"" + *value + "\"";
        // True even with an error set: the argument was recognised, and the caller has to look at
        // error before going on.
        return true;
    }
    if (IsOption(arg, "--log")) {
        line.LogFile = TakeValue(args, i, "--log");
        // "--log=" gives an empty name, which is refused like a missing one.
        if (!line.LogFile || line.LogFile->empty()) error = "--log needs a file";
        return true;
    }
    return false;
}

// The rules between the options, once all are read.
std::optional<int> CheckCombination(const TCommandLine& line) {
    if (line.Packages.size() > 1) return UsageError("one package file at most; " + line.Packages[1] + " is a second");
    if (line.List && line.Check) return UsageError("--list and --check go alone");
    // Stands before the --silent rule, so "--list" with an unattended option is told that it
    // installs nothing, not that --silent is needed. --lang and --no-space-check pass.
    if ((line.List || line.Check) && (line.Unattended.Silent || line.UnattendedOptionSeen || line.LogFile))
        return UsageError(std::string(line.List ? "--list" : "--check") + " installs nothing: it takes no installing options");
    if (line.Unattended.Remove && line.Unattended.Modify) return UsageError("--remove and --modify exclude each other");
    if (line.UnattendedOptionSeen && !line.Unattended.Silent) return UsageError("the unattended options need --silent");
    return std::nullopt;
}

}  // namespace

std::optional<int> ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line) {
    for (std::size_t i = 0; i < args.size();) {
        const std::string& arg = args[i];
        // Acts as soon as it is reached: "--help --bogus" prints the help and gives 0, while
        // "--bogus --help" stops at the unknown option with 2. The combination rules are not
        // applied.
        if (arg == "--help") return std::fputs(kUsage, stdout), 0;
        if (arg == "--version") return std::puts("sfx (QOR Installer) 1.0.0"), 0;
        std::string error;
        if (ParseOwnOption(args, i, line, error)) {
            if (!error.empty()) return UsageError(error);
            continue;
        }
        if (ParseUnattendedOption(args, i, line.Unattended, error)) {
            // arg still refers to the option just taken although i has moved on, because it was
            // bound before the call. The flag stays set once any option but --silent was seen.
            line.UnattendedOptionSeen = line.UnattendedOptionSeen || !arg.starts_with("--silent");
            if (!error.empty()) return UsageError(error);
            continue;
        }
        // Reached only when both parsers declined. Just the double dash marks an option, so "-x"
        // is taken as a package file.
        if (arg.starts_with("--")) return std::fprintf(stderr, "sfx: unknown option %s\n%s", arg.c_str(), kUsage), 2;
        // Further packages are collected too; CheckCombination refuses the second by name.
        line.Packages.push_back(arg);
        ++i;
    }
    return CheckCombination(line);
}

bool NeedsWindow(const TCommandLine& line) { return !line.List && !line.Check && !line.Unattended.Silent; }

// value_or evaluates its argument first, so the environment is looked up even when --lang decides.
TLanguage ChosenLanguage(const TCommandLine& line) {
    return line.Language.value_or(EnvironmentLanguage([](const char* name) { return std::getenv(name); }));
}

}  // namespace qor
