/*
 * Settles which kind of installer to make, finds the files it is built from, and tells from a
 * file's package entries which kind it is. QORPACK_LAUNCHER, defined when the build has the
 * launcher, decides both the default kind and whether ToolsFor can serve a portable one.
 */
#include "tools/qorpack/InstallerKind.h"

#include <algorithm>

#include "platform/win/Exceptions.h"
#include "platform/win/SuiteFiles.h"
#include "installer/RuntimeEntry.h"

namespace qor {

std::optional<TRuntimeKind> ParseRuntimeKind(const std::string& text) {
    if (text == "portable") return TRuntimeKind::Portable;
    if (text == "system") return TRuntimeKind::System;
    return std::nullopt;
}

TRuntimeKind DefaultRuntimeKind() {
#ifdef QORPACK_LAUNCHER
    return TRuntimeKind::Portable;
#else
    return TRuntimeKind::System;
#endif
}

namespace {

// One of the files installers are made of, found from qorpack's own place;
// buildPath is where the build writes it, relative to qorpack's folder.
std::string Helper(const std::string& given, const char* name, const char* buildPath) {
    // A path the caller gave wins and is used as it stands; it is not looked up here.
    return given.empty() ? SuiteFile(TSuitePlace::Helpers, name, buildPath) : given;
}

}  // namespace

TInstallerTools ToolsFor(TRuntimeKind kind, const std::string& stub, const std::string& expander) {
    // The third field, the runtime, stays empty: a system installer carries none.
    if (kind == TRuntimeKind::System)
        return {Helper(stub, "sfx-stub", QORPACK_STUB), Helper(expander, "expand.exe", QORPACK_EXPANDER), {}};
#ifdef QORPACK_LAUNCHER
    return {Helper(stub, "qor-launcher-stub", QORPACK_LAUNCHER),
            Helper(expander, "expand-static.exe", QORPACK_STATIC_EXPANDER),
            Helper({}, "qor-runtime.tar.zst", QORPACK_RUNTIME)};
#else
    throw Exception("this build makes no portable installers (sanitizer and fuzzing builds leave the launcher out)");
#endif
}

std::string DescribeKind(std::int64_t offset, const std::vector<TPackageEntry>& entries) {
    // Must come first: a package file has no program in front of it, whatever entries it holds, so
    // the runtime entry decides only for installers.
    if (offset == 0) return "A package file.";
    const auto runtime = std::find_if(entries.begin(), entries.end(),
                                      [](const TPackageEntry& entry) { return entry.Name == kRuntimeEntry; });
    if (runtime == entries.end()) return "An installer for a system runtime: it needs Qt 6 on the machine.";
    return "A portable installer: a static launcher and the wizard's runtime (" + std::to_string(runtime->Size) +
           " bytes compressed); it needs no Qt on the machine.";
}

}  // namespace qor
