/*
 * Tests TRegistry, a registry kept in an SQLite file, registry.db, below a prefix directory. The
 * usual path is to write through the fixture's handle and read back through a fresh one, or
 * through the sqlite3 shell, so that a result cannot come from the writing handle's memory. The
 * first tests cover names, values and keys; later ones cover damaged or unwritable stores,
 * transactions, tree walks, and processes that are killed or write at the same time. The tests
 * share the QOR_PREFIX environment variable, which decides where a new handle looks for its store,
 * so the order of setting it and making a handle matters.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Exceptions.h"
#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

using qor::TRegistry;

// The doubled backslash is one separator, so this path has two levels and kApp three. Opening kApp
// with creation therefore makes both parents as well.
const std::string kApps = "Qor Installer\\Installed Apps";
const std::string kApp = kApps + "\\My App";

// Wraps the text in single quotes, inside which the shell expands nothing. A quote within it has
// to close the string, add an escaped quote and open the string again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Asks the real sqlite3 shell, so the file is checked by something other
// than the code that wrote it.
std::string Sqlite(const std::string& db, const std::string& sql) {
    // Error output is merged into the result, so a failed query shows up as an unexpected text in
    // the caller's comparison instead of as an empty answer.
    const std::string command = "sqlite3 " + ShellQuoted(db) + " " + ShellQuoted(sql) + " 2>&1";
    // The deleter is pclose, so the stream is closed and the shell waited for on each way out. It
    // is not called when popen gave null.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return "popen failed";
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
    while (!output.empty() && output.back() == '\n') output.pop_back();
    // Trailing newlines are gone by now, so callers compare with plain text such as "ok" or "0".
    return output;
}

// The registry error's text, or a note that none came.
std::string RegistryError(const std::function<void()>& action) {
    // Catches ERegistryException only. An exception of an unrelated type leaves the helper and
    // fails the test rather than being turned into text.
    try {
        action();
    } catch (const qor::ERegistryException& error) {
        return error.Message();
    }
    return "(no registry error)";
}

// These two build the whole expected message, so the tests pin down its exact wording and the
// value name as the caller spelled it.
std::string GetError(const std::string& name) { return "Failed to get data for '" + name + "'"; }
std::string SetError(const std::string& name) { return "Failed to set data for '" + name + "'"; }

// A second handle on HKEY_CLASSES_ROOT: it sees only what reached the file.
std::unique_ptr<TRegistry> Handle() {
    // Each call builds a new object, which uses the prefix in force at that moment. Tests that
    // change QOR_PREFIX rely on this.
    auto handle = std::make_unique<TRegistry>();
    handle->SetRootKey(qor::HKEY_CLASSES_ROOT);
    return handle;
}

// Keeps the order of the values, so that a comparison checks their place as well as their
// spelling.
std::vector<std::string> Names(const std::vector<qor::TRegValue>& values) {
    std::vector<std::string> names;
    for (const qor::TRegValue& value : values) names.push_back(value.Name);
    return names;
}

// Gives each test a prefix directory of its own and one handle on HKEY_CLASSES_ROOT. Handle()
// opens further handles on the same store.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override { reg.SetRootKey(qor::HKEY_CLASSES_ROOT); }
    std::string Db() const { return prefix.Dir() + "/registry.db"; }
    // Adds the values whose key row is gone to the keys whose parent row is gone, and gives the
    // sum as text, "0" when the tree is whole. A NULL parent is not counted, because NOT IN gives
    // NULL for it.
    std::string OrphanRows() const {
        return Sqlite(Db(), "SELECT (SELECT count(*) FROM reg_values WHERE key NOT IN (SELECT id FROM reg_keys))"
                            " + (SELECT count(*) FROM reg_keys WHERE parent NOT IN (SELECT id FROM reg_keys))");
    }

    // The order of these members matters: the prefix is built before the handle that uses it and
    // destroyed after it.
    qor::test::TempPrefix prefix;
    TRegistry reg;
};

TEST(RootKeyNames, FullNamesAndAbbreviationsInAnyCase) {
    struct Case {
        const char* name;
        bool known;
        qor::HKEY root;
    };
    // The names to refuse are near misses: a full name cut short, an abbreviation followed by a
    // path, and the empty string. An abbreviation or a full name has to match as a whole.
    const Case cases[] = {
        {"HKEY_CLASSES_ROOT", true, qor::HKEY_CLASSES_ROOT}, {"hkey_current_user", true, qor::HKEY_CURRENT_USER},
        {"HKLM", true, qor::HKEY_LOCAL_MACHINE},            {"hku", true, qor::HKEY_USERS},
        {"HKCR", true, qor::HKEY_CLASSES_ROOT},             {"HKEY_CLASSES", false, {}},
        {"HKCR\\Software", false, {}},                      {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qor::HKEY root = qor::HKEY_USERS;
        ASSERT_EQ(qor::RootKeyFromName(c.name, root), c.known);
        if (!c.known) continue;
        EXPECT_EQ(root, c.root);
        qor::HKEY back{};
        // The round trip checks that the name given for a root is itself one that the parser
        // accepts and maps back to the same root.
        EXPECT_TRUE(qor::RootKeyFromName(qor::RootKeyName(root), back));
        EXPECT_EQ(back, root);
    }
}

TEST_F(RegistryTest, ValuesReadBackThroughAnotherHandle) {
    struct StringCase {
        const char* name;
        std::string value;
    };
    // The explicit length of 3 keeps the NUL inside the last value; built from the literal alone,
    // the string would end after the "a". The others cover empty text, a trailing backslash,
    // quotes, non-ASCII letters and line breaks.
    const StringCase strings[] = {
        {"Empty", ""},
        {"InstallPath", "C:\\Program Files\\My App\\"},
        {"Quoted", "say \"hi\""},
        {"Cyrillic", "Мой файл — ёж"},
        {"Lines", "one\r\ntwo"},
        {"Nul", std::string("a\0b", 3)},
    };
    struct IntegerCase {
        const char* name;
        std::int32_t value;
    };
    const IntegerCase integers[] = {{"Zero", 0}, {"Ten", 10}, {"Minus", -1}, {"Max", INT_MAX}, {"Min", INT_MIN}};

    ASSERT_TRUE(reg.OpenKey(kApp, true));
    for (const StringCase& c : strings) reg.WriteString(c.name, c.value);
    for (const IntegerCase& c : integers) reg.WriteInteger(c.name, c.value);

    auto other = Handle();
    ASSERT_TRUE(other->OpenKeyReadOnly(kApp));
    for (const StringCase& c : strings) EXPECT_EQ(other->ReadString(c.name), c.value) << c.name;
    for (const IntegerCase& c : integers) EXPECT_EQ(other->ReadInteger(c.name), c.value) << c.name;

    // Values come back in the order written. With six strings followed by five integers there are
    // 11, and indexes 0 to 5 must be strings and 6 to 10 integers.
    const std::vector<qor::TRegValue> values = other->Values();
    ASSERT_EQ(values.size(), std::size(strings) + std::size(integers));
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i].Type, i < std::size(strings) ? qor::rdString : qor::rdInteger) << values[i].Name;
}

// The third write meets the first value under another spelling and with another type. It must
// change the data and the type in that row, not add a row at the end, so the list still has two
// names in their old order and reading the value as a string now fails.
TEST_F(RegistryTest, RewriteReplacesDataButKeepsPlaceAndFirstSpelling) {
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    reg.WriteString("InstalledFilesCount", "old");
    reg.WriteString("InstallPath", "C:\\A\\");
    reg.WriteInteger("INSTALLEDFILESCOUNT", 3);

    auto other = Handle();
    ASSERT_TRUE(other->OpenKey(kApp, false));
    EXPECT_EQ(Names(other->Values()), (std::vector<std::string>{"InstalledFilesCount", "InstallPath"}));
    EXPECT_EQ(other->ReadInteger("InstalledFilesCount"), 3);
    EXPECT_EQ(RegistryError([&] { other->ReadString("InstalledFilesCount"); }), GetError("InstalledFilesCount"));
}

TEST_F(RegistryTest, ReadsRaiseTheGetErrorNamingTheValue) {
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    reg.WriteString("Text", "x");
    reg.WriteInteger("Number", 5);
    struct Case {
        const char* label;
        bool keyOpen;
        bool asInteger;
        const char* name;
    };
    // A wrong type, a missing value and a closed key must all give the same message. The last two
    // cases ask for values that do exist under kApp, so only the lack of an open key can make them
    // fail.
    const Case cases[] = {
        {"missing string", true, false, "Nothing"},
        {"missing integer", true, true, "InstalledFeaturesCount"},
        {"integer read as string", true, false, "Number"},
        {"string read as integer", true, true, "Text"},
        {"no key open", false, false, "Text"},
        {"no key open, integer", false, true, "Number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new handle for each case, so that no key stays open from the case before.
        auto handle = Handle();
        if (c.keyOpen) {
            ASSERT_TRUE(handle->OpenKey(kApp, false));
        }
        EXPECT_EQ(RegistryError([&] {
                      if (c.asInteger)
                          handle->ReadInteger(c.name);
                      else
                          handle->ReadString(c.name);
                  }),
                  GetError(c.name));
    }
}

TEST_F(RegistryTest, WritesWithoutAWritableKeyRaiseTheSetError) {
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    reg.WriteString("Existing", "kept");

    // Without an open key a write raises, while DeleteValue just returns false. The read-only
    // handle below must behave in the same way.
    auto closed = Handle();
    EXPECT_EQ(RegistryError([&] { closed->WriteString("InstallPath", "C:\\"); }), SetError("InstallPath"));
    EXPECT_EQ(RegistryError([&] { closed->WriteInteger("InstalledFilesCount", 1); }),
              SetError("InstalledFilesCount"));
    EXPECT_FALSE(closed->DeleteValue("Existing"));

    auto readOnly = Handle();
    ASSERT_TRUE(readOnly->OpenKeyReadOnly(kApp));
    EXPECT_EQ(RegistryError([&] { readOnly->WriteString("Existing", "changed"); }), SetError("Existing"));
    EXPECT_EQ(RegistryError([&] { readOnly->WriteInteger("Count", 1); }), SetError("Count"));
    EXPECT_FALSE(readOnly->DeleteValue("Existing"));

    // Checks that the refused calls had no effect: the old data is still there, and the refused
    // "Count" was not created.
    EXPECT_EQ(reg.ReadString("Existing"), "kept");
    EXPECT_EQ(Names(reg.Values()), std::vector<std::string>{"Existing"});
}

// Spellings that must meet: the first one is stored, the second asked.
struct SpellingCase {
    const char* stored;
    const char* asked;
};
// The pairs need case folding well beyond ASCII: accented Latin, Cyrillic with Ukrainian letters,
// and older or rarer Cyrillic ones. Some stored names hold a small letter where the asked one has
// a capital, so folding just one side would not be enough.
const SpellingCase kSameName[] = {
    {"InstallPath", "INSTALLPATH"},     {"Café Crème", "CAFÉ CRÈME"}, {"Мой Софт", "мой софт"},
    {"ЁЛКА", "ёлка"},                   {"Їжак і Ґанок", "їжак І ґанок"}, {"Ӂук Ӏ", "ӂук ӏ"},
    {"Ѣ Ѳ Ԁ", "ѣ ѳ ԁ"},                  {"Mixed Мой Café", "mIXED мОЙ cAFÉ"},
};

// Opening the second spelling with creation allowed must find the first key instead of making a
// second one, and CurrentPath must then give the stored spelling, not the one asked for.
TEST_F(RegistryTest, KeyNamesIgnoreCaseAndKeepTheFirstSpelling) {
    for (const SpellingCase& c : kSameName) {
        SCOPED_TRACE(c.stored);
        const std::string stored = kApps + "\\" + c.stored;
        const std::string asked = kApps + "\\" + c.asked;
        ASSERT_TRUE(reg.OpenKey(stored, true));
        ASSERT_TRUE(reg.OpenKey(asked, true));
        EXPECT_EQ(reg.CurrentPath(), stored);
        auto other = Handle();
        EXPECT_TRUE(other->KeyExists(asked));
        ASSERT_TRUE(other->OpenKey(kApps, false));
        EXPECT_EQ(other->SubKeys(), std::vector<std::string>{c.stored});
        // Besides testing deletion by the other spelling, this empties the parent again. The next
        // pair needs that, since SubKeys is compared with a list of exactly one name.
        ASSERT_TRUE(reg.DeleteKey(asked));
        EXPECT_FALSE(reg.KeyExists(stored));
    }
}

TEST_F(RegistryTest, ValueNamesIgnoreCaseAndKeepTheFirstSpelling) {
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    for (const SpellingCase& c : kSameName) {
        SCOPED_TRACE(c.stored);
        reg.WriteString(c.stored, "first");
        reg.WriteString(c.asked, "second");
        EXPECT_TRUE(reg.ValueExists(c.asked));
        EXPECT_EQ(reg.ReadString(c.stored), "second");
        EXPECT_EQ(Names(reg.Values()), std::vector<std::string>{c.stored});
        // Deletes through the other spelling and also leaves the key empty for the next pair,
        // whose Names comparison expects a single value.
        EXPECT_TRUE(reg.DeleteValue(c.asked));
        EXPECT_FALSE(reg.ValueExists(c.stored));
    }
}

// Guards against folding too much. Full Unicode case folding turns ß into ss, so the last pair
// also shows that names are not folded that way. Each pair is tried first as two value names and
// then as two key names.
TEST_F(RegistryTest, LettersThatOnlyLookAlikeStayApart) {
    // Latin a / Cyrillic а, е / ё, и / й, Latin i / Ukrainian і.
    const SpellingCase apart[] = {{"a", "а"}, {"Ель", "Ёль"}, {"Фаил", "Файл"}, {"i", "і"}, {"ß", "SS"}};
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    for (const SpellingCase& c : apart) {
        SCOPED_TRACE(c.stored);
        reg.WriteString(c.stored, "one");
        reg.WriteString(c.asked, "two");
        EXPECT_EQ(reg.ReadString(c.stored), "one");
        EXPECT_EQ(reg.ReadString(c.asked), "two");
        ASSERT_TRUE(reg.OpenKey(kApp + "\\" + c.stored, true));
        EXPECT_FALSE(reg.KeyExists(kApp + "\\" + c.asked));
        // Goes back to kApp, because the key opened above would otherwise receive the values of
        // the next pair.
        ASSERT_TRUE(reg.OpenKey(kApp, false));
    }
}

TEST_F(RegistryTest, LookingUpCreatesNothing) {
    const std::string missing = kApps + "\\Nobody";
    EXPECT_FALSE(reg.KeyExists(missing));
    EXPECT_FALSE(reg.OpenKey(missing, false));
    EXPECT_FALSE(reg.OpenKeyReadOnly(missing));
    // With no store yet, a look-up has to answer "not there" without making registry.db.
    EXPECT_FALSE(fs::exists(Db())) << "a look-up made the store";

    // Now the store exists and so does the first level of the missing path. The same look-ups must
    // not fill in "Installed Apps" on their way down, which the SubKeys check at the end would
    // reveal.
    ASSERT_TRUE(reg.OpenKey("Qor Installer", true));
    // The key is closed so that ValueExists below runs with no key open; it must return false
    // rather than raise.
    reg.CloseKey();
    EXPECT_FALSE(reg.KeyExists(missing));
    EXPECT_FALSE(reg.OpenKey(missing, false));
    EXPECT_FALSE(reg.ValueExists("Anything"));
    ASSERT_TRUE(reg.OpenKey("Qor Installer", false));
    EXPECT_TRUE(reg.SubKeys().empty()) << "a look-up made a parent key";
}

TEST_F(RegistryTest, OpenKeyMakesParentsOnlyWhenAskedTo) {
    EXPECT_FALSE(reg.OpenKey("A\\B\\C", false));
    ASSERT_TRUE(reg.OpenKey("A\\B\\C", true));
    EXPECT_EQ(reg.CurrentPath(), "A\\B\\C");
    for (const char* key : {"A", "A\\B", "\\a\\b\\c", "a\\\\B\\"}) EXPECT_TRUE(reg.KeyExists(key)) << key;

    ASSERT_TRUE(reg.OpenKey("\\a\\b", false));
    // The path comes back without the leading backslash and in the spelling used when the keys
    // were made.
    EXPECT_EQ(reg.CurrentPath(), "A\\B");
    EXPECT_EQ(reg.SubKeys(), std::vector<std::string>{"C"});
}

TEST_F(RegistryTest, FailedOpenKeepsTheKeyThatWasOpen) {
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    EXPECT_FALSE(reg.OpenKey(kApps + "\\Missing", false));
    EXPECT_EQ(reg.CurrentPath(), kApp);
    // This write would raise if the failed open had closed the key. It shows that the handle is
    // still usable for writing and not merely reporting its old path.
    reg.WriteString("Still", "here");
    EXPECT_TRUE(Handle()->KeyExists(kApp));
    EXPECT_FALSE(Handle()->KeyExists(kApps + "\\Missing"));
}

// Uses the same path under two roots in one store. A key or value made under one must be invisible
// under the other, and writing the second must not change the first.
TEST_F(RegistryTest, RootsAreSeparate) {
    ASSERT_TRUE(reg.OpenKey("Software\\Qor", true));
    reg.WriteString("Where", "classes");
    TRegistry user;
    user.SetRootKey(qor::HKEY_CURRENT_USER);
    EXPECT_FALSE(user.KeyExists("Software"));
    ASSERT_TRUE(user.OpenKey("Software\\Qor", true));
    EXPECT_FALSE(user.ValueExists("Where"));
    user.WriteString("Where", "user");
    EXPECT_EQ(reg.ReadString("Where"), "classes");
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    reg.WriteString("File0", "a.txt");
    reg.WriteString("File1", "b.txt");
    reg.WriteInteger("InstalledFilesCount", 2);

    EXPECT_TRUE(reg.DeleteValue("FILE0"));
    // False, because "FILE0" and "File0" name the same value and it has just been removed.
    EXPECT_FALSE(reg.DeleteValue("File0"));
    auto other = Handle();
    ASSERT_TRUE(other->OpenKey(kApp, false));
    EXPECT_FALSE(other->ValueExists("File0"));
    EXPECT_EQ(Names(other->Values()), (std::vector<std::string>{"File1", "InstalledFilesCount"}));
}

TEST_F(RegistryTest, DeleteKeyTakesTheSubTreeAndLeavesSiblingsAndParents) {
    // App One is made as a parent in the first round, so opening it without creation works from
    // then on. In the end the tree to be deleted has two branches, one of them two levels deep,
    // with values on several of its keys.
    for (const std::string& key : {kApps + "\\App One\\Sub\\Deep", kApps + "\\App One\\Other", kApps + "\\App Two"}) {
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteString("InstallPath", key);
        ASSERT_TRUE(reg.OpenKey(kApps + "\\App One", false));
        reg.WriteInteger("InstalledFilesCount", 1);
    }
    ASSERT_TRUE(reg.OpenKey(kApps, false));
    reg.WriteString("ParentValue", "stays");

    EXPECT_TRUE(reg.DeleteKey(kApps + "\\app one"));

    auto other = Handle();
    for (const char* gone : {"\\App One", "\\App One\\Sub", "\\App One\\Sub\\Deep", "\\App One\\Other"})
        EXPECT_FALSE(other->KeyExists(kApps + gone)) << gone;
    ASSERT_TRUE(other->OpenKey(kApps, false));
    EXPECT_EQ(other->SubKeys(), std::vector<std::string>{"App Two"});
    EXPECT_EQ(other->ReadString("ParentValue"), "stays");
    ASSERT_TRUE(other->OpenKey(kApps + "\\App Two", false));
    EXPECT_EQ(other->ReadString("InstallPath"), kApps + "\\App Two");
    // Looks at the tables themselves: key look-ups alone would not notice rows left behind by the
    // deleted tree, as no path leads to them.
    EXPECT_EQ(OrphanRows(), "0");

    // Made again, the key starts empty.
    ASSERT_TRUE(other->OpenKey(kApps + "\\App One", true));
    EXPECT_TRUE(other->Values().empty());
    EXPECT_TRUE(other->SubKeys().empty());
}

TEST_F(RegistryTest, DeleteKeyRefusesMissingKeysAndTheRoot) {
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    EXPECT_FALSE(reg.DeleteKey(kApps + "\\Nobody"));
    // The empty path and a lone backslash both mean the root, which must not be deletable. The
    // check through a fresh handle makes sure that nothing below it was lost in the attempt.
    EXPECT_FALSE(reg.DeleteKey(""));
    EXPECT_FALSE(reg.DeleteKey("\\"));
    EXPECT_TRUE(Handle()->KeyExists(kApp));
}

TEST_F(RegistryTest, SiblingApplicationsKeepTheirOwnValues) {
    const std::string one = kApps + "\\Мой Софт";
    const std::string two = kApps + "\\Vendor\\Tool";  // a backslash in the name makes a level
    for (const std::string& key : {one, two}) {
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteString("InstallPath", "C:\\" + key + "\\");
        // The path length serves as a number that differs between the two keys. In UTF-8 the paths
        // take 44 and 40 bytes, so a mix-up of the records would show.
        reg.WriteInteger("InstalledFilesCount", static_cast<std::int32_t>(key.size()));
    }
    auto other = Handle();
    ASSERT_TRUE(other->OpenKey(kApps, false));
    EXPECT_EQ(other->SubKeys(), (std::vector<std::string>{"Мой Софт", "Vendor"}));
    for (const std::string& key : {one, two}) {
        ASSERT_TRUE(other->OpenKey(key, false));
        EXPECT_EQ(other->ReadString("InstallPath"), "C:\\" + key + "\\");
        EXPECT_EQ(other->ReadInteger("InstalledFilesCount"), static_cast<std::int32_t>(key.size()));
    }
    // Deleting the lower level leaves its parent in place even though that parent is now empty.
    ASSERT_TRUE(reg.DeleteKey(two));
    EXPECT_TRUE(reg.KeyExists(kApps + "\\Vendor"));
    EXPECT_TRUE(reg.KeyExists(one));
}

// SQLite may give a new row the id of a deleted last row. kApp was the last key made, so the
// newcomer can get its id; a handle that went by the id alone could then write into the wrong key.
TEST_F(RegistryTest, WritingIntoAKeyDeletedMeanwhileFails) {
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    reg.WriteString("Before", "x");
    ASSERT_TRUE(Handle()->DeleteKey(kApp));
    // Another key made since must not receive this handle's writes.
    auto other = Handle();
    ASSERT_TRUE(other->OpenKey(kApps + "\\Newcomer", true));

    EXPECT_EQ(RegistryError([&] { reg.WriteString("After", "y"); }), SetError("After"));
    EXPECT_EQ(RegistryError([&] { reg.ReadString("Before"); }), GetError("Before"));
    EXPECT_TRUE(other->Values().empty());
    EXPECT_EQ(OrphanRows(), "0");
}

// Ways to leave a store that cannot be written, even by root.
struct UnwritableCase {
    const char* label;
    std::function<std::string(const std::string& prefixDir)> prepare;  // gives the prefix to use
};

// No directory can be made below a plain file whatever the permissions are, so this case also
// holds when the tests run as root.
const UnwritableCase kUnwritable[] = {
    {"prefix below a plain file",
     [](const std::string& dir) {
         qor::test::WriteFile(dir + "/blocker", "x");
         return dir + "/blocker/prefix";
     }},
};

TEST_F(RegistryTest, UnwritableStoreRaisesTheSetError) {
    for (const UnwritableCase& c : kUnwritable) {
        SCOPED_TRACE(c.label);
        qor::test::TempPrefix own;
        // The variable points at the blocked path only while the handle is built and is put back
        // at once. The failures below thus require that the handle keeps the prefix it was made
        // with.
        setenv("QOR_PREFIX", c.prepare(own.Dir()).c_str(), 1);
        auto handle = Handle();
        setenv("QOR_PREFIX", own.Dir().c_str(), 1);

        // Opening reports failure by returning false and leaves no key open, so the first write
        // below fails before it gets as far as the store.
        EXPECT_FALSE(handle->OpenKey(kApp, true));
        EXPECT_FALSE(handle->KeyExists(kApps));
        EXPECT_EQ(RegistryError([&] { handle->WriteString("InstallPath", "C:\\"); }), SetError("InstallPath"));
        // The root is always there to open, so this write reaches the store.
        ASSERT_TRUE(handle->OpenKey("", false));
        EXPECT_EQ(RegistryError([&] { handle->WriteString("InstallPath", "C:\\"); }), SetError("InstallPath"));
        EXPECT_EQ(RegistryError([&] { handle->WriteInteger("InstalledFilesCount", 1); }),
                  SetError("InstalledFilesCount"));
    }
}

// A store with a record spread over several pages, every handle closed.
void MakeRecord(int files) {
    // A failed ASSERT here returns from this function only and does not stop the calling test. The
    // transaction is then destroyed without Commit, so no partial record is left.
    TRegistry registry;
    registry.SetRootKey(qor::HKEY_CLASSES_ROOT);
    // Declared after the registry, so it is destroyed first, while its handle still exists. The
    // whole record goes in as one commit, with one value more than there are files.
    qor::TRegistryTransaction transaction(registry);
    ASSERT_TRUE(registry.OpenKey(kApp, true));
    registry.WriteInteger("InstalledFilesCount", files);
    for (int i = 0; i < files; ++i) registry.WriteString("File" + std::to_string(i), std::string(100, 'f'));
    transaction.Commit();
}

void Truncate(const std::string& file, std::uintmax_t size) { fs::resize_file(file, size); }

// Changes the bytes in memory and writes the whole file back, so the size stays the same while the
// range lies inside the file. An offset beyond the end makes replace throw.
void Overwrite(const std::string& file, std::size_t offset, const std::string& bytes) {
    std::string data = qor::test::ReadFile(file);
    data.replace(offset, bytes.size(), bytes);
    qor::test::WriteFile(file, data);
}

// Ways a store can be there and yet not be read; each damages registry.db.
struct DamageCase {
    const char* label;
    std::function<void(const std::string& db)> damage;
};

// The cases go from files that SQLite cannot read to ones it reads well but that are not a whole
// registry: a foreign database and a store without one of its root rows. Those need a check of the
// contents and not just of the file format. The offset 3 * 4096 hits the fourth page, bytes 12288
// to 16383.
const DamageCase kDamaged[] = {
    {"cut to one byte", [](const std::string& db) { Truncate(db, 1); }},
    {"cut to its header", [](const std::string& db) { Truncate(db, 100); }},
    {"cut in half", [](const std::string& db) { Truncate(db, fs::file_size(db) / 2); }},
    {"last page cut off", [](const std::string& db) { Truncate(db, fs::file_size(db) - 4096); }},
    {"a page overwritten", [](const std::string& db) { Overwrite(db, 3 * 4096, std::string(4096, 'x')); }},
    {"garbage", [](const std::string& db) { qor::test::WriteFile(db, std::string(4096, 'x')); }},
    {"a text file", [](const std::string& db) { qor::test::WriteFile(db, "HKCR\\Qor Installer\n"); }},
    {"a folder",
     [](const std::string& db) {
         fs::remove(db);
         fs::create_directories(db + "/inside");
     }},
    {"another program's database",
     [](const std::string& db) {
         fs::remove(db);
         Sqlite(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES ('hello');");
     }},
    {"a root key missing", [](const std::string& db) { Sqlite(db, "DELETE FROM reg_keys WHERE id = 2"); }},
};

// Gives a fixed text for a folder, so the comparison before and after also works for the case that
// replaces the file by a directory.
std::string Contents(const std::string& path) {
    return fs::is_regular_file(path) ? qor::test::ReadFile(path) : std::string("(not a file)");
}

// Every call that needs the store: the read error, never "missing".
void ExpectEveryCallRaisesTheReadError(const std::string& db) {
    const std::string expected = "The registry cannot be read (" + db + "): ";
    // Each entry makes its own handle, so it meets the damage afresh and does not depend on what
    // an earlier call found.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"KeyExists", [] { Handle()->KeyExists(kApp); }},
        {"OpenKey", [] { Handle()->OpenKey(kApp, false); }},
        {"OpenKeyReadOnly", [] { Handle()->OpenKeyReadOnly(kApp); }},
        {"OpenKey to create", [] { Handle()->OpenKey(kApp, true); }},
        {"DeleteKey", [] { Handle()->DeleteKey(kApp); }},
        {"VisitTree", [] { Handle()->VisitTree("", [](const std::string&, const std::vector<qor::TRegValue>&) {}); }},
        {"transaction",
         [] {
             auto handle = Handle();
             qor::TRegistryTransaction transaction(*handle);
         }},
        {"root's values",
         [] {
             auto handle = Handle();
             // Opening the root may succeed without reading the store; then the call after it has
             // to raise. If opening raises by itself the entry passes too, but a plain false
             // counts as no error.
             if (handle->OpenKey("", false)) handle->Values();
         }},
        {"root's sub-keys",
         [] {
             auto handle = Handle();
             if (handle->OpenKey("", false)) handle->SubKeys();
         }},
        {"value on the root",
         [] {
             auto handle = Handle();
             if (handle->OpenKey("", false)) handle->ValueExists("x");
         }},
    };
    for (const auto& [label, call] : calls) {
        SCOPED_TRACE(label);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const qor::ERegistryReadError& error) {
            // Only the beginning is compared, as the reason after it differs with the damage. The
            // next check requires that some reason follows.
            EXPECT_EQ(error.Message().substr(0, expected.size()), expected);
            EXPECT_GT(error.Message().size(), expected.size());  // and why
        }
    }
}

TEST_F(RegistryTest, DamagedStoreIsAnErrorNeverAnEmptyRegistry) {
    for (const DamageCase& c : kDamaged) {
        SCOPED_TRACE(c.label);
        qor::test::TempPrefix own;
        const std::string db = own.Dir() + "/registry.db";
        MakeRecord(300);
        // Makes sure that the damage hits real data: more than 24576 bytes means that the page to
        // overwrite lies inside the file and that half of it is still several pages long.
        ASSERT_GT(fs::file_size(db), 6 * 4096u);
        c.damage(db);
        // Taken after the damage, so the comparison below detects a write by the registry calls,
        // for example one that replaced the unreadable file with a new store.
        const std::string before = Contents(db);

        ExpectEveryCallRaisesTheReadError(db);
        EXPECT_TRUE(Contents(db) == before) << "the damaged store was written to";
    }
}

TEST_F(RegistryTest, UnreadableStoreIsAnError) {
    MakeRecord(3);
    // Root reads every file, so the check runs as nobody in a child process.
    ASSERT_EQ(chmod(prefix.Dir().c_str(), 0755), 0);
    ASSERT_EQ(chmod(Db().c_str(), 0), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group has to change first, since after giving up root the process may no longer be
        // allowed to do it. A process that is not root skips this, because mode 0 already shuts
        // out the owner.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        try {
            // The child leaves through _exit on each path. That skips destructors and exit
            // handlers, so the fixture is torn down by the parent alone.
            Handle()->KeyExists(kApp);
            _exit(1);
        } catch (const qor::ERegistryReadError&) {
            _exit(0);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: taken as missing, 2: another error, 3: could not become nobody";
}

TEST_F(RegistryTest, EmptyFileIsAnEmptyRegistry) {
    // What a first writer leaves for a moment between making the file and
    // its tables; the next write makes the store.
    qor::test::WriteFile(Db(), "");
    EXPECT_FALSE(Handle()->KeyExists(kApp));
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    reg.WriteString("InstallPath", "C:\\App\\");
    // The query has no condition, so a single line of output also proves that this is the only
    // value in the store.
    EXPECT_EQ(Sqlite(Db(), "SELECT data FROM reg_values"), "C:\\App\\");
}

// A missing key gives "(no key)" and a key without values an empty list, so tests can tell the two
// apart.
std::vector<std::string> ValueNames(const std::string& key) {
    auto handle = Handle();
    return handle->OpenKey(key, false) ? Names(handle->Values()) : std::vector<std::string>{"(no key)"};
}

TEST_F(RegistryTest, TransactionWritesLandTogetherAtCommit) {
    {
        qor::TRegistryTransaction transaction(reg);
        ASSERT_TRUE(reg.OpenKey(kApp, true));
        reg.WriteString("SetupType", "Simple");
        reg.WriteInteger("InstalledFilesCount", 1);
        // This handle sees its own writes; another sees nothing yet.
        EXPECT_EQ(reg.ReadInteger("InstalledFilesCount"), 1);
        // Asks for the parent, which the transaction also made: not even that may be visible
        // before the commit.
        EXPECT_FALSE(Handle()->KeyExists(kApps));
        transaction.Commit();
    }
    EXPECT_EQ(ValueNames(kApp), (std::vector<std::string>{"SetupType", "InstalledFilesCount"}));
    EXPECT_EQ(Sqlite(Db(), "PRAGMA integrity_check"), "ok");
}

TEST_F(RegistryTest, TransactionWithoutCommitLeavesTheStoreAsItWas) {
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    reg.WriteString("Old", "kept");
    reg.CloseKey();
    // This text is not checked on its own, only against the same query after the rollback.
    const std::string before = Sqlite(Db(), "SELECT name, data FROM reg_keys LEFT JOIN reg_values USING (id)");
    try {
        qor::TRegistryTransaction transaction(reg);
        ASSERT_TRUE(reg.DeleteKey(kApp));
        ASSERT_TRUE(reg.OpenKey(kApp + "\\Sub", true));
        reg.WriteString("New", "lost");
        // Unwinding destroys the transaction without a Commit. That has to undo all three steps:
        // the deletion of the old key, the new sub-key and its value.
        throw std::runtime_error("stopped half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Sqlite(Db(), "SELECT name, data FROM reg_keys LEFT JOIN reg_values USING (id)"), before);
    EXPECT_EQ(ValueNames(kApp), std::vector<std::string>{"Old"});
    EXPECT_FALSE(Handle()->KeyExists(kApp + "\\Sub"));
    // The lock is free again.
    ASSERT_TRUE(Handle()->OpenKey(kApps + "\\Next", true));
}

TEST_F(RegistryTest, ReplacingARecordInATransactionLeavesNoOldValues) {
    MakeRecord(10);
    // Adds a sub-key to the old record, so the test also notices if the replacement clears the
    // values but leaves the tree below.
    ASSERT_TRUE(reg.OpenKey(kApp + "\\Leftover", true));
    {
        qor::TRegistryTransaction transaction(reg);
        reg.DeleteKey(kApp);
        ASSERT_TRUE(reg.OpenKey(kApp, true));
        reg.WriteInteger("InstalledFilesCount", 1);
        reg.WriteString("File0", "a.txt");
        transaction.Commit();
    }
    // The old record had File0 to File9. An exact list of two names shows that File1 to File9 are
    // gone and that File0 was made anew, after the count.
    EXPECT_EQ(ValueNames(kApp), (std::vector<std::string>{"InstalledFilesCount", "File0"}));
    EXPECT_FALSE(Handle()->KeyExists(kApp + "\\Leftover"));
}

TEST_F(RegistryTest, NestedTransactionsCommitOnlyWithTheOutermost) {
    {
        qor::TRegistryTransaction outer(reg);
        ASSERT_TRUE(reg.OpenKey(kApp, true));
        reg.WriteString("A", "1");
        {
            qor::TRegistryTransaction inner(reg);
            reg.WriteString("B", "2");
            // Committing an inner transaction only hands its writes to the outer one; the fresh
            // handle below still sees no key.
            inner.Commit();
        }
        {
            qor::TRegistryTransaction dropped(reg);
            reg.WriteString("C", "3");
        }
        EXPECT_FALSE(Handle()->KeyExists(kApp));
        // "C" went with the inner transaction that was dropped, without taking "A" or "B" with it.
        // The outer one has no Commit either, so in the end these two go as well.
        EXPECT_EQ(Names(reg.Values()), (std::vector<std::string>{"A", "B"}));
    }
    EXPECT_FALSE(Handle()->KeyExists(kApp)) << "the outer one was never committed";
}

// Inside a transaction keys are looked up from the one found or made last;
// a delete or an inner rollback in between must not leave a stale start.
TEST_F(RegistryTest, KeysInATransactionFollowDeletesAndRollbacks) {
    {
        qor::TRegistryTransaction transaction(reg);
        ASSERT_TRUE(reg.OpenKey("A\\B", true));
        ASSERT_TRUE(reg.DeleteKey("A"));
        ASSERT_TRUE(reg.OpenKey("a\\b\\C", true));
        // The new spelling counts here: the keys first made as A and B are deleted, so the
        // lower-case ones are now the first.
        EXPECT_EQ(reg.CurrentPath(), "a\\b\\C");
        {
            qor::TRegistryTransaction inner(reg);
            ASSERT_TRUE(reg.OpenKey("a\\b\\C\\D", true));
        }
        // "D" was rolled back with the inner transaction, so this call makes the level again and
        // its spelling "d" is kept, while "c" meets the existing "C".
        ASSERT_TRUE(reg.OpenKey("A\\B\\c\\d\\E", true));
        EXPECT_EQ(reg.CurrentPath(), "a\\b\\C\\d\\E");
        ASSERT_TRUE(reg.OpenKey("Other", true));
        // A failed look-up below another key must not spoil the starting point for the next one,
        // which belongs to a different branch.
        EXPECT_FALSE(reg.OpenKey("Other\\Missing", false));
        EXPECT_TRUE(reg.OpenKey("A\\B\\C\\D", false));
        transaction.Commit();
    }
    auto check = Handle();
    EXPECT_TRUE(check->KeyExists("A\\B\\C\\D\\E"));
    EXPECT_EQ(OrphanRows(), "0");
    // The ids above 4 are taken by just the keys this test made. Six names in this order show that
    // each was made once and that neither the deleted nor the rolled back keys remain.
    EXPECT_EQ(Sqlite(Db(), "SELECT group_concat(name) FROM (SELECT name FROM reg_keys WHERE id > 4 ORDER BY id)"), "a,b,C,d,E,Other");
}

TEST_F(RegistryTest, AFailedWriteSpoilsTheTransaction) {
    ASSERT_TRUE(Handle()->OpenKey(kApp, true));
    qor::TRegistryTransaction transaction(reg);
    // Opening for reading and closing again inside the transaction must not hinder the write that
    // follows.
    ASSERT_TRUE(reg.OpenKeyReadOnly(kApp));
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(kApp, true));
    reg.WriteString("Written", "x");
    ASSERT_TRUE(reg.OpenKeyReadOnly(kApp));
    // The caller may swallow this error, as the test does here. Commit has to remember it and
    // raise, or a record with a gap would be stored.
    EXPECT_EQ(RegistryError([&] { reg.WriteString("Refused", "y"); }), SetError("Refused"));
    const std::string message = RegistryError([&] { transaction.Commit(); });
    EXPECT_NE(message.find("The registry cannot be written ("), std::string::npos) << message;
    // The key itself was made before the transaction and stays. Its list is empty because
    // "Written" was dropped too, although that write succeeded.
    EXPECT_EQ(ValueNames(kApp), std::vector<std::string>{}) << "nothing of it may stay";
}

TEST_F(RegistryTest, TransactionOnAStoreThatCannotBeWrittenRaises) {
    // The plain file only has to be there before the transaction begins. The variable, however,
    // must point below it when the handle is built, and it is put back right after that.
    setenv("QOR_PREFIX", (prefix.Dir() + "/blocker/prefix").c_str(), 1);
    qor::test::WriteFile(prefix.Dir() + "/blocker", "x");
    TRegistry blocked;
    setenv("QOR_PREFIX", prefix.Dir().c_str(), 1);
    // The constructor itself must raise, so a caller learns that nothing can be stored before
    // doing any work.
    const std::string message = RegistryError([&] { qor::TRegistryTransaction transaction(blocked); });
    EXPECT_NE(message.find("The registry cannot be written ("), std::string::npos) << message;
}

// A child replaces the record inside a transaction, says so through the
// pipe and waits to be killed there.
[[noreturn]] void ReplaceRecordAndWait(int ready, int files) {
    try {
        TRegistry registry;
        registry.SetRootKey(qor::HKEY_CLASSES_ROOT);
        qor::TRegistryTransaction transaction(registry);
        registry.DeleteKey(kApp);
        if (!registry.OpenKey(kApp, true)) _exit(2);
        registry.WriteInteger("InstalledFilesCount", files);
        // Large enough to spill from SQLite's cache to the disk.
        for (int i = 0; i < files; ++i) registry.WriteString("File" + std::to_string(i), std::string(4000, 'n'));
        // The byte is sent after the last write, so the parent knows that the whole new record is
        // pending and not committed.
        if (write(ready, "w", 1) != 1) _exit(3);
        // pause returns after a handled signal, so it is called in a loop; the transaction must
        // stay open until the kill.
        for (;;) pause();
    } catch (...) {
        _exit(4);
    }
}

TEST_F(RegistryTest, KilledMidTransactionLeavesTheOldRecordWhole) {
    constexpr int kOldFiles = 10;
    constexpr int kNewFiles = 3001;
    // The handle used here is closed again before the fork, as an SQLite connection must not be
    // carried over into a child process.
    MakeRecord(kOldFiles);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(ready[0]);
        ReplaceRecordAndWait(ready[1], kNewFiles);
    }
    // The parent gives up its writing end, so that read returns 0 if the child dies early. With
    // that end still open the parent would wait for ever.
    close(ready[1]);
    char note = 0;
    const bool written = read(ready[0], &note, 1) == 1;
    close(ready[0]);
    // This works even if the child has already exited, because it has not been waited for yet. The
    // result of the read is checked only after waitpid, so that a failure leaves no child behind.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(written) << "the child stopped before writing, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Much of the new record had reached the disk, uncommitted.
    ASSERT_TRUE(fs::exists(Db() + "-wal"));
    // The new values come to about 12 MB, 3001 times 4000 bytes. At least 2 MiB of that must be in
    // the log, or the test would not show that data already on disk is ignored. This is checked
    // before a new handle opens the store and may tidy up the log.
    EXPECT_GT(fs::file_size(Db() + "-wal"), 2u << 20);

    auto check = Handle();
    ASSERT_TRUE(check->OpenKey(kApp, false));
    EXPECT_EQ(check->ReadInteger("InstalledFilesCount"), kOldFiles);
    // Ten files and their count make 11 values, against 3002 in the record that was not committed.
    EXPECT_EQ(check->Values().size(), std::size_t{kOldFiles + 1});
    EXPECT_EQ(check->ReadString("File9"), std::string(100, 'f'));
    EXPECT_EQ(Sqlite(Db(), "PRAGMA integrity_check"), "ok");
    // Nothing holds the lock now.
    ASSERT_TRUE(check->OpenKey(kApp, true));
    check->WriteInteger("InstalledFilesCount", 0);
}

TEST_F(RegistryTest, VisitTreeGivesParentsFirstInTheOrderMade) {
    ASSERT_TRUE(reg.OpenKey(kApps + "\\B\\Inner", true));
    reg.WriteString("v", "1");
    ASSERT_TRUE(reg.OpenKey(kApps + "\\A", true));
    reg.WriteInteger("n", 7);
    ASSERT_TRUE(reg.OpenKey(kApps + "\\B\\Second", true));
    std::vector<std::string> seen;
    // Starting from capitals must still give paths in the stored spelling. Value names are
    // indented in the list, to set them apart from key paths.
    ASSERT_TRUE(reg.VisitTree("QOR INSTALLER", [&](const std::string& path, const std::vector<qor::TRegValue>& values) {
        seen.push_back(path);
        for (const qor::TRegValue& value : values) seen.push_back("  " + value.Name);
    }));
    // The walk finishes one branch before the next: "Second" comes before "A" although it was made
    // later, because it lies below "B". Siblings keep the order in which they were made, so "B"
    // precedes "A".
    EXPECT_EQ(seen, (std::vector<std::string>{"Qor Installer", "Qor Installer\\Installed Apps",
                                              "Qor Installer\\Installed Apps\\B",
                                              "Qor Installer\\Installed Apps\\B\\Inner", "  v",
                                              "Qor Installer\\Installed Apps\\B\\Second",
                                              "Qor Installer\\Installed Apps\\A", "  n"}));
    EXPECT_EQ(reg.CurrentPath(), kApps + "\\B\\Second") << "the open key stays";
    EXPECT_FALSE(reg.VisitTree("Missing", [](const std::string&, const std::vector<qor::TRegValue>&) {}));
}

TEST_F(RegistryTest, VisitTreeWalksAVeryDeepKey) {
    // "Deep" is the newest key and so has the highest id, b. Row i gets the id b + i and the
    // parent b + i - 1, so L1 hangs below Deep and L5000 ends the chain. The folded column needs
    // the lower-case name, as look-ups ignore case.
    constexpr int kDepth = 5000;
    ASSERT_TRUE(reg.OpenKey("Deep", true));
    // Made in one statement: through OpenKey every level would walk down
    // from the root again.
    Sqlite(Db(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(kDepth) + "), base(b) AS (SELECT max(id) FROM reg_keys) "
                     "INSERT INTO reg_keys(id, parent, name, folded) SELECT b + i, b + i - 1, 'L' || i, 'l' || i FROM n, base");
    std::string path = "Deep";
    for (int level = 1; level <= kDepth; ++level) path += "\\L" + std::to_string(level);
    ASSERT_TRUE(reg.OpenKey(path, false));
    reg.WriteInteger("bottom", kDepth);
    int keys = 0;
    std::string last;
    ASSERT_TRUE(Handle()->VisitTree("deep", [&](const std::string& at, const std::vector<qor::TRegValue>& values) {
        ++keys;
        last = at;
        // Only the lowest key has a value, so this body runs once. A walk that called itself for
        // each level would need 5000 nested calls to get here.
        if (!values.empty()) {
            EXPECT_EQ(values[0].Integer, kDepth);
        }
    }));
    // The 5000 levels plus "Deep" itself.
    EXPECT_EQ(keys, kDepth + 1);
    EXPECT_EQ(last, path);
}

// One child process: opens the shared key (both race to make it) and writes
// its own numbered values plus one value both write.
int WriteMany(int writer, int count) {
    // Runs in a forked child, so exceptions are turned into an exit code here and cannot unwind
    // into the child's copy of the test runner.
    try {
        TRegistry registry;
        registry.SetRootKey(qor::HKEY_CLASSES_ROOT);
        if (!registry.OpenKey(kApps + "\\Shared", true)) return 2;
        // There is no transaction around the loop, so the two writers can take turns between
        // single writes and meet again and again on "Last".
        for (int i = 0; i < count; ++i) {
            registry.WriteInteger("W" + std::to_string(writer) + "_" + std::to_string(i), i);
            registry.WriteString("Last", std::to_string(writer));
        }
        return 0;
    } catch (...) {
        return 3;
    }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kWriters = 2;
    constexpr int kValues = 200;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            // A read reports the end only when no process holds the writing end any more, so each
            // child has to close its own copy or the children would never start.
            close(go[1]);
            char start;
            const bool released = read(go[0], &start, 1) == 0;  // the parent closing its end
            _exit(released ? WriteMany(writer, kValues) : 4);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // both start now, on a store that does not exist yet
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    auto check = Handle();
    ASSERT_TRUE(check->OpenKey(kApps, false));
    // Both children tried to create the key, and just one may exist.
    EXPECT_EQ(check->SubKeys(), std::vector<std::string>{"Shared"});
    ASSERT_TRUE(check->OpenKey(kApps + "\\Shared", false));
    // Two writers with 200 values each, and the one value they share, make 401.
    EXPECT_EQ(check->Values().size(), std::size_t{kWriters * kValues + 1});
    for (int writer = 0; writer < kWriters; ++writer)
        for (int i = 0; i < kValues; ++i)
            ASSERT_EQ(check->ReadInteger("W" + std::to_string(writer) + "_" + std::to_string(i)), i);
    const std::string last = check->ReadString("Last");
    EXPECT_TRUE(last == "0" || last == "1") << last;
    EXPECT_EQ(Sqlite(Db(), "PRAGMA integrity_check"), "ok");
    // The check prints a line for each row that refers to a missing one, so no output means that
    // there is none.
    EXPECT_EQ(Sqlite(Db(), "PRAGMA foreign_key_check"), "");
}

}  // namespace
