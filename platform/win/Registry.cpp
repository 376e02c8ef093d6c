#include "platform/win/Registry.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/win/Exceptions.h"
#include "platform/win/Paths.h"

namespace qor {
namespace {

// Windows' own type codes, so the file reads naturally in the sqlite3 shell.
constexpr int kRegSz = 1;
constexpr int kRegDword = 4;
// Another installer holds the write lock for milliseconds; wait rather than fail.
constexpr int kBusyTimeoutMs = 10000;

// Names are compared on a folded copy kept beside them, so the sqlite3 shell
// needs no collation of ours to read or check the file. Key ids are never
// reused: a key deleted by another process must not turn into someone
// else's key under a handle still open here. The roots are rows 1 to 4.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(
  id     INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES reg_keys(id),
  name   TEXT NOT NULL,
  folded TEXT NOT NULL,
  UNIQUE(parent, folded));
CREATE TABLE IF NOT EXISTS reg_values(
  id     INTEGER PRIMARY KEY,
  key    INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,
  name   TEXT NOT NULL,
  folded TEXT NOT NULL,
  type   INTEGER NOT NULL CHECK (type IN (1, 4)),
  data   NOT NULL,
  UNIQUE(key, folded));
INSERT OR IGNORE INTO reg_keys(id, parent, name, folded) VALUES
  (1, NULL, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),
  (2, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user'),
  (3, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),
  (4, NULL, 'HKEY_USERS', 'hkey_users');
)sql";

struct RootName {
    HKEY key;
    const char* name;
    const char* abbreviation;
};
constexpr RootName kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
    {HKEY_USERS, "HKEY_USERS", "HKU"},
};

// Any SQLite or file failure; the public calls turn it into their answer.
struct StoreError {};

// Simple case folding for the scripts names come in: ASCII, Latin-1 and
// Cyrillic. Their letters take one or two bytes in UTF-8 and fold into the
// same length; every other byte is kept as it is.
char32_t FoldCodePoint(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c == 0x4C0) return 0x4CF;
    const bool evenCapitals =
        (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F);
    if (evenCapitals && c % 2 == 0) return c + 1;
    if (c >= 0x4C1 && c <= 0x4CE && c % 2 == 1) return c + 1;
    return c;
}

bool IsTwoByteLead(unsigned char c) { return c >= 0xC2 && c <= 0xDF; }
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::string Fold(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            folded += static_cast<char>(FoldCodePoint(c));
        } else if (IsTwoByteLead(c) && i + 1 < name.size() &&
                   IsContinuation(static_cast<unsigned char>(name[i + 1]))) {
            const char32_t f = FoldCodePoint(((c & 0x1Fu) << 6) | (name[++i] & 0x3Fu));
            folded += static_cast<char>(0xC0 | (f >> 6));
            folded += static_cast<char>(0x80 | (f & 0x3F));
        } else {
            folded += name[i];
        }
    }
    return folded;
}

// Empty parts vanish, so a leading or doubled backslash changes nothing.
std::vector<std::string> SplitKeyPath(const std::string& key) { return SplitPathParts(key, "\\"); }

// Row id of a root key, 0 for a value that is none.
std::int64_t RootId(HKEY root) {
    for (std::size_t i = 0; i < std::size(kRoots); ++i)
        if (kRoots[i].key == root) return static_cast<std::int64_t>(i) + 1;
    return 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Fold(a) == Fold(b);
}

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw StoreError{};
}

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
        statement_.reset(raw);
        if (rc != SQLITE_OK) throw StoreError{};
    }
    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(statement_.get(), index, value));
        return *this;
    }
    Statement& Bind(int index, const std::string& value) {
        Check(sqlite3_bind_text(statement_.get(), index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Reset() {
        sqlite3_reset(statement_.get());
        return *this;
    }
    // True while there is a row to read.
    bool Step() {
        const int rc = sqlite3_step(statement_.get());
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError{};
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_.get(), column); }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
        return text ? std::string(text, sqlite3_column_bytes(statement_.get(), column)) : std::string();
    }

private:
    static void Check(int rc) {
        if (rc != SQLITE_OK) throw StoreError{};
    }
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement_;
};

// A write transaction: IMMEDIATE takes the write lock up front, so two
// writers queue on the busy timeout instead of failing on a lock upgrade.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Exec(db_, "COMMIT");
        db_ = nullptr;
    }

private:
    sqlite3* db_;
};

Connection Open(const std::string& file, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) throw StoreError{};
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    Exec(db.get(), "PRAGMA foreign_keys = ON");
    return db;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

struct KeyRef {
    std::int64_t id = 0;
    std::string path;  // stored spelling below the root
};

