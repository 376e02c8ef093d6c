// The start of every portable installer: a static program that needs nothing
// of the host but its kernel. What needs no window (--silent, --list,
// --check, --help, --version) it does itself with the installer's core, as
// the wizard program would. For the wizard it checks the package behind
// itself, unpacks the wizard's runtime into a temporary folder of the prefix,
// runs the wizard from there on the package's other entries, and removes the
// folder when the wizard has ended, passing on its arguments, exit status
// and signals.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "installer/Package.h"
#include "installer/TempFolders.h"
#include "platform/win/Paths.h"
#include "platform/win/SuiteFiles.h"
#include "sfx/CommandLine.h"
#include "sfx/ConsoleRun.h"
#include "tools/launcher/CRuntime.h"
#include "tools/launcher/DisplayCheck.h"
#include "tools/launcher/PortablePackage.h"
#include "tools/launcher/RuntimeArchive.h"
#include "tools/launcher/WizardProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoDisplay = "no display: run with --silent for an unattended installation";

// The runtime's folder in the prefix's C:\TEMP, marked as this process's, so
// that an installer started after a kill removes it; removed with all it
// holds when the launcher is done.
class TRuntimeFolder {
public:
    TRuntimeFolder() {
        std::string folder = qor::MakeTempDir();
        while (!folder.empty() && folder.back() == '\\') folder.pop_back();
        host_ = qor::ToHostPath(folder);
        std::ofstream(host_ + "/" + qor::kOwnerMarker, std::ios::binary) << qor::OwnMarker();
    }
    ~TRuntimeFolder() {
        std::error_code error;
        fs::remove_all(host_, error);
    }
    TRuntimeFolder(const TRuntimeFolder&) = delete;
    TRuntimeFolder& operator=(const TRuntimeFolder&) = delete;
    const std::string& Host() const { return host_; }

private:
    std::string host_;
};

std::string XmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The runtime's font first, then whatever the host has; the font's cache
// stays in the runtime instead of the user's cache. Written here because
// fontconfig wants the folders as full paths. Its path.
std::string WriteFontConfig(const std::string& runtime) {
    const std::string fonts = XmlEscaped(runtime + "/fonts");
    const std::string path = runtime + "/fonts/fonts.conf";
    std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\"?>\n"
                                             "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                             "<fontconfig>\n"
                                             "  <cachedir>" << fonts << "/cache</cachedir>\n"
                                             "  <dir>" << fonts << "</dir>\n"
                                             "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                                             "</fontconfig>\n";
    return path;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "sfx: %s\n", message.c_str());
    return 1;
}

int ShowWizard(const std::string& exe, const std::vector<std::string>& args) {
    qor::TFileStream installer(exe, qor::fmOpenRead);
    const std::int64_t stub = qor::StubLength(exe);
    if (installer.Size() <= stub) return Failure(exe + " carries no package");
    installer.SetPosition(stub);
    const qor::TPackageLayout layout = qor::CheckPackage(installer);
    const std::optional<qor::TEntrySpan> runtime = qor::RuntimeSpan(layout);
    if (!runtime) return Failure(exe + " carries no runtime for its wizard");

    qor::EnsurePrefix();
    int status = 0;
    {
        const TRuntimeFolder folder;
        installer.SetPosition(runtime->Offset);
        qor::UnpackRuntime(installer, runtime->Size, folder.Host());
        // A signal meanwhile ends us as it would have, once the folder is gone
        // (a wait status of a signal is its number).
        status = qor::PendingSignal();
        if (status == 0) {
            const std::string package = folder.Host() + "/package";
            qor::WriteWizardPackage(installer, layout, package);
            std::vector<std::string> wizardArgs = args;
            wizardArgs.push_back(package);
            status = qor::RunWizard(qor::WizardCommand(folder.Host(), wizardArgs),
                                    {"FONTCONFIG_FILE=" + WriteFontConfig(folder.Host())});
        }
    }
    qor::ExitLike(status);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    qor::TCommandLine line;
    if (const std::optional<int> code = qor::ParseCommandLine(args, line)) return *code;
    try {
        const std::string exe = qor::ProgramFile();
        if (!qor::NeedsWindow(line)) return qor::RunWithoutWindow(line, exe);
        if (!qor::DisplayProblem().empty()) {
            std::fprintf(stderr, "%s\n", kNoDisplay);
            return 1;
        }
        qor::PassTerminationSignals();
        return ShowWizard(exe, args);
    } catch (const qor::EPackageDamaged& error) {
        return Failure("damaged package: " + std::string(error.what()));
    } catch (const std::exception& error) {
        return Failure(error.what());
    }
}
