#include "installer/Installation.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>

#include "installer/AppNames.h"
#include "installer/ExpanderScript.h"
#include "installer/FeatureSelection.h"
#include "installer/InstallFolder.h"
#include "installer/InstallLock.h"
#include "installer/InstallRecord.h"
#include "installer/Shortcuts.h"
#include "platform/win/Files.h"
#include "platform/win/NameCase.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"

namespace qor {

namespace {

constexpr const char* kExpander = "expand.exe";
constexpr const char* kExpanderScriptName = "script";
constexpr const char* kUnnamedApp = "Сценарий установки не называет программу";

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool ContainsName(const std::vector<std::string>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& item) { return SameName(item, name); });
}

// Whether the host file system can name the path: within the path limit,
// each part within the name limit. Longer paths could be written by no
// expander and removed by no removal.
bool HostCanName(const std::string& windowsPath) {
    const std::string host = ToHostPath(windowsPath);
    if (host.size() >= PATH_MAX) return false;
    std::size_t start = 0;
    for (std::size_t slash; (slash = host.find('/', start)) != std::string::npos; start = slash + 1)
        if (slash - start > NAME_MAX) return false;
    return host.size() - start <= NAME_MAX;
}

// Names from the script are checked before anything is written: a file or
// shortcut outside its folder, or one the host cannot name there, stops the
// whole operation.
void RefuseUnusableNames(const std::string& installFolder, const std::string& shortcutFolder,
                         const std::vector<std::string>& files, const std::vector<TShortcut>& shortcuts,
                         const std::string& cancelled) {
    for (const std::string& file : files) {
        if (!StaysInside(file)) throw Exception("Файл \"" + file + "\" лежит вне папки установки; " + cancelled);
        if (!HostCanName(installFolder + file))
            throw Exception("Путь к файлу \"" + file + "\" слишком длинный для этой системы; " + cancelled);
    }
    for (const TShortcut& shortcut : shortcuts) {
        if (!StaysInside(shortcut.Name))
            throw Exception("Ярлык \"" + shortcut.Name + "\" лежит вне папки ярлыков; " + cancelled);
        if (!HostCanName(shortcutFolder + shortcut.Name + ".lnk"))
            throw Exception("Путь к ярлыку \"" + shortcut.Name + "\" слишком длинный для этой системы; " + cancelled);
    }
}

void MakeShortcuts(const std::string& installFolder, const std::string& shortcutFolder,
                   const std::vector<TShortcut>& shortcuts) {
    TShortcutFolder folder(shortcutFolder);
    for (const TShortcut& shortcut : shortcuts) MakeShortcut(installFolder, folder, shortcut);
}

// What an earlier installation into the same folders recorded and a
// reinstallation does not list again stays in the record, as an uninstall
// log grows, so that the removal still finds those files and (through the
// features) their shortcuts. The record names one install folder and one
// shortcut folder: an earlier installation elsewhere cannot be carried.
void KeepEarlierEntries(const TInstalledApp& earlier, const std::vector<std::string>& earlierFeatures,
                        TInstalledApp& app) {
    if (!earlier.InstallPath || !SameName(WithBackslash(*earlier.InstallPath), *app.InstallPath)) return;
    if (!earlier.ShortcutPath || !SameName(*earlier.ShortcutPath, *app.ShortcutPath)) return;
    for (const std::string& file : earlier.Files)
        if (!ContainsName(app.Files, file)) app.Files.push_back(file);
    if (app.Simple) return;
    for (const std::string& feature : earlierFeatures)
        if (!Contains(*app.Features, feature)) app.Features->push_back(feature);
}

void KeepEarlierFolders(const TInstalledApp& earlier, TInstalledApp& app) {
    if (!earlier.CreatedFolders) return;
    for (const std::string& folder : *earlier.CreatedFolders)
        if (!ContainsName(*app.CreatedFolders, folder)) app.CreatedFolders->push_back(folder);
}

// The shortcut folder, made when it is missing and there are shortcuts to
// put in it; true when made here.
bool MakeShortcutFolder(const std::string& folder, bool needed) {
    if (!needed || DirectoryExists(folder)) return false;
    CreateDirectory(folder);
    return DirectoryExists(folder);
}

// The folders of the list strictly below root (which ends with a backslash).
std::vector<std::string> FoldersBelow(const std::vector<std::string>& folders, const std::string& root) {
    std::vector<std::string> below;
    for (const std::string& folder : folders)
        if (folder.size() > root.size() && SameName(folder.substr(0, root.size()), root)) below.push_back(folder);
    return below;
}

