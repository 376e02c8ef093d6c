// The installation engine, the installed-application record and maintenance:
// install, prepare and carry out a modification, remove.

#include <algorithm>
#include <set>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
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

void Append(std::vector<std::string>& to, const TStringList& from) { to.insert(to.end(), from.begin(), from.end()); }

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
    std::vector<std::string> addFeatures, addFiles, addNames, addTargets, addDescriptions;
    std::vector<std::string> removeFeatures, removeFiles, removeNames;
};

TModificationPlan PlanModification(const TSfxForm& form, const std::vector<std::string>& recorded) {
    TModificationPlan plan;
    std::vector<std::string> keptFiles, keptNames;
    for (int i = 0; i < form.Features.Count() && i < form.FeatB->Count(); ++i) {
        const std::size_t f = std::size_t(i);
        const bool wasInstalled = Contains(recorded, form.Features[i]);
        const bool checked = form.FeatB->Checked(i);
        if (checked) {
            // Files and shortcuts that a feature staying installed also lists must stay.
            Append(keptFiles, form.FeatureFiles[f]);
            Append(keptNames, form.ShortcutNames[f]);
        }
        if (!wasInstalled && checked) {
            plan.addFeatures.push_back(form.Features[i]);
            Append(plan.addFiles, form.FeatureFiles[f]);
            Append(plan.addNames, form.ShortcutNames[f]);
            Append(plan.addTargets, form.ShortcutTargets[f]);
            Append(plan.addDescriptions, form.ShortcutDescriptions[f]);
        } else if (wasInstalled && !checked) {
            plan.removeFeatures.push_back(form.Features[i]);
            Append(plan.removeFiles, form.FeatureFiles[f]);
            Append(plan.removeNames, form.ShortcutNames[f]);
        }
    }
    std::erase_if(plan.removeFiles, [&](const std::string& file) { return Contains(keptFiles, file); });
    std::erase_if(plan.removeNames, [&](const std::string& name) { return Contains(keptNames, name); });
    return plan;
}

}  // namespace

bool TSfxForm::AppRecorded() { return TRecord(AppName).Exists(); }

std::vector<std::string> TSfxForm::RecordedFeatures(TRegistry& registry) {
    // A simple installation records no features, yet it installed the files
    // of every feature: such a record counts as holding them all.
    if (!registry.ValueExists("InstalledFeaturesCount")) return {Features.begin(), Features.end()};
    std::vector<std::string> features;
    const int count = registry.ReadInteger("InstalledFeaturesCount");
    for (int i = 0; i < count; ++i) features.push_back(registry.ReadString("Feature" + std::to_string(i)));
    return features;
}

std::vector<int> TSfxForm::SelectedFeatures() const {
    std::vector<int> selected;
    for (int i = 0; i < Features.Count(); ++i) {
        const bool chosen = SetupTypes != 0 && ChosenType == 1   ? MinimalFeatures.IndexOf(Features[i]) >= 0
                            : SetupTypes != 0 && ChosenType == 2 ? i < FeatB->Count() && FeatB->Checked(i)
                                                                 : NormalFeatures.IndexOf(Features[i]) >= 0;
        if (chosen) selected.push_back(i);
    }
    return selected;
}

// The files an installation unpacks and the features it records, by setup type.
void TSfxForm::CollectInstallation(std::vector<std::string>& files, std::vector<std::string>& features) const {
    if (SetupTypes == 0) {
        for (const TStringList& featureFiles : FeatureFiles) Append(files, featureFiles);
        return;
    }
    const TStringList* listed = ChosenType == 0 ? &NormalFeatures : ChosenType == 1 ? &MinimalFeatures : nullptr;
    for (int i = 0; i < Features.Count(); ++i) {
        const bool take = listed ? listed->IndexOf(Features[i]) >= 0 : i < FeatB->Count() && FeatB->Checked(i);
        if (!take) continue;
        Append(files, FeatureFiles[std::size_t(i)]);
        if (!listed) features.push_back(Features[i]);
    }
    if (listed) features.assign(listed->begin(), listed->end());
}

