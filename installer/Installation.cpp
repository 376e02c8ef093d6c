/*
 * Installs an application, changes its features or removes it, keeping a registry record in step
 * with what is on disk. The public operations run their Do counterparts through Guarded, which
 * turns a std::exception into a failed outcome. Installing checks the names, takes the lock, runs
 * the separate expander program, makes the shortcuts and writes the record last. Modifying and
 * removing take the lock first and start from that record, so what its lists leave out a later
 * removal cannot find. Announce reports the steps as events along the way.
 */
#include "installer/Installation.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>

#include "installer/AppNames.h"
#include "installer/ExpanderReport.h"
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

// Appended directly to the package folder, which must therefore end with a separator.
constexpr const char* kExpander = "expand.exe";
// A temporary file in the package folder: RunExpander writes it before the run and deletes it
// afterwards.
constexpr const char* kExpanderScriptName = "script";
constexpr const char* kUnnamedApp = "Сценарий установки не называет программу";

// Compares byte for byte, as FindFeature does for feature names; for paths that only need to name
// the same file or folder, ContainsName goes by SameName.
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
    // PATH_MAX counts the closing NUL, so a path of exactly that length is already too long, while
    // NAME_MAX below does not count it.
    if (host.size() >= PATH_MAX) return false;
    std::size_t start = 0;
    // Measures the parts between slashes. For "/a/bc" the slashes at 0 and 2 give lengths 0 and 1,
    // and the last part, which no slash ends, is left to the return: 5 - 3 = 2.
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
    // Both folders are joined to the names as they stand, so callers pass them with the ending
    // backslash.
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

// The size of a file, 0 when it cannot be had.
std::int64_t SizeOf(const std::string& path) {
    // The error_code overload does not throw. A missing file counts as 0, which affects only the
    // sizes reported in events, not the operation.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(ToHostPath(path), error);
    return error ? 0 : std::int64_t(size);
}

// A shortcut's file in its folder.
std::string ShortcutPath(const std::string& shortcutFolder, const std::string& name) {
    return WithBackslash(shortcutFolder) + name + ".lnk";
}

// The Windows path of a file the expander reports below installFolder.
std::string ExpandedPath(const std::string& installFolder, std::string name) {
    // Reported names may use forward slashes, while the events carry Windows paths throughout.
    std::replace(name.begin(), name.end(), '/', '\\');
    return WithBackslash(installFolder) + name;
}

// What an earlier installation into the same folders recorded and a
// reinstallation does not list again stays in the record, as an uninstall
// log grows, so that the removal still finds those files and (through the
// features) their shortcuts. The record names one install folder and one
// shortcut folder: an earlier installation elsewhere cannot be carried.
void KeepEarlierEntries(const TInstalledApp& earlier, const std::vector<std::string>& earlierFeatures,
                        TInstalledApp& app) {
    // Needs app's InstallPath and ShortcutPath already set. The earlier install path gets its
    // ending backslash first, so "C:\App" and "C:\App\" count as one folder.
    if (!earlier.InstallPath || !SameName(WithBackslash(*earlier.InstallPath), *app.InstallPath)) return;
    if (!earlier.ShortcutPath || !SameName(*earlier.ShortcutPath, *app.ShortcutPath)) return;
    for (const std::string& file : earlier.Files)
        if (!ContainsName(app.Files, file)) app.Files.push_back(file);
    // A simple record has no feature list, so the dereference below would have no value to work
    // on.
    if (app.Simple) return;
    for (const std::string& feature : earlierFeatures)
        if (!Contains(*app.Features, feature)) app.Features->push_back(feature);
}

void KeepEarlierFolders(const TInstalledApp& earlier, TInstalledApp& app) {
    // An earlier record without this list adds nothing. The new record's own list must be set
    // before the call.
    if (!earlier.CreatedFolders) return;
    for (const std::string& folder : *earlier.CreatedFolders)
        if (!ContainsName(*app.CreatedFolders, folder)) app.CreatedFolders->push_back(folder);
}

// The shortcut folder, made when it is missing and there are shortcuts to
// put in it; true when made here.
bool MakeShortcutFolder(const std::string& folder, bool needed) {
    // The folder is looked for again after the attempt, so one that could not be made returns
    // false and is not recorded as created.
    if (!needed || DirectoryExists(folder)) return false;
    CreateDirectory(folder);
    return DirectoryExists(folder);
}