// The operation's exceptions become its failure.
TOutcome Guarded(const std::function<TOutcome()>& operation) {
    try {
        return operation();
    } catch (const std::exception& error) {
        return TOutcome::Failed(error.what());
    }
}

}  // namespace

TRemovalProgress::~TRemovalProgress() = default;

TInstallation::TInstallation(const TInstallScript& script, std::string packageFolder)
    : script_(script), packageFolder_(std::move(packageFolder)) {}

bool TInstallation::Recorded() { return TInstallRecord(script_.AppName).Exists(); }

std::optional<TRecordedPlaces> TInstallation::RecordedPlaces() {
    const std::optional<TInstalledApp> app = TInstallRecord(script_.AppName).Read();
    if (!app || !app->InstallPath || !app->ShortcutPath) return std::nullopt;
    if (!app->ShortcutPath->starts_with(GetProgramsFolder() + "\\")) return std::nullopt;
    return TRecordedPlaces{*app->InstallPath, ShortcutGroupOf(*app->ShortcutPath)};
}

std::optional<std::vector<bool>> TInstallation::RecordedChecks() {
    const std::optional<TInstalledApp> app = TInstallRecord(script_.AppName).Read();
    if (!app) return std::nullopt;
    return ChecksOf(script_, RecordedFeatures(app->Features));
}

std::vector<std::string> TInstallation::RecordedFeatures(const std::optional<std::vector<std::string>>& features) const {
    // A simple installation records no features, yet it installed the files
    // of every feature: such a record counts as holding them all.
    return features ? *features : FeatureNames(script_);
}

// The expander's failure stops the operation before anything is recorded:
// its files may be missing or wrong.
void TInstallation::RunExpander(const std::string& installFolder, bool listedOnly,
                                const std::vector<std::string>& files) {
    const std::string scriptPath = packageFolder_ + kExpanderScriptName;
    WriteExpanderScript(scriptPath, {installFolder, packageFolder_ + script_.ArchiveName, listedOnly, files});
    const std::string expander = packageFolder_ + kExpander;
    setenv(kInstallerPidVariable, std::to_string(getpid()).c_str(), 1);
    const int status = RunAndWait(expander, {expander, scriptPath});
    DeleteFile(scriptPath);
    if (status == -1) throw Exception("Не удалось запустить программу распаковки " + expander);
    if (status != 0)
        throw Exception("Программа распаковки завершилась с ошибкой (код " + std::to_string(status) +
                        "); файлы программы не установлены");
}

TOutcome TInstallation::Install(const TInstallChoices& choices) {
    return Guarded([&] { return DoInstall(choices); });
}

TOutcome TInstallation::Modify(const TInstallChoices& choices) {
    return Guarded([&] { return DoModify(choices); });
}

TOutcome TInstallation::Remove(TRemovalProgress& progress) {
    return Guarded([&] { return DoRemove(progress); });
}

TOutcome TInstallation::DoInstall(const TInstallChoices& choices) {
    const std::string typedFolder = choices.InstallFolder;
    if (typedFolder.empty()) throw Exception("Не указана папка установки");
    const TInstallationContent content = ContentOf(script_, choices);
    const std::string shortcutFolder = GetProgramsFolder() + "\\" + choices.ShortcutGroup;
    // Refused before the expander script is written: nothing may be left behind.
    RefuseUnusableNames(WithBackslash(typedFolder), shortcutFolder + "\\", content.Files, content.Shortcuts,
                        "установка отменена");
    TInstallRecord record(script_.AppName);
    if (!record.Named()) throw Exception(kUnnamedApp);
    // A backslash would make the record a sub-key of another application's.
    if (const std::optional<std::string> why = WhyNotOneKeyName(script_.AppName))
        throw Exception("Имя программы \"" + script_.AppName + "\" не может называть её запись в реестре (" + *why +
                        "); установка отменена");
    const TInstallLock lock(script_.AppName);
    const std::optional<TInstalledApp> earlier = record.Read();
    record.CheckWritable();
    TInstallFolder installFolder(typedFolder, content.Files);

    TInstalledApp app;
    app.Simple = script_.SetupTypes == TSetupTypes::None;
    if (!app.Simple) app.Features = content.Features;
    app.Files = content.Files;
    app.InstallPath = WithBackslash(typedFolder);
    app.ShortcutPath = shortcutFolder + "\\";
    app.CreatedFolders = installFolder.Created();
    if (earlier) KeepEarlierEntries(*earlier, RecordedFeatures(earlier->Features), app);

    RunExpander(typedFolder, !app.Simple, content.Files);
    installFolder.Keep();
    if (MakeShortcutFolder(shortcutFolder, !content.Shortcuts.empty())) app.CreatedFolders->push_back(*app.ShortcutPath);
    if (earlier && SameName(DrivePathOr(earlier->InstallPath), *app.InstallPath)) KeepEarlierFolders(*earlier, app);
    MakeShortcuts(*app.InstallPath, shortcutFolder, content.Shortcuts);
    record.Write(app);
    return TOutcome::Done();
}