// The record and the expander script, written side by side in the record's order.
void TSfxForm::WriteRecordAndScript(const std::string& typedFolder, const std::string& shortcutFolder,
                                    const std::vector<std::string>& files, const std::vector<std::string>& features) {
    TExpanderScript script(TempDir + kExpanderScript);
    script.Line(kScriptFirstLine);
    script.Line(typedFolder);
    script.Line(TempDir + ArchiveName);
    TRecord record(AppName);
    record.Open(true);
    TRegistry& registry = record.Registry();
    if (SetupTypes != 0) {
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
    std::vector<std::string> names, targets, descriptions;
    for (int i : SelectedFeatures()) {
        Append(names, ShortcutNames[std::size_t(i)]);
        Append(targets, ShortcutTargets[std::size_t(i)]);
        Append(descriptions, ShortcutDescriptions[std::size_t(i)]);
    }
    if (!names.empty()) CreateDirectory(shortcutFolder);
    for (std::size_t k = 0; k < names.size(); ++k)
        CreateShortcut(installFolder + targets[k], shortcutFolder + "\\" + names[k] + ".lnk", descriptions[k]);
}

void TSfxForm::Install() {
    const std::string typedFolder = O2kEdit1->Edit()->Text();
    if (typedFolder.empty()) throw Exception("Не указана папка установки");
    std::vector<std::string> files, features;
    CollectInstallation(files, features);
    // Refused before the expander script is written: nothing may be left behind.
    for (const std::string& file : files)
        if (!StaysInside(file)) throw Exception("Файл \"" + file + "\" лежит вне папки установки; установка отменена");
    if (!TRecord(AppName).Named()) throw Exception(kUnnamedApp);

    const std::string shortcutFolder = GetProgramsFolder() + "\\" + ShortcutGroup;
    WriteRecordAndScript(typedFolder, shortcutFolder, files, features);
    RunExpander();
    CreateInstalledShortcuts(WithBackslash(typedFolder), shortcutFolder);
}

bool TSfxForm::RecordedPlaces(std::string& installFolder, std::string& shortcutGroup) {
    TRecord record(AppName);
    if (!record.Exists()) return false;
    record.Open(false);
    TRegistry& registry = record.Registry();
    if (!registry.ValueExists("InstallPath") || !registry.ValueExists("ShortcutPath")) return false;
    installFolder = registry.ReadString("InstallPath");
    std::string group = registry.ReadString("ShortcutPath");
    const std::string programs = GetProgramsFolder() + "\\";
    if (!group.starts_with(programs)) return false;
    group.erase(0, programs.size());
    if (!group.empty() && group.back() == '\\') group.pop_back();
    shortcutGroup = group;
    return true;
}

void TSfxForm::PrepareModification() {
    TRecord record(AppName);
    if (!OpenRecordOrClose(*this, record)) return;
    const std::vector<std::string> recorded = RecordedFeatures(record.Registry());
    FeatB->Clear();
    for (int i = 0; i < Features.Count(); ++i) {
        FeatB->Add(Features[i]);
        FeatB->SetChecked(i, Contains(recorded, Features[i]));
    }
    ModifyMode = true;
    ShowPage(Pages[pgComponents]);
    BackBtn->SetEnabled(false);
}

void TSfxForm::ModifyFeatures() {
    TRecord record(AppName);
    if (!OpenRecordOrClose(*this, record)) return;
    TRegistry& registry = record.Registry();
    const std::vector<std::string> recorded = RecordedFeatures(registry);

    const TModificationPlan plan = PlanModification(*this, recorded);
    for (const std::string& file : plan.addFiles)
        if (!StaysInside(file)) throw Exception("Файл \"" + file + "\" лежит вне папки установки; изменение отменено");

    const std::string installPath = registry.ReadString("InstallPath");
    for (const std::string& file : plan.removeFiles)
        if (StaysInside(file)) DeleteFile(installPath + file);
    // Folders emptied here are in no record any more: removal would never find them.
    RemoveEmptyFolders(WithBackslash(installPath), plan.removeFiles);
    const std::string shortcutPath = registry.ReadString("ShortcutPath");
    for (const std::string& name : plan.removeNames) DeleteFile(shortcutPath + name + ".lnk");

    {
        TExpanderScript script(TempDir + kExpanderScript);
        script.Line(kScriptFirstLine);
        script.Line(installPath);
        script.Line(TempDir + ArchiveName);
        script.Line("1");
        script.Line(std::to_string(plan.addFiles.size()));
        for (const std::string& file : plan.addFiles) script.Line(file);
    }
    RunExpander();

    const std::string target = WithBackslash(installPath);
    CreateDirectory(shortcutPath);
    for (std::size_t k = 0; k < plan.addNames.size(); ++k)
        CreateShortcut(target + plan.addTargets[k], shortcutPath + plan.addNames[k] + ".lnk", plan.addDescriptions[k]);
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
        ShowPage(Pages[pgMaintenance]);
        return;
    }
    ShowPage(Pages[pgRemoval]);
    Application->ProcessMessages();
    NextBtn->SetEnabled(false);

    TRecord record(AppName);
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
    for (int i = 0; i < Features.Count(); ++i)
        if (Contains(recorded, Features[i]))
            for (const std::string& name : ShortcutNames[std::size_t(i)]) DeleteFile(shortcutPath + name + ".lnk");

    RemoveEmptyFolders(WithBackslash(installPath), files);
    RemoveDirectory(shortcutPath);
    RemoveDirectory(installPath);
    record.Delete();

    HidePage(Pages[pgRemoval]);
    Application->ProcessMessages();
    Dialogs().MessageBox("Удаление программы прошло успешно.", "Информация", MB_OK | MB_ICONINFORMATION);
    Close();
}

}  // namespace qor
