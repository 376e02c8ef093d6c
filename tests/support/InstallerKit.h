#pragma once
// What the engine and end-to-end tests build installers from: install
// scripts described feature by feature, real archives made with tar, outside
// programs run without a shell, the record read back from the registry, and
// shortcut files read back with lnkinfo.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installer/InstallScript.h"

namespace qor::test {

struct ShortcutSpec {
    std::string Name;
    std::string Target;  // relative to the install folder
    std::string Description;
};

struct FeatureSpec {
    std::string Name;
    std::vector<std::string> Files;  // relative to the install folder, with backslashes
    std::vector<ShortcutSpec> Shortcuts;
};

struct ScriptSpec {
    std::string AppName = "Engine App";
    int SetupTypes = 3;
    std::string Group = "Engine Group";
    std::string Archive = "app.tar";
    std::vector<FeatureSpec> Features;
    std::vector<std::string> Normal, Minimal, CustomDefaults, Mandatory;
    std::vector<std::string> License;   // none when empty
    std::string Folder = "Engine App";  // below the programs root
};

// The install script model of a spec: only the lists the setup type carries.
TInstallScript ScriptOf(const ScriptSpec& spec);
// Its text, as the script writer writes it.
std::string ScriptText(const ScriptSpec& spec);

// Every file the script's features list that stays below the install folder.
std::vector<std::string> ListedFiles(const ScriptSpec& spec);

// What a staged file holds: its own name, so a misplaced file shows.
std::string ContentOf(const std::string& relative);

// Writes each relative (backslash) name under stage with ContentOf and packs
// the stage with the tar command; gzip when the archive name ends in ".gz".
void MakeArchive(const std::string& stageHostDir, const std::string& archiveHostPath,
                 const std::vector<std::string>& files);

// Writes at path an expander that runs the real one (expanderBin), then
// says it has finished (its pid in the file $STARTED) and waits until the
// file $GO exists: a signal or a kill then finds the files written.
void WriteExpanderThatWaits(const std::string& path, const std::string& expanderBin);

struct RunResult {
    int Status = -1;  // exit status; 128 + signal when killed
    std::string Out;
    std::string Err;
};

// Our environment with the given variables replaced, as "NAME=value"
// entries, and the null-terminated pointers to them that exec takes.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& replaced);
std::vector<char*> Pointers(std::vector<std::string>& strings);

// Polls condition until it holds (true) or 30 seconds have passed (false).
bool WaitFor(const std::function<bool()>& condition);

// Runs a program (looked up in PATH when it has no slash) with these
// arguments and nothing else, no shell in between; the environment is ours
// with the given variables replaced.
RunResult RunProgram(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {});

struct LinkInfo {
    std::string LocalPath;
    std::string Description;
};

// A shortcut file as lnkinfo reads it; nothing when lnkinfo cannot.
std::optional<LinkInfo> ReadLink(const std::string& hostPath);

using RecordValues = std::vector<std::pair<std::string, std::string>>;

// The values of HKEY_CLASSES_ROOT\Qor Installer\Installed Apps\<app> in the
// order they were made, integers as "dword:N"; nothing when the key is missing.
// The list of folders the installation made is left out: MadeFolders reads it.
std::optional<RecordValues> ReadRecord(const std::string& appName);

// Whether a record's value belongs to the list of folders the installation made.
bool IsMadeFolderValue(const std::string& name);
// That list, in order; empty without a record.
std::vector<std::string> MadeFolders(const std::string& appName);

// The sub-keys and values of "Qor Installer\Installed Apps"; nothing when missing.
std::optional<std::pair<std::vector<std::string>, RecordValues>> ReadInstalledApps();

// Every file and folder below a host folder, relative, with slashes, sorted.
std::vector<std::string> TreeOf(const std::string& hostDir);

}  // namespace qor::test
