// The installation engine, the installed-application record and maintenance:
// install, prepare and carry out a modification, remove.

#include <algorithm>
#include <set>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/DesktopEntry.h"
#include "platform/win/Exceptions.h"
#include "platform/win/FileStream.h"
#include "platform/win/Paths.h"
#include "platform/win/Files.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "platform/win/ShellLink.h"
#include "sfx/smain.h"

namespace qor {

namespace {

constexpr const char* kRecordsKey = "Qor Installer\\Installed Apps\\";
constexpr const char* kExpander = "expand.exe";
constexpr const char* kExpanderScript = "script";
constexpr const char* kScriptFirstLine = "Отмена";
constexpr const char* kUnnamedApp = "Сценарий установки не называет программу";

std::string WithBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

void AppendShortcuts(std::vector<TShortcut>& to, const TFeature& feature) {
    to.insert(to.end(), feature.Shortcuts.begin(), feature.Shortcuts.end());
}

void AppendShortcutNames(std::vector<std::string>& to, const TFeature& feature) {
    for (const TShortcut& shortcut : feature.Shortcuts) to.push_back(shortcut.Name);
}

// A name from a script or a record stays below the install folder: relative,
// no drive, no ".." part. Others are never written nor deleted.
bool StaysInside(const std::string& name) {
    if (name.empty() || name.front() == '\\' || name.front() == '/' || name.find(':') != std::string::npos)
        return false;
    const std::vector<std::string> parts = SplitPathParts(name, "\\/");
    return std::find(parts.begin(), parts.end(), "..") == parts.end();
}

// The expander script, written line by line as the record is written.
class TExpanderScript {
public:
    explicit TExpanderScript(const std::string& path) : stream_(path, fmCreate) {}
    void Line(const std::string& text) {
        const std::string line = text + "\r\n";
        stream_.WriteBuffer(line.data(), line.size());
    }

private:
    TFileStream stream_;
};

// The record key of an application, opened on HKEY_CLASSES_ROOT.
class TRecord {
public:
    explicit TRecord(const std::string& appName) : key_(kRecordsKey + appName) { registry_.SetRootKey(HKEY_CLASSES_ROOT); }

    // A name without a part of its own (empty, or only backslashes) would
    // be the parent key of every record: such an application is never
    // recorded, and removing it could not wipe the others.
    bool Named() const { return key_.find_first_not_of('\\', std::string(kRecordsKey).size()) != std::string::npos; }
    bool Exists() { return Named() && registry_.KeyExists(key_); }
    void Open(bool create) {
        if (!Named()) throw Exception(kUnnamedApp);
        if (!registry_.OpenKey(key_, create)) throw ERegistryException("Failed to get data for '" + key_ + "'");
    }
    void Delete() {
        registry_.CloseKey();
        registry_.DeleteKey(key_);
    }
    TRegistry& Registry() { return registry_; }