TOutcome TInstallation::DoModify(const TInstallChoices& choices) {
    const TInstallLock lock(script_.AppName);
    TInstallRecord record(script_.AppName);
    const std::optional<TInstalledApp> app = record.Read();
    if (!app) return TOutcome::RecordGone();
    const std::vector<std::string> recorded = RecordedFeatures(app->Features);

    const TModificationPlan plan = PlanModification(script_, choices, recorded);
    const std::string installPath = app->RequiredInstallPath();
    const std::string shortcutPath = app->RequiredShortcutPath();
    RefuseUnusableNames(WithBackslash(installPath), WithBackslash(shortcutPath), plan.AddFiles, plan.AddShortcuts,
                        "изменение отменено");
    record.CheckWritable();

    for (const std::string& file : plan.RemoveFiles)
        if (StaysInside(file)) DeleteFile(installPath + file);
    // Folders emptied here are in no record any more: removal would never
    // find them. Only those the installation made go; the install folder stays.
    if (app->CreatedFolders)
        RemoveCreatedFolders(FoldersBelow(*app->CreatedFolders, WithBackslash(installPath)));
    else
        RemoveEmptyFolders(WithBackslash(installPath), plan.RemoveFiles);
    for (const std::string& name : plan.RemoveShortcutNames) RemoveShortcut(shortcutPath, name);

    TInstallFolder installFolder(installPath, plan.AddFiles);
    RunExpander(installPath, true, plan.AddFiles);
    installFolder.Keep();

    const bool shortcutFolderMissing = !DirectoryExists(shortcutPath);
    CreateDirectory(shortcutPath);
    MakeShortcuts(WithBackslash(installPath), shortcutPath, plan.AddShortcuts);
    RemoveDirectory(shortcutPath);

    TInstalledApp changed = *app;
    changed.Features = recorded;
    changed.Features->insert(changed.Features->end(), plan.AddFeatures.begin(), plan.AddFeatures.end());
    std::erase_if(*changed.Features, [&](const std::string& name) { return Contains(plan.RemoveFeatures, name); });
    changed.Files.insert(changed.Files.end(), plan.AddFiles.begin(), plan.AddFiles.end());
    std::erase_if(changed.Files, [&](const std::string& file) { return Contains(plan.RemoveFiles, file); });
    if (changed.CreatedFolders) {
        for (const std::string& folder : installFolder.Created()) changed.CreatedFolders->push_back(folder);
        if (shortcutFolderMissing && DirectoryExists(shortcutPath)) changed.CreatedFolders->push_back(shortcutPath);
    }
    record.WriteLists(changed);
    return TOutcome::Done();
}

TOutcome TInstallation::DoRemove(TRemovalProgress& progress) {
    const TInstallLock lock(script_.AppName);
    TInstallRecord record(script_.AppName);
    const std::optional<TInstalledApp> app = record.Read();
    if (!app) return TOutcome::RecordGone();
    record.CheckWritable();
    // A record cut short by a crash may lack its folders: what cannot be
    // found is left, and the record goes all the same.
    const std::string installPath = DrivePathOr(app->InstallPath);
    const std::string shortcutPath = DrivePathOr(app->ShortcutPath);
    progress.Start(int(app->Files.size()));
    for (const std::string& file : app->Files) {
        if (!installPath.empty() && StaysInside(file)) DeleteFile(installPath + file);
        progress.Step();
    }

    const std::vector<std::string> recorded = RecordedFeatures(app->Features);
    if (!shortcutPath.empty()) {
        for (const TFeature& feature : script_.Features)
            if (Contains(recorded, feature.Name))
                for (const TShortcut& shortcut : feature.Shortcuts) RemoveShortcut(shortcutPath, shortcut.Name);
    }
    // Only the folders the installation made go, once empty; a record of an
    // older installer names none, and every folder it empties goes.
    if (app->CreatedFolders) {
        RemoveCreatedFolders(*app->CreatedFolders);
    } else {
        if (!shortcutPath.empty()) RemoveDirectory(shortcutPath);
        if (!installPath.empty()) {
            RemoveEmptyFolders(WithBackslash(installPath), app->Files);
            RemoveDirectory(installPath);
        }
    }
    record.Delete();
    return TOutcome::Done();
}

}  // namespace qor
