#pragma once
// The installed-application record: the key
// HKEY_CLASSES_ROOT\Qor Installer\Installed Apps\<application> and its
// values. Only this unit knows the value names and their order.

#include <optional>
#include <string>
#include <vector>

#include "platform/win/Registry.h"

namespace qor {

// A record's content as plain data.
struct TInstalledApp {
    bool Simple = false;  // "SetupType" "Simple": the script offered no setup types
    // The installed features; none for a simple record, which holds no feature list.
    std::optional<std::vector<std::string>> Features;
    std::vector<std::string> Files;  // relative to the install folder
    // As stored (install folder and shortcut folder, each with a trailing
    // backslash); none when the value is missing.
    std::optional<std::string> InstallPath, ShortcutPath;
    // The folders (drive paths) the installation made, the only ones its
    // removal may take away; none for a record of an older installer, whose
    // removal takes every folder it empties.
    std::optional<std::vector<std::string>> CreatedFolders;

    // The folder, or the registry's error naming the missing value.
    std::string RequiredInstallPath() const;
    std::string RequiredShortcutPath() const;
};

// A recorded folder that is a drive path, or empty: a record cut short, or
// one whose folder is no drive path, has nothing to delete there.
std::string DrivePathOr(const std::optional<std::string>& folder);

class TInstallRecord {
public:
    explicit TInstallRecord(const std::string& appName);

    // The record's key below HKEY_CLASSES_ROOT.
    const std::string& Key() const { return key_; }
    // A name without a part of its own (empty, or only backslashes) would
    // be the parent key of every record: such an application is never
    // recorded, and removing it could not wipe the others.
    bool Named() const;
    // ERegistryReadError when the registry cannot be read.
    bool Exists();

    // The record as it is: a record cut short (counts larger than their
    // values, missing folders) gives what it has. None without the key.
    std::optional<TInstalledApp> Read();

    // Raises the registry's error unless the store can be written now:
    // checked before any file is touched, so that files never go while
    // their record stays (or come while no record can be made).
    void CheckWritable();

    // The record's values become exactly these, in one transaction. Its
    // sub-keys (records of names that continue this one) stay.
    void Write(const TInstalledApp& app);
    // The file, feature and made-folder lists are written anew in one
    // transaction; every item value of the old lists goes, even those beyond
    // their counts. The made folders only when the record holds them.
    void WriteLists(const TInstalledApp& app);
    // Deletes the key with its values, in one transaction.
    void Delete();

private:
    void Open(bool create);

    std::string key_;
    TRegistry registry_;
};

}  // namespace qor
