// Installers made with `qorpack installer`, from a whole folder and from a
// manifest, run as their users run them; and the desktop menu entries that
// come and go with their shortcuts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "platform/win/DesktopEntry.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/support/InstallerKit.h"
#include "tests/sfx/WizardFixture.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Keeps a run inside the test's own folder: installs go under QOR_PREFIX, desktop entries under
// XDG_DATA_HOME within it, and Qt's offscreen platform lets a program start on a machine without a
// display.
std::map<std::string, std::string> Environment(const TempPrefix& prefix) {
    return {{"QOR_PREFIX", prefix.Dir()}, {"XDG_DATA_HOME", prefix.Dir() + "/xdg-data"}, {"QT_QPA_PLATFORM", "offscreen"}};
}

// Gives the nine permission bits alone, so a result compares directly with an octal literal such
// as 0640. A path that stat cannot read leaves the zeroed struct as it was and gives 0, which none
// of the expected modes equals.
unsigned ModeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

std::string Folder(const TempPrefix& prefix, const std::string& relative) { return prefix.Dir() + "/" + relative; }

// A folder that does not exist counts as having no entries; without the check the directory
// iterator would throw. Iteration order is unspecified, so the paths are sorted to make two lists
// comparable.
std::vector<std::string> DesktopEntries() {
    std::vector<std::string> names;
    if (fs::exists(DesktopEntriesFolder()))
        for (const auto& entry : fs::directory_iterator(DesktopEntriesFolder())) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Qorpack builds the installer at the path Installer() gives and Setup then runs that same file,
// so a test must build before it calls Setup, and a second build in one test goes to the same
// path.
class InstallerAuthoringTest : public testing::Test {
protected:
    RunResult Qorpack(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), QORPACK_BIN);
        return RunProgram(arguments, Environment(prefix));
    }
    // Map insertion keeps a key that is already there, so extra can add a variable, such as
    // QOR_DESKTOP_ENTRIES, but cannot replace QOR_PREFIX or the others that Environment sets.
    RunResult Setup(std::vector<std::string> arguments,
                    std::map<std::string, std::string> extra = {}) {
        arguments.insert(arguments.begin(), Installer());
        std::map<std::string, std::string> environment = Environment(prefix);
        environment.insert(extra.begin(), extra.end());
        return RunProgram(arguments, environment);
    }
    std::string Installer() const { return Folder(prefix, "setup"); }
    std::string Installed(const std::string& app) const { return prefix.Host("Program Files/" + app); }

    // A manifest with its files beside it: two features with a shortcut
    // each, a licence and every setup type.
    std::string WriteManifest(const std::string& extra = "") const {
        const std::string base = Folder(prefix, "src");
        WriteFile(base + "/bin/tool", "#!/bin/sh\necho tool\n");
        // The tool is executable while guide.txt is left as written; the desktop entry test
        // expects the first to be launched directly and the second through xdg-open.
        fs::permissions(base + "/bin/tool", fs::perms(0755));
        WriteFile(base + "/docs/guide.txt", "guide");
        WriteFile(base + "/docs/more/notes.txt", "notes");
        WriteFile(base + "/LICENSE", "Licence one.\nLicence two.\n");
        // Differs from bin/tool in case alone, so the two are separate files here, on a
        // case-sensitive file system. No line of the standard manifest lists it; one of the error
        // cases adds it through extra.
        WriteFile(base + "/Bin/TOOL", "another tool");
        WriteFile(base + "/app.manifest",
                  "# a test manifest\n"
                  "name = Авторская программа\n"
                  "info = Made by a manifest\n"
                  "welcome = Welcome to the manifest app.\n"
                  "setup-types = all\n"
                  "shortcut-group = Manifest Group\n"
                  "folder = Manifest App\n"
                  "license = LICENSE\n"
                  "normal = Tool\n"
                  "normal = Docs\n"
                  "minimal = Tool\n"
                  "custom-default = Docs\n"
                  "mandatory = Tool\n"
                  "\n"
                  "[feature Tool]\n"
                  "files = bin/tool\n"
                  "shortcut = The \"Tool\" | bin/tool | Runs the tool\n"
                  "\n"
                  "[feature Docs]\n"
                  "files = docs -> documentation\n"
                  "shortcut = Guide | documentation\\docs\\guide.txt\n" +
                      extra);
        return base + "/app.manifest";
    }

    TempPrefix prefix;
};

