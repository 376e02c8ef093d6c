// The installer as its users run it: built with qorpack from a script, a tar
// archive and the real expander, run unattended in a throw-away prefix, and
// checked from outside with qor-reg, lnkinfo and the prefix's files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/support/InstallerKit.h"
#include "tests/support/PackageFixture.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Packs a small application of three features, runs the installer through its whole life and
// compares what it leaves behind with exact expectations. BuildInstaller has to come first in a
// test; Setup then runs the installer to its end, and later runs find the files and the registry
// record of earlier ones in the same prefix. Registry exports that record afresh on each call and
// ParseExport turns the text into maps, while ExpectLink and the file checks look at the results
// on disk. The failing runs are held to the opposite: no record, no folders and no temporary
// files.
constexpr const char* kApp = "E2E App";
constexpr const char* kRecordKey = "HKEY_CLASSES_ROOT\\Qor Installer\\Installed Apps\\E2E App";

// The defaults differ from what most tests ask for: normal and minimal mean A, custom starts with
// C. When a run with "A,B" installs exactly A and B, the choice must have come from the command
// line. Folder and Group give the default places that the failing runs check for being absent.
ScriptSpec E2EScript() {
    ScriptSpec spec;
    spec.AppName = kApp;
    spec.Group = "Default Group";
    spec.Archive = "app.tar.gz";
    spec.Features = {
        {"A", {"a\\one.txt", "a\\deep\\two.txt"}, {{"A Tool", "a\\one.txt", "Tool A"}}},
        {"B", {"b\\three.txt"}, {{"B Tool", "b\\three.txt", "Tool B"}}},
        {"C", {"c.txt"}, {}},
    };
    spec.Normal = {"A"};
    spec.Minimal = {"A"};
    spec.CustomDefaults = {"C"};
    spec.License = {"Licence line one.", "Licence line two."};
    spec.Folder = "E2E App";
    return spec;
}

// A regedit export: each key's values by name, strings unescaped, dwords as written.
using Export = std::map<std::string, std::map<std::string, std::string>>;

// Lines before the first key, blank lines and lines that do not start with a quote are skipped.
// For "File0"="a\\one.txt" the name ends at index 6, so substr(1, 5) gives File0, and the value
// from index 8 on loses its quotes and becomes a\one.txt. A value such as dword:00000002 has no
// quotes and is kept as it is.
Export ParseExport(const std::string& text) {
    Export keys;
    std::string key;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // getline takes off the line feed only; a carriage return left at the end would keep the
        // line from matching "]" or a closing quote.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[") && line.ends_with("]")) {
            key = line.substr(1, line.size() - 2);
            // Enters the key even when no values follow, so that an empty key can be told from one
            // that does not exist.
            keys[key];
            continue;
        }
        const std::size_t equals = line.find("\"=");
        if (!line.starts_with("\"") || equals == std::string::npos) continue;
        std::string value = line.substr(equals + 2);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            std::string unescaped;
            for (std::size_t i = 1; i + 1 < value.size(); ++i) {
                // A backslash is dropped and the character after it is taken as it is. The bound
                // keeps the step from landing on the closing quote when a backslash is the last
                // character inside.
                if (value[i] == '\\' && i + 2 < value.size()) ++i;
                unescaped += value[i];
            }
            value = unescaped;
        }
        keys[key][line.substr(1, equals - 1)] = value;
    }
    return keys;
}

// An exported record without the list of folders the installation made.
std::map<std::string, std::string> RecordPart(std::map<std::string, std::string> values) {
    // Works on the copy passed in and leaves the caller's map whole. Without these values the
    // record can be compared with a fixed list.
    std::erase_if(values, [](const auto& value) { return IsMadeFolderValue(value.first); });
    return values;
}

class EndToEndTest : public testing::Test {
protected:
    std::map<std::string, std::string> Environment() const {
        return {{"QOR_PREFIX", prefix.Dir()}, {"QT_QPA_PLATFORM", "offscreen"}};
    }

    std::string Installer() const { return prefix.Dir() + "/setup"; }
    std::string Material(const std::string& name) const { return prefix.Dir() + "/build/" + name; }

    // install.qis, app.tar.gz and expand.exe packed behind the installer.
    void BuildInstaller(const ScriptSpec& spec = E2EScript()) {
        // The script and the archive come from the same spec, so the files that the script lists
        // are the ones that the archive holds.
        WriteFile(Material("install.qis"), ScriptText(spec));
        std::vector<std::string> files = ListedFiles(spec);
        MakeArchive(prefix.Dir() + "/stage", Material(spec.Archive), files);
        // copy_file throws when the target exists, so BuildInstaller can be called once in a
        // prefix.
        fs::copy_file(QOR_EXPAND_BIN, Material("expand.exe"));
        const RunResult pack = RunProgram({QORPACK_BIN, "build", "--sfx", SFX_BIN, "-o", Installer(),
                                           Material("install.qis"), Material(spec.Archive), Material("expand.exe")},
                                          Environment());
        // A failed ASSERT_EQ leaves this function only; the calling test goes on to its next line.
        ASSERT_EQ(pack.Status, 0) << pack.Err;
    }

