#include "platform/win/Registry.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/win/Exceptions.h"
#include "platform/win/NameCase.h"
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

// Any SQLite or file failure, with SQLite's words for it; the public calls
// turn it into their answer.
struct StoreError {
    std::string reason;
};

StoreError ErrorOf(sqlite3* db) { return StoreError{db ? sqlite3_errmsg(db) : "out of memory"}; }

// Empty parts vanish, so a leading or doubled backslash changes nothing.
std::vector<std::string> SplitKeyPath(const std::string& key) { return SplitPathParts(key, "\\"); }

// Row id of a root key, 0 for a value that is none.
std::int64_t RootId(HKEY root) {
    for (std::size_t i = 0; i < std::size(kRoots); ++i)
        if (kRoots[i].key == root) return static_cast<std::int64_t>(i) + 1;
    return 0;
}

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw ErrorOf(db);
}

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) : db_(db) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
        statement_.reset(raw);
        if (rc != SQLITE_OK) throw ErrorOf(db_);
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
        throw ErrorOf(db_);
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_.get(), column); }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
        return text ? std::string(text, sqlite3_column_bytes(statement_.get(), column)) : std::string();
    }

private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) throw ErrorOf(db_);
    }
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement_;
};

// A write transaction: IMMEDIATE takes the write lock up front, so two
// writers queue on the busy timeout instead of failing on a lock upgrade.
// Inside another transaction it is a savepoint of that one.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db), nested_(sqlite3_get_autocommit(db) == 0) {
        Exec(db_, nested_ ? "SAVEPOINT step" : "BEGIN IMMEDIATE");
    }
    ~Transaction() {
        if (db_) sqlite3_exec(db_, nested_ ? "ROLLBACK TO step; RELEASE step" : "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Exec(db_, nested_ ? "RELEASE step" : "COMMIT");
        db_ = nullptr;
    }

private:
    sqlite3* db_;
    bool nested_;
};

// A consistent view for a series of reads (none needed inside a transaction).
class ReadSnapshot {
public:
    explicit ReadSnapshot(sqlite3* db) : db_(sqlite3_get_autocommit(db) ? db : nullptr) {
        if (db_) Exec(db_, "BEGIN");
    }
    ~ReadSnapshot() {
        if (db_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    sqlite3* db_;
};

Connection Open(const std::string& file, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) throw ErrorOf(db.get());
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    Exec(db.get(), "PRAGMA foreign_keys = ON");
    return db;
}

// False when there is no such file; a file that cannot even be looked at
// is a store that cannot be read. SQLite takes a file too short for its
// header for an empty database: only an empty file (just made by another
// process) may be one, anything else must start with SQLite's header.
bool FileExists(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        throw StoreError{std::strerror(errno)};
    }
    if (!S_ISREG(info.st_mode) || info.st_size == 0) return true;
    constexpr std::string_view magic{"SQLite format 3\0", 16};
    std::string start(magic.size(), '\0');
    std::ifstream in(path, std::ios::binary);
    if (!in) throw StoreError{"cannot open the file"};
    if (!in.read(start.data(), static_cast<std::streamsize>(start.size())) || start != magic)
        throw StoreError{"not a database"};
    return true;
}

std::int64_t Number(sqlite3* db, const char* sql) {
    Statement query(db, sql);
    return query.Step() ? query.Int(0) : 0;
}