TEST_F(InstallerAuthoringTest, FolderInstallerInstallsEveryFileWithItsModeAndRemovesThemAll) {
    const std::string source = Folder(prefix, "payload");
    // The modes differ from one another so that an installer giving one default mode to all files
    // would fail. The names cover a nested folder, a space and Cyrillic letters in both folder and
    // file.
    const std::map<std::string, unsigned> files = {
        {"run.sh", 0755}, {"conf/secret.cfg", 0600}, {"share/doc/read me.txt", 0644}, {"Моя папка/файл.txt", 0640}};
    for (const auto& [name, mode] : files) {
        WriteFile(source + "/" + name, "content of " + name);
        // Setting the permissions explicitly after writing makes the source modes independent of
        // the umask the tests run under.
        fs::permissions(source + "/" + name, fs::perms(mode));
    }
    const RunResult made = Qorpack({"installer", "--name", "Demo", "--from", source, "-o", Installer()});
    ASSERT_EQ(made.Status, 0) << made.Err;
    EXPECT_NE(made.Out.find("4 files"), std::string::npos) << made.Out;

    const RunResult install = Setup({"--silent", "--accept-license", "--type", "normal"});
    ASSERT_EQ(install.Status, 0) << install.Err;
    EXPECT_EQ(TreeOf(Installed("Demo")), TreeOf(source));
    for (const auto& [name, mode] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ModeOf(Installed("Demo") + "/" + name), mode);
        EXPECT_EQ(ReadFile(Installed("Demo") + "/" + name), "content of " + name);
    }
    // An assertion, because the check after the removal that no record is left would prove nothing
    // if none had been written.
    ASSERT_TRUE(ReadRecord("Demo"));

    // The removal names no application and no folder: the installer finds what to remove by
    // itself. Both the folder and the record must be gone afterwards.
    const RunResult remove = Setup({"--silent", "--remove"});
    ASSERT_EQ(remove.Status, 0) << remove.Err;
    EXPECT_FALSE(fs::exists(Installed("Demo")));
    EXPECT_FALSE(ReadRecord("Demo"));
}

TEST_F(InstallerAuthoringTest, FolderInstallerRefusesWhatCannotBeInstalled) {
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string message;
    };
    // Each maker adds one bad entry to a folder that is otherwise fit to install. The link's
    // target is an existing file, so the refusal is about the link itself and not about a dangling
    // one.
    const std::vector<Case> cases = {
        {"a symbolic link", [](const std::string& dir) { fs::create_symlink("/etc/passwd", dir + "/link"); },
         "a symbolic link"},
        {"a backslash in a name", [](const std::string& dir) { WriteFile(dir + "/a\\b.txt", "x"); }, "backslash"},
        {"a line break in a name", [](const std::string& dir) { WriteFile(dir + "/a\nb.txt", "x"); }, "line break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Folder(prefix, "bad");
        // Without this the bad entry of the case before would still be there, and the build could
        // fail for that reason instead of the one under test. Writing fine.txt then creates the
        // folder again, which the makers need.
        fs::remove_all(source);
        WriteFile(source + "/fine.txt", "fine");
        c.make(source);
        const RunResult made = Qorpack({"installer", "--name", "Bad", "--from", source, "-o", Installer()});
        EXPECT_EQ(made.Status, 1);
        EXPECT_NE(made.Err.find(c.message), std::string::npos) << made.Err;
        EXPECT_FALSE(fs::exists(Installer())) << "nothing half-made is left";
    }
}