    // Taken by value, so a shared list such as kInstallAB does not change when the program's path
    // is put in front.
    RunResult Setup(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), Installer());
        return RunProgram(arguments, Environment());
    }

    // Returns a new map from a new export each time. Asking it with [] for a key that is not there
    // gives an empty map, so absence is tested with contains.
    Export Registry() const {
        const RunResult reg = RunProgram({QOR_REG_BIN, "export"}, Environment());
        EXPECT_EQ(reg.Status, 0) << reg.Err;
        return ParseExport(reg.Out);
    }

    std::string Host(const std::string& windowsPath) const { return ToHostPath(windowsPath); }
    // Takes a path with forward slashes below the test's installation folder, where Host takes a
    // full Windows path: InstallHost("a/one.txt") and Host("C:\\Apps\\Test\\a\\one.txt") are meant
    // for the same file.
    std::string InstallHost(const std::string& relative) const { return prefix.Host("Apps/Test/" + relative); }
    std::string GroupFolder(const std::string& group) const { return GetProgramsFolder() + "\\" + group; }

    // Whatever an installer run left in C:\TEMP.
    std::vector<std::string> TempLeftovers() const { return TreeOf(prefix.Host("TEMP")); }

    // Searches the whole prefix and not just the group folder, so a link put in an unexpected
    // place is found too.
    std::vector<std::string> LinksInPrefix() const {
        std::vector<std::string> links;
        for (const std::string& item : TreeOf(prefix.Dir()))
            if (item.ends_with(".lnk")) links.push_back(item);
        return links;
    }

    void ExpectLink(const std::string& linkFile, const std::string& target, const std::string& description) const {
        const std::optional<LinkInfo> info = ReadLink(Host(linkFile));
        // Stops here when the link cannot be read, since info must not be dereferenced while it is
        // empty.
        ASSERT_TRUE(info) << linkFile;
        EXPECT_EQ(info->LocalPath, target);
        EXPECT_EQ(info->Description, description);
    }

    TempPrefix prefix;
};

// Leaves out C, the only component that custom has as its default, and names a folder and a group
// other than those of the script.
const std::vector<std::string> kInstallAB = {
    "--silent", "--accept-license", "--type",           "custom", "--components", "A,B",
    "--dir",    "C:\\Apps\\Test",   "--shortcut-group", "G"};

TEST_F(EndToEndTest, ListShowsTheAppendedEntries) {
    BuildInstaller();
    const RunResult list = Setup({"--list"});
    ASSERT_EQ(list.Status, 0) << list.Err;
    std::ostringstream expected;
    // The names stand in the order in which they were packed. Each size is padded to 12 columns: a
    // size of 1234 gets 8 spaces before it and two after it.
    for (const std::string name : {"install.qis", "app.tar.gz", "expand.exe"}) {
        const std::string size = std::to_string(fs::file_size(Material(name)));
        expected << std::string(12 - size.size(), ' ') << size << "  " << name << "\n";
    }
    EXPECT_EQ(list.Out, expected.str());
}