// The folders of the list strictly below root (which ends with a backslash).
std::vector<std::string> FoldersBelow(const std::vector<std::string>& folders, const std::string& root) {
    // The length test leaves out root itself, and root's ending backslash keeps out neighbours.
    // With root "C:\App\", 7 characters long, "C:\App\bin" matches on its first 7, while
    // "C:\Apps\x" begins with "C:\Apps" and does not.
    std::vector<std::string> below;
    for (const std::string& folder : folders)
        if (folder.size() > root.size() && SameName(folder.substr(0, root.size()), root)) below.push_back(folder);
    return below;
}

std::string RecordKeyPath(const TInstallRecord& record) { return "HKEY_CLASSES_ROOT\\" + record.Key(); }

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

std::string TypeName(TSetupType type) {
    switch (type) {
    case TSetupType::Minimal: return "minimal";
    case TSetupType::Custom: return "custom";
    case TSetupType::Normal: break;
    }
    return "normal";
}

// The operation's exceptions become its failure.
TOutcome Guarded(const std::function<TOutcome()>& operation) {
    // By the time the handler runs, the operation's locals are destroyed, the install lock and the
    // TInstallFolder among them.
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
    // A record lacking either path gives no places at all, rather than half of them.
    if (!app || !app->InstallPath || !app->ShortcutPath) return std::nullopt;
    // The group is the part below the Programs folder, so a shortcut folder elsewhere cannot be
    // expressed as one. The added backslash keeps a folder whose name merely begins the same from
    // passing.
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
    // Set before the expander starts, replacing any value already there, so the variable holds
    // this process's id during the run.
    setenv(kInstallerPidVariable, std::to_string(getpid()).c_str(), 1);
    const std::string archive = packageFolder_ + script_.ArchiveName;
    Announce([&](TInstallEvents& events) { events.Begin(std::int64_t(files.size()), SizeOf(archive)); });
    // One reader serves the whole run, because the output arrives in pieces and a file's entry may
    // be split between two of them.
    TExpanderReportReader report([&](const TExpandedFile& file) {
        Announce([&](TInstallEvents& events) {
            events.FileMade(ExpandedPath(installFolder, file.Name), file.Size, file.ArchiveBytes);
        });
    });
    const int status =
        RunAndWait(expander, {expander, scriptPath}, [&](std::string_view bytes) { report.Feed(bytes); });
    // The end is announced and the script deleted before the status is judged, so the failures
    // thrown below leave no script behind.
    Announce([](TInstallEvents& events) { events.End(); });
    DeleteFile(scriptPath);
    // -1 means the expander never ran; other non-zero values are its own exit code.
    if (status == -1) throw Exception("Не удалось запустить программу распаковки " + expander);
    if (status != 0)
        throw Exception("Программа распаковки завершилась с ошибкой (код " + std::to_string(status) +
                        "); файлы программы не установлены");
}

void TInstallation::MakeShortcuts(const std::string& installFolder, const std::string& shortcutFolder,
                                  const std::vector<TShortcut>& shortcuts) {
    TShortcutFolder folder(shortcutFolder);
    for (const TShortcut& shortcut : shortcuts) {
        // The event follows the call, so a shortcut whose making throws is not reported as made.
        MakeShortcut(installFolder, folder, shortcut);
        Announce([&](TInstallEvents& events) { events.ShortcutMade(ShortcutPath(shortcutFolder, shortcut.Name)); });
    }
}