TEST_F(InstallerAuthoringTest, ManifestErrorsNameTheirLine) {
    struct Case {
        std::string extra;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"colour = red\n", "app.manifest:22: unknown key \"colour\" in a feature"},
        {"[feature Tool]\n", "app.manifest:22: feature \"Tool\" is described twice"},
        {"files = nothing/*\n", "app.manifest:22: \"nothing/*\" matches nothing"},
        {"shortcut = Lost | bin/absent\n", "app.manifest:22: the shortcut's target \"bin\\absent\" is no file"},
        // Names equal but for case are one file in the install folder.
        {"files = Bin/TOOL\n", "app.manifest:22: two files go to \"Bin\\TOOL\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        const RunResult made = Qorpack({"installer", "-o", Installer(), WriteManifest(c.extra)});
        EXPECT_EQ(made.Status, 1);
        EXPECT_NE(made.Err.find(c.message), std::string::npos) << made.Err;
    }
    // Lists the setup types do not carry are refused by the script's writer.
    const std::string manifest = WriteManifest();
    std::string text = ReadFile(manifest);
    // 17 is the length of "setup-types = all", so exactly that text is replaced and the rest of
    // the line stays. The manifest still says "minimal = Tool" although the minimal type is no
    // longer offered, and that contradiction is what must be refused.
    text.replace(text.find("setup-types = all"), 17, "setup-types = normal+custom");
    WriteFile(manifest, text);
    const RunResult made = Qorpack({"installer", "-o", Installer(), manifest});
    EXPECT_EQ(made.Status, 1);
    EXPECT_NE(made.Err.find("the minimal list is not empty"), std::string::npos) << made.Err;
}

// Manifests whose installer could never install as meant are refused as
// they are written, on the line at fault.
TEST_F(InstallerAuthoringTest, ManifestsThatCouldNeverInstallAreRefusedOnTheirLine) {
    struct Case {
        std::string manifest;
        int line;
        std::string message;
    };
    const std::string feature = "[feature Tool]\nfiles = bin/tool\n";
    const std::vector<Case> cases = {
        {"name = App\n[feature F]\nfiles = bin/tool -> ..\\..\\WINDOWS\n", 3, "climbs out"},
        {"name = App\n[feature F]\nfiles = bin/tool -> C:\\WINDOWS\n", 3, "names a drive"},
        {"name = App\n[feature F]\nfiles = bin/tool -> /etc\n", 3, "starts at a drive's root"},
        {"name = App\n[feature F]\nfiles = bin/tool -> \\\\server\\share\n", 3, "starts at a drive's root"},
        {"name = App\n[feature F]\nfiles = bin/../../outside.txt\n", 3, "lies outside the manifest's folder"},
        {"name = App\n[feature F]\nfiles = bin/../../outside.txt -> bin\n", 3, "lies outside the manifest's folder"},
        {"name = App\n" + feature + "shortcut = ..\\..\\Evil | bin\\tool\n", 4, "climbs out"},
        {"name = App\nlicense = doc\n" + feature, 2, "it is a folder, not a regular file"},
        {"name = App\nname = Other\n" + feature, 2, "\"name\" is given twice (first on line 1)"},
        {"name = App\nfolder = A\nfolder = B\n" + feature, 3, "\"folder\" is given twice (first on line 2)"},
        {"caption = A\nname = App\ncaption = B\n" + feature, 3, "\"caption\" is given twice (first on line 1)"},
        {"name = App\nsetup-types = all\nsetup-types = none\n" + feature, 3, "\"setup-types\" is given twice"},
        {"name = App\n[feature A]\nfiles = bin/tool\n[feature B]\nfiles = bin\n", 5,
         "\"bin\\tool\" is a file of feature \"A\" already"},
        {"name = App\n" + feature + "shortcut = Tool | bin\\tool\nshortcut = TOOL | bin\\tool\n", 5,
         "has the name of the one on line 4"},
        {"name = A\\B\n" + feature, 1, "backslash"},
        {"name = App\nfolder = ..\\..\\WINDOWS\n" + feature, 2, "climbs out"},
        {"name = App\nfolder = C:\\WINDOWS\n" + feature, 2, "names a drive"},
        {"name = App\nshortcut-group = ..\\Evil\n" + feature, 2, "climbs out"},
        {"name = ..\n" + feature, 1, "climbs out"},
    };
    const std::string base = Folder(prefix, "src");
    WriteFile(base + "/bin/tool", "tool");
    WriteFile(base + "/doc/readme.txt", "readme");
    // From src, the path bin/../../outside.txt resolves to this file in the prefix's own folder.
    // It has to exist, so that the refusal is for where the file lies and not for a pattern that
    // matches nothing.
    WriteFile(prefix.Dir() + "/outside.txt", "outside");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        WriteFile(base + "/bad.manifest", c.manifest);
        const RunResult made = Qorpack({"installer", "--runtime", "system", "-o", Installer(), base + "/bad.manifest"});
        EXPECT_EQ(made.Status, 1);
        EXPECT_NE(made.Err.find("bad.manifest:" + std::to_string(c.line) + ": "), std::string::npos) << made.Err;
        EXPECT_NE(made.Err.find(c.message), std::string::npos) << made.Err;
        EXPECT_FALSE(fs::exists(Installer()));
    }
}