    std::vector<std::string> ReadList(const std::string& countName, const std::string& itemName, bool deleteItems) {
        std::vector<std::string> items;
        const int count = registry_.ReadInteger(countName);
        for (int i = 0; i < count; ++i) {
            items.push_back(registry_.ReadString(itemName + std::to_string(i)));
            if (deleteItems) registry_.DeleteValue(itemName + std::to_string(i));
        }
        return items;
    }
    void WriteList(const std::string& countName, const std::string& itemName, const std::vector<std::string>& items) {
        registry_.WriteInteger(countName, std::int32_t(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) registry_.WriteString(itemName + std::to_string(i), items[i]);
    }

private:
    std::string key_;
    TRegistry registry_;
};

// The shortcut group of a shortcut folder: its part below the Programs folder.
std::string GroupOf(const std::string& shortcutFolder) {
    const std::string programs = GetProgramsFolder() + "\\";
    std::string group = shortcutFolder.starts_with(programs) ? shortcutFolder.substr(programs.size()) : shortcutFolder;
    if (!group.empty() && group.back() == '\\') group.pop_back();
    return group;
}

// A shortcut is its ".lnk" in the shortcut folder and its desktop menu entry.
void MakeShortcut(const std::string& installFolder, const std::string& shortcutFolder, const TShortcut& shortcut) {
    const std::string target = installFolder + shortcut.Target;
    CreateShortcut(target, WithBackslash(shortcutFolder) + shortcut.Name + ".lnk", shortcut.Description);
    CreateDesktopEntry(GroupOf(shortcutFolder), shortcut.Name, shortcut.Description, target);
}

void RemoveShortcut(const std::string& shortcutFolder, const std::string& name) {
    DeleteFile(shortcutFolder + name + ".lnk");
    DeleteDesktopEntry(GroupOf(shortcutFolder), name);
}

void RunExpander() {
    const std::string expander = TempDir + kExpander;
    RunAndWait(expander, {expander, TempDir + kExpanderScript});
    DeleteFile(TempDir + kExpanderScript);
}

// Removes the now empty folders along the files' paths below root, deepest
// first; a folder that still holds anything stays.
void RemoveEmptyFolders(const std::string& root, const std::vector<std::string>& files) {
    std::set<std::string> folders;
    for (const std::string& file : files) {
        if (!StaysInside(file)) continue;
        for (std::size_t slash = file.find('\\'); slash != std::string::npos; slash = file.find('\\', slash + 1))
            folders.insert(file.substr(0, slash));
    }
    std::vector<std::string> deepestFirst(folders.begin(), folders.end());
    std::sort(deepestFirst.begin(), deepestFirst.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
    });
    for (const std::string& folder : deepestFirst) RemoveDirectory(root + folder);
}

// A record gone since start-up closes the wizard without changing anything.
bool OpenRecordOrClose(TSfxForm& form, TRecord& record) {
    if (!record.Exists()) {
        form.Close();
        return false;
    }
    record.Open(false);
    return true;
}

// What a modification changes: the features checked now against those recorded.
struct TModificationPlan {
    std::vector<std::string> addFeatures, addFiles;
    std::vector<TShortcut> addShortcuts;
    std::vector<std::string> removeFeatures, removeFiles, removeNames;
};

TModificationPlan PlanModification(const TInstallScript& script, const TWizardState& state,
                                   const std::vector<std::string>& recorded) {
    TModificationPlan plan;
    std::vector<std::string> keptFiles, keptNames;
    for (std::size_t i = 0; i < script.Features.size() && i < state.CheckedFeatures.size(); ++i) {
        const TFeature& feature = script.Features[i];
        const bool wasInstalled = Contains(recorded, feature.Name);
        const bool checked = state.Checked(i);
        if (checked) {
            // Files and shortcuts that a feature staying installed also lists must stay.
            Append(keptFiles, feature.Files);
            AppendShortcutNames(keptNames, feature);
        }
        if (!wasInstalled && checked) {
            plan.addFeatures.push_back(feature.Name);
            Append(plan.addFiles, feature.Files);
            AppendShortcuts(plan.addShortcuts, feature);
        } else if (wasInstalled && !checked) {
            plan.removeFeatures.push_back(feature.Name);
            Append(plan.removeFiles, feature.Files);
            AppendShortcutNames(plan.removeNames, feature);
        }
    }
    std::erase_if(plan.removeFiles, [&](const std::string& file) { return Contains(keptFiles, file); });
    std::erase_if(plan.removeNames, [&](const std::string& name) { return Contains(keptNames, name); });
    return plan;
}

// The features' list of the chosen setup type; none for a custom installation.
const std::vector<std::string>* ListOfChosenType(const TInstallScript& script, const TWizardState& state) {
    if (script.SetupTypes == TSetupTypes::None) return &script.NormalFeatures;
    switch (state.ChosenType) {
        case TSetupType::Normal: return &script.NormalFeatures;
        case TSetupType::Minimal: return &script.MinimalFeatures;
        default: return nullptr;
    }
}

}  // namespace

bool TSfxForm::AppRecorded() { return TRecord(Script.AppName).Exists(); }

std::vector<std::string> TSfxForm::RecordedFeatures(TRegistry& registry) const {
    // A simple installation records no features, yet it installed the files
    // of every feature: such a record counts as holding them all.
    if (!registry.ValueExists("InstalledFeaturesCount")) {
        std::vector<std::string> all;
        for (const TFeature& feature : Script.Features) all.push_back(feature.Name);
        return all;
    }
    std::vector<std::string> features;
    const int count = registry.ReadInteger("InstalledFeaturesCount");
    for (int i = 0; i < count; ++i) features.push_back(registry.ReadString("Feature" + std::to_string(i)));
    return features;
}


std::vector<const TFeature*> TSfxForm::SelectedFeatures() const {
    const std::vector<std::string>* listed = ListOfChosenType(Script, State);
    std::vector<const TFeature*> selected;
    for (std::size_t i = 0; i < Script.Features.size(); ++i)
        if (listed ? Contains(*listed, Script.Features[i].Name) : State.Checked(i))
            selected.push_back(&Script.Features[i]);
    return selected;
}

// The files an installation unpacks and the features it records, by setup type.
void TSfxForm::CollectInstallation(std::vector<std::string>& files, std::vector<std::string>& features) const {
    if (Script.SetupTypes == TSetupTypes::None) {
        for (const TFeature& feature : Script.Features) Append(files, feature.Files);
        return;
    }
    const std::vector<std::string>* listed = ListOfChosenType(Script, State);
    for (const TFeature* feature : SelectedFeatures()) {
        Append(files, feature->Files);
        if (!listed) features.push_back(feature->Name);
    }
    if (listed) features = *listed;
}

// The record and the expander script, written side by side in the record's order.
void TSfxForm::WriteRecordAndScript(const std::string& typedFolder, const std::string& shortcutFolder,
                                    const std::vector<std::string>& files, const std::vector<std::string>& features) {
    TExpanderScript script(TempDir + kExpanderScript);
    script.Line(kScriptFirstLine);
    script.Line(typedFolder);
    script.Line(TempDir + Script.ArchiveName);
    TRecord record(Script.AppName);
    record.Open(true);
    TRegistry& registry = record.Registry();
    if (Script.SetupTypes != TSetupTypes::None) {
        script.Line("1");
        registry.WriteString("SetupType", "Not simple");
        record.WriteList("InstalledFeaturesCount", "Feature", features);
        script.Line(std::to_string(files.size()));
        registry.WriteInteger("InstalledFilesCount", std::int32_t(files.size()));
        for (std::size_t i = 0; i < files.size(); ++i) {
            script.Line(files[i]);
            registry.WriteString("File" + std::to_string(i), files[i]);
        }
    } else {
        script.Line("0");
        record.WriteList("InstalledFilesCount", "File", files);
        registry.WriteString("SetupType", "Simple");
    }
    registry.WriteString("InstallPath", WithBackslash(typedFolder));
    registry.WriteString("ShortcutPath", shortcutFolder + "\\");
}

void TSfxForm::CreateInstalledShortcuts(const std::string& installFolder, const std::string& shortcutFolder) {
    std::vector<TShortcut> shortcuts;
    for (const TFeature* feature : SelectedFeatures()) AppendShortcuts(shortcuts, *feature);
    if (!shortcuts.empty()) CreateDirectory(shortcutFolder);
    for (const TShortcut& shortcut : shortcuts) MakeShortcut(installFolder, shortcutFolder, shortcut);
}

void TSfxForm::Install() {
    const std::string typedFolder = State.InstallFolder;
    if (typedFolder.empty()) throw Exception("Не указана папка установки");
    std::vector<std::string> files, features;
    CollectInstallation(files, features);
    // Refused before the expander script is written: nothing may be left behind.
    for (const std::string& file : files)
        if (!StaysInside(file)) throw Exception("Файл \"" + file + "\" лежит вне папки установки; установка отменена");
    if (!TRecord(Script.AppName).Named()) throw Exception(kUnnamedApp);

    const std::string shortcutFolder = GetProgramsFolder() + "\\" + State.ShortcutGroup;
    WriteRecordAndScript(typedFolder, shortcutFolder, files, features);
    RunExpander();
    CreateInstalledShortcuts(WithBackslash(typedFolder), shortcutFolder);
}

bool TSfxForm::RecordedPlaces(std::string& installFolder, std::string& shortcutGroup) {
    TRecord record(Script.AppName);
    if (!record.Exists()) return false;
    record.Open(false);
    TRegistry& registry = record.Registry();
    if (!registry.ValueExists("InstallPath") || !registry.ValueExists("ShortcutPath")) return false;
    installFolder = registry.ReadString("InstallPath");
    const std::string shortcutPath = registry.ReadString("ShortcutPath");
    if (!shortcutPath.starts_with(GetProgramsFolder() + "\\")) return false;
    shortcutGroup = GroupOf(shortcutPath);
    return true;
}

void TSfxForm::PrepareModification() {
    TRecord record(Script.AppName);
    if (!OpenRecordOrClose(*this, record)) return;
    const std::vector<std::string> recorded = RecordedFeatures(record.Registry());
    State.CheckedFeatures.clear();
    for (const TFeature& feature : Script.Features) State.CheckedFeatures.push_back(Contains(recorded, feature.Name));
    ShowComponents();
    State.ModifyMode = true;
    GoToPage(pgComponents);
    BackBtn->SetEnabled(false);
}

void TSfxForm::ModifyFeatures() {
    TRecord record(Script.AppName);
    if (!OpenRecordOrClose(*this, record)) return;
    TRegistry& registry = record.Registry();
    const std::vector<std::string> recorded = RecordedFeatures(registry);

    const TModificationPlan plan = PlanModification(Script, State, recorded);
    for (const std::string& file : plan.addFiles)
        if (!StaysInside(file)) throw Exception("Файл \"" + file + "\" лежит вне папки установки; изменение отменено");

    const std::string installPath = registry.ReadString("InstallPath");
    for (const std::string& file : plan.removeFiles)
        if (StaysInside(file)) DeleteFile(installPath + file);
    // Folders emptied here are in no record any more: removal would never find them.
    RemoveEmptyFolders(WithBackslash(installPath), plan.removeFiles);
    const std::string shortcutPath = registry.ReadString("ShortcutPath");
    for (const std::string& name : plan.removeNames) RemoveShortcut(shortcutPath, name);

    {
        TExpanderScript script(TempDir + kExpanderScript);
        script.Line(kScriptFirstLine);
        script.Line(installPath);
        script.Line(TempDir + Script.ArchiveName);
        script.Line("1");
        script.Line(std::to_string(plan.addFiles.size()));
        for (const std::string& file : plan.addFiles) script.Line(file);
    }
    RunExpander();

    const std::string target = WithBackslash(installPath);
    CreateDirectory(shortcutPath);
    for (const TShortcut& shortcut : plan.addShortcuts) MakeShortcut(target, shortcutPath, shortcut);
    RemoveDirectory(shortcutPath);

    std::vector<std::string> features = recorded;
    features.insert(features.end(), plan.addFeatures.begin(), plan.addFeatures.end());
    std::erase_if(features, [&](const std::string& name) { return Contains(plan.removeFeatures, name); });

    std::vector<std::string> files = record.ReadList("InstalledFilesCount", "File", true);
    files.insert(files.end(), plan.addFiles.begin(), plan.addFiles.end());
    std::erase_if(files, [&](const std::string& file) { return Contains(plan.removeFiles, file); });
    record.WriteList("InstalledFilesCount", "File", files);

    if (registry.ValueExists("InstalledFeaturesCount")) record.ReadList("InstalledFeaturesCount", "Feature", true);
    record.WriteList("InstalledFeaturesCount", "Feature", features);
}

void TSfxForm::Uninstall() {
    if (Dialogs().MessageBox("Вы действительно хотите удалить программу с компьютера?", "Удалить?",
                             MB_YESNO | MB_ICONQUESTION) != IDYES) {
        GoToPage(pgMaintenance);
        return;
    }
    GoToPage(pgRemoval);
    Application->ProcessMessages();
    NextBtn->SetEnabled(false);

    TRecord record(Script.AppName);
    if (!OpenRecordOrClose(*this, record)) return;
    TRegistry& registry = record.Registry();
    const std::vector<std::string> files = record.ReadList("InstalledFilesCount", "File", false);
    ProgressBar1->SetRange(0, int(files.size()));
    ProgressBar1->SetPosition(0);
    const std::string installPath = registry.ReadString("InstallPath");
    for (const std::string& file : files) {
        if (StaysInside(file)) DeleteFile(installPath + file);
        ProgressBar1->StepIt();
        Application->ProcessMessages();
    }

    const std::string shortcutPath = registry.ReadString("ShortcutPath");
    const std::vector<std::string> recorded = RecordedFeatures(registry);
    for (const TFeature& feature : Script.Features)
        if (Contains(recorded, feature.Name))
            for (const TShortcut& shortcut : feature.Shortcuts) RemoveShortcut(shortcutPath, shortcut.Name);

    RemoveEmptyFolders(WithBackslash(installPath), files);
    RemoveDirectory(shortcutPath);
    RemoveDirectory(installPath);
    record.Delete();

    GoToPage(pgNone);
    Application->ProcessMessages();
    Dialogs().MessageBox("Удаление программы прошло успешно.", "Информация", MB_OK | MB_ICONINFORMATION);
    Close();
}

}  // namespace qor
