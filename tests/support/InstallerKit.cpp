/*
 * Builds install scripts and archives for tests, runs outside programs and reads back what an
 * installation left behind. One ScriptSpec feeds both sides: ScriptOf turns it into the script
 * model, and ListedFiles draws from it the names that MakeArchive can stage and pack. RunProgram
 * carries the outside work, with EnvironmentWith and Pointers preparing what the child receives;
 * tar and lnkinfo are run through it. The registry readers open keys below HKEY_CLASSES_ROOT and
 * share IsMadeFolderValue to tell folder entries from the rest. A missing key gives an empty
 * result, while a child that cannot be started or a failed tar throws.
 */
#include "tests/support/InstallerKit.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "installer/InstallScript.h"
#include "platform/win/Registry.h"
#include "tests/support/TempPrefix.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fs = std::filesystem;

namespace qor::test {

namespace {

// The parent key of all records, relative to HKEY_CLASSES_ROOT; a record's own key adds a
// backslash and the application's name.
constexpr const char* kInstalledApps = "Qor Installer\\Installed Apps";

// Names the engine would refuse stay out of archives: tar could not hold them sensibly anyway.
bool Inside(const std::string& name) {
    // Refuses empty and absolute names, drive letters and any "..", even inside a name: "a..b.txt"
    // is left out too.
    return !name.empty() && name.front() != '\\' && name.front() != '/' && name.find(':') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Only for paths on the host: "bin\tool.exe" becomes "bin/tool.exe". ContentOf still gets the name
// with backslashes.
std::string HostRelative(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

using File = std::unique_ptr<FILE, decltype(&std::fclose)>;

// The child wrote through a duplicate of this descriptor, which shares its file position, so
// reading has to start with a rewind. Appending by count keeps zero bytes in the output.
std::string Slurp(FILE* file) {
    std::string bytes;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    return bytes;
}

// An integer 5 reads "dword:5"; other types give their string as it is.
std::string ValueText(const TRegValue& value) {
    return value.Type == rdInteger ? "dword:" + std::to_string(value.Integer) : value.String;
}

}  // namespace

TInstallScript ScriptOf(const ScriptSpec& spec) {
    TInstallScript script;
    script.AppName = spec.AppName;
    script.InfoLines = {"Installs " + spec.AppName + "."};
    script.Caption = spec.AppName + " Setup";
    script.WelcomeLines = {"Welcome."};
    script.ArchiveName = spec.Archive;
    script.SetupTypes = SetupTypesOf(spec.SetupTypes);
    script.ShortcutGroup = spec.Group;
    for (const FeatureSpec& feature : spec.Features) {
        // The reference stays valid because no further feature is added until its shortcuts are
        // in.
        TFeature& added = script.Features.emplace_back(TFeature{feature.Name, feature.Files, {}});
        for (const ShortcutSpec& shortcut : feature.Shortcuts)
            added.Shortcuts.push_back({shortcut.Name, shortcut.Target, shortcut.Description});
    }
    // Only the lists the setup types carry are written.
    script.NormalFeatures = spec.Normal;
    // The setup types must be set by now, since they decide which lists are filled. A list given
    // in the spec for a type not offered is dropped without a word.
    if (OffersMinimal(script.SetupTypes)) script.MinimalFeatures = spec.Minimal;
    if (OffersCustom(script.SetupTypes)) {
        script.CustomDefaults = spec.CustomDefaults;
        script.MandatoryFeatures = spec.Mandatory;
    }
    // The flag follows from the text, so a spec asks for a licence page just by giving lines.
    script.HasLicense = !spec.License.empty();
    script.LicenseLines = spec.License;
    script.InstallFolder = spec.Folder;
    return script;
}

std::string ScriptText(const ScriptSpec& spec) { return InstallScriptText(ScriptOf(spec)); }

// A file shared by several features appears once, at its first place. Names are compared exactly,
// so two spellings that differ in case both stay.
std::vector<std::string> ListedFiles(const ScriptSpec& spec) {
    std::vector<std::string> files;
    for (const FeatureSpec& feature : spec.Features)
        for (const std::string& file : feature.Files)
            if (Inside(file) && std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    return files;
}

std::string ContentOf(const std::string& relative) { return "content of " + relative + "\n"; }

void MakeArchive(const std::string& stageHostDir, const std::string& archiveHostPath,
                 const std::vector<std::string>& files) {
    // The stage is not emptied, and whatever already lies in it is packed too: use a fresh folder
    // for each archive.
    fs::create_directories(stageHostDir);
    for (const std::string& file : files) WriteFile(stageHostDir + "/" + HostRelative(file), ContentOf(file));
    fs::create_directories(fs::path(archiveHostPath).parent_path());
    const bool gzip = archiveHostPath.ends_with(".gz");
    // With -C and "." the archive holds names relative to the stage. "app.tar.gz" is compressed,
    // "app.tgz" would not be.
    const RunResult tar = RunProgram({"tar", gzip ? "-czf" : "-cf", archiveHostPath, "-C", stageHostDir, "."});
    if (tar.Status != 0) throw std::runtime_error("tar failed: " + tar.Err);
}

void WriteExpanderThatWaits(const std::string& path, const std::string& expanderBin) {
    // The path goes into the script unquoted, so it must hold no spaces or shell characters. If
    // the expander fails, the script ends with 9 and $STARTED does not appear. The pid is written
    // to a second file and then renamed, so a test polling for $STARTED cannot find it still
    // empty.
    WriteFile(path, "#!/bin/sh\n" + expanderBin + " \"$@\" || exit 9\n" +
                        "echo $$ > \"$STARTED.new\"; mv \"$STARTED.new\" \"$STARTED\"\n"
                        "while [ ! -e \"$GO\" ]; do sleep 0.05; done\n");
    // The script is started as a program, so its owner needs the right to execute it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& replaced) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // Drops the old entry of each replaced variable, so that no name is passed twice. From
        // "PATH=/bin" the part before the first "=" is compared.
        if (!replaced.contains(text.substr(0, text.find('=')))) entries.push_back(text);
    }
    for (const auto& [name, value] : replaced) entries.push_back(name + "=" + value);
    return entries;
}

// The pointers lead into the strings' own buffers: keep the vector alive and unchanged for as long
// as they are used.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// 600 rounds of 50 ms make the 30 seconds; the time the condition itself takes comes on top. It is
// tested before the first sleep, so one that already holds costs no wait.
bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 600; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

RunResult RunProgram(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment) {
    // Files instead of pipes: a child can write any amount without blocking on a full pipe while
    // we wait for it to end.
    File out(std::tmpfile(), std::fclose), err(std::tmpfile(), std::fclose);
    if (!out || !err) throw std::runtime_error("no temporary file for a child's output");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(out.get()), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(err.get()), STDERR_FILENO);
    // Named copies, because argv and envp point into them until the child has been started.
    std::vector<std::string> args = arguments, env = EnvironmentWith(environment);
    const std::vector<char*> argv = Pointers(args), envp = Pointers(env);
    pid_t pid = -1;
    // The error comes back as the result, not in errno. There must be at least one argument, since
    // argv[0] names the program.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
    int status = 0;
    // A signal can interrupt the wait while the child still runs; only other errors count as
    // losing it.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("lost the child " + arguments[0]);
    RunResult result;
    // A child killed by signal 9 gives 128 + 9 = 137, as a shell would report it.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Out = Slurp(out.get());
    result.Err = Slurp(err.get());
    return result;
}

std::optional<LinkInfo> ReadLink(const std::string& hostPath) {
    const RunResult lnkinfo = RunProgram({"lnkinfo", hostPath});
    if (lnkinfo.Status != 0) return std::nullopt;
    // Lines such as "\tLocal path\t\t\t: C:\App\tool.exe".
    auto field = [&](const std::string& label) -> std::optional<std::string> {
        std::istringstream lines(lnkinfo.Out);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t start = line.find_first_not_of('\t');
            // Looks for a colon followed by a space, so the one in "C:\App" is not taken for the
            // separator.
            const std::size_t colon = line.find(": ");
            if (start == std::string::npos || colon == std::string::npos) continue;
            std::string name = line.substr(start, colon - start);
            // Removes the tabs that pad the label before the colon; "Local path" would not match
            // with them.
            name.erase(name.find_last_not_of(" \t") + 1);
            if (name == label) return line.substr(colon + 2);
        }
        return std::nullopt;
    };
    const std::optional<std::string> path = field("Local path");
    if (!path) return std::nullopt;
    // A shortcut without a description is still valid and gets an empty one; without a local path
    // there is no result.
    return LinkInfo{*path, field("Description").value_or("")};
}

std::optional<RecordValues> ReadRecord(const std::string& appName) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    if (!registry.OpenKeyReadOnly(std::string(kInstalledApps) + "\\" + appName)) return std::nullopt;
    RecordValues values;
    // A record holding nothing but folder entries gives an empty list, which differs from the
    // empty optional of a missing key.
    for (const TRegValue& value : registry.Values())
        if (!IsMadeFolderValue(value.Name)) values.emplace_back(value.Name, ValueText(value));
    return values;
}