TEST_F(InstallerAuthoringTest, ShowPrintsTheScriptOfAnInstaller) {
    ASSERT_EQ(Qorpack({"installer", "-o", Installer(), WriteManifest()}).Status, 0);
    const RunResult shown = Qorpack({"show", Installer()});
    ASSERT_EQ(shown.Status, 0) << shown.Err;
    // The texts are looked for anywhere in the output, so their order is not checked, but the
    // leading spaces and column padding are part of each match. Paths on the install side are
    // expected with backslashes, and the quotes within a shortcut's name are printed unescaped.
    for (const std::string line : {"install.qis", "payload.tar.zst", "expand.exe", "Application:      Авторская программа",
                                   "Setup types:      all", "      documentation\\docs\\more\\notes.txt",
                                   "      \"The \"Tool\"\" -> bin\\tool  (Runs the tool)", "Mandatory:        Tool",
                                   "  | Licence two."})
        EXPECT_NE(shown.Out.find(line), std::string::npos) << line << "\n" << shown.Out;
}

// The size `qorpack list` gives for an entry of the installer; -1 without it.
long long ListedSize(const std::string& listing, const std::string& name) {
    // Each round reads a number, skips the padding after it and takes the rest of the line as the
    // name, so names with spaces stay whole. Reading ends at the first line that does not begin
    // with a number. The -1 for a missing entry then fails the caller's check that the size is
    // above 0.
    std::istringstream lines(listing);
    long long size = 0;
    for (std::string entry; lines >> size && std::getline(lines >> std::ws, entry);)
        if (entry == name) return size;
    return -1;
}