void TInstallation::RemoveShortcut(const std::string& shortcutFolder, const std::string& name) {
    const std::string path = ShortcutPath(shortcutFolder, name);
    // Looking before and after the call tells a real removal from a shortcut that was already gone
    // or could not be deleted; only the first is announced.
    const bool there = StaysInside(name) && FileExists(path);
    // The qualification matters: unqualified, the name would find this member and call it
    // endlessly.
    qor::RemoveShortcut(shortcutFolder, name);
    if (there && !FileExists(path)) Announce([&](TInstallEvents& events) { events.ShortcutRemoved(path); });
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
    Announce([&](TInstallEvents& events) {
        events.Chosen("install, setup type " + TypeName(choices.ChosenType) + ", install folder " + typedFolder +
                      ", shortcut folder " + shortcutFolder + ", features " +
                      (script_.SetupTypes == TSetupTypes::None ? "all" : Listed(content.Features)));
    });
    // Refused before the expander script is written: nothing may be left behind.
    RefuseUnusableNames(WithBackslash(typedFolder), shortcutFolder + "\\", content.Files, content.Shortcuts,
                        "установка отменена");
    TInstallRecord record(script_.AppName);
    if (!record.Named()) throw Exception(kUnnamedApp);
    // A backslash would make the record a sub-key of another application's.
    if (const std::optional<std::string> why = WhyNotOneKeyName(script_.AppName))
        throw Exception("Имя программы \"" + script_.AppName + "\" не может называть её запись в реестре (" + *why +
                        "); установка отменена");
    // Held until the return, so the record read next is still current when it is written at the
    // end. Modify and Remove take the same lock.
    const TInstallLock lock(script_.AppName);
    const std::optional<TInstalledApp> earlier = record.Read();
    // Asked while nothing has been unpacked yet; Modify and Remove likewise ask before they delete
    // files.
    record.CheckWritable();
    TInstallFolder installFolder(typedFolder, content.Files);

    TInstalledApp app;
    // Without setup types there is no choice of features: the record lists none, and the expander
    // is told not to limit itself to the listed files.
    app.Simple = script_.SetupTypes == TSetupTypes::None;
    if (!app.Simple) app.Features = content.Features;
    app.Files = content.Files;
    // Stored with the ending backslash because modifying and removing append file names directly
    // to the recorded path.
    app.InstallPath = WithBackslash(typedFolder);
    app.ShortcutPath = shortcutFolder + "\\";
    app.CreatedFolders = installFolder.Created();
    // Merges only into the record; the expander and the shortcuts below still work from content
    // alone.
    if (earlier) KeepEarlierEntries(*earlier, RecordedFeatures(earlier->Features), app);

    RunExpander(typedFolder, !app.Simple, content.Files);
    // Reached only when the expander succeeded, since RunExpander throws otherwise.
    installFolder.Keep();
    if (MakeShortcutFolder(shortcutFolder, !content.Shortcuts.empty())) app.CreatedFolders->push_back(*app.ShortcutPath);
    // Asks only for the same install folder, so created folders carry over even when the shortcut
    // folder has changed. It comes after the shortcut folder is added, so one recorded earlier,
    // deleted since and made again is listed once.
    if (earlier && SameName(DrivePathOr(earlier->InstallPath), *app.InstallPath)) KeepEarlierFolders(*earlier, app);
    MakeShortcuts(*app.InstallPath, shortcutFolder, content.Shortcuts);
    // Comes after the shortcuts, so a throw from a step above leaves an earlier record as it was.
    record.Write(app);
    Announce([&](TInstallEvents& events) { events.RecordWritten(RecordKeyPath(record)); });
    return TOutcome::Done();
}

TOutcome TInstallation::DoModify(const TInstallChoices& choices) {
    const TInstallLock lock(script_.AppName);
    TInstallRecord record(script_.AppName);
    const std::optional<TInstalledApp> app = record.Read();
    // The record may have gone since the choices were made; this is an outcome of its own, not a
    // failure.
    if (!app) return TOutcome::RecordGone();
    const std::vector<std::string> recorded = RecordedFeatures(app->Features);

    const TModificationPlan plan = PlanModification(script_, choices, recorded);
    Announce([&](TInstallEvents& events) {
        events.Chosen("modify, features added " + Listed(plan.AddFeatures) + ", features removed " +
                      Listed(plan.RemoveFeatures));
    });
    // Both folders are required before anything is deleted, whereas removal carries on with an
    // empty path.
    const std::string installPath = app->RequiredInstallPath();
    const std::string shortcutPath = app->RequiredShortcutPath();
    RefuseUnusableNames(WithBackslash(installPath), WithBackslash(shortcutPath), plan.AddFiles, plan.AddShortcuts,
                        "изменение отменено");
    record.CheckWritable();

    // Only the added names were checked above, so a recorded file name leading outside the folder
    // is passed over here instead of stopping the change.
    for (const std::string& file : plan.RemoveFiles) {
        if (!StaysInside(file)) continue;
        const std::string path = installPath + file;
        // Taken before the deletion, after which there is no size left to read.
        const std::int64_t size = SizeOf(path);
        if (DeleteFile(path)) Announce([&](TInstallEvents& events) { events.FileRemoved(path, size, 0); });
    }
    // Folders emptied here are in no record any more: removal would never
    // find them. Only those the installation made go; the install folder stays.
    if (app->CreatedFolders)
        RemoveCreatedFolders(FoldersBelow(*app->CreatedFolders, WithBackslash(installPath)));
    else
        RemoveEmptyFolders(WithBackslash(installPath), plan.RemoveFiles);
    for (const std::string& name : plan.RemoveShortcutNames) RemoveShortcut(shortcutPath, name);

    // Constructed once the emptied folders are gone, so it works on the folder tree as the added
    // files will find it.
    TInstallFolder installFolder(installPath, plan.AddFiles);
    // Listed files only, even for a simple record: unpacking everything would bring back the files
    // just removed.
    RunExpander(installPath, true, plan.AddFiles);
    installFolder.Keep();

    // Noted before CreateDirectory, after which a folder made here looks the same as one that was
    // there.
    const bool shortcutFolderMissing = !DirectoryExists(shortcutPath);
    CreateDirectory(shortcutPath);
    MakeShortcuts(WithBackslash(installPath), shortcutPath, plan.AddShortcuts);
    // Takes the folder away again if no shortcut is left in it; one that still holds something
    // stays. Hence the second look before it is recorded as created.
    RemoveDirectory(shortcutPath);

    TInstalledApp changed = *app;
    // Gives a simple record an explicit list, which the next two steps dereference. Recorded A and
    // B with C added and A removed becomes B and C.
    changed.Features = recorded;
    changed.Features->insert(changed.Features->end(), plan.AddFeatures.begin(), plan.AddFeatures.end());
    std::erase_if(*changed.Features, [&](const std::string& name) { return Contains(plan.RemoveFeatures, name); });
    changed.Files.insert(changed.Files.end(), plan.AddFiles.begin(), plan.AddFiles.end());
    // Runs after the additions, so a file in both lists would drop out of the record: the plan's
    // lists must not overlap.
    std::erase_if(changed.Files, [&](const std::string& file) { return Contains(plan.RemoveFiles, file); });
    // A record without this list stays without it, so its removal still clears the folders it
    // empties.
    if (changed.CreatedFolders) {
        for (const std::string& folder : installFolder.Created()) changed.CreatedFolders->push_back(folder);
        if (shortcutFolderMissing && DirectoryExists(shortcutPath)) changed.CreatedFolders->push_back(shortcutPath);
    }
    record.WriteLists(changed);
    Announce([&](TInstallEvents& events) { events.RecordWritten(RecordKeyPath(record)); });
    return TOutcome::Done();
}

