// The installation engine, the installed-application record and maintenance:
// install, prepare and carry out a modification, remove.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/DesktopEntry.h"
#include "platform/win/Exceptions.h"
#include "platform/win/FileStream.h"
#include "platform/win/NameCase.h"
#include "platform/win/Paths.h"
#include "platform/win/Files.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "platform/win/ShellLink.h"
#include "sfx/InstallLock.h"
#include "sfx/ShortcutFolder.h"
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

// Names from the script are checked before anything is written: a file or
// shortcut outside its folder stops the whole installation.
void RefuseOutsideNames(const std::vector<std::string>& files, const std::vector<TShortcut>& shortcuts,
                        const std::string& cancelled) {
    for (const std::string& file : files)
        if (!StaysInside(file)) throw Exception("Файл \"" + file + "\" лежит вне папки установки; " + cancelled);
    for (const TShortcut& shortcut : shortcuts)
        if (!StaysInside(shortcut.Name))
            throw Exception("Ярлык \"" + shortcut.Name + "\" лежит вне папки ярлыков; " + cancelled);
}

// The index N of a value named item + N (decimal, no leading zeros), or -1.
std::int64_t IndexOf(const std::string& valueName, const std::string& item) {
    if (valueName.size() <= item.size() || valueName.size() > item.size() + 9) return -1;
    if (!SameName(std::string_view(valueName).substr(0, item.size()), item)) return -1;
    const std::string digits = valueName.substr(item.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    return std::stoll(digits);
}

// The string values item0 … item(count-1) of the open key that are there, in
// order. A record cut short (a count larger than its values) still gives
// what it lists, and a huge count costs nothing.
std::vector<std::string> ReadIndexedList(TRegistry& registry, const std::string& countName, const std::string& item) {
    const std::int64_t count = registry.ValueExists(countName) ? registry.ReadInteger(countName) : 0;
    std::map<std::int64_t, std::string> found;
    for (const TRegValue& value : registry.Values()) {
        const std::int64_t index = IndexOf(value.Name, item);
        if (index >= 0 && index < count && value.Type == rdString) found[index] = value.String;
    }
    std::vector<std::string> items;
    for (auto& [index, text] : found) items.push_back(std::move(text));
    return items;
}

void AddString(std::vector<TRegValue>& values, const std::string& name, const std::string& text) {
    values.push_back(TRegValue{name, rdString, text, 0});
}

void AddInteger(std::vector<TRegValue>& values, const std::string& name, std::int32_t number) {
    values.push_back(TRegValue{name, rdInteger, {}, number});
}

void AddList(std::vector<TRegValue>& values, const std::string& countName, const std::string& item,
             const std::vector<std::string>& items) {
    AddInteger(values, countName, std::int32_t(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) AddString(values, item + std::to_string(i), items[i]);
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
        TRegistryTransaction transaction(registry_);
        if (!registry_.DeleteKey(key_)) throw ERegistryException("Failed to set data for '" + key_ + "'");
        transaction.Commit();
    }
    TRegistry& Registry() { return registry_; }

    // Raises the registry's error unless the store can be written now:
    // checked before any file is touched, so that files never go while
    // their record stays (or come while no record can be made).
    void CheckWritable() { TRegistryTransaction probe(registry_); }

    // The record's values become exactly these, all at once. Its sub-keys
    // (records of names that continue this one) stay.
    void Replace(const std::vector<TRegValue>& values) {
        TRegistryTransaction transaction(registry_);
        Open(true);
        for (const TRegValue& old : registry_.Values()) registry_.DeleteValue(old.Name);
        for (const TRegValue& value : values) {
            if (value.Type == rdInteger)
                registry_.WriteInteger(value.Name, value.Integer);
            else
                registry_.WriteString(value.Name, value.String);
        }
        transaction.Commit();
    }

    std::vector<std::string> ReadList(const std::string& countName, const std::string& item) {
        return ReadIndexedList(registry_, countName, item);
    }
    // The list is written anew; every item value of the old one goes, even
    // those beyond its count.
    void ReplaceList(const std::string& countName, const std::string& item, const std::vector<std::string>& items) {
        for (const TRegValue& old : registry_.Values())
            if (IndexOf(old.Name, item) >= 0) registry_.DeleteValue(old.Name);
        registry_.WriteInteger(countName, std::int32_t(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) registry_.WriteString(item + std::to_string(i), items[i]);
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
void MakeShortcut(const std::string& installFolder, TShortcutFolder& shortcutFolder, const TShortcut& shortcut) {
    const std::string target = installFolder + shortcut.Target;
    CreateShortcut(target, shortcutFolder.LinkPath(shortcut.Name), shortcut.Description);
    CreateDesktopEntry(GroupOf(shortcutFolder.Folder()), shortcut.Name, shortcut.Description, target);
}

void RemoveShortcut(const std::string& shortcutFolder, const std::string& name) {
    if (!StaysInside(name)) return;
    DeleteFile(shortcutFolder + name + ".lnk");
    DeleteDesktopEntry(GroupOf(shortcutFolder), name);
}

// The expander's failure stops the installation before anything is recorded:
// its files may be missing or wrong.
void RunExpander() {
    const std::string expander = TempDir + kExpander;
    const int status = RunAndWait(expander, {expander, TempDir + kExpanderScript});
    DeleteFile(TempDir + kExpanderScript);
    if (status == -1) throw Exception("Не удалось запустить программу распаковки " + expander);
    if (status != 0)
        throw Exception("Программа распаковки завершилась с ошибкой (код " + std::to_string(status) +
                        "); файлы программы не установлены");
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

// The install folder must be a folder that can be written: a name taken by
// a file, or a folder without rights, stops the installation before
// anything is recorded. An installation that fails after the expander ran
// takes back the files it added (never one that was there before) and the
// folders they emptied, and a folder made here goes again once empty.
class TInstallFolder {
public:
    TInstallFolder(const std::string& folder, const std::vector<std::string>& files)
        : folder_(folder), root_(WithBackslash(folder)) {
        const std::string host = ToHostPath(folder);
        std::error_code ec;
        made_ = std::filesystem::create_directories(host, ec);
        if (!DirectoryExists(folder) || access(host.c_str(), W_OK | X_OK) != 0)
            throw Exception("Не удалось создать папку установки \"" + folder + "\" или записать в неё");
        for (const std::string& file : files)
            if (StaysInside(file) && !FileExists(root_ + file)) added_.push_back(file);
    }
    ~TInstallFolder() {
        if (kept_) return;
        for (const std::string& file : added_) DeleteFile(root_ + file);
        RemoveEmptyFolders(root_, added_);
        if (made_) RemoveDirectory(folder_);
    }
    TInstallFolder(const TInstallFolder&) = delete;
    TInstallFolder& operator=(const TInstallFolder&) = delete;
    void Keep() { kept_ = true; }

private:
    std::string folder_, root_;
    std::vector<std::string> added_;  // the files the installation is to add
    bool made_ = false;
    bool kept_ = false;
};

// A folder value of a record, or empty when it is missing or no drive path.
std::string RecordedFolder(TRegistry& registry, const std::string& name) {
    if (!registry.ValueExists(name)) return {};
    const std::string folder = registry.ReadString(name);
    return folder.size() >= 3 && folder[1] == ':' ? folder : std::string();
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
    return ReadIndexedList(registry, "InstalledFeaturesCount", "Feature");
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

// The expander script, and side by side in the record's order the record's
// values: they are stored only when the installation has gone through.
std::vector<TRegValue> TSfxForm::WriteRecordAndScript(const std::string& typedFolder, const std::string& shortcutFolder,
                                                      const std::vector<std::string>& files,
                                                      const std::vector<std::string>& features) {
    TExpanderScript script(TempDir + kExpanderScript);
    script.Line(kScriptFirstLine);
    script.Line(typedFolder);
    script.Line(TempDir + Script.ArchiveName);
    std::vector<TRegValue> record;
    if (Script.SetupTypes != TSetupTypes::None) {
        script.Line("1");
        AddString(record, "SetupType", "Not simple");
        AddList(record, "InstalledFeaturesCount", "Feature", features);
        script.Line(std::to_string(files.size()));
        for (const std::string& file : files) script.Line(file);
        AddList(record, "InstalledFilesCount", "File", files);
    } else {
        script.Line("0");
        AddList(record, "InstalledFilesCount", "File", files);
        AddString(record, "SetupType", "Simple");
    }
    AddString(record, "InstallPath", WithBackslash(typedFolder));
    AddString(record, "ShortcutPath", shortcutFolder + "\\");
    return record;
}

std::vector<TShortcut> TSfxForm::InstalledShortcuts() const {
    std::vector<TShortcut> shortcuts;
    for (const TFeature* feature : SelectedFeatures()) AppendShortcuts(shortcuts, *feature);
    return shortcuts;
}

void TSfxForm::CreateInstalledShortcuts(const std::string& installFolder, const std::string& shortcutFolder) {
    const std::vector<TShortcut> shortcuts = InstalledShortcuts();
    if (!shortcuts.empty()) CreateDirectory(shortcutFolder);
    TShortcutFolder folder(shortcutFolder);
    for (const TShortcut& shortcut : shortcuts) MakeShortcut(installFolder, folder, shortcut);
}

void TSfxForm::Install() {
    const std::string typedFolder = State.InstallFolder;
    if (typedFolder.empty()) throw Exception("Не указана папка установки");
    std::vector<std::string> files, features;
    CollectInstallation(files, features);
    // Refused before the expander script is written: nothing may be left behind.
    RefuseOutsideNames(files, InstalledShortcuts(), "установка отменена");
    TRecord record(Script.AppName);
    if (!record.Named()) throw Exception(kUnnamedApp);
    const TInstallLock lock(Script.AppName);
    record.CheckWritable();
    TInstallFolder installFolder(typedFolder, files);

    // The record is stored whole, and only once the files are there: a
    // failed or killed installation leaves the record it found, and a
    // reinstallation leaves nothing of the old one.
    const std::string shortcutFolder = GetProgramsFolder() + "\\" + State.ShortcutGroup;
    const std::vector<TRegValue> values = WriteRecordAndScript(typedFolder, shortcutFolder, files, features);
    RunExpander();
    installFolder.Keep();
    CreateInstalledShortcuts(WithBackslash(typedFolder), shortcutFolder);
    record.Replace(values);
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
    const TInstallLock lock(Script.AppName);
    TRecord record(Script.AppName);
    if (!OpenRecordOrClose(*this, record)) return;
    TRegistry& registry = record.Registry();
    const std::vector<std::string> recorded = RecordedFeatures(registry);

    const TModificationPlan plan = PlanModification(Script, State, recorded);
    RefuseOutsideNames(plan.addFiles, plan.addShortcuts, "изменение отменено");
    record.CheckWritable();

    const std::string installPath = registry.ReadString("InstallPath");
    for (const std::string& file : plan.removeFiles)
        if (StaysInside(file)) DeleteFile(installPath + file);
    // Folders emptied here are in no record any more: removal would never find them.
    RemoveEmptyFolders(WithBackslash(installPath), plan.removeFiles);
    const std::string shortcutPath = registry.ReadString("ShortcutPath");
    for (const std::string& name : plan.removeNames) RemoveShortcut(shortcutPath, name);

    TInstallFolder installFolder(installPath, plan.addFiles);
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
    installFolder.Keep();

    const std::string target = WithBackslash(installPath);
    CreateDirectory(shortcutPath);
    TShortcutFolder folder(shortcutPath);
    for (const TShortcut& shortcut : plan.addShortcuts) MakeShortcut(target, folder, shortcut);
    RemoveDirectory(shortcutPath);

    std::vector<std::string> features = recorded;
    features.insert(features.end(), plan.addFeatures.begin(), plan.addFeatures.end());
    std::erase_if(features, [&](const std::string& name) { return Contains(plan.removeFeatures, name); });

    std::vector<std::string> files = record.ReadList("InstalledFilesCount", "File");
    files.insert(files.end(), plan.addFiles.begin(), plan.addFiles.end());
    std::erase_if(files, [&](const std::string& file) { return Contains(plan.removeFiles, file); });
    TRegistryTransaction transaction(registry);
    record.ReplaceList("InstalledFilesCount", "File", files);
    record.ReplaceList("InstalledFeaturesCount", "Feature", features);
    transaction.Commit();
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

    const TInstallLock lock(Script.AppName);
    TRecord record(Script.AppName);
    if (!OpenRecordOrClose(*this, record)) return;
    TRegistry& registry = record.Registry();
    record.CheckWritable();
    // A record cut short by a crash may lack its folders: what cannot be
    // found is left, and the record goes all the same.
    const std::vector<std::string> files = record.ReadList("InstalledFilesCount", "File");
    const std::string installPath = RecordedFolder(registry, "InstallPath");
    const std::string shortcutPath = RecordedFolder(registry, "ShortcutPath");
    ProgressBar1->SetRange(0, int(files.size()));
    ProgressBar1->SetPosition(0);
    for (const std::string& file : files) {
        if (!installPath.empty() && StaysInside(file)) DeleteFile(installPath + file);
        ProgressBar1->StepIt();
        Application->ProcessMessages();
    }

    const std::vector<std::string> recorded = RecordedFeatures(registry);
    if (!shortcutPath.empty()) {
        for (const TFeature& feature : Script.Features)
            if (Contains(recorded, feature.Name))
                for (const TShortcut& shortcut : feature.Shortcuts) RemoveShortcut(shortcutPath, shortcut.Name);
        RemoveDirectory(shortcutPath);
    }
    if (!installPath.empty()) {
        RemoveEmptyFolders(WithBackslash(installPath), files);
        RemoveDirectory(installPath);
    }
    record.Delete();

    GoToPage(pgNone);
    Application->ProcessMessages();
    Dialogs().MessageBox("Удаление программы прошло успешно.", "Информация", MB_OK | MB_ICONINFORMATION);
    Close();
}

}  // namespace qor
