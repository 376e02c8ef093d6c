#pragma once
// TRegistry: the registry of the emulated machine, kept in <prefix>/registry.db
// (SQLite). Keys and value names are case-insensitive and case-preserving;
// values are typed (string, DWORD). Every write is one transaction, so a
// crash never leaves half a value and concurrent installers do not corrupt it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

enum HKEY : std::uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

// "HKEY_CLASSES_ROOT" and friends; false for an unknown name.
bool RootKeyFromName(const std::string& name, HKEY& root);
std::string RootKeyName(HKEY root);

enum TRegDataType { rdString, rdInteger };

struct TRegValue {
    std::string Name;
    TRegDataType Type = rdString;
    std::string String;
    std::int32_t Integer = 0;
};

class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return root_; }
    void SetRootKey(HKEY root);

    // Key paths are relative to the root, parts separated by backslashes; a
    // leading backslash is allowed. False (never an exception) when the store
    // cannot be read.
    bool KeyExists(const std::string& key);
    // Opens a key, making it and its parents when canCreate; false when it
    // is missing (or cannot be made).
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    // The open key's path below the root, or empty.
    const std::string& CurrentPath() const { return currentPath_; }

    bool ValueExists(const std::string& name);
    // ERegistryException "Failed to get data for '<name>'" when the value is
    // missing, of another type, or no key is open.
    std::int32_t ReadInteger(const std::string& name);
    std::string ReadString(const std::string& name);
    // ERegistryException "Failed to set data for '<name>'" when no key is
    // open, it was opened read-only, or the store cannot be written.
    void WriteInteger(const std::string& name, std::int32_t value);
    void WriteString(const std::string& name, const std::string& value);
    bool DeleteValue(const std::string& name);
    // Deletes a key (relative to the root) with all its sub-keys and values.
    bool DeleteKey(const std::string& key);

    // For the registry tool: the open key's values and sub-key names, in
    // the order they were made.
    std::vector<TRegValue> Values();
    std::vector<std::string> SubKeys();

private:
    struct Store;
    std::unique_ptr<Store> store_;
    HKEY root_ = HKEY_CURRENT_USER;
    std::string currentPath_;
    std::int64_t currentKey_ = 0;
    bool readOnly_ = false;
};

}  // namespace qor
