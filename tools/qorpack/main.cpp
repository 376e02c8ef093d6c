// qorpack: builds installer packages and self-extracting installers, and
// lists what they hold.

#include <algorithm>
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
#include "installer/Package.h"
#include "installer/PackageWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "Usage: qorpack COMMAND [OPTION]... ARGUMENT...\n"
    "Builds QOR installer packages and installers, and lists what they hold.\n"
    "\n"
    "Commands:\n"
    "  build -o OUT [--sfx STUB] FILE...   write a package (or an installer) of FILEs\n"
    "  list FILE                           print the entries of a package or installer\n"
    "\n"
    "Run \"qorpack COMMAND --help\" for the details of a command.\n"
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
    "that differ only in case collide, as they do in a Windows folder.\n";

constexpr const char* kListUsage =
    "Usage: qorpack list FILE\n"
    "Prints the size and name of every entry of FILE, a package file or an installer\n"
    "with a package appended.\n"
    "\n"
    "  -h, --help   show this help\n";

bool IsHelp(std::string_view arg) {
    return arg == "-h" || arg == "--help";
}

int UsageError(const std::string& message, const char* usage) {
    std::fprintf(stderr, "qorpack: %s\n\n%s", message.c_str(), usage);
    return kUsageError;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "qorpack: %s\n", message.c_str());
    return kFailure;
}

// Host paths from here on: a relative name such as "c:x" stays a file of the
// working folder instead of turning into a drive path.
std::string Absolute(const std::string& path) {
    return fs::absolute(path).string();
}

struct TBuildOptions {
    std::string Output;
    std::string Stub;
    std::vector<std::string> Files;
};

// The options, or the exit status of a help or usage answer.
std::variant<TBuildOptions, int> ParseBuild(const std::vector<std::string>& args) {
    TBuildOptions options;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "-o" || arg == "--output" || arg == "--sfx";
        if (optionsEnd || arg.empty() || arg[0] != '-') {
            options.Files.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (IsHelp(arg)) {
            std::fputs(kBuildUsage, stdout);
            return 0;
        } else if (!takesValue) {
            return UsageError("unknown option " + arg, kBuildUsage);
        } else if (i + 1 == args.size()) {
            return UsageError(arg + " needs a value", kBuildUsage);
        } else {
            (arg == "--sfx" ? options.Stub : options.Output) = args[++i];
        }
    }
    if (options.Output.empty()) return UsageError("no output file given (-o OUT)", kBuildUsage);
    if (options.Files.empty()) return UsageError("no files to pack", kBuildUsage);
    return options;
}

// Writing OUT truncates it first; it must not be one of the files read.
void CheckOutputIsNoInput(const TBuildOptions& options) {
    std::error_code ec;
    std::vector<std::string> inputs = options.Files;
    if (!options.Stub.empty()) inputs.push_back(options.Stub);
    for (const std::string& input : inputs)
        if (fs::equivalent(input, options.Output, ec))
            throw qor::Exception(options.Output + " is also an input");
}

// Removes a half-written output unless the build completes.
class TPartialOutput {
public:
    explicit TPartialOutput(std::string path) : path_(std::move(path)) {}
    ~TPartialOutput() {
        std::error_code ec;
        if (!kept_) fs::remove(path_, ec);
    }
    TPartialOutput(const TPartialOutput&) = delete;
    TPartialOutput& operator=(const TPartialOutput&) = delete;
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

void WriteStubAndPackage(qor::TFileStream& out, const TBuildOptions& options,
                         const std::vector<qor::TPackageSource>& sources) {
    if (!options.Stub.empty()) {
        qor::TFileStream stub(Absolute(options.Stub), qor::fmOpenRead);
        out.CopyFrom(stub, stub.Size());
    }
    qor::WritePackage(out, sources);
}

// The installer looks for its package at the end of its ELF image; a stub
// that is no ELF executable, or carries data behind its image already,
// would never find it.
void CheckInstaller(const TBuildOptions& options) {
    const std::int64_t stubSize = static_cast<std::int64_t>(fs::file_size(Absolute(options.Stub)));
    if (qor::StubLength(Absolute(options.Output)) != stubSize)
        throw qor::Exception(options.Stub +
                             ": no ELF executable ending where its image ends; an installer made "
                             "from it would not find its package");
    fs::permissions(Absolute(options.Output),
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
}

int Build(const std::vector<std::string>& args) {
    const auto parsed = ParseBuild(args);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const TBuildOptions& options = std::get<TBuildOptions>(parsed);
    try {
        CheckOutputIsNoInput(options);
        const std::vector<qor::TPackageSource> sources = qor::CollectSources(options.Files);
        qor::TFileStream out(Absolute(options.Output), qor::fmCreate);
        TPartialOutput partial(out.FileName());
        WriteStubAndPackage(out, options, sources);
        if (!options.Stub.empty()) CheckInstaller(options);
        partial.Keep();
        return 0;
    } catch (const std::exception& error) {
        return Failure(error.what());
    }
}

bool HasMagicAt(qor::TFileStream& file, std::int64_t offset) {
    const auto size = static_cast<std::int64_t>(qor::kPackageMagic.size());
    if (offset + size > file.Size()) return false;
    std::string magic(qor::kPackageMagic.size(), '\0');
    file.SetPosition(offset);
    file.ReadBuffer(magic.data(), magic.size());
    return magic == qor::kPackageMagic;
}

// Where the package starts: a package file at 0, an installer behind its stub.
std::optional<std::int64_t> PackageOffset(qor::TFileStream& file) {
    if (HasMagicAt(file, 0)) return 0;
    const std::int64_t stub = qor::StubLength(file.FileName());
    if (stub < file.Size() && HasMagicAt(file, stub)) return stub;
    return std::nullopt;
}

std::vector<qor::TPackageEntry> ReadListing(qor::TFileStream& file) {
    std::vector<qor::TPackageEntry> entries = qor::ReadPackageDirectory(file);
    std::int64_t total = 0;
    for (const qor::TPackageEntry& entry : entries) total += entry.Size;
    const std::int64_t left = file.Size() - file.Position();
    if (total > left)
        throw qor::EPackageDamaged("its entries need " + std::to_string(total) + " bytes of data, " +
                                   std::to_string(left) + " follow");
    return entries;
}

int List(const std::vector<std::string>& args) {
    if (args.size() == 1 && IsHelp(args[0])) return std::fputs(kListUsage, stdout), 0;
    if (args.size() != 1) return UsageError("list takes one file", kListUsage);
    const std::string& path = args[0];
    try {
        qor::TFileStream file(Absolute(path), qor::fmOpenRead);
        const std::optional<std::int64_t> offset = PackageOffset(file);
        if (!offset) return Failure(path + ": neither a package nor an installer with a package");
        file.SetPosition(*offset);
        for (const qor::TPackageEntry& entry : ReadListing(file))
            std::printf("%12lld  %s\n", static_cast<long long>(entry.Size), entry.Name.c_str());
        return 0;
    } catch (const qor::EFOpenError&) {
        return Failure("cannot open " + path);
    } catch (const qor::EPackageDamaged& error) {
        return Failure(path + ": damaged package: " + error.what());
    } catch (const qor::EReadError&) {
        return Failure(path + ": damaged package: it ends inside its header");
    } catch (const std::exception& error) {
        return Failure(path + ": " + error.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    if (IsHelp(command)) return std::fputs(kUsage, stdout), 0;
    if (command == "build") return Build(args);
    if (command == "list") return List(args);
    return UsageError(command.empty() ? "no command given" : "unknown command " + command, kUsage);
}