// True for a whole, undamaged store of ours: every page sound (a file cut
// short or overwritten fails here, whichever pages a later query would
// touch), our tables and the four roots in place. False for a database
// without any table yet; StoreError for anything else.
bool Verify(sqlite3* db) {
    Statement check(db, "PRAGMA quick_check");
    if (!check.Step() || check.Text(0) != "ok") throw StoreError{"the file is damaged"};
    if (Number(db, "SELECT count(*) FROM sqlite_schema") == 0) return false;
    const StoreError foreign{"a database, but not a registry"};
    if (Number(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('reg_keys', 'reg_values')") != 2)
        throw foreign;
    if (Number(db, "SELECT count(*) FROM reg_keys WHERE id BETWEEN 1 AND 4 AND parent IS NULL") != 4) throw foreign;
    return true;
}

struct KeyRef {
    std::int64_t id = 0;
    std::string path;  // stored spelling below the root
};

// One level down from ref; false when that sub-key is missing.
bool Descend(Statement& child, KeyRef& ref, const std::string& part) {
    child.Reset().Bind(1, ref.id).Bind(2, FoldedName(part));
    if (!child.Step()) return false;
    ref.id = child.Int(0);
    ref.path += (ref.path.empty() ? "" : "\\") + child.Text(1);
    return true;
}

// Down from ref through parts[from], parts[from + 1], ...
std::optional<KeyRef> Walk(sqlite3* db, KeyRef ref, const std::vector<std::string>& parts, std::size_t from = 0) {
    Statement child(db, "SELECT id, name FROM reg_keys WHERE parent = ?1 AND folded = ?2");
    for (std::size_t k = from; k < parts.size(); ++k)
        if (!Descend(child, ref, parts[k])) return std::nullopt;
    return ref;
}

// A key found or made, to start the next walk from.
struct RecentKey {
    HKEY root;
    std::vector<std::string> folded;  // its path's parts, folded
    KeyRef ref;
};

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

ERegistryException WriteError(const std::string& file, const StoreError& error) {
    return ERegistryException("The registry cannot be written (" + file + "): " + error.reason);
}

}  // namespace

// The connection is opened on first use. Reading never creates the file;
// the first write makes the folder, the file and the schema.
struct TRegistry::Store {
    explicit Store(std::string prefixDir) : prefix(std::move(prefixDir)), file(prefix + "/registry.db") {}

    std::string prefix;
    std::string file;
    Connection db;
    bool verified = false;
    bool writable = false;
    int userTransactions = 0;   // open TRegistryTransaction objects
    bool spoiled = false;       // a write failed inside them
    // Inside a TRegistryTransaction nothing changes under us, so a key below
    // the one found or made last is looked up from there: importing a tree
    // thousands of levels deep costs one lookup per key, not one per level.
    std::optional<RecentKey> recent;

    ERegistryReadError ReadError(const StoreError& error) const { return ERegistryReadError(file, error.reason); }

    // Null while there is no store yet: no file, or one without tables
    // (being made by another process: its tables come in one transaction).
    // Checked once per connection.
    sqlite3* ForRead() {
        if (verified) return db.get();
        try {
            if (!FileExists(file)) return nullptr;
            if (!db) db = Open(file, SQLITE_OPEN_READWRITE);
            if (!Verify(db.get())) return nullptr;
        } catch (const StoreError& error) {
            db.reset();
            throw ReadError(error);
        }
        verified = true;
        return db.get();
    }

    // StoreError when the store cannot be written; ERegistryReadError when
    // it is there but cannot be read, so it is never written over.
    sqlite3* ForWrite() {
        if (writable) {
            // SQLite ends a transaction by itself on some errors (disk full):
            // what follows must not be written outside it.
            if (userTransactions > 0 && sqlite3_get_autocommit(db.get())) throw StoreError{"the transaction was lost"};
            return db.get();
        }
        ForRead();
        std::error_code ec;
        std::filesystem::create_directories(prefix, ec);
        if (ec) throw StoreError{ec.message()};
        if (!db) db = Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (sqlite3_db_readonly(db.get(), "main") != 0) throw StoreError{"the file is read-only"};
        // WAL lets readers go on while an installer writes.
        Exec(db.get(), "PRAGMA journal_mode = WAL");
        Transaction transaction(db.get());
        Exec(db.get(), kSchema);
        transaction.Commit();
        verified = writable = true;
        return db.get();
    }

    // A failed write inside a TRegistryTransaction spoils all of it.
    void Spoil() {
        if (userTransactions > 0) spoiled = true;
    }
    template <typename Result>
    Result WriteFailed(Result result) {
        Spoil();
        return result;
    }

    void Begin() {
        try {
            sqlite3* writer = ForWrite();
            Exec(writer, userTransactions > 0 ? "SAVEPOINT user" : "BEGIN IMMEDIATE");
        } catch (const StoreError& error) {
            throw WriteError(file, error);
        }
        if (userTransactions++ == 0) spoiled = false;
        recent.reset();
    }

    void Commit() {
        --userTransactions;
        recent.reset();
        try {
            if (spoiled) throw StoreError{"a write in the transaction failed"};
            ForWrite();
            Exec(db.get(), userTransactions > 0 ? "RELEASE user" : "COMMIT");
        } catch (const StoreError& error) {
            ++userTransactions;
            Rollback();
            throw WriteError(file, error);
        }
    }

    void Rollback() {
        --userTransactions;
        recent.reset();
        if (!db || sqlite3_get_autocommit(db.get())) return;  // already rolled back by SQLite
        const char* sql = userTransactions > 0 ? "ROLLBACK TO user; RELEASE user" : "ROLLBACK";
        sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
    }

    // Where a walk down to parts may start, and how many parts that skips.
    std::pair<KeyRef, std::size_t> Start(HKEY root, const std::vector<std::string>& parts) const {
        const bool below = userTransactions > 0 && recent && recent->root == root &&
                           recent->folded.size() <= parts.size() &&
                           std::equal(recent->folded.begin(), recent->folded.end(), parts.begin(),
                                      [](const std::string& folded, const std::string& part) {
                                          return folded == FoldedName(part);
                                      });
        return below ? std::pair(recent->ref, recent->folded.size()) : std::pair(KeyRef{RootId(root), ""}, std::size_t{0});
    }

    std::optional<KeyRef> Remember(HKEY root, const std::vector<std::string>& parts, const KeyRef& ref) {
        if (userTransactions == 0) return ref;
        RecentKey key{root, {}, ref};
        for (const std::string& part : parts) key.folded.push_back(FoldedName(part));
        recent = std::move(key);
        return ref;
    }

    std::optional<KeyRef> Find(HKEY root, const std::string& key) {
        const std::vector<std::string> parts = SplitKeyPath(key);
        if (RootId(root) == 0) return std::nullopt;
        if (parts.empty()) return KeyRef{RootId(root), ""};
        sqlite3* reader = ForRead();
        if (!reader) return std::nullopt;
        try {
            const auto [start, skipped] = Start(root, parts);
            const std::optional<KeyRef> found = Walk(reader, start, parts, skipped);
            return found ? Remember(root, parts, *found) : std::nullopt;
        } catch (const StoreError& error) {
            throw ReadError(error);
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
            const std::vector<std::string> parts = SplitKeyPath(key);
            auto [ref, skipped] = Start(root, parts);
            for (std::size_t k = skipped; k < parts.size(); ++k) {
                insert.Reset().Bind(1, ref.id).Bind(2, parts[k]).Bind(3, FoldedName(parts[k])).Step();
                if (!Descend(child, ref, parts[k])) return WriteFailed(std::optional<KeyRef>());
            }
            transaction.Commit();
            return Remember(root, parts, ref);
        } catch (const StoreError&) {
            return WriteFailed(std::optional<KeyRef>());
        }
    }

    bool DeleteKey(HKEY root, const std::string& key) {
        const std::vector<std::string> parts = SplitKeyPath(key);
        if (parts.empty() || !Find(root, key)) return false;
        recent.reset();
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
            return WriteFailed(false);
        }
    }

    std::optional<TRegValue> Read(std::int64_t key, const std::string& name) {
        if (key == 0) return std::nullopt;
        sqlite3* reader = ForRead();
        if (!reader) return std::nullopt;
        try {
            Statement row(reader, "SELECT name, type, data FROM reg_values WHERE key = ?1 AND folded = ?2");
            row.Bind(1, key).Bind(2, FoldedName(name));
            return ReadRow(row);
        } catch (const StoreError& error) {
            throw ReadError(error);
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
            upsert.Bind(1, key).Bind(2, value.Name).Bind(3, FoldedName(value.Name));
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
        if (!Read(key, name)) return false;
        try {
            sqlite3* writer = ForWrite();
            Statement(writer, "DELETE FROM reg_values WHERE key = ?1 AND folded = ?2")
                .Bind(1, key)
                .Bind(2, FoldedName(name))
                .Step();
            return sqlite3_changes(writer) > 0;
        } catch (const StoreError&) {
            return WriteFailed(false);
        }
    }

    std::vector<TRegValue> Values(std::int64_t key) {
        std::vector<TRegValue> values;
        sqlite3* reader = key ? ForRead() : nullptr;
        if (!reader) return values;
        try {
            Statement rows(reader, "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id");
            rows.Bind(1, key);
            while (auto value = ReadRow(rows)) values.push_back(std::move(*value));
        } catch (const StoreError& error) {
            throw ReadError(error);
        }
        return values;
    }

    std::vector<std::string> SubKeys(std::int64_t key) {
        std::vector<std::string> names;
        sqlite3* reader = key ? ForRead() : nullptr;
        if (!reader) return names;
        try {
            Statement rows(reader, "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY id");
            rows.Bind(1, key);
            while (rows.Step()) names.push_back(rows.Text(0));
        } catch (const StoreError& error) {
            throw ReadError(error);
        }
        return names;
    }

    // Depth first with a stack of its own: a tree thousands of levels deep
    // costs one lookup per key, never a walk from the root.
    bool VisitTree(HKEY root, const std::string& key, const TKeyVisitor& visit) {
        const std::optional<KeyRef> top = Find(root, key);
        if (!top) return false;
        sqlite3* reader = ForRead();
        if (!reader) {
            visit(top->path, {});  // a root of a store not made yet
            return true;
        }
        try {
            ReadSnapshot snapshot(reader);
            Statement values(reader, "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id");
            Statement children(reader, "SELECT id, name FROM reg_keys WHERE parent = ?1 ORDER BY id DESC");
            std::vector<KeyRef> pending{*top};
            while (!pending.empty()) {
                const KeyRef ref = std::move(pending.back());
                pending.pop_back();
                std::vector<TRegValue> found;
                values.Reset().Bind(1, ref.id);
                while (auto value = ReadRow(values)) found.push_back(std::move(*value));
                visit(ref.path, found);
                children.Reset().Bind(1, ref.id);
                while (children.Step())
                    pending.push_back({children.Int(0), ref.path + (ref.path.empty() ? "" : "\\") + children.Text(1)});
            }
        } catch (const StoreError& error) {
            throw ReadError(error);
        }
        return true;
    }
};

bool RootKeyFromName(const std::string& name, HKEY& root) {
    for (const RootName& candidate : kRoots) {
        if (SameName(name, candidate.name) ||
            SameName(name, candidate.abbreviation)) {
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
    Write(TRegValue{name, rdInteger, "", value});
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    Write(TRegValue{name, rdString, value, 0});
}

void TRegistry::Write(const TRegValue& value) {
    if (!readOnly_ && store_->Write(currentKey_, value)) return;
    store_->Spoil();
    throw SetError(value.Name);
}

bool TRegistry::DeleteValue(const std::string& name) {
    return !readOnly_ && store_->DeleteValue(currentKey_, name);
}

bool TRegistry::DeleteKey(const std::string& key) { return store_->DeleteKey(root_, key); }

std::vector<TRegValue> TRegistry::Values() { return store_->Values(currentKey_); }

std::vector<std::string> TRegistry::SubKeys() { return store_->SubKeys(currentKey_); }

bool TRegistry::VisitTree(const std::string& key, const TKeyVisitor& visit) {
    return store_->VisitTree(root_, key, visit);
}

TRegistryTransaction::TRegistryTransaction(TRegistry& registry) : store_(registry.store_.get()) { store_->Begin(); }

TRegistryTransaction::~TRegistryTransaction() {
    if (open_) store_->Rollback();
}

void TRegistryTransaction::Commit() {
    if (!open_) return;
    open_ = false;
    store_->Commit();
}

}  // namespace qor