// Each method and level installs the same files; the archive is named after
// the method, and on text the sizes fall as the methods promise.
TEST_F(InstallerAuthoringTest, EveryCompressionInstallsTheSameFiles) {
    const std::string source = Folder(prefix, "payload");
    // Words drawn from a small vocabulary: text that compresses as prose does.
    const std::vector<std::string> words = {"the", "of", "and", "a", "to", "in", "is", "you", "that", "it",
                                            "he", "was", "for", "on", "are", "as", "with", "his", "they", "at",
                                            "be", "this", "have", "from", "or", "one", "had", "by", "word", "but"};
    std::string text;
    // A fixed seed makes the text the same on each run, so the size comparisons at the end do not
    // depend on chance.
    std::uint32_t state = 1;
    for (int i = 1; i <= 60000; ++i) {
        // Unsigned 32-bit arithmetic wraps by definition. The high bits choose the word, because
        // the low bits of such a generator repeat after short periods. From state 1 the next is
        // 1103527590; shifted by 16 that is 16838, and modulo the 30 words it is 8, "that". A line
        // ends after every twelfth word, which gives 5000 lines.
        state = state * 1103515245u + 12345u;
        text += words[(state >> 16) % words.size()] + (i % 12 ? " " : "\n");
    }
    WriteFile(source + "/docs/text.txt", text);
    WriteFile(source + "/bin/run.sh", "#!/bin/sh\necho run\n");
    fs::permissions(source + "/bin/run.sh", fs::perms(0755));
    struct Case {
        std::vector<std::string> options;
        std::string archive;
    };
    const std::vector<Case> cases = {
        {{}, "payload.tar.zst"},
        {{"--compress", "zstd"}, "payload.tar.zst"},
        {{"--compress", "zstd", "--level", "1"}, "payload.tar.zst"},
        {{"--compress", "zstd", "--level", "19"}, "payload.tar.zst"},
        {{"--compress", "xz", "--level", "9"}, "payload.tar.xz"},
        {{"--compress", "gzip"}, "payload.tar.gz"},
        {{"--compress", "none"}, "payload.tar"},
    };
    std::map<std::string, long long> sizes;
    for (const Case& c : cases) {
        // The key is the method followed by the level if there is one: "--compress zstd --level
        // 19" gives "zstd19", and no options give "default". It reads the options by position, so
        // a new case must put --compress first. The comparisons after the loop use these keys.
        const std::string key = c.options.empty() ? "default" : c.options[1] + (c.options.size() > 2 ? c.options[3] : "");
        SCOPED_TRACE(key);
        std::vector<std::string> make = {"installer", "--runtime", "system", "--name", "Packed", "--from", source, "-o", Installer()};
        make.insert(make.end(), c.options.begin(), c.options.end());
        const RunResult made = Qorpack(make);
        ASSERT_EQ(made.Status, 0) << made.Err;
        sizes[key] = ListedSize(Qorpack({"list", Installer()}).Out, c.archive);
        ASSERT_GT(sizes[key], 0) << c.archive << " is in the package";

        const RunResult install = Setup({"--silent", "--accept-license"});
        ASSERT_EQ(install.Status, 0) << install.Err;
        EXPECT_EQ(TreeOf(Installed("Packed")), TreeOf(source));
        EXPECT_EQ(ModeOf(Installed("Packed") + "/bin/run.sh"), 0755u);
        // Removing the application lets the next method start from an empty install folder;
        // otherwise files left by this round could hide ones the next archive fails to deliver.
        ASSERT_EQ(Setup({"--silent", "--remove"}).Status, 0);
    }
    // Equal to the byte, so this also needs the same input and options to pack to the same size
    // twice.
    EXPECT_EQ(sizes["default"], sizes["zstd"]) << "zstd is the default";
    EXPECT_LT(sizes["zstd19"], sizes["zstd1"]);
    EXPECT_LT(sizes["xz9"], sizes["gzip"]);
    EXPECT_LT(sizes["gzip"], sizes["none"]);
    // A plain tar holds the text unchanged and adds its own headers, so it cannot be smaller than
    // the text.
    EXPECT_GE(sizes["none"], static_cast<long long>(text.size()));
}

