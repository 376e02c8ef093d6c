// qor-expand: the expander an installer package carries as "expand.exe".
// It reads an expander script and unpacks the archive the script names into
// the install folder, every file or only the listed ones. Nothing may land
// outside the install folder: such entries are refused, and the rest of the
// archive is still unpacked.

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/win/Paths.h"
#include "installer/ExpanderReport.h"
#include "installer/ExpanderScript.h"
#include "tools/qor-expand/ExpandFailure.h"
#include "tools/qor-expand/DiskWriter.h"
#include "tools/qor-expand/Unpacker.h"

namespace qor {
namespace {

constexpr std::string_view kUsage =
    "Usage: qor-expand SCRIPT\n"
    "       qor-expand --help | --version\n"
    "Unpacks the archive an expander script names into its install folder.\n"
    "The script's lines: a caption, the install folder, the archive, \"0\" to\n"
    "unpack every file or \"1\" to unpack only the listed ones, then with \"1\"\n"
    "the number of listed files and the files, relative to the install folder.\n"
    "Archives: tar (plain, gzip, xz, zstd) and zip. Only files, folders and\n"
    "links that stay inside are unpacked; set-id, sticky and world-writable\n"
    "mode bits are dropped.\n"
    "Standard output gets a line for each file or link put in place, for the\n"
    "installer's log and progress: \"file ARCHIVE-BYTES-READ SIZE NAME\", NAME\n"
    "relative to the install folder with '/' between its parts.\n"
    "Exit status: 0 when everything was unpacked; 1 otherwise (a refused\n"
    "entry, a missing listed file, a write error such as a full disk: a file\n"
    "that could not be written whole is not left behind).\n";

constexpr std::string_view kVersion = "qor-expand (QOR) 1.0.0\n";

// Entries are written relative to the install folder, our working folder.
void EnterInstallFolder(const std::string& folder) {
    const std::string host = ToHostPath(folder);
    std::error_code error;
    std::filesystem::create_directories(host, error);
    if (error || chdir(host.c_str()) != 0)
        throw ExpandFailure("cannot enter the install folder '" + folder + "'");
}

int Expand(const std::string& scriptPath) {
    const TExpanderScript script = ReadExpanderScript(scriptPath);
    const ArchiveReader reader = OpenArchiveFile(ToHostPath(script.Archive), script.Archive);
    EnterInstallFolder(script.InstallFolder);
    // Each line goes out at once: the installer logs and shows it as it comes.
    const auto report = [](std::int64_t archiveBytes, std::int64_t size, const std::string& name) {
        std::fputs(ExpanderReportLine(archiveBytes, size, name).c_str(), stdout);
        std::fflush(stdout);
    };
    return Unpack(reader.get(), script, report) ? 0 : 1;
}

}  // namespace
}  // namespace qor

int main(int argc, char** argv) {
    // Names in archives and scripts are UTF-8, the system code page here.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::cout << qor::kUsage;
        return 0;
    }
    if (first == "--version") {
        std::cout << qor::kVersion;
        return 0;
    }
    if (argc != 2) {
        std::cerr << qor::kUsage;
        return 1;
    }
    qor::EndWithInstaller();
    try {
        return qor::Expand(argv[1]);
    } catch (const qor::ExpandFailure& failure) {
        std::cerr << "qor-expand: " << failure.what() << '\n';
        return 1;
    } catch (const qor::EExpanderScriptError& failure) {
        std::cerr << "qor-expand: " << failure.what() << '\n';
        return 1;
    }
}
