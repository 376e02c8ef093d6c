#include "sfx/ConsoleRun.h"

#include <cstdio>
#include <functional>

#include "installer/Package.h"
#include "platform/win/FileStream.h"
#include "platform/win/Paths.h"
#include "sfx/Translator.h"

namespace qor {

namespace {

// The package at its place in file: behind the stub of an installer
// (appended), else at the start.
bool SeekPackage(TFileStream& stream, const std::string& file, bool appended) {
    if (!appended) return true;
    const std::int64_t stub = StubLength(ToHostPath(file));
    if (stream.Size() == stub) return false;
    stream.SetPosition(stub);
    return true;
}

// Runs a read-only look at the package of file: 0 when it succeeds, 1 with
// the reason when the package is missing or cannot be read.
int InspectPackage(const std::string& file, bool appended, const std::function<void(TFileStream&)>& inspect) {
    try {
        TFileStream stream(file, fmOpenRead);
        if (!SeekPackage(stream, file, appended)) {
            std::fprintf(stderr, "sfx: %s carries no package\n", file.c_str());
            return 1;
        }
        inspect(stream);
        return 0;
    } catch (const EPackageDamaged& error) {
        std::fprintf(stderr, "sfx: %s: damaged package: %s\n", file.c_str(), error.what());
    } catch (const EReadError&) {
        std::fprintf(stderr, "sfx: %s: damaged package: it ends inside its header\n", file.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sfx: %s\n", error.what());
    }
    return 1;
}

// The entries as the directory gives them, then the checksums: a listing of
// a package that does not verify ends in the damage and exit status 1.
int List(const std::string& file, bool appended) {
    return InspectPackage(file, appended, [](TFileStream& stream) {
        const TPackageLayout layout = ReadPackageLayout(stream);
        for (const TPackageEntry& entry : layout.Entries)
            std::printf("%12lld  %s\n", static_cast<long long>(entry.Size), PrintableName(entry.Name).c_str());
        std::fflush(stdout);
        VerifyPackage(stream, layout);
    });
}

int Check(const std::string& file, bool appended) {
    bool verified = false;
    const int status = InspectPackage(file, appended, [&](TFileStream& stream) {
        const TPackageLayout layout = CheckPackage(stream);
        verified = layout.Checksum.has_value();
        if (verified)
            std::printf("%s: %zu entries, %lld bytes of data, checksum %s ok\n", file.c_str(), layout.Entries.size(),
                        static_cast<long long>(layout.DataEnd - layout.DataStart), std::string(kChecksumTag).c_str());
        else
            std::fprintf(stderr, "sfx: %s: the package carries no checksum; its %zu entries are all there, but "
                                 "their contents cannot be verified\n", file.c_str(), layout.Entries.size());
    });
    return status != 0 || !verified ? 1 : 0;
}

// The package --list and --check look at: the file given, else the one
// appended to the installer.
int Inspect(const TCommandLine& line, const std::string& exe) {
    const bool appended = line.Packages.empty();
    const std::string& file = appended ? exe : line.Packages.front();
    return line.List ? List(file, appended) : Check(file, appended);
}

}  // namespace

bool StartLog(const TCommandLine& line, const std::string& exe, std::unique_ptr<TInstallLog>& log) {
    if (!line.LogFile) return true;
    try {
        log = std::make_unique<TInstallLog>(*line.LogFile);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sfx: %s\n", error.what());
        return false;
    }
    log->Line(std::string("start ") + (line.Unattended.Silent ? "unattended" : "wizard") + ", installer " + exe);
    return true;
}

int RunWithoutWindow(const TCommandLine& line, const std::string& exe) {
    if (line.List || line.Check) return Inspect(line, exe);
    std::unique_ptr<TInstallLog> log;
    if (!StartLog(line, exe, log)) return 1;
    UseLanguage(ChosenLanguage(line));
    EnsurePrefix();
    return RunUnattended(line.Unattended, exe, line.Packages.empty() ? std::string() : line.Packages.front(),
                         log.get());
}

}  // namespace qor