// One level down from ref; false when that sub-key is missing.
bool Descend(Statement& child, KeyRef& ref, const std::string& part) {
    child.Reset().Bind(1, ref.id).Bind(2, Fold(part));
    if (!child.Step()) return false;
    ref.id = child.Int(0);
    ref.path += (ref.path.empty() ? "" : "\\") + child.Text(1);
    return true;
}

std::optional<KeyRef> Walk(sqlite3* db, KeyRef ref, const std::vector<std::string>& parts) {
    Statement child(db, "SELECT id, name FROM reg_keys WHERE parent = ?1 AND folded = ?2");
    for (const std::string& part : parts)
        if (!Descend(child, ref, part)) return std::nullopt;
    return ref;
}

std::optional<TRegValue> ReadRow(Statement& row) {
    if (!row.Step()) return std::nullopt;
    TRegValue value;
    value.Name = row.Text(0);
    value.Type = row.Int(1) == kRegDword ? rdInteger : rdString;
    if (value.Type == rdInteger)
        value.Integer = static_cast<std::int32_t>(row.Int(2));
    else
        value.String = row.Text(2);
    return value;
}

ERegistryException GetError(const std::string& name) {
    return ERegistryException("Failed to get data for '" + name + "'");
}

ERegistryException SetError(const std::string& name) {
    return ERegistryException("Failed to set data for '" + name + "'");
}

}  // namespace

// The connection is opened on first use. Reading never creates the file;
// the first write makes the folder, the file and the schema.
struct TRegistry::Store {
    explicit Store(std::string prefixDir) : prefix(std::move(prefixDir)), file(prefix + "/registry.db") {}

    std::string prefix;
    std::string file;
    Connection db;
    bool writable = false;

    // Null while there is no store yet.
    sqlite3* ForRead() {
        if (!db && FileExists(file)) db = Open(file, SQLITE_OPEN_READWRITE);
        return db.get();
    }

    sqlite3* ForWrite() {
        if (writable) return db.get();
        std::error_code ec;
        std::filesystem::create_directories(prefix, ec);
        if (ec) throw StoreError{};
        if (!db) db = Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (sqlite3_db_readonly(db.get(), "main") != 0) throw StoreError{};
        // WAL lets readers go on while an installer writes.
        Exec(db.get(), "PRAGMA journal_mode = WAL");
        Transaction transaction(db.get());
        Exec(db.get(), kSchema);
        transaction.Commit();
        writable = true;
        return db.get();
    }

    std::optional<KeyRef> Find(HKEY root, const std::string& key) {
        const KeyRef rootRef{RootId(root), ""};
        const std::vector<std::string> parts = SplitKeyPath(key);
        if (rootRef.id == 0) return std::nullopt;
        if (parts.empty()) return rootRef;
        try {
            sqlite3* reader = ForRead();
            return reader ? Walk(reader, rootRef, parts) : std::nullopt;
        } catch (const StoreError&) {
            return std::nullopt;
        }
    }

    std::optional<KeyRef> Make(HKEY root, const std::string& key) {
        if (auto found = Find(root, key)) return found;
        if (RootId(root) == 0) return std::nullopt;
        try {
            sqlite3* writer = ForWrite();
            Transaction transaction(writer);
            Statement insert(writer,
                             "INSERT OR IGNORE INTO reg_keys(parent, name, folded) VALUES (?1, ?2, ?3)");
            Statement child(writer, "SELECT id, name FROM reg_keys WHERE parent = ?1 AND folded = ?2");
            KeyRef ref{RootId(root), ""};
            for (const std::string& part : SplitKeyPath(key)) {
                insert.Reset().Bind(1, ref.id).Bind(2, part).Bind(3, Fold(part)).Step();
                if (!Descend(child, ref, part)) return std::nullopt;
            }
            transaction.Commit();
            return ref;
        } catch (const StoreError&) {
            return std::nullopt;
        }
    }

    bool DeleteKey(HKEY root, const std::string& key) {
        const std::vector<std::string> parts = SplitKeyPath(key);
        if (parts.empty() || !Find(root, key)) return false;
        try {
            sqlite3* writer = ForWrite();
            Transaction transaction(writer);
            const auto found = Walk(writer, KeyRef{RootId(root), ""}, parts);
            if (!found) return false;
            // Values go with their keys through the cascade.
            Statement(writer,
                      "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
                      "SELECT k.id FROM reg_keys k JOIN tree ON k.parent = tree.id) "
                      "DELETE FROM reg_keys WHERE id IN tree")
                .Bind(1, found->id)
                .Step();
            transaction.Commit();
            return true;
        } catch (const StoreError&) {
            return false;
        }
    }

