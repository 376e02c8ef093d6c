/*
 * Keeps one application's installation as values of a registry key and reads them back. A list is
 * a count value plus numbered items, "File0", "File1" and so on, which WriteList, ReadList and
 * DeleteList handle alike for files, features and made folders. Changes run inside a transaction
 * that is committed as the last step, so an exception on the way skips the commit. Reading accepts
 * missing values; the Required methods raise only when a caller needs one of them.
 */
#include "installer/InstallRecord.h"

#include <map>

#include "platform/win/NameCase.h"

namespace qor {
namespace {

constexpr const char* kRecordsKey = "Qor Installer\\Installed Apps\\";
constexpr const char* kUnnamedApp = "Сценарий установки не называет программу";

// These names are the stored format: with one changed, records already written would no longer be
// read in full.
constexpr const char* kSetupType = "SetupType";
constexpr const char* kSimple = "Simple";
constexpr const char* kNotSimple = "Not simple";
constexpr const char* kFeaturesCount = "InstalledFeaturesCount";
constexpr const char* kFeature = "Feature";
constexpr const char* kFilesCount = "InstalledFilesCount";
constexpr const char* kFile = "File";
constexpr const char* kInstallPath = "InstallPath";
constexpr const char* kShortcutPath = "ShortcutPath";
constexpr const char* kCreatedCount = "CreatedFoldersCount";
constexpr const char* kCreated = "CreatedFolder";

// The index N of a value named item + N (decimal, no leading zeros), or -1.
std::int64_t IndexOf(const std::string& valueName, const std::string& item) {
    // Demands at least one digit and allows nine at most, so stoll below cannot overflow.
    if (valueName.size() <= item.size() || valueName.size() > item.size() + 9) return -1;
    if (!SameName(std::string_view(valueName).substr(0, item.size()), item)) return -1;
    const std::string digits = valueName.substr(item.size());
    // "CreatedFoldersCount" also begins with "CreatedFolder", but its rest "sCount" is no number,
    // so DeleteList leaves the count alone. "File07" is refused too, as WriteList never writes
    // such a name.
    if (digits.find_first_not_of("0123456789") != std::string::npos || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    return std::stoll(digits);
}

// The string values item0 … item(count-1) of the open key that are there, in
// order. A record cut short (a count larger than its values) still gives
// what it lists, and a huge count costs nothing.
std::vector<std::string> ReadList(TRegistry& registry, const std::string& countName, const std::string& item) {
    const std::int64_t count = registry.ValueExists(countName) ? registry.ReadInteger(countName) : 0;
    // Ordered by number, so item 10 follows item 9 and not item 1.
    std::map<std::int64_t, std::string> found;
    for (const TRegValue& value : registry.Values()) {
        const std::int64_t index = IndexOf(value.Name, item);
        // With a count of 3 and only File0 and File2 there, the result has two entries; a File3
        // left over is ignored.
        if (index >= 0 && index < count && value.Type == rdString) found[index] = value.String;
    }
    std::vector<std::string> items;
    for (auto& [index, text] : found) items.push_back(std::move(text));
    return items;
}

std::optional<std::string> ReadOptional(TRegistry& registry, const std::string& name) {
    if (!registry.ValueExists(name)) return std::nullopt;
    return registry.ReadString(name);
}

void WriteList(TRegistry& registry, const std::string& countName, const std::string& item,
               const std::vector<std::string>& items) {
    registry.WriteInteger(countName, std::int32_t(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) registry.WriteString(item + std::to_string(i), items[i]);
}

void DeleteList(TRegistry& registry, const std::string& item) {
    for (const TRegValue& old : registry.Values())
        if (IndexOf(old.Name, item) >= 0) registry.DeleteValue(old.Name);
}

std::string Required(const std::optional<std::string>& value, const std::string& name) {
    if (!value) throw ERegistryException("Failed to get data for '" + name + "'");
    return *value;
}

}  // namespace

std::string TInstalledApp::RequiredInstallPath() const { return Required(InstallPath, kInstallPath); }
std::string TInstalledApp::RequiredShortcutPath() const { return Required(ShortcutPath, kShortcutPath); }

std::string DrivePathOr(const std::optional<std::string>& folder) {
    // "C:\Demo" passes; "C:" and "\Demo" give an empty string.
    return folder && folder->size() >= 3 && (*folder)[1] == ':' ? *folder : std::string();
}

TInstallRecord::TInstallRecord(const std::string& appName) : key_(kRecordsKey + appName) {
    registry_.SetRootKey(HKEY_CLASSES_ROOT);
}

bool TInstallRecord::Named() const {
    // Starts looking behind the fixed prefix: "Demo" is a name, "\\" is not.
    return key_.find_first_not_of('\\', std::string(kRecordsKey).size()) != std::string::npos;
}

bool TInstallRecord::Exists() { return Named() && registry_.KeyExists(key_); }

void TInstallRecord::Open(bool create) {
    if (!Named()) throw Exception(kUnnamedApp);
    // Without create a missing key raises here instead of becoming an empty record.
    if (!registry_.OpenKey(key_, create)) throw ERegistryException("Failed to get data for '" + key_ + "'");
}

std::optional<TInstalledApp> TInstallRecord::Read() {
    if (!Exists()) return std::nullopt;
    Open(false);
    TInstalledApp app;
    // A missing SetupType compares unequal, so such a record counts as not simple.
    app.Simple = ReadOptional(registry_, kSetupType) == std::optional<std::string>(kSimple);
    // A simple installation records no features, yet it installed the files
    // of every feature: its readers take it as holding them all.
    if (registry_.ValueExists(kFeaturesCount)) app.Features = ReadList(registry_, kFeaturesCount, kFeature);
    app.Files = ReadList(registry_, kFilesCount, kFile);
    app.InstallPath = ReadOptional(registry_, kInstallPath);
    app.ShortcutPath = ReadOptional(registry_, kShortcutPath);
    // The count decides, not the items: a count of 0 means no folder was made, while a missing
    // count means that nothing is known about them.
    if (registry_.ValueExists(kCreatedCount)) app.CreatedFolders = ReadList(registry_, kCreatedCount, kCreated);
    return app;
}

// Starts a transaction and drops it uncommitted, so nothing changes.
void TInstallRecord::CheckWritable() { TRegistryTransaction probe(registry_); }

void TInstallRecord::Write(const TInstalledApp& app) {
    // Begun before Open, so that a key newly made there belongs to the transaction as well.
    TRegistryTransaction transaction(registry_);
    Open(true);
    // A shorter list, or a change to a simple record, would otherwise leave old items and counts
    // among the new values.
    for (const TRegValue& old : registry_.Values()) registry_.DeleteValue(old.Name);
    if (app.Simple) {
        WriteList(registry_, kFilesCount, kFile, app.Files);
        registry_.WriteString(kSetupType, kSimple);
    } else {
        registry_.WriteString(kSetupType, kNotSimple);
        WriteList(registry_, kFeaturesCount, kFeature, app.Features.value_or(std::vector<std::string>{}));
        WriteList(registry_, kFilesCount, kFile, app.Files);
    }
    // A missing folder gets no value at all, so Read gives it back as missing and not as an empty
    // string.
    if (app.InstallPath) registry_.WriteString(kInstallPath, *app.InstallPath);
    if (app.ShortcutPath) registry_.WriteString(kShortcutPath, *app.ShortcutPath);
    if (app.CreatedFolders) WriteList(registry_, kCreatedCount, kCreated, *app.CreatedFolders);
    transaction.Commit();
}

void TInstallRecord::WriteLists(const TInstalledApp& app) {
    TRegistryTransaction transaction(registry_);
    // Changes an existing record only; the setup type and both folders stay as they are.
    Open(false);
    // The old items go before the new ones are written: when five files become three, File3 and
    // File4 must not stay behind.
    DeleteList(registry_, kFile);
    WriteList(registry_, kFilesCount, kFile, app.Files);
    DeleteList(registry_, kFeature);
    // Missing features are written as a count of 0, which Read returns as an empty list.
    WriteList(registry_, kFeaturesCount, kFeature, app.Features.value_or(std::vector<std::string>{}));
    if (app.CreatedFolders) {
        DeleteList(registry_, kCreated);
        WriteList(registry_, kCreatedCount, kCreated, *app.CreatedFolders);
    }
    transaction.Commit();
}

void TInstallRecord::Delete() {
    // An earlier Read or Write leaves the key open, so it is closed before it is deleted.
    registry_.CloseKey();
    TRegistryTransaction transaction(registry_);
    if (!registry_.DeleteKey(key_)) throw ERegistryException("Failed to set data for '" + key_ + "'");
    transaction.Commit();
}

}  // namespace qor