TEST_F(EndToEndTest, InstallReinstallModifyRemove) {
    BuildInstaller();

    // Install A and B into a folder and shortcut group of our choosing.
    RunResult run = Setup(kInstallAB);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("Установка успешно завершена!"), std::string::npos) << run.Err;
    for (const std::string file : {"a\\one.txt", "a\\deep\\two.txt", "b\\three.txt"})
        EXPECT_EQ(ReadFile(Host("C:\\Apps\\Test\\" + file)), ContentOf(file));
    EXPECT_FALSE(fs::exists(InstallHost("c.txt")));
    // The counts are dwords in eight hex digits, and the numbered values follow the script's
    // order. InstallPath and ShortcutPath end in a backslash, although --dir was given without
    // one.
    const std::map<std::string, std::string> installed = {
        {"SetupType", "Not simple"},
        {"InstalledFeaturesCount", "dword:00000002"},
        {"Feature0", "A"},
        {"Feature1", "B"},
        {"InstalledFilesCount", "dword:00000003"},
        {"File0", "a\\one.txt"},
        {"File1", "a\\deep\\two.txt"},
        {"File2", "b\\three.txt"},
        {"InstallPath", "C:\\Apps\\Test\\"},
        {"ShortcutPath", GroupFolder("G") + "\\"},
    };
    EXPECT_EQ(RecordPart(Registry()[kRecordKey]), installed);
    ExpectLink(GroupFolder("G") + "\\A Tool.lnk", "C:\\Apps\\Test\\a\\one.txt", "Tool A");
    ExpectLink(GroupFolder("G") + "\\B Tool.lnk", "C:\\Apps\\Test\\b\\three.txt", "Tool B");
    EXPECT_TRUE(TempLeftovers().empty());

    // Run again while installed: the maintenance page's reinstall path,
    // which brings back a file the user lost.
    fs::remove(InstallHost("a/one.txt"));
    run = Setup(kInstallAB);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("Установка успешно завершена!"), std::string::npos) << run.Err;
    // This is the question whether to remove the application; a reinstallation must not get to it.
    EXPECT_EQ(run.Err.find("Удалить?"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFile(InstallHost("a/one.txt")), ContentOf("a\\one.txt"));
    // The record equals the first one, so installing again neither adds entries nor counts files
    // twice.
    EXPECT_EQ(RecordPart(Registry()[kRecordKey]), installed);
    EXPECT_TRUE(TempLeftovers().empty());

    // Keep only B.
    run = Setup({"--silent", "--modify", "B"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("Добавление/удаление компонентов прошло успешно!"), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(InstallHost("a"))) << "A's files and the folders they emptied";
    EXPECT_EQ(ReadFile(InstallHost("b/three.txt")), ContentOf("b\\three.txt"));
    EXPECT_FALSE(FileExists(GroupFolder("G") + "\\A Tool.lnk"));
    ExpectLink(GroupFolder("G") + "\\B Tool.lnk", "C:\\Apps\\Test\\b\\three.txt", "Tool B");
    const std::map<std::string, std::string> modified = {
        {"SetupType", "Not simple"},
        {"InstalledFeaturesCount", "dword:00000001"},
        {"Feature0", "B"},
        {"InstalledFilesCount", "dword:00000001"},
        {"File0", "b\\three.txt"},
        {"InstallPath", "C:\\Apps\\Test\\"},
        {"ShortcutPath", GroupFolder("G") + "\\"},
    };
    // The numbering starts again at 0: B was Feature1 and its file was File2, and now they are
    // Feature0 and File0.
    EXPECT_EQ(RecordPart(Registry()[kRecordKey]), modified);
    EXPECT_TRUE(TempLeftovers().empty());

    // Remove: nothing of the application is left.
    run = Setup({"--silent", "--remove"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("Удаление программы прошло успешно."), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(prefix.Host("Apps/Test")));
    EXPECT_FALSE(DirectoryExists(GroupFolder("G")));
    EXPECT_TRUE(LinksInPrefix().empty());
    EXPECT_TRUE(TempLeftovers().empty());
    Export left = Registry();
    // Drops the root keys without values, known by a name that has no backslash. A root that had
    // gained a value would stay and fail the comparison below.
    std::erase_if(left,
                  [](const auto& key) { return key.first.find('\\') == std::string::npos && key.second.empty(); });
    // Removal deletes the application's own record but leaves the two keys above it, which must be
    // empty. They show up here because ParseExport keeps keys without values.
    const Export parents = {{"HKEY_CLASSES_ROOT\\Qor Installer", {}},
                            {"HKEY_CLASSES_ROOT\\Qor Installer\\Installed Apps", {}}};
    EXPECT_EQ(left, parents);
}

TEST_F(EndToEndTest, ReinstallWithoutAFolderStaysWhereTheRecordSays) {
    BuildInstaller();
    ASSERT_EQ(Setup(kInstallAB).Status, 0);
    // With the file gone, its return shows that the second run wrote into the old folder; an
    // unchanged file would prove nothing.
    fs::remove(InstallHost("a/one.txt"));
    const RunResult run = Setup({"--silent", "--accept-license", "--type", "custom", "--components", "A,B"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFile(InstallHost("a/one.txt")), ContentOf("a\\one.txt"));
    EXPECT_EQ(Registry()[kRecordKey]["InstallPath"], "C:\\Apps\\Test\\");
    EXPECT_EQ(Registry()[kRecordKey]["ShortcutPath"], GroupFolder("G") + "\\");
    ExpectLink(GroupFolder("G") + "\\A Tool.lnk", "C:\\Apps\\Test\\a\\one.txt", "Tool A");
}

// Installed with every feature, then again with fewer into the same place:
// the earlier installation's files and links stay the application's, and
// the removal leaves nothing of either.
TEST_F(EndToEndTest, ReinstallWithFewerFeaturesThenRemoveLeavesNothing) {
    BuildInstaller();
    ASSERT_EQ(Setup({"--silent", "--accept-license", "--type", "custom", "--components", "A,B,C", "--dir",
                     "C:\\Apps\\Test", "--shortcut-group", "G"})
                  .Status,
              0);
    const RunResult reinstall = Setup({"--silent", "--accept-license", "--type", "minimal"});
    ASSERT_EQ(reinstall.Status, 0) << reinstall.Err;
    // Minimal chooses A with its two files, but b\three.txt and c.txt from the first run stay on
    // record: 2 + 1 + 1 = 4. Were they dropped from it, the removal below would not know of them.
    EXPECT_EQ(Registry()[kRecordKey]["InstalledFilesCount"], "dword:00000004");

    const RunResult run = Setup({"--silent", "--remove"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_FALSE(fs::exists(prefix.Host("Apps/Test"))) << "b\\three.txt or c.txt stayed";
    EXPECT_FALSE(DirectoryExists(GroupFolder("G")));
    EXPECT_TRUE(LinksInPrefix().empty());
    EXPECT_FALSE(Registry().contains(kRecordKey));
}

TEST_F(EndToEndTest, LicenceNotAcceptedInstallsNothing) {
    BuildInstaller();
    // The script has licence text, so a silent run without --accept-license must stop, and the
    // message must name the option that is wanted.
    const RunResult run = Setup({"--silent"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("--accept-license"), std::string::npos) << run.Err;
    // No --dir or --shortcut-group was given, so the script's default places are where an
    // installation would have gone.
    EXPECT_FALSE(DirectoryExists("C:\\Program Files\\E2E App"));
    EXPECT_FALSE(DirectoryExists(GroupFolder("Default Group")));
    EXPECT_FALSE(Registry().contains(kRecordKey));
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(EndToEndTest, DamagedInstallerIsReportedAndInstallsNothing) {
    BuildInstaller();
    std::string bytes = ReadFile(Installer());
    // The installer begins with the bytes of SFX_BIN, so the package starts at that file's size.
    // The assertion confirms it before a byte is changed there.
    const std::size_t stub = fs::file_size(SFX_BIN);
    ASSERT_EQ(bytes.substr(stub, 3), "QSM");
    // Turns the opening "QSM" into "QSX" and leaves the length and all other bytes alone.
    bytes[stub + 2] = 'X';
    WriteFile(Installer(), bytes);

    const RunResult run = Setup({"--silent", "--accept-license"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("Ошибка: Пакет повреждён. Установка невозможна"), std::string::npos) << run.Err;
    EXPECT_FALSE(DirectoryExists("C:\\Program Files\\E2E App"));
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(EndToEndTest, MaintenanceWhenNotInstalledFails) {
    BuildInstaller();
    // Both commands work on an existing record, and in this prefix nothing has been installed
    // before them.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--silent", "--remove"}, std::vector<std::string>{"--silent", "--modify", "B"}}) {
        const RunResult run = Setup(arguments);
        EXPECT_EQ(run.Status, 1) << arguments[1];
        EXPECT_NE(run.Err.find("\"E2E App\" is not installed"), std::string::npos) << run.Err;
        EXPECT_TRUE(TempLeftovers().empty());
    }
    EXPECT_FALSE(Registry().contains(kRecordKey));
}

struct UsageCase {
    std::vector<std::string> arguments;
    int status;
    // Help that was asked for is a result and goes to stdout; a complaint goes to stderr, so each
    // case is searched for in one stream only.
    std::string said;  // on stdout for status 0, on stderr otherwise
};

TEST_F(EndToEndTest, CommandLineUsage) {
    BuildInstaller();
    const std::vector<UsageCase> cases = {
        {{"--help"}, 0, "Usage: sfx [OPTION]... [PACKAGE]"},
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{"--silent", "--type", "weird"}, 2, "--type takes normal, minimal or custom"},
        {{"--silent", "--dir"}, 2, "--dir needs a value"},
        {{"--remove"}, 2, "the unattended options need --silent"},
    };
    for (const UsageCase& c : cases) {
        const RunResult run = Setup(c.arguments);
        EXPECT_EQ(run.Status, c.status) << c.arguments[0];
        EXPECT_NE((c.status == 0 ? run.Out : run.Err).find(c.said), std::string::npos) << run.Out << run.Err;
    }
    // Stricter than an empty TEMP: none of these runs may even create the folder.
    EXPECT_FALSE(fs::exists(prefix.Host("TEMP"))) << "no option error ever starts the wizard";
}

}  // namespace
}  // namespace qor::test
