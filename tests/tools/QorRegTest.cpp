/*
 * Runs the qor-reg command line tool as a separate process and checks its exit status, its two
 * output streams and the store it leaves. A typical test seeds the store in-process through
 * TRegistry or writes registry text to a file, runs the tool through the shell, and then compares
 * the output or reads the store back with a second TRegistry. The test process and the tool meet
 * only in the files below the prefix, chiefly registry.db, so what one writes must be visible to
 * the other. The fixture owns that prefix and the helpers that quote, run and capture. Cases that
 * differ only in data sit in tables and share one prefix within their test.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Registry.h"
#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

using qor::TRegistry;

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kApps = "Qor Installer\\Installed Apps";
// Must stay below kApps: strings at namespace scope are built in the order of their definitions,
// and this one reads the other.
const std::string kAppsFull = "HKEY_CLASSES_ROOT\\" + kApps;

// Single quotes keep the shell from touching backslashes, spaces, dollar signs and double quotes,
// which key paths are full of. A single quote cannot stand inside them, so it closes the string,
// adds an escaped quote and opens a new string: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Quotes each word on its own, so a key with spaces reaches the tool as one argument. The result
// is shell text, to which a caller may add operators or a variable assignment in front.
std::string Command(const std::string& program, const std::vector<std::string>& args) {
    std::string command = ShellQuoted(program);
    for (const std::string& arg : args) command += ' ' + ShellQuoted(arg);
    return command;
}

struct Result {
    // Lies outside the 0 to 255 of a real exit status, so it cannot be mistaken for one.
    int code = -1;
    std::string out;
    std::string err;
};

// Keeps the lines that start with a bracket, in the order of the text. A last line without a
// newline is not looked at. Exported value lines start with a quote or @, so they cannot pass for
// keys.
std::vector<std::string> KeyLines(const std::string& text) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (text[start] == '[') keys.push_back(text.substr(start, end - start));
    return keys;
}

// Each test has its own prefix; the tool finds it through QOR_PREFIX, which
// TempPrefix sets for this process and so for the tool.
class QorRegTest : public testing::Test {
protected:
    // Sends both streams to files in the prefix and reads them once the shell has ended. The
    // parentheses make the redirection cover a whole command list, not just its last command. The
    // same two files are reused by the next call, so the returned strings are the only lasting
    // copy.
    Result Shell(const std::string& command) const {
        const std::string out = prefix.Dir() + "/tool.out";
        const std::string err = prefix.Dir() + "/tool.err";
        const int status =
            std::system(("(" + command + ") >" + ShellQuoted(out) + " 2>" + ShellQuoted(err)).c_str());
        // The value from system is a wait status, not an exit status, and has to be unpacked. If
        // the shell did not exit normally the code is -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, qor::test::ReadFile(out),
                qor::test::ReadFile(err)};
    }
    Result Reg(const std::vector<std::string>& args) const { return Shell(Command(QOR_REG_BIN, args)); }
    std::string File(const std::string& name, const std::string& text) const {
        const std::string path = prefix.Dir() + "/" + name;
        qor::test::WriteFile(path, text);
        return path;
    }
    // Overwrites the same in.reg on each call, which suits the loops that import one text after
    // another.
    Result Import(const std::string& text) const { return Reg({"import", File("in.reg", text)}); }
    std::string Db() const { return prefix.Dir() + "/registry.db"; }

    // Lives in the fixture, so it exists before the test body starts and outlives each TRegistry
    // declared there.
    qor::test::TempPrefix prefix;
};

// Creates the key if it is missing and leaves the registry positioned on it, so a write can be
// chained to the call and later writes land in the same key. The check is an EXPECT because a
// fatal ASSERT needs a function that returns void.
TRegistry& OpenClasses(TRegistry& registry, const std::string& key) {
    registry.SetRootKey(qor::HKEY_CLASSES_ROOT);
    EXPECT_TRUE(registry.OpenKey(key, true)) << key;
    return registry;
}

// One value and the exact line export has to print for it. The integer flag says whether number or
// text is written; the other member is then just filler.
struct ExportCase {
    const char* name;
    bool integer;
    const char* text;
    std::int32_t number;
    const char* line;
};

// The order of the rows counts: they are written from top to bottom and the export must list them
// the same way, not sorted. Integers appear as eight lower-case hex digits of their two's
// complement, so 10 gives 0000000a and -1 gives ffffffff. Backslashes and quotes are escaped in
// names as well as in data, and the empty name is printed as @.
const ExportCase kExportCases[] = {
    {"SetupType", false, "Not simple", 0, R"("SetupType"="Not simple")"},
    {"InstalledFilesCount", true, "", 10, R"("InstalledFilesCount"=dword:0000000a)"},
    {"InstallPath", false, "C:\\Program Files\\My App\\", 0, R"("InstallPath"="C:\\Program Files\\My App\\")"},
    {"Quote", false, "say \"hi\"", 0, R"("Quote"="say \"hi\"")"},
    {"", false, "default", 0, R"(@="default")"},
    {"Back\\slash \"name\"", false, "", 0, R"("Back\\slash \"name\""="")"},
    {"Мой", false, "Софт", 0, R"("Мой"="Софт")"},
    {"Zero", true, "", 0, R"("Zero"=dword:00000000)"},
    {"Minus", true, "", -1, R"("Minus"=dword:ffffffff)"},
    {"Max", true, "", INT_MAX, R"("Max"=dword:7fffffff)"},
    {"Min", true, "", INT_MIN, R"("Min"=dword:80000000)"},
};

// The key is asked for in other letter case than it was created with, and the output must show the
// created spelling. The registry object is still open when the tool runs, so its writes have to
// reach other processes without a close.
TEST_F(QorRegTest, ExportPrintsRegeditTextWithTheStoredSpelling) {
    TRegistry registry;
    OpenClasses(registry, kApps + "\\My App");
    std::string expected = kHeader + "[" + kAppsFull + "\\My App]\n";
    for (const ExportCase& c : kExportCases) {
        if (c.integer)
            registry.WriteInteger(c.name, c.number);
        else
            registry.WriteString(c.name, c.text);
        expected += std::string(c.line) + "\n";
    }
    // An empty line closes each key block, including the last.
    expected += "\n[" + kAppsFull + "\\My App\\Sub]\n\"k\"=\"v\"\n\n";
    OpenClasses(registry, kApps + "\\My App\\Sub").WriteString("k", "v");
    // A sibling below the same parent, to show that the export stops at the requested subtree.
    OpenClasses(registry, kApps + "\\Other App").WriteString("not", "exported");

    const Result result = Reg({"export", "hkcr\\qor installer\\INSTALLED APPS\\my app"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
}

// Siblings come in order of creation: Y was made before X and so precedes it, with its child Z in
// between. Parents made on the way, such as Software, are listed too, while a root in which
// nothing was made is absent.
TEST_F(QorRegTest, ExportOfEverythingWalksEachRootDepthFirst) {
    TRegistry registry;
    OpenClasses(registry, "A\\Y\\Z");
    OpenClasses(registry, "A\\X");
    OpenClasses(registry, "B");
    registry.SetRootKey(qor::HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("Software\\Qor", true));
    registry.WriteInteger("Runs", 1);

    const Result result = Reg({"export"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(KeyLines(result.out),
              (std::vector<std::string>{"[HKEY_CLASSES_ROOT]", "[HKEY_CLASSES_ROOT\\A]", "[HKEY_CLASSES_ROOT\\A\\Y]",
                                        "[HKEY_CLASSES_ROOT\\A\\Y\\Z]", "[HKEY_CLASSES_ROOT\\A\\X]",
                                        "[HKEY_CLASSES_ROOT\\B]", "[HKEY_CURRENT_USER]",
                                        "[HKEY_CURRENT_USER\\Software]", "[HKEY_CURRENT_USER\\Software\\Qor]"}));
    EXPECT_NE(result.out.find("[HKEY_CURRENT_USER\\Software\\Qor]\n\"Runs\"=dword:00000001\n\n"),
              std::string::npos);
}

TEST_F(QorRegTest, ExportImportRoundTripIntoAnotherPrefix) {
    {
        // The inner block destroys this registry before the environment is pointed at the second
        // prefix.
        TRegistry registry;
        OpenClasses(registry, kApps + "\\Мой Софт \"2\"");
        for (const ExportCase& c : kExportCases) {
            if (c.integer)
                registry.WriteInteger(c.name, c.number);
            else
                registry.WriteString(c.name, c.text);
        }
        // The bracket at the end of the name gives a key line ending in two brackets, so the
        // import must not end the key at the first one it meets.
        OpenClasses(registry, kApps + "\\Мой Софт \"2\"\\Ёлка]").WriteString("Feature0", "Главная");
        registry.SetRootKey(qor::HKEY_LOCAL_MACHINE);
        // Neither key holds a value, so they survive the trip only if export and import carry
        // empty keys.
        ASSERT_TRUE(registry.OpenKey("Empty\\Leaf", true));
    }
    const Result exported = Reg({"export"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    const std::string file = File("all.reg", exported.out);

    // From here on the tool works on the second store. The fixture's helpers still use the first
    // folder, so the captured output lands there and Db() would name the wrong database.
    qor::test::TempPrefix other;
    const Result imported = Reg({"import", file});
    ASSERT_EQ(imported.code, 0) << imported.err;
    const Result again = Reg({"export"});
    EXPECT_EQ(again.out, exported.out);

    TRegistry registry;
    registry.SetRootKey(qor::HKEY_CLASSES_ROOT);
    // Lower-case Cyrillic finds the key, so matching without regard to case must reach beyond
    // ASCII.
    ASSERT_TRUE(registry.OpenKeyReadOnly(kApps + "\\мой софт \"2\""));
    EXPECT_EQ(registry.ReadInteger("Min"), INT_MIN);
    EXPECT_EQ(registry.ReadString("back\\slash \"NAME\""), "");
    EXPECT_EQ(registry.ReadString(""), "default");
    ASSERT_TRUE(registry.OpenKeyReadOnly(kApps + "\\мой софт \"2\"\\ёлка]"));
    EXPECT_EQ(registry.ReadString("Feature0"), "Главная");
}

// The key and value names in the file differ in case from the stored ones and must still hit them.
// A minus before the path deletes a key with its subkeys, a minus as data deletes one value, and
// values the file does not mention stay.
TEST_F(QorRegTest, ImportMergesAndDeletesAsRegeditDoes) {
    TRegistry registry;
    OpenClasses(registry, "Apps\\Old\\Sub").WriteString("x", "1");
    OpenClasses(registry, "Apps\\Keep").WriteString("Stay", "1");
    registry.WriteString("Gone", "2");
    registry.WriteString("Untouched", "3");

    // As a Windows editor saves it: BOM, CRLF, a comment.
    const Result result = Import(
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n; merged by hand\r\n"
        "[-HKEY_CLASSES_ROOT\\Apps\\old]\r\n\r\n"
        "[HKCR\\apps\\keep]\r\n\"gone\"=-\r\n\"New\"=dword:0000002A\r\n\"STAY\"=\"changed\"\r\n"
        "[-HKCR\\Apps\\Never There]\r\n");
    EXPECT_EQ(result.code, 0) << result.err;

    TRegistry check;
    check.SetRootKey(qor::HKEY_CLASSES_ROOT);
    EXPECT_FALSE(check.KeyExists("Apps\\Old"));
    ASSERT_TRUE(check.OpenKey("Apps\\Keep", false));
    EXPECT_FALSE(check.ValueExists("Gone"));
    EXPECT_EQ(check.ReadString("Stay"), "changed");
    EXPECT_EQ(check.ReadString("Untouched"), "3");
    // The file has 0000002A with an upper-case digit: 2 * 16 + 10 = 42.
    EXPECT_EQ(check.ReadInteger("New"), 42);
    ASSERT_TRUE(check.OpenKey("Apps", false));
    // Deleting a key that does not exist is accepted by import, and must not create it either.
    EXPECT_EQ(check.SubKeys(), std::vector<std::string>{"Keep"});
}

struct BadLineCase {
    const char* label;
    const char* text;  // from line 5, after the header and a good key with a value
    int line;
};

const BadLineCase kBadLines[] = {
    {"unknown root", "[HKEY_NOWHERE\\X]", 5},
    {"unclosed key", "[HKCR\\X", 5},
    {"root deletion", "[-HKCR]", 5},
    {"value after a deletion", "[-HKCR\\Gone]\n\"a\"=\"b\"", 6},
    {"missing closing quote", "\"a\"=\"b", 5},
    {"unknown escape", "\"a\"=\"b\\n\"", 5},
    {"text after the string", "\"a\"=\"b\" c", 5},
    {"no equals sign", "\"a\" \"b\"", 5},
    {"binary value", "\"a\"=hex:01,02", 5},
    {"nine dword digits", "\"a\"=dword:123456789", 5},
    {"dword not hex", "\"a\"=dword:12g4", 5},
    {"empty dword", "\"a\"=dword:", 5},
    {"stray text", "hello", 5},
};

TEST_F(QorRegTest, ImportReportsBadLinesAndChangesNothing) {
    for (const BadLineCase& c : kBadLines) {
        SCOPED_TRACE(c.label);
        const Result result = Import(kHeader + "[HKCR\\Fresh]\n\"good\"=\"1\"\n" + c.text + "\n");
        EXPECT_EQ(result.code, 1);
        EXPECT_NE(result.err.find("line " + std::to_string(c.line) + ":"), std::string::npos) << result.err;
        // The good value must not be blamed along with the bad line.
        EXPECT_EQ(result.err.find("line 4:"), std::string::npos) << result.err;
        TRegistry check;
        check.SetRootKey(qor::HKEY_CLASSES_ROOT);
        EXPECT_FALSE(check.KeyExists("Fresh"));
    }
}

TEST_F(QorRegTest, ImportNamesEveryBadLine) {
    const Result result = Import(kHeader + "[HKCR\\A]\n\"a\"=hex:00\n\"b\"=\"ok\"\nnonsense\n");
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("line 4:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("line 6:"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("line 5:"), std::string::npos) << result.err;
}

TEST_F(QorRegTest, ImportWantsTheHeaderFirst) {
    const std::string body = "[HKCR\\Fresh]\n\"a\"=\"b\"\n";
    // The last text starts like a UTF-16 file. Its length of 8 must be given, since a string built
    // from the bare literal would end at the first zero byte. Even an empty line in front of a
    // correct header is refused.
    for (const std::string& text : {std::string(), body, "\n" + kHeader + body, "REGEDIT5\n" + body,
                                    std::string("\xFF\xFEW\0i\0n\0", 8) + "\n" + body}) {
        SCOPED_TRACE(text.substr(0, 12));
        const Result result = Import(text);
        EXPECT_EQ(result.code, 1);
        // An empty file has no line to point at, so it gets a message of its own.
        EXPECT_NE(result.err.find(text.empty() ? "empty file" : "line 1:"), std::string::npos) << result.err;
        TRegistry check;
        check.SetRootKey(qor::HKEY_CLASSES_ROOT);
        EXPECT_FALSE(check.KeyExists("Fresh"));
    }
}

TEST_F(QorRegTest, ImportIntoAnUnwritableStoreFailsWithTheRegistryError) {
    // A prefix below a plain file cannot be made, even by root.
    const std::string file = File("in.reg", kHeader + "[HKEY_CLASSES_ROOT]\n\"InstallPath\"=\"C:\\\\\"\n");
    qor::test::WriteFile(prefix.Dir() + "/blocker", "x");
    // The assignment in front of the command changes the prefix for this one process only and
    // leaves the environment of the test alone.
    const Result result = Shell("QOR_PREFIX=" + ShellQuoted(prefix.Dir() + "/blocker/prefix") + " " +
                                Command(QOR_REG_BIN, {"import", file}));
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("qor-reg: The registry cannot be written (" + prefix.Dir() + "/blocker/prefix/registry.db)"),
              std::string::npos)
        << result.err;
}

// What each command does with a store it cannot read: says so, exits 1,
// prints no export and leaves the file as it was.
TEST_F(QorRegTest, DamagedStoreIsReportedByEveryCommand) {
    struct Damage {
        const char* label;
        std::function<void(const std::string& db)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](const std::string& db) { fs::resize_file(db, fs::file_size(db) / 2); }},
        {"garbage", [](const std::string& db) { qor::test::WriteFile(db, std::string(8192, '\x5a')); }},
        {"a folder",
         [](const std::string& db) {
             // The file has to go first, as a folder cannot be created over it.
             fs::remove(db);
             fs::create_directories(db);
         }},
    };
    // The file itself is valid, so a failed import can only be due to the store.
    const std::string file = File("in.reg", kHeader + "[" + kAppsFull + "\\New]\n");
    const std::vector<std::vector<std::string>> commands = {
        {"export"}, {"export", kAppsFull}, {"import", file}, {"delete", kAppsFull + "\\App"}};
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        // The previous round may have left a folder in place of the database; remove_all clears
        // either.
        fs::remove_all(Db());
        {
            // Two hundred values of 100 characters make about 20,000 bytes of data, so cutting the
            // file in half takes away real content. The block closes the registry before the
            // damage is done.
            TRegistry registry;
            for (int i = 0; i < 200; ++i)
                OpenClasses(registry, kApps + "\\App").WriteString("File" + std::to_string(i), std::string(100, 'f'));
        }
        damage.apply(Db());
        // Only a regular file can be compared byte by byte afterwards; for the folder that check
        // is skipped.
        const bool isFile = fs::is_regular_file(Db());
        const std::string before = isFile ? qor::test::ReadFile(Db()) : "";
        for (const std::vector<std::string>& args : commands) {
            SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
            const Result result = Reg(args);
            EXPECT_EQ(result.code, 1);
            EXPECT_EQ(result.out, "");
            // With 0 as the start position rfind tries only the beginning of the text, so this
            // asks whether the message starts with the given words.
            EXPECT_EQ(result.err.rfind("qor-reg: The registry cannot be read (" + Db() + "): ", 0), 0u) << result.err;
        }
        EXPECT_TRUE(!isFile || qor::test::ReadFile(Db()) == before) << "the damaged store was changed";
    }
}

// The import is killed while it writes a large file: none of it may stay.
TEST_F(QorRegTest, ImportKilledHalfWayLeavesNothing) {
    {
        TRegistry registry;
        OpenClasses(registry, kApps + "\\Before").WriteString("Kept", "yes");
    }
    // Builds 200 keys with 200 values of 300 characters each, 12 million characters of data in one
    // import.
    std::string text = kHeader;
    for (int key = 0; key < 200; ++key) {
        text += "[" + kAppsFull + "\\Big\\K" + std::to_string(key) + "]\n";
        for (int i = 0; i < 200; ++i) text += "\"V" + std::to_string(i) + "\"=\"" + std::string(300, 'v') + "\"\n";
    }
    const std::string file = File("big.reg", text);
    // Forked directly rather than run through Shell, so that child is the process id of the tool
    // and the signal does not hit a shell in between.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        execl(QOR_REG_BIN, QOR_REG_BIN, "import", file.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves without running the exit handlers copied from
        // the test process.
        _exit(127);
    }
    // Killed once a good part of the import has reached the disk.
    const std::string wal = Db() + "-wal";
    std::error_code error;
    int status = 0;
    bool exited = false;
    while (!(exited = waitpid(child, &status, WNOHANG) == child) && fs::file_size(wal, error) < (4u << 20))
        usleep(2000);
    // Once waitpid has returned the child it is reaped and its id may be used again, so it must
    // not be signalled after that.
    ASSERT_FALSE(exited) << "the import ended before it could be killed, status " << status;
    ASSERT_EQ(kill(child, SIGKILL), 0);
    // Waits until the process is really gone before the store is opened again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms that the signal ended the import, not a normal exit just before it.
    ASSERT_TRUE(WIFSIGNALED(status));

    TRegistry check;
    check.SetRootKey(qor::HKEY_CLASSES_ROOT);
    EXPECT_FALSE(check.KeyExists(kApps + "\\Big"));
    ASSERT_TRUE(check.OpenKey(kApps + "\\Before", false));
    EXPECT_EQ(check.ReadString("Kept"), "yes");
    // Needs the sqlite3 command line program on the PATH. It prints a single ok for a sound
    // database.
    const Result integrity = Shell(Command("sqlite3", {Db(), "PRAGMA integrity_check"}));
    EXPECT_EQ(integrity.out, "ok\n") << integrity.err;
}

TEST_F(QorRegTest, DeleteRemovesTheKeyWithItsSubKeysOnly) {
    TRegistry registry;
    // App One is never opened itself; it exists as the parent of Sub.
    OpenClasses(registry, kApps + "\\App One\\Sub").WriteString("x", "1");
    OpenClasses(registry, kApps + "\\App Two").WriteString("InstallPath", "C:\\Two\\");

    Result result = Reg({"delete", "HKCR\\qor installer\\installed apps\\app one"});
    EXPECT_EQ(result.code, 0) << result.err;
    TRegistry check;
    check.SetRootKey(qor::HKEY_CLASSES_ROOT);
    EXPECT_FALSE(check.KeyExists(kApps + "\\App One"));
    ASSERT_TRUE(check.OpenKey(kApps + "\\App Two", false));
    EXPECT_EQ(check.ReadString("InstallPath"), "C:\\Two\\");

    // The delete command treats a missing key as a failure, unlike a deletion line in an imported
    // file.
    result = Reg({"delete", kAppsFull + "\\App One"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("no such key"), std::string::npos) << result.err;
}

// The text format holds one value per line, so this string has no valid form in it. The empty
// output shows that nothing, not even the header, is printed before the refusal.
TEST_F(QorRegTest, ExportRefusesAStringWithALineBreak) {
    TRegistry registry;
    OpenClasses(registry, "Apps\\Odd").WriteString("Lines", "one\ntwo");
    const Result result = Reg({"export", "HKCR\\Apps"});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("line break"), std::string::npos) << result.err;
}

struct UsageCase {
    std::vector<std::string> args;
    int code;
    const char* message;  // expected on stderr, or on stdout for status 0
};

// Status 2 stands for a command line that makes no sense, status 1 for a proper command that could
// not be carried out. So an unknown root gives 2, while a missing key below a known root gives 1.
TEST_F(QorRegTest, ExitStatusTellsUsageErrorsFromFailures) {
    const UsageCase cases[] = {
        {{"--help"}, 0, "qor-reg import FILE"},
        {{"--version"}, 0, "qor-reg (QOR) 1.0.0"},
        {{}, 2, "a command is needed"},
        {{"frob"}, 2, "unknown command 'frob'"},
        {{"delete"}, 2, "wrong number of arguments for 'delete'"},
        {{"import", "a", "b"}, 2, "wrong number of arguments for 'import'"},
        {{"export", "HKEY_NOWHERE\\X"}, 2, "unknown root key in 'HKEY_NOWHERE\\X'"},
        {{"delete", "HKLM"}, 2, "a root key cannot be deleted"},
        {{"delete", "Software\\X"}, 2, "unknown root key"},
        {{"export", "HKCU\\Missing"}, 1, "no such key: HKCU\\Missing"},
        {{"import", "/nonexistent/file.reg"}, 1, "cannot read /nonexistent/file.reg"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        const Result result = Reg(c.args);
        EXPECT_EQ(result.code, c.code);
        EXPECT_NE((c.code == 0 ? result.out : result.err).find(c.message), std::string::npos)
            << result.out << result.err;
    }
    // Holds after all the cases, so looking up a key in a store that does not exist must not
    // create the database.
    EXPECT_FALSE(fs::exists(Db())) << "a failed command made the store";
}

// Two imports at once into the same key, each with its own values.
TEST_F(QorRegTest, TwoImportsAtOnceLoseNothing) {
    constexpr int kValues = 200;
    std::vector<std::string> files;
    for (int writer = 0; writer < 2; ++writer) {
        // The value names carry the writer's number and never clash, while the keys K0 to K199 are
        // the same in both files. After each of these keys the Shared line is repeated, or the
        // next value would go into the subkey.
        std::string text = kHeader + "[" + kAppsFull + "\\Shared]\n";
        for (int i = 0; i < kValues; ++i) {
            text += "\"W" + std::to_string(writer) + "_" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) +
                    "\n";
            // One key per value too, so key creation races as well.
            text += "[" + kAppsFull + "\\Shared\\K" + std::to_string(i) + "]\n[" + kAppsFull + "\\Shared]\n";
        }
        files.push_back(File("w" + std::to_string(writer) + ".reg", text));
    }
    // Starts both imports in the background, notes their process ids and waits for each in turn,
    // so echo prints both exit statuses. An import that finds the store locked by the other has to
    // wait, not fail.
    const Result result = Shell(Command(QOR_REG_BIN, {"import", files[0]}) + " & first=$!; " +
                                Command(QOR_REG_BIN, {"import", files[1]}) +
                                " & second=$!; wait $first; a=$?; wait $second; echo $a $?");
    EXPECT_EQ(result.out, "0 0\n") << result.err;

    TRegistry check;
    check.SetRootKey(qor::HKEY_CLASSES_ROOT);
    ASSERT_TRUE(check.OpenKey(kApps + "\\Shared", false));
    // Two writers with 200 values each give 400 values, but only 200 subkeys because both files
    // name the same ones.
    EXPECT_EQ(check.Values().size(), std::size_t{2 * kValues});
    EXPECT_EQ(check.SubKeys().size(), std::size_t{kValues});
    for (int writer = 0; writer < 2; ++writer)
        for (int i = 0; i < kValues; ++i)
            ASSERT_EQ(check.ReadInteger("W" + std::to_string(writer) + "_" + std::to_string(i)), i % 10);
    const Result integrity = Shell(Command("sqlite3", {Db(), "PRAGMA integrity_check"}));
    EXPECT_EQ(integrity.out, "ok\n") << integrity.err;
}

}  // namespace