TOutcome TInstallation::DoRemove(TRemovalProgress& progress) {
    const TInstallLock lock(script_.AppName);
    TInstallRecord record(script_.AppName);
    const std::optional<TInstalledApp> app = record.Read();
    if (!app) return TOutcome::RecordGone();
    Announce([](TInstallEvents& events) { events.Chosen("remove"); });
    record.CheckWritable();
    // A record cut short by a crash may lack its folders: what cannot be
    // found is left, and the record goes all the same.
    const std::string installPath = DrivePathOr(app->InstallPath);
    const std::string shortcutPath = DrivePathOr(app->ShortcutPath);
    progress.Start(int(app->Files.size()));
    // Sizes are gathered in advance: the total must be known before the first deletion, and
    // deleted files have none. Files that will be skipped count as 0.
    std::vector<std::int64_t> sizes;
    for (const std::string& file : app->Files)
        sizes.push_back(!installPath.empty() && StaysInside(file) ? SizeOf(installPath + file) : 0);
    std::int64_t total = 0, done = 0;
    for (const std::int64_t size : sizes) total += size;
    Announce([&](TInstallEvents& events) { events.Begin(std::int64_t(app->Files.size()), total); });
    for (std::size_t k = 0; k < app->Files.size(); ++k) {
        const std::string path = installPath + app->Files[k];
        // Grows whether or not the deletion succeeds, so it ends at the total: sizes 100, 0 and 50
        // give 100, 100 and 150.
        done += sizes[k];
        // With no install path, the joined path would be the bare file name and could name a file
        // elsewhere.
        if (!installPath.empty() && StaysInside(app->Files[k]) && DeleteFile(path))
            Announce([&](TInstallEvents& events) { events.FileRemoved(path, sizes[k], done); });
        // One step per recorded file, skipped ones included, to match the count given to Start.
        progress.Step();
    }
    Announce([](TInstallEvents& events) { events.End(); });

    // The record holds feature names but no shortcut names, so these come from the script; a
    // recorded feature the script does not have is passed over.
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
            // The folders inside go first, since the install folder can be removed only once it is
            // empty.
            RemoveEmptyFolders(WithBackslash(installPath), app->Files);
            RemoveDirectory(installPath);
        }
    }
    // Deleted last, so a removal broken off by an exception keeps its record and can be run again.
    // Files that could not be deleted do not hold it back.
    record.Delete();
    Announce([&](TInstallEvents& events) { events.RecordRemoved(RecordKeyPath(record)); });
    return TOutcome::Done();
}

}  // namespace qor
