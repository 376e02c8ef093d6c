/*
 * Finds the suite's files from where a program lies. The program's own link gives its folder, and
 * that folder's parent is taken as the prefix. The longer SuiteFile chooses between installed tree
 * and build path; the shorter one hands it the running program's folder.
 */
#include "platform/win/SuiteFiles.h"

#include <filesystem>

#include "platform/win/Exceptions.h"

namespace qor {

namespace fs = std::filesystem;

namespace {

fs::path InstalledFolder(const fs::path& programFolder, TSuitePlace place) {
    // /opt/q/bin gives /opt/q, hence /opt/q/lib/qor for Helpers; a trailing slash would leave bin
    // in the prefix.
    const fs::path prefix = programFolder.parent_path();
    return place == TSuitePlace::Helpers ? prefix / "lib" / "qor" : prefix / "share" / "qor";
}

}  // namespace

std::string ProgramFile() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) throw Exception("cannot find the running program: " + error.message());
    return program.string();
}

std::string ProgramFolder() { return fs::path(ProgramFile()).parent_path().string(); }

std::string SuiteFile(const std::string& programFolder, TSuitePlace place, const std::string& name,
                      const std::string& buildPath) {
    const fs::path installed = InstalledFolder(programFolder, place);
    std::error_code error;
    const fs::path built = (fs::path(programFolder) / buildPath).lexically_normal();
    // With an error_code these calls do not throw: a folder that cannot be examined counts as
    // absent.
    if (!fs::is_directory(installed, error) && fs::exists(built, error)) return built.string();
    return (installed / name).lexically_normal().string();
}

std::string SuiteFile(TSuitePlace place, const std::string& name, const std::string& buildPath) {
    return SuiteFile(ProgramFolder(), place, name, buildPath);
}

}  // namespace qor