bool IsMadeFolderValue(const std::string& name) { return name.starts_with("CreatedFolder"); }

std::vector<std::string> MadeFolders(const std::string& appName) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    std::vector<std::string> folders;
    if (!registry.OpenKeyReadOnly(std::string(kInstalledApps) + "\\" + appName)) return folders;
    // Takes strings only: an entry of another type under this name shows up neither here nor in
    // ReadRecord.
    for (const TRegValue& value : registry.Values())
        if (IsMadeFolderValue(value.Name) && value.Type == rdString) folders.push_back(value.String);
    return folders;
}

std::optional<std::pair<std::vector<std::string>, RecordValues>> ReadInstalledApps() {
    TRegistry registry;
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    if (!registry.OpenKeyReadOnly(kInstalledApps)) return std::nullopt;
    RecordValues values;
    for (const TRegValue& value : registry.Values()) values.emplace_back(value.Name, ValueText(value));
    return std::pair{registry.SubKeys(), values};
}

std::vector<std::string> TreeOf(const std::string& hostDir) {
    std::vector<std::string> tree;
    if (!fs::exists(hostDir)) return tree;
    for (const auto& item : fs::recursive_directory_iterator(hostDir))
        tree.push_back(fs::relative(item.path(), hostDir).string());
    // Directory iteration has no fixed order, so sorting is what lets two trees be compared.
    std::sort(tree.begin(), tree.end());
    return tree;
}

}  // namespace qor::test