    std::optional<TRegValue> Read(std::int64_t key, const std::string& name) {
        if (key == 0) return std::nullopt;
        try {
            sqlite3* reader = ForRead();
            if (!reader) return std::nullopt;
            Statement row(reader, "SELECT name, type, data FROM reg_values WHERE key = ?1 AND folded = ?2");
            row.Bind(1, key).Bind(2, Fold(name));
            return ReadRow(row);
        } catch (const StoreError&) {
            return std::nullopt;
        }
    }

    // A value of the same name keeps its first spelling and its place.
    bool Write(std::int64_t key, const TRegValue& value) {
        if (key == 0) return false;
        try {
            Statement upsert(ForWrite(),
                             "INSERT INTO reg_values(key, name, folded, type, data) "
                             "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(key, folded) "
                             "DO UPDATE SET type = excluded.type, data = excluded.data");
            upsert.Bind(1, key).Bind(2, value.Name).Bind(3, Fold(value.Name));
            if (value.Type == rdInteger)
                upsert.Bind(4, std::int64_t{kRegDword}).Bind(5, std::int64_t{value.Integer});
            else
                upsert.Bind(4, std::int64_t{kRegSz}).Bind(5, value.String);
            upsert.Step();
            return true;
        } catch (const StoreError&) {
            return false;
        }
    }

    bool DeleteValue(std::int64_t key, const std::string& name) {
        if (key == 0) return false;
        try {
            sqlite3* writer = ForWrite();
            Statement(writer, "DELETE FROM reg_values WHERE key = ?1 AND folded = ?2")
                .Bind(1, key)
                .Bind(2, Fold(name))
                .Step();
            return sqlite3_changes(writer) > 0;
        } catch (const StoreError&) {
            return false;
        }
    }

    std::vector<TRegValue> Values(std::int64_t key) {
        std::vector<TRegValue> values;
        try {
            sqlite3* reader = key ? ForRead() : nullptr;
            if (!reader) return values;
            Statement rows(reader, "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id");
            rows.Bind(1, key);
            while (auto value = ReadRow(rows)) values.push_back(std::move(*value));
        } catch (const StoreError&) {
            values.clear();
        }
        return values;
    }

    std::vector<std::string> SubKeys(std::int64_t key) {
        std::vector<std::string> names;
        try {
            sqlite3* reader = key ? ForRead() : nullptr;
            if (!reader) return names;
            Statement rows(reader, "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY id");
            rows.Bind(1, key);
            while (rows.Step()) names.push_back(rows.Text(0));
        } catch (const StoreError&) {
            names.clear();
        }
        return names;
    }
};

bool RootKeyFromName(const std::string& name, HKEY& root) {
    for (const RootName& candidate : kRoots) {
        if (SameIgnoringCase(name, candidate.name) ||
            SameIgnoringCase(name, candidate.abbreviation)) {
            root = candidate.key;
            return true;
        }
    }
    return false;
}

std::string RootKeyName(HKEY root) {
    for (const RootName& candidate : kRoots)
        if (candidate.key == root) return candidate.name;
    return "";
}

TRegistry::TRegistry() : store_(std::make_unique<Store>(PrefixDir())) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root) {
    CloseKey();
    root_ = root;
}

bool TRegistry::KeyExists(const std::string& key) { return store_->Find(root_, key).has_value(); }

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    const auto ref = canCreate ? store_->Make(root_, key) : store_->Find(root_, key);
    if (!ref) return false;
    currentKey_ = ref->id;
    currentPath_ = ref->path;
    readOnly_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    if (!OpenKey(key, false)) return false;
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey() {
    currentKey_ = 0;
    currentPath_.clear();
    readOnly_ = false;
}

bool TRegistry::ValueExists(const std::string& name) {
    return store_->Read(currentKey_, name).has_value();
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
    const auto value = store_->Read(currentKey_, name);
    if (!value || value->Type != rdInteger) throw GetError(name);
    return value->Integer;
}

std::string TRegistry::ReadString(const std::string& name) {
    const auto value = store_->Read(currentKey_, name);
    if (!value || value->Type != rdString) throw GetError(name);
    return value->String;
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    if (readOnly_ || !store_->Write(currentKey_, TRegValue{name, rdInteger, "", value}))
        throw SetError(name);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    if (readOnly_ || !store_->Write(currentKey_, TRegValue{name, rdString, value, 0}))
        throw SetError(name);
}

bool TRegistry::DeleteValue(const std::string& name) {
    return !readOnly_ && store_->DeleteValue(currentKey_, name);
}

bool TRegistry::DeleteKey(const std::string& key) { return store_->DeleteKey(root_, key); }

std::vector<TRegValue> TRegistry::Values() { return store_->Values(currentKey_); }

std::vector<std::string> TRegistry::SubKeys() { return store_->SubKeys(currentKey_); }

}  // namespace qor
