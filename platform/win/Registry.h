#pragma once
// TRegistry: the registry of the emulated machine, kept in <prefix>/registry.db
// (SQLite). Keys and value names are case-insensitive and case-preserving;
// values are typed (string, DWORD). Every write is one transaction, so a
// crash never leaves half a value and concurrent installers do not corrupt it;
// TRegistryTransaction makes a group of writes one transaction.
//
// A store that is there but cannot be read (damaged, cut short, not a
// registry, a folder, no access) raises ERegistryReadError from every call
// that reads it: it is never taken for an empty registry or a missing key.
// No file, or an empty one, is an empty registry.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Exceptions.h"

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

class ERegistryReadError : public ERegistryException {
public:
    ERegistryReadError(const std::string& file, const std::string& reason)
        : ERegistryException("The registry cannot be read (" + file + "): " + reason) {}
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
    // leading backslash is allowed. False only when the key is missing.
    bool KeyExists(const std::string& key);
    // Opens a key, making it and its parents when canCreate; false when it
    // is missing (or cannot be made: the store cannot be written).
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

    // Calls visit for key (relative to the root) and every key below it,
    // parents first, siblings in the order they were made, with the path
    // below the root as stored and the values. The tree is read as it stands
    // at one moment. False when key is missing. The open key stays as it is.
    using TKeyVisitor = std::function<void(const std::string& path, const std::vector<TRegValue>& values)>;
    bool VisitTree(const std::string& key, const TKeyVisitor& visit);

private:
    friend class TRegistryTransaction;
    struct Store;
    void Write(const TRegValue& value);
    std::unique_ptr<Store> store_;
    HKEY root_ = HKEY_CURRENT_USER;
    std::string currentPath_;
    std::int64_t currentKey_ = 0;
    bool readOnly_ = false;
};

// Every write made through the registry while this lives lands together
// with the others at Commit, or not at all: an exception, a crash or a kill
// before Commit leaves the store as it was. Reads through the same registry
// see the writes at once; other processes see nothing until Commit and wait
// (up to a busy timeout) to write themselves. Transactions may nest; only
// the outermost Commit makes the writes visible. To replace a record whole:
//   TRegistryTransaction transaction(registry);
//   registry.DeleteKey(key); registry.OpenKey(key, true); ...writes...;
//   transaction.Commit();
// ERegistryException "The registry cannot be written (<file>): <reason>"
// when the store cannot be written (from the constructor or Commit);
// ERegistryReadError when it cannot be read. A write that fails inside
// (its own "Failed to set data" error) spoils the transaction: Commit then
// raises, and nothing is kept.
class TRegistryTransaction {
public:
    explicit TRegistryTransaction(TRegistry& registry);
    ~TRegistryTransaction();
    TRegistryTransaction(const TRegistryTransaction&) = delete;
    TRegistryTransaction& operator=(const TRegistryTransaction&) = delete;
    void Commit();

private:
    TRegistry::Store* store_;
    bool open_ = true;
};

}  // namespace qor