TEST_F(InstallerAuthoringTest, CompressionOptionsThatDoNotFitAreRefused) {
    const std::string source = Folder(prefix, "payload");
    WriteFile(source + "/a.txt", "a");
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    // A level without a method is measured against zstd's range, since zstd is the default. Values
    // just outside a range are tried, as are a negative number, which must be read as the level
    // and not as another option, and "3x", which starts as a number but is not one to its end.
    const std::vector<Case> cases = {
        {{"--compress", "lz4"}, "--compress is zstd, xz, gzip or none, not lz4"},
        {{"--level", "0"}, "--level 0: zstd levels go from 1 to 22"},
        {{"--compress", "xz", "--level", "10"}, "--level 10: xz levels go from 0 to 9"},
        {{"--compress", "gzip", "--level", "-1"}, "--level -1: gzip levels go from 1 to 9"},
        {{"--compress", "none", "--level", "3"}, "--level 3: none has no levels"},
        {{"--level", "fast"}, "--level takes a number, not fast"},
        {{"--level", "3x"}, "--level takes a number, not 3x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> make = {"installer", "--name", "Packed", "--from", source, "-o", Installer()};
        make.insert(make.end(), c.options.begin(), c.options.end());
        const RunResult made = Qorpack(make);
        // Options that do not fit end with status 2, unlike the status 1 for a folder or manifest
        // that cannot be packed.
        EXPECT_EQ(made.Status, 2);
        EXPECT_NE(made.Err.find(c.message), std::string::npos) << made.Err;
        EXPECT_FALSE(fs::exists(Installer()));
    }
}

// Entries appear with their shortcuts, valid for desktop-file-validate,
// launching the installed files; a modification and the removal take them
// away with their shortcuts.
TEST_F(InstallerAuthoringTest, DesktopEntriesComeAndGoWithTheirShortcuts) {
    ASSERT_EQ(Qorpack({"installer", "-o", Installer(), WriteManifest()}).Status, 0);
    ASSERT_EQ(Setup({"--silent", "--accept-license", "--type", "normal"}).Status, 0);

    const std::vector<std::string> entries = DesktopEntries();
    ASSERT_EQ(entries.size(), 2u);
    const std::string tool = DesktopEntriesFolder() + "/" + DesktopEntryFileName("Manifest Group", "The \"Tool\"");
    const std::string guide = DesktopEntriesFolder() + "/" + DesktopEntryFileName("Manifest Group", "Guide");
    // Which of the two file names sorts first is not known here, so min and max put the expected
    // pair in the order DesktopEntries returns.
    EXPECT_EQ(entries, (std::vector<std::string>{std::min(tool, guide), std::max(tool, guide)}));
    for (const std::string& entry : entries) {
        // Runs the external validator, which must be installed on the machine that runs the tests.
        const RunResult valid = RunProgram({"desktop-file-validate", entry});
        EXPECT_EQ(valid.Status, 0) << entry << "\n" << valid.Out << valid.Err;
    }
    const std::string installed = Installed("Manifest App");
    // The install path contains spaces ("Program Files", "Manifest App"), so the program in Exec
    // must stand in quotes. The lines are matched as one block, which fixes their order too.
    EXPECT_NE(ReadFile(tool).find("Name=The \"Tool\"\nComment=Runs the tool\nExec=\"" + installed + "/bin/tool\"\n"),
              std::string::npos)
        << ReadFile(tool);
    EXPECT_NE(ReadFile(guide).find("Exec=xdg-open \"" + installed + "/documentation/docs/guide.txt\"\n"),
              std::string::npos)
        << ReadFile(guide);

    // --modify takes the full set of features to have afterwards, not a change to it: "Tool" alone
    // drops Docs and its entry, and "Tool,Docs" brings them back.
    ASSERT_EQ(Setup({"--silent", "--modify", "Tool"}).Status, 0);
    EXPECT_EQ(DesktopEntries(), std::vector<std::string>{tool});
    ASSERT_EQ(Setup({"--silent", "--modify", "Tool,Docs"}).Status, 0);
    EXPECT_EQ(DesktopEntries().size(), 2u);

    ASSERT_EQ(Setup({"--silent", "--remove"}).Status, 0);
    EXPECT_TRUE(DesktopEntries().empty());
    EXPECT_FALSE(fs::exists(installed));
}

TEST_F(InstallerAuthoringTest, DesktopEntriesCanBeSwitchedOff) {
    ASSERT_EQ(Qorpack({"installer", "-o", Installer(), WriteManifest()}).Status, 0);
    // The licence and setup type are the same as in the test above; the added variable is the one
    // difference, so the missing entries can be put down to it.
    const RunResult install =
        Setup({"--silent", "--accept-license", "--type", "normal"}, {{"QOR_DESKTOP_ENTRIES", "0"}});
    ASSERT_EQ(install.Status, 0) << install.Err;
    EXPECT_TRUE(DesktopEntries().empty());
    EXPECT_TRUE(fs::exists(Installed("Manifest App") + "/bin/tool")) << "the shortcuts' files are still installed";
}

TEST(DesktopEntryTest, ExecQuotesTheTargetAsDesktopEntriesRequire) {
    struct Case {
        std::string target;
        bool program;
        std::string exec;
    };
    // Two layers of escaping apply. Inside a quoted argument a quote, dollar, backtick or
    // backslash gets a backslash before it, and the string value then doubles each backslash: a
    // quote ends up behind two, and a single backslash becomes four. A percent sign is doubled
    // because it would otherwise begin a field code. A target that is not a program goes through
    // xdg-open.
    const std::vector<Case> cases = {
        {"/opt/app/tool", true, "Exec=/opt/app/tool"},
        {"/opt/my app/tool", true, "Exec=\"/opt/my app/tool\""},
        {"/opt/a\"b$c`d\\e/tool", true, "Exec=\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/tool\""},
        {"/opt/100%/tool", true, "Exec=/opt/100%%/tool"},
        {"/opt/app/read me.txt", false, "Exec=xdg-open \"/opt/app/read me.txt\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string text = DesktopEntryText("App", "", c.target, c.program);
        // The line break added to the expected text makes the match reach the end of the line, so
        // nothing may follow the command.
        EXPECT_NE(text.find(c.exec + "\n"), std::string::npos) << text;
    }
}

TEST(DesktopEntryTest, FileNamesFollowGroupAndNameWithoutCase) {
    const std::string name = DesktopEntryFileName("Моя Группа", "Моя программа");
    EXPECT_EQ(name, DesktopEntryFileName("моя группа", "МОЯ ПРОГРАММА"));
    EXPECT_NE(name, DesktopEntryFileName("Моя Группа", "Другая программа"));
    // Joined with dashes, both pairs would read A-B-C, so the name must carry something more to
    // tell them apart; otherwise one shortcut's entry would overwrite the other's.
    EXPECT_NE(DesktopEntryFileName("A", "B C"), DesktopEntryFileName("A B", "C"));
    EXPECT_TRUE(DesktopEntryFileName("Tools", "QOR reg").starts_with("qor-Tools-QOR-reg-"));
    EXPECT_TRUE(name.ends_with(".desktop"));
}

// Adds nothing to the wizard fixture; it gives the test its own suite name.
class ManifestWizardTest : public WizardTest {};

// The wizard of a manifest-built installer shows what the manifest says.
TEST_F(ManifestWizardTest, WalksAsItsManifestSays) {
    const std::string base = prefix.Dir() + "/src";
    WriteFile(base + "/bin/tool", "tool");
    WriteFile(base + "/LICENSE", "Licence one.\nLicence two.\n");
    // The manifest leaves out folder and shortcut-group, so the pages below must fall back to the
    // application's name. Extra has no files and is not in custom-default, so it must be listed
    // but not ticked.
    WriteFile(base + "/app.manifest",
              "name = Walk App\nwelcome = Hello.\nsetup-types = normal+custom\nlicense = LICENSE\n"
              "custom-default = Tool\nmandatory = Tool\n[feature Tool]\nfiles = bin/tool\n[feature Extra]\n");
    const std::string installer = prefix.Dir() + "/setup";
    ASSERT_EQ(RunProgram({QORPACK_BIN, "installer", "-o", installer, base + "/app.manifest"}).Status, 0);

    Start({{"unrelated.txt", "x"}}, installer);
    EXPECT_EQ(form->Caption(), "Walk App Setup");
    EXPECT_EQ(form->WindowText1L->Caption(), "Hello.\n\r");
    EXPECT_EQ(Page(), pgWelcome);
    Next();
    ASSERT_EQ(Page(), pgLicense);
    EXPECT_EQ(form->LicenseMemo->Lines().Text(), "Licence one.\r\nLicence two.\r\n");
    Next();
    ASSERT_EQ(Page(), pgSetupType);
    EXPECT_FALSE(form->MinL->Visible()) << "normal and custom only";
    // Choosing custom leads through the folder, component and shortcut pages that the steps below
    // expect in this order.
    form->CustLClick(form->CustL);
    Next();
    ASSERT_EQ(Page(), pgInstallFolder);
    EXPECT_EQ(form->O2kEdit1->Edit()->Text(), "C:\\Program Files\\Walk App");
    Next();
    ASSERT_EQ(Page(), pgComponents);
    ASSERT_EQ(form->FeatB->Count(), 2);
    EXPECT_EQ(form->FeatB->Item(0), "Tool");
    EXPECT_TRUE(form->FeatB->Checked(0));
    EXPECT_EQ(form->FeatB->Item(1), "Extra");
    EXPECT_FALSE(form->FeatB->Checked(1));
    Next();
    ASSERT_EQ(Page(), pgShortcutFolder);
    EXPECT_EQ(form->ShEdit->Text(), "Walk App");
    Next();
    ASSERT_EQ(Page(), pgSummary);
    Next();
    // The form hides itself once the installation is done, so the file can be read directly
    // afterwards.
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(ReadFile(prefix.Host("Program Files/Walk App/bin/tool")), "tool");
}

}  // namespace
}  // namespace qor::test
