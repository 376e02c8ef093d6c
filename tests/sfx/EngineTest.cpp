// The installation engine, the installed-application record and maintenance,
// driven through the wizard's own handlers. Packages carry a real archive made
// with tar and the real expander; the record is read back from the registry
// and the shortcuts with lnkinfo.

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/ShellLink.h"
#include "tests/support/InstallerKit.h"
#include "tests/sfx/WizardFixture.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Written without a trailing backslash, which is how a first installation hands the default folder
// to the expander. The record keeps the same folder with a backslash, so expected InstallPath
// values append one. Both parts must agree with the folder and application name a default
// ScriptSpec produces.
constexpr const char* kDefaultFolder = "C:\\Program Files\\Engine App";
// The four texts are compared whole with what the message boxes hold, so a change of wording in
// the wizard has to be repeated here.
constexpr const char* kInstalled = "Установка успешно завершена!";
constexpr const char* kModified = "Добавление/удаление компонентов прошло успешно!";
constexpr const char* kRemoved = "Удаление программы прошло успешно.";
constexpr const char* kUnnamed = "Сценарий установки не называет программу.";
// A file in the archive that no feature lists: only "unpack everything" brings it.
constexpr const char* kUnlisted = "unlisted.txt";

// Chooses the expand.exe that StartApp packs: the real binary, a shell wrapper that saves its
// input before running the real binary, or no entry at all.
enum class Expander { Real, Capturing, Missing };
// The choice WalkToInstall clicks on the setup type page. Simple has no click of its own, because
// it is used with scripts that offer no setup types and so have no such page to answer.
enum class SetupType { Simple, Normal, Minimal, Custom };

// A feature is a name, its files and its shortcuts, each shortcut being a name, a target file and
// a description. The order of the files matters: the expander script and the File0, File1 and
// later values of the record are expected in this order.
FeatureSpec Base() { return {"Base", {"base.txt", "bin\\tool.exe"}, {{"Tool", "bin\\tool.exe", "Runs the tool"}}}; }
FeatureSpec Docs() {
    // The two-level doc\guide folder is there for the removal tests: once manual.txt is gone,
    // guide must go before doc can be empty.
    return {"Docs",
            {"doc\\guide\\manual.txt", "doc\\readme.txt"},
            {{"Manual", "doc\\guide\\manual.txt", "The manual"}, {"Readme", "doc\\readme.txt", "Read me first"}}};
}
// Without shortcuts on purpose, so a custom installation of Base and Extras is expected to bring
// the extras file but only the Tool link.
FeatureSpec Extras() { return {"Extras", {"extras\\a.dat"}, {}}; }

// Three features in sub-folders; Base is mandatory and in every list.
ScriptSpec Standard(int setupTypes = 3) {
    // Passing 0 gives a script without setup types, the one simple installations use. The Normal
    // and CustomDefaults lists differ, so a test can tell whether the checks on the components
    // page came from a record or from the script's defaults.
    ScriptSpec spec;
    spec.SetupTypes = setupTypes;
    spec.Features = {Base(), Docs(), Extras()};
    spec.Normal = {"Base", "Docs"};
    spec.Minimal = {"Base"};
    spec.CustomDefaults = {"Base", "Extras"};
    spec.Mandatory = {"Base"};
    return spec;
}

template <class Change>
ScriptSpec With(ScriptSpec spec, Change change) {
    // The spec is a copy, so the change stays local to the caller's variant and the whole
    // expression can stand inside an initializer list or a call.
    change(spec);
    return spec;
}

// Two features that both list one file and one shortcut name.
ScriptSpec Sharing() {
    ScriptSpec spec;
    // Installing both features lists shared\lib.txt twice, once for each feature, while the disk
    // holds one file and one Lib shortcut. Dropping Y must therefore take y.txt and YTool but
    // leave the shared pair to X.
    spec.Features = {
        {"X", {"shared\\lib.txt", "x.txt"}, {{"Lib", "shared\\lib.txt", "Shared library"}}},
        {"Y",
         {"shared\\lib.txt", "y.txt"},
         {{"Lib", "shared\\lib.txt", "Shared library"}, {"YTool", "y.txt", "The Y tool"}}},
    };
    spec.Normal = {"X", "Y"};
    spec.Minimal = {"X"};
    return spec;
}

std::string ProgramsFolder() { return GetProgramsFolder(); }

// No trailing backslash here either; the record's ShortcutPath is this folder with one added.
std::string ShortcutFolder(const ScriptSpec& spec) { return ProgramsFolder() + "\\" + spec.Group; }

// "<programs>" in an expected record stands for the user's Programs folder.
RecordValues Resolved(RecordValues values) {
    // Test parameters are built before a fixture exists, so the table carries a placeholder that
    // is filled in while the test runs. Only a leading placeholder is replaced: "<programs>\Engine
    // Group\" becomes the Programs folder followed by "\Engine Group\". Other values pass through
    // as they are.
    for (auto& [name, value] : values)
        if (value.starts_with("<programs>")) value = ProgramsFolder() + value.substr(std::string("<programs>").size());
    return values;
}

// Drops the order of the values, for tests that care what a record holds and not how it was
// written. InstallTable compares the RecordValues directly instead, so there the write order
// counts too.
std::map<std::string, std::string> AsMap(const RecordValues& values) { return {values.begin(), values.end()}; }

// The regular files below a host folder, relative with backslashes, sorted.
std::vector<std::string> FilesBelow(const std::string& hostDir) {
    std::vector<std::string> files;
    // TreeOf also lists folders and uses forward slashes, so folders are dropped and
    // "doc/guide/manual.txt" becomes "doc\guide\manual.txt", the form used in scripts and records.
    // ExpectLinks also passes a shortcut folder that was not created, and counts on an empty list
    // for it.
    for (const std::string& item : TreeOf(hostDir))
        if (fs::is_regular_file(hostDir + "/" + item)) {
            std::string name = item;
            std::replace(name.begin(), name.end(), '/', '\\');
            files.push_back(name);
        }
    return files;
}

std::vector<std::string> Sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

struct LinkSpec {
    // The shortcut's file name without the ".lnk" extension, as LinksIn returns it.
    std::string Name;
    std::string Target;  // the full Windows path the link must point at
    std::string Description;
};

// Drives one wizard at a time through the form inherited from WizardTest. The prefix with its
// registry and drive C lasts for the whole test, so a second StartApp meets the record, files and
// shortcuts that the first left behind. Most tests rely on that order: start, install, start
// again, then modify or remove.
class EngineTest : public WizardTest {
protected:
    // Starts a wizard on a package of the script, a tar archive of every
    // listed file (and one unlisted), and an expander. Calling it again is a
    // later start of an installer, on this script.
    void StartApp(const ScriptSpec& spec, Expander expander = Expander::Real) {
        // Every start stages its files in a folder of its own, stage0, then stage1 and so on, so
        // the archive of a second script does not pick up files staged for the first.
        const std::string stage = prefix.Dir() + "/stage" + std::to_string(starts_++);
        std::vector<std::string> files = ListedFiles(spec);
        // Goes into each archive, so an installation that should unpack only listed files fails
        // ExpectInstalledFiles if it unpacks everything.
        files.push_back(kUnlisted);
        MakeArchive(stage, stage + ".tar", files);
        PackageFiles package{{"install.qis", ScriptText(spec)}, {spec.Archive, ReadFile(stage + ".tar")}};
        // The folder may already exist from an earlier start, which create_directories accepts. It
        // is not emptied, so the numbering of captured runs goes on across the starts of one test.
        fs::create_directories(CaptureDir());
        // With Expander::Missing neither condition holds and the package simply has no expand.exe.
        if (expander == Expander::Real) package.push_back({"expand.exe", ReadFile(QOR_EXPAND_BIN)});
        if (expander == Expander::Capturing) package.push_back({"expand.exe", CapturingExpander()});
        Start(package);
    }

    std::string CaptureDir() const { return prefix.Dir() + "/captured"; }

    // A stand-in expander that keeps each expander script and the arguments
    // it came with, then hands over to the real one.
    std::string CapturingExpander() const {
        // The wrapper takes the first free number n and writes args.n as the argument count
        // followed by one argument per line. It turns the Windows path in its first argument into
        // a host path, C: becoming $QOR_PREFIX/drive_c and backslashes becoming slashes, and
        // copies the script to script.n. The copy has to come first because the installer deletes
        // the script after the run. The final exec makes the real expander's exit status the
        // wrapper's own.
        return "#!/bin/sh\n"
               "d='" +
               CaptureDir() +
               "'\n"
               "n=0\n"
               "while [ -e \"$d/args.$n\" ]; do n=$((n+1)); done\n"
               "printf '%s\\n' \"$#\" \"$@\" > \"$d/args.$n\"\n"
               "script=$(printf '%s' \"$1\" | sed -e \"s|^[Cc]:|$QOR_PREFIX/drive_c|\" -e 's|\\\\|/|g')\n"
               "cp \"$script\" \"$d/script.$n\"\n"
               "exec '" QOR_EXPAND_BIN "' \"$1\"\n";
    }

    // Counts args.0, args.1 and onwards up to the first missing number, which works because the
    // wrapper fills the numbers without gaps. Starts that used the real expander directly leave
    // nothing here and do not count.
    int ExpanderRuns() const {
        int n = 0;
        while (fs::exists(CaptureDir() + "/args." + std::to_string(n))) ++n;
        return n;
    }
    // Runs are numbered from 0 over the whole test, so after an installation and a modification
    // that both capture, the modification is run 1.
    std::string CapturedScript(int run) const { return ReadFile(CaptureDir() + "/script." + std::to_string(run)); }
    std::string CapturedArguments(int run) const { return ReadFile(CaptureDir() + "/args." + std::to_string(run)); }

    // Clicks the components page into exactly these checks, as a user does.
    void ClickComponents(const std::vector<std::string>& checked) {
        // Only items that differ from the wish are toggled, and through the user's path, so the
        // list's own rules apply. A mandatory feature left out of the wish stays checked: asking
        // for Extras alone on the standard script gives Base and Extras.
        for (int i = 0; i < form->FeatB->Count(); ++i) {
            const bool wanted = std::find(checked.begin(), checked.end(), form->FeatB->Item(i)) != checked.end();
            if (form->FeatB->Checked(i) != wanted) form->FeatB->ToggleByUser(i);
        }
    }

    bool OnInstallingPage() const {
        // The page whose Next starts the installation depends on the script: the summary when
        // there are setup types, otherwise the install folder page.
        return Page() == pgSummary || (Page() == pgInstallFolder && form->Script.SetupTypes == TSetupTypes::None);
    }

    // Next through the pages up to the one whose Next installs, making the
    // choices on the way.
    void WalkToInstall(SetupType type, const std::vector<std::string>& checked = {}, const std::string& folder = {}) {
        // The edit is filled before the first page is left, whichever page is showing. An empty
        // argument leaves the folder the script proposed.
        if (!folder.empty()) form->O2kEdit1->Edit()->SetText(folder);
        // The limit of 12 steps turns a wizard that refuses to advance into a failed check below
        // instead of an endless loop.
        for (int step = 0; step < 12 && !OnInstallingPage(); ++step) {
            if (Page() == pgSetupType) {
                if (type == SetupType::Normal) form->NormLClick(form->NormL);
                if (type == SetupType::Minimal) form->MinIClick(form->MinI);
                if (type == SetupType::Custom) form->CustLClick(form->CustI);
            }
            if (Page() == pgComponents) ClickComponents(checked);
            Next();
        }
        // A fatal assertion in a helper returns from that helper only, so the calling test carries
        // on after it. The page number in the message tells where the walk ended.
        ASSERT_TRUE(OnInstallingPage()) << "stuck on page " << Page();
    }

    void Install(SetupType type, const std::vector<std::string>& checked = {}, const std::string& folder = {}) {
        WalkToInstall(type, checked, folder);
        // This one Next does the whole installation before it returns, so the caller can look at
        // the disk, the registry and the messages right away.
        Next();
        ASSERT_FALSE(form->Visible()) << "the wizard closes after installing";
    }

    // The list is the complete set of features wanted afterwards, not the difference. Whatever was
    // recorded and is not named here gets removed, except mandatory features, which cannot be
    // unchecked. The last Next performs the modification.
    void Modify(const std::vector<std::string>& checked) {
        ASSERT_EQ(Page(), pgMaintenance);
        form->ModifyIClick(form->ModifyI);
        Next();
        ASSERT_EQ(Page(), pgComponents);
        ClickComponents(checked);
        Next();
    }

    void Remove(int answer = IDYES) {
        ASSERT_EQ(Page(), pgMaintenance);
        form->RemoveIClick(form->RemoveI);
        // The answer has to be queued before Next, because the question is asked while Next is
        // still running.
        dialogs->AnswerMessage(answer);
        Next();
    }

    // The last message box, as "caption: text".
    std::string LastMessage() const {
        // The placeholder lets a comparison fail with a readable text when no box was shown, and
        // keeps back() away from an empty list.
        if (dialogs->Asked().empty()) return "(none)";
        const auto& q = dialogs->Asked().back();
        return q.Caption + ": " + q.Text;
    }

    std::string Host(const std::string& windowsPath) const { return ToHostPath(windowsPath); }

    // The ".lnk" files of a shortcut folder, by name without the extension.
    std::vector<std::string> LinksIn(const std::string& folder) const {
        std::vector<std::string> names;
        // Cuts the four characters of ".lnk", so "Tool.lnk" gives "Tool". The names keep the
        // sorted order of FilesBelow, which is why expected lists are written as Manual, Readme,
        // Tool.
        for (const std::string& file : FilesBelow(Host(folder)))
            if (file.ends_with(".lnk")) names.push_back(file.substr(0, file.size() - 4));
        return names;
    }

    void ExpectLinks(const std::string& folder, const std::vector<LinkSpec>& links) const {
        std::vector<std::string> names;
        for (const LinkSpec& link : links) names.push_back(link.Name);
        // Comparing the complete list of names first catches a leftover shortcut as well as a
        // missing one. The loop then reads each expected link and checks where it points and how
        // it is described.
        EXPECT_EQ(LinksIn(folder), Sorted(names));
        for (const LinkSpec& link : links) {
            const std::optional<LinkInfo> info = ReadLink(Host(folder + "\\" + link.Name + ".lnk"));
            // Has to be fatal, since the next two checks dereference the result.
            ASSERT_TRUE(info) << link.Name << ".lnk is no shortcut lnkinfo reads";
            EXPECT_EQ(info->LocalPath, link.Target) << link.Name;
            EXPECT_EQ(info->Description, link.Description) << link.Name;
        }
    }

    void ExpectInstalledFiles(const std::string& folder, const std::vector<std::string>& files) const {
        // The folder must hold exactly these files, so extra files fail too. A missing file is
        // already reported by this comparison, and the loop skips it instead of trying to read it.
        EXPECT_EQ(FilesBelow(Host(folder)), Sorted(files));
        for (const std::string& file : files) {
            const std::string host = Host(folder + "\\" + file);
            if (fs::exists(host)) {
                EXPECT_EQ(ReadFile(host), ContentOf(file)) << file;
            }
        }
    }

    void ExpectRecordUnchanged(const std::string& app, const std::optional<RecordValues>& before) const {
        const std::optional<RecordValues> now = ReadRecord(app);
        // Both records must exist, otherwise two missing records would count as unchanged.
        ASSERT_TRUE(now && before);
        EXPECT_EQ(AsMap(*now), AsMap(*before));
    }

    // Whether any file of that name exists anywhere on drive C.
    bool AnywhereOnDrive(const std::string& name) const {
        // Looks at the last part of each path only, so a file is found wherever a misread path
        // might have put it, and not just in the folder the test had in mind.
        const std::vector<std::string> tree = TreeOf(prefix.Host(""));
        return std::any_of(tree.begin(), tree.end(),
                           [&](const std::string& item) { return fs::path(item).filename() == name; });
    }

private:
    // Grows with each StartApp. GoogleTest creates a new fixture object for every test, so the
    // count begins at 0 again there.
    int starts_ = 0;
};

// ---- Installation ------------------------------------------------------------

struct InstallCase {
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // letters, digits or underscores.
    std::string name;
    ScriptSpec script;
    SetupType type;
    std::vector<std::string> checked;      // custom: the components clicked on
    std::string typed;                     // typed into the install folder edit; empty keeps the script's
    std::vector<std::string> scriptLines;  // the expander script from line 2; "<archive>" is line 3
    RecordValues record;                   // in write order; "<programs>" is the Programs folder
    std::string installPath;               // where the files must land
    // Can differ from the recorded files: a simple installation also leaves the unlisted file
    // here, and a file recorded twice appears once.
    std::vector<std::string> onDisk;
    std::vector<LinkSpec> links;
};

// A file below a folder, as a Windows path.
std::string PathIn(const std::string& folder, const std::string& relative) { return folder + "\\" + relative; }

std::vector<InstallCase> InstallCases() {
    const std::string d = kDefaultFolder;
    const std::string dPath = d + "\\";
    // The two paths end every expected record, after the features and files.
    const RecordValues paths = {{"InstallPath", dPath}, {"ShortcutPath", "<programs>\\Engine Group\\"}};
    // Takes the head by value and appends the tail, which keeps the write order that the table
    // test compares.
    auto record = [&](RecordValues head, const RecordValues& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const LinkSpec tool{"Tool", PathIn(d, "bin\\tool.exe"), "Runs the tool"};
    const LinkSpec manual{"Manual", PathIn(d, "doc\\guide\\manual.txt"), "The manual"};
    const LinkSpec readme{"Readme", PathIn(d, "doc\\readme.txt"), "Read me first"};
    const std::vector<std::string> all = {"base.txt", "bin\\tool.exe", "doc\\guide\\manual.txt", "doc\\readme.txt",
                                          "extras\\a.dat"};
    // The expander script lines are the folder, the archive and a mode. Mode 0 stands alone and
    // unpacks everything; mode 1 is followed by a count and that many names, so the minimal case
    // reads 1, 2, base.txt, bin\tool.exe. The records differ as well: a simple one lists the files
    // first and names no features, the others start with SetupType and the feature list.
    return {
        {"SimpleInstallsEveryFileButLinksOnlyNormalFeatures",
         With(Standard(0), [](ScriptSpec& s) { s.Normal = {"Docs"}; }),
         SetupType::Simple,
         {},
         {},
         {d, "<archive>", "0"},
         record({{"InstalledFilesCount", "dword:5"},
                 {"File0", "base.txt"},
                 {"File1", "bin\\tool.exe"},
                 {"File2", "doc\\guide\\manual.txt"},
                 {"File3", "doc\\readme.txt"},
                 {"File4", "extras\\a.dat"},
                 {"SetupType", "Simple"}},
                paths),
         d,
         {"base.txt", "bin\\tool.exe", "doc\\guide\\manual.txt", "doc\\readme.txt", "extras\\a.dat", kUnlisted},
         {manual, readme}},
        {"NormalListsTheNormalFeaturesFiles",
         Standard(),
         SetupType::Normal,
         {},
         {},
         {d, "<archive>", "1", "4", "base.txt", "bin\\tool.exe", "doc\\guide\\manual.txt", "doc\\readme.txt"},
         record({{"SetupType", "Not simple"},
                 {"InstalledFeaturesCount", "dword:2"},
                 {"Feature0", "Base"},
                 {"Feature1", "Docs"},
                 {"InstalledFilesCount", "dword:4"},
                 {"File0", "base.txt"},
                 {"File1", "bin\\tool.exe"},
                 {"File2", "doc\\guide\\manual.txt"},
                 {"File3", "doc\\readme.txt"}},
                paths),
         d,
         {"base.txt", "bin\\tool.exe", "doc\\guide\\manual.txt", "doc\\readme.txt"},
         {tool, manual, readme}},
        {"MinimalListsTheMinimalFeaturesFiles",
         Standard(),
         SetupType::Minimal,
         {},
         {},
         {d, "<archive>", "1", "2", "base.txt", "bin\\tool.exe"},
         record({{"SetupType", "Not simple"},
                 {"InstalledFeaturesCount", "dword:1"},
                 {"Feature0", "Base"},
                 {"InstalledFilesCount", "dword:2"},
                 {"File0", "base.txt"},
                 {"File1", "bin\\tool.exe"}},
                paths),
         d,
         {"base.txt", "bin\\tool.exe"},
         {tool}},
        {"CustomTakesTheCheckedFeaturesWithTheMandatoryOne",
         Standard(),
         SetupType::Custom,
         {"Extras"},
         {},
         {d, "<archive>", "1", "3", "base.txt", "bin\\tool.exe", "extras\\a.dat"},
         record({{"SetupType", "Not simple"},
                 {"InstalledFeaturesCount", "dword:2"},
                 {"Feature0", "Base"},
                 {"Feature1", "Extras"},
                 {"InstalledFilesCount", "dword:3"},
                 {"File0", "base.txt"},
                 {"File1", "bin\\tool.exe"},
                 {"File2", "extras\\a.dat"}},
                paths),
         d,
         {"base.txt", "bin\\tool.exe", "extras\\a.dat"},
         {tool}},
        {"CustomWithNothingCheckedRecordsNothingAndMakesNoShortcutFolder",
         With(Standard(), [](ScriptSpec& s) { s.Mandatory = {}; }),
         SetupType::Custom,
         {},
         {},
         {d, "<archive>", "1", "0"},
         record(
             {{"SetupType", "Not simple"}, {"InstalledFeaturesCount", "dword:0"}, {"InstalledFilesCount", "dword:0"}},
             paths),
         d,
         {},
         {}},
        {"NormalListNamingAMissingFeatureRecordsIt",
         With(Standard(),
              [](ScriptSpec& s) {
                  // Ghost has no feature behind it. It still counts as recorded, giving two
                  // features, but it adds no files, so the file count stays at the two of Base.
                  s.Normal = {"Base", "Ghost"};
              }),
         SetupType::Normal,
         {},
         {},
         {d, "<archive>", "1", "2", "base.txt", "bin\\tool.exe"},
         record({{"SetupType", "Not simple"},
                 {"InstalledFeaturesCount", "dword:2"},
                 {"Feature0", "Base"},
                 {"Feature1", "Ghost"},
                 {"InstalledFilesCount", "dword:2"},
                 {"File0", "base.txt"},
                 {"File1", "bin\\tool.exe"}},
                paths),
         d,
         {"base.txt", "bin\\tool.exe"},
         {tool}},
        {"FolderTypedWithoutBackslashGetsOneForRecordAndLinks",
         Standard(),
         SetupType::Minimal,
         {},
         "C:\\Apps\\Tool",
         {"C:\\Apps\\Tool", "<archive>", "1", "2", "base.txt", "bin\\tool.exe"},
         {{"SetupType", "Not simple"},
          {"InstalledFeaturesCount", "dword:1"},
          {"Feature0", "Base"},
          {"InstalledFilesCount", "dword:2"},
          {"File0", "base.txt"},
          {"File1", "bin\\tool.exe"},
          {"InstallPath", "C:\\Apps\\Tool\\"},
          {"ShortcutPath", "<programs>\\Engine Group\\"}},
         "C:\\Apps\\Tool",
         {"base.txt", "bin\\tool.exe"},
         {{"Tool", "C:\\Apps\\Tool\\bin\\tool.exe", "Runs the tool"}}},
        {"FolderTypedWithBackslashIsUsedUnchanged",
         Standard(),
         SetupType::Minimal,
         {},
         "C:\\Apps\\Tool\\",
         {"C:\\Apps\\Tool\\", "<archive>", "1", "2", "base.txt", "bin\\tool.exe"},
         {{"SetupType", "Not simple"},
          {"InstalledFeaturesCount", "dword:1"},
          {"Feature0", "Base"},
          {"InstalledFilesCount", "dword:2"},
          {"File0", "base.txt"},
          {"File1", "bin\\tool.exe"},
          {"InstallPath", "C:\\Apps\\Tool\\"},
          {"ShortcutPath", "<programs>\\Engine Group\\"}},
         "C:\\Apps\\Tool",
         {"base.txt", "bin\\tool.exe"},
         {{"Tool", "C:\\Apps\\Tool\\bin\\tool.exe", "Runs the tool"}}},
        {"FileOfTwoFeaturesIsListedTwice",
         Sharing(),
         SetupType::Normal,
         {},
         {},
         {d, "<archive>", "1", "4", "shared\\lib.txt", "x.txt", "shared\\lib.txt", "y.txt"},
         record({{"SetupType", "Not simple"},
                 {"InstalledFeaturesCount", "dword:2"},
                 {"Feature0", "X"},
                 {"Feature1", "Y"},
                 {"InstalledFilesCount", "dword:4"},
                 {"File0", "shared\\lib.txt"},
                 {"File1", "x.txt"},
                 {"File2", "shared\\lib.txt"},
                 {"File3", "y.txt"}},
                paths),
         d,
         {"shared\\lib.txt", "x.txt", "y.txt"},
         {{"Lib", PathIn(d, "shared\\lib.txt"), "Shared library"}, {"YTool", PathIn(d, "y.txt"), "The Y tool"}}},
    };
}

class InstallTable : public EngineTest, public testing::WithParamInterface<InstallCase> {};

TEST_P(InstallTable, ScriptRecordFilesAndShortcuts) {
    const InstallCase& c = GetParam();
    // The capturing expander is needed because the script is deleted during the installation and
    // could not be read afterwards.
    StartApp(c.script, Expander::Capturing);
    // Read before installing, because the folder is expected to be gone once the wizard has
    // closed. The path ends in a backslash, so file names are appended directly.
    const std::string temp = form->TempDir();
    Install(c.type, c.checked, c.typed);

    // Fatal, because the checks below read the files of run 0.
    ASSERT_EQ(ExpanderRuns(), 1);
    EXPECT_EQ(CapturedArguments(0), "1\n" + temp + "script\n") << "one argument: the expander script";
    // The expander script starts with this fixed line. Every line ends in CR LF, including the
    // last one, and the text is compared byte for byte.
    std::string script = "Отмена\r\n";
    // The archive is unpacked from the package into the temporary folder, whose path is known only
    // at run time, hence the placeholder in the table.
    for (const std::string& line : c.scriptLines) script += (line == "<archive>" ? temp + "app.tar" : line) + "\r\n";
    EXPECT_EQ(CapturedScript(0), script);
    EXPECT_FALSE(fs::exists(Host(temp))) << "the expander script is deleted, so the temporary folder goes";

    // Compares the values in order, not just as a set of names.
    EXPECT_EQ(ReadRecord(c.script.AppName), Resolved(c.record));
    ExpectInstalledFiles(c.installPath, c.onDisk);
    ExpectLinks(ShortcutFolder(c.script), c.links);
    // The shortcut folder must exist exactly when there are links, so an installation without any
    // must not leave an empty one.
    EXPECT_EQ(DirectoryExists(ShortcutFolder(c.script)), !c.links.empty());
    // The simple installation uses a different caption from the other types, though the text is
    // the same.
    EXPECT_EQ(LastMessage(), (c.type == SetupType::Simple ? "Примите... поздравления...: " : "Примите поздравления: ") +
                                 std::string(kInstalled));
}

INSTANTIATE_TEST_SUITE_P(Engine, InstallTable, testing::ValuesIn(InstallCases()),
                         [](const auto& info) { return info.param.name; });

// A missing expander installs nothing: the error is shown, and no record
// nor shortcut claims otherwise.
TEST_F(EngineTest, MissingExpanderFailsWithNoRecordAndNoLinks) {
    StartApp(Standard(), Expander::Missing);
    const std::string temp = form->TempDir();
    WalkToInstall(SetupType::Normal);
    // GuardedCall replaces the plain Next wherever the handler is expected to break off with an
    // error box.
    GuardedCall([&] { Next(); });

    ASSERT_FALSE(dialogs->Asked().empty());
    const auto& box = dialogs->Asked().back();
    EXPECT_EQ(box.Flags, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_NE(box.Text.find("expand.exe"), std::string::npos) << box.Text;
    EXPECT_FALSE(ReadRecord("Engine App"));
    EXPECT_FALSE(DirectoryExists(kDefaultFolder)) << "nothing unpacked it, and the folder made for it went again";
    EXPECT_FALSE(DirectoryExists(ShortcutFolder(Standard())));
    EXPECT_FALSE(FileExists(temp + "script"));
    EXPECT_EQ(Page(), pgSummary) << "the handler stopped where it was";
    // A failed installation leaves the wizard open, so the temporary folder is still there until
    // this close removes it.
    form->Close();
    EXPECT_FALSE(fs::exists(Host(temp)));
}

// A registry that cannot be read tells neither "installed" nor "not": the
// wizard shows why and closes instead of offering a first installation.
TEST_F(EngineTest, ARegistryThatCannotBeReadClosesTheWizardAtStart) {
    // The content is no registry the program can read. It is written before StartApp because the
    // wizard looks for its record while starting.
    WriteFile(prefix.Dir() + "/registry.db", std::string(4096, 'x'));
    StartApp(Standard());
    const std::string temp = form->TempDir();

    ASSERT_FALSE(dialogs->Asked().empty());
    const auto& box = dialogs->Asked().back();
    EXPECT_EQ(box.Flags, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_NE(box.Text.find("The registry cannot be read"), std::string::npos) << box.Text;
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(fs::exists(Host(temp))) << "the close sequence ran";
    // The unreadable file must stay byte for byte as it was, neither repaired nor replaced by an
    // empty registry.
    EXPECT_EQ(ReadFile(prefix.Dir() + "/registry.db"), std::string(4096, 'x'));
}

// A name that leads out of the install folder is refused before anything is
// written: no record, no expander run, no file anywhere.
struct NamedFile {
    std::string name;
    std::string file;
};

class OutsideNameAtInstall : public EngineTest, public testing::WithParamInterface<NamedFile> {};

TEST_P(OutsideNameAtInstall, IsRefusedWithAMessageAndNothingWritten) {
    const std::string bad = GetParam().file;
    // The name is added to Base, which belongs to the normal setup, so the installation below is
    // sure to reach it.
    StartApp(With(Standard(), [&](ScriptSpec& s) { s.Features[0].Files.push_back(bad); }), Expander::Capturing);
    WalkToInstall(SetupType::Normal);
    GuardedCall([&] { Next(); });

    ASSERT_FALSE(dialogs->Asked().empty());
    const auto& box = dialogs->Asked().back();
    EXPECT_EQ(box.Flags, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_EQ(box.Caption, "QOR Installer");
    EXPECT_NE(box.Text.find(bad), std::string::npos) << box.Text;
    // An empty result means that the key above the records does not exist at all, which is
    // stricter than finding no record under it.
    EXPECT_FALSE(ReadInstalledApps()) << "not even the parent keys";
    EXPECT_EQ(ExpanderRuns(), 0);
    EXPECT_FALSE(FileExists(form->TempDir() + "script"));
    EXPECT_FALSE(DirectoryExists(ShortcutFolder(Standard())));
    EXPECT_FALSE(AnywhereOnDrive("evil.txt"));
    EXPECT_EQ(Page(), pgSummary) << "the handler stopped where it was";
}

// The names leave the folder in different ways: by climbing, by a drive and by a root. In
// bin\..\..\evil.txt the first ".." only undoes bin and the second one leaves the install folder,
// so looking at the start of a name is not enough. The forward slash forms matter because the
// files end up on a host that separates folders with them.
INSTANTIATE_TEST_SUITE_P(Engine, OutsideNameAtInstall,
                         testing::Values(NamedFile{"Parent", "..\\evil.txt"},
                                         NamedFile{"ParentAfterFolder", "bin\\..\\..\\evil.txt"},
                                         NamedFile{"ParentWithSlashes", "bin/../../evil.txt"},
                                         NamedFile{"ParentAlone", ".."}, NamedFile{"Drive", "C:\\evil.txt"},
                                         NamedFile{"DriveRelative", "C:evil.txt"}, NamedFile{"Root", "\\evil.txt"},
                                         NamedFile{"HostRoot", "/evil.txt"}),
                         [](const auto& info) { return info.param.name; });

// An application without a name of its own would be the parent key of
// every record.
class UnnamedApp : public EngineTest, public testing::WithParamInterface<std::string> {};

TEST_P(UnnamedApp, IsNeverRecordedNorSeenAsInstalled) {
    // Installing another application first makes the parent key exist. Only then could the unnamed
    // application mistake that key for its own record.
    StartApp(With(Standard(), [](ScriptSpec& s) { s.AppName = "Other"; }));
    Install(SetupType::Normal);
    const std::optional<RecordValues> other = ReadRecord("Other");

    StartApp(With(Standard(), [&](ScriptSpec& s) {
        s.AppName = GetParam();
        // A folder of its own lets the test check further down that the refused installation
        // created nothing on disk.
        s.Folder = "Unnamed";
    }));
    EXPECT_EQ(Page(), pgWelcome) << "the parent key of the records is no record";
    WalkToInstall(SetupType::Normal);
    GuardedCall([&] { Next(); });
    EXPECT_EQ(LastMessage(), "QOR Installer: " + std::string(kUnnamed));

    // The first part of the result holds the names of the recorded applications, the second the
    // values written directly into their parent key.
    const auto apps = ReadInstalledApps();
    ASSERT_TRUE(apps);
    EXPECT_EQ(apps->first, std::vector<std::string>{"Other"});
    EXPECT_TRUE(apps->second.empty()) << "no value written beside the records";
    ExpectRecordUnchanged("Other", other);
    EXPECT_FALSE(DirectoryExists("C:\\Program Files\\Unnamed"));
    const std::string temp = form->TempDir();
    form->Close();
    EXPECT_FALSE(fs::exists(Host(temp))) << "nothing of the refused run is left in the temporary folder";
}

// Test names cannot contain backslashes, so the length of the parameter is used to tell the cases
// apart.
INSTANTIATE_TEST_SUITE_P(Engine, UnnamedApp, testing::Values("", "\\", "\\\\"),
                         [](const auto& info) { return "backslashes" + std::to_string(info.param.size()); });

// ---- Reinstallation ------------------------------------------------------------

TEST_F(EngineTest, ReinstallRunsAFreshInstallationIntoTheExistingKey) {
    StartApp(Standard());
    // The first installation is the larger one, with three features and five files. Anything like
    // File2 or Feature1 that survives the smaller second one would show up in the comparison.
    Install(SetupType::Custom, {"Base", "Docs", "Extras"}, "C:\\Apps\\First");

    StartApp(Standard());
    ASSERT_EQ(Page(), pgMaintenance);
    form->ReinstallIClick(form->ReinstallI);
    Next();
    EXPECT_EQ(VisiblePages(), std::vector<int>{pgWelcome});
    // No folder is typed here, and the files are expected in the script's default folder, not in
    // C:\Apps\First: a reinstallation does not take over the recorded path.
    Install(SetupType::Minimal);

    EXPECT_EQ(LastMessage(), std::string("Примите поздравления: ") + kInstalled);
    // The record is replaced whole: nothing of the first installation's
    // longer lists stays behind the new counts.
    const std::map<std::string, std::string> expected = {
        {"SetupType", "Not simple"},
        {"InstalledFeaturesCount", "dword:1"},
        {"Feature0", "Base"},
        {"InstalledFilesCount", "dword:2"},
        {"File0", "base.txt"},
        {"File1", "bin\\tool.exe"},
        {"InstallPath", std::string(kDefaultFolder) + "\\"},
        {"ShortcutPath", ShortcutFolder(Standard()) + "\\"},
    };
    EXPECT_EQ(AsMap(*ReadRecord("Engine App")), expected);
    ExpectInstalledFiles(kDefaultFolder, {"base.txt", "bin\\tool.exe"});
}

// ---- Modification --------------------------------------------------------------

TEST_F(EngineTest, ModifyPresetsTheRecordedFeaturesAndKeepsMandatoryOnes) {
    StartApp(Standard());
    // The normal setup records Base and Docs, so the checks must read on, on, off. The script's
    // custom defaults would give on, off, on, which shows that the record decides.
    Install(SetupType::Normal);
    StartApp(Standard());
    ASSERT_EQ(Page(), pgMaintenance);
    Next();  // ModifyL is the bold choice at start

    ASSERT_EQ(Page(), pgComponents);
    EXPECT_TRUE(form->State.ModifyMode);
    EXPECT_FALSE(form->BackBtn->Enabled()) << "no way back from a modification";
    ASSERT_EQ(form->FeatB->Count(), 3);
    EXPECT_EQ(form->FeatB->Item(0), "Base");
    EXPECT_TRUE(form->FeatB->Checked(0));
    EXPECT_TRUE(form->FeatB->Checked(1));
    EXPECT_FALSE(form->FeatB->Checked(2));
    form->FeatB->ToggleByUser(0);
    EXPECT_TRUE(form->FeatB->Checked(0)) << "Base is mandatory";
}

TEST_F(EngineTest, ModifyWithoutChangeDeletesNothingAndRewritesTheSameRecord) {
    StartApp(Standard(), Expander::Capturing);
    Install(SetupType::Normal);
    const std::optional<RecordValues> before = ReadRecord("Engine App");

    StartApp(Standard(), Expander::Capturing);
    const std::string temp = form->TempDir();
    Modify({"Base", "Docs"});

    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(LastMessage(), std::string("Примите поздравления: ") + kModified);
    // The count covers both starts, since the capture folder is kept between them.
    ASSERT_EQ(ExpanderRuns(), 2);
    // The expander runs even though nothing is added: mode 1 with a count of 0 unpacks no file.
    // The folder ends in a backslash here because it comes from the record and not from the
    // script's default.
    EXPECT_EQ(CapturedScript(1),
              "Отмена\r\n" + std::string(kDefaultFolder) + "\\\r\n" + temp + "app.tar\r\n1\r\n0\r\n");
    ExpectRecordUnchanged("Engine App", before);
    ExpectInstalledFiles(kDefaultFolder, {"base.txt", "bin\\tool.exe", "doc\\guide\\manual.txt", "doc\\readme.txt"});
    EXPECT_EQ(LinksIn(ShortcutFolder(Standard())), (std::vector<std::string>{"Manual", "Readme", "Tool"}));
}

TEST_F(EngineTest, ModifyRemovingTwoAdjacentFeaturesTakesAllTheirFilesFoldersAndLinks) {
    StartApp(Standard());
    // Docs and Extras follow each other in the recorded list. A removal that skipped the entry
    // after a deleted one would take Docs and leave Extras behind.
    Install(SetupType::Custom, {"Base", "Docs", "Extras"});
    StartApp(Standard());
    Modify({"Base"});

    const std::map<std::string, std::string> expected = {
        {"SetupType", "Not simple"},
        {"InstalledFeaturesCount", "dword:1"},
        {"Feature0", "Base"},
        {"InstalledFilesCount", "dword:2"},
        {"File0", "base.txt"},
        {"File1", "bin\\tool.exe"},
        {"InstallPath", std::string(kDefaultFolder) + "\\"},
        {"ShortcutPath", ShortcutFolder(Standard()) + "\\"},
    };
    EXPECT_EQ(AsMap(*ReadRecord("Engine App")), expected) << "no value left above the new counts";
    // TreeOf is used instead of FilesBelow because it lists folders too, so an empty one left
    // behind would fail.
    EXPECT_EQ(TreeOf(Host(kDefaultFolder)), (std::vector<std::string>{"base.txt", "bin", "bin/tool.exe"}))
        << "the emptied doc, doc\\guide and extras folders go too";
    ExpectLinks(ShortcutFolder(Standard()), {{"Tool", PathIn(kDefaultFolder, "bin\\tool.exe"), "Runs the tool"}});
}

TEST_F(EngineTest, ModifyAddsIntoTheRecordedFolderNotTheScriptsDefault) {
    StartApp(Standard());
    // A folder other than the script's default, so that files added later show which of the two
    // paths the modification used.
    Install(SetupType::Custom, {"Base"}, "C:\\Apps\\Elsewhere");
    StartApp(Standard());
    Modify({"Base", "Docs"});

    const std::string folder = "C:\\Apps\\Elsewhere";
    ExpectInstalledFiles(folder, {"base.txt", "bin\\tool.exe", "doc\\guide\\manual.txt", "doc\\readme.txt"});
    EXPECT_FALSE(DirectoryExists(kDefaultFolder));
    ExpectLinks(ShortcutFolder(Standard()), {{"Tool", PathIn(folder, "bin\\tool.exe"), "Runs the tool"},
                                             {"Manual", PathIn(folder, "doc\\guide\\manual.txt"), "The manual"},
                                             {"Readme", PathIn(folder, "doc\\readme.txt"), "Read me first"}});
    const auto record = AsMap(*ReadRecord("Engine App"));
    EXPECT_EQ(record.at("InstalledFeaturesCount"), "dword:2");
    EXPECT_EQ(record.at("Feature1"), "Docs");
    EXPECT_EQ(record.at("InstalledFilesCount"), "dword:4");
    EXPECT_EQ(record.at("File3"), "doc\\readme.txt");
}

TEST_F(EngineTest, ModifyKeepsTheFileAndLinkThatARemainingFeatureShares) {
    StartApp(Sharing());
    Install(SetupType::Normal);
    StartApp(Sharing());
    Modify({"X"});

    const std::string d = kDefaultFolder;
    ExpectInstalledFiles(d, {"shared\\lib.txt", "x.txt"});
    ExpectLinks(ShortcutFolder(Sharing()), {{"Lib", PathIn(d, "shared\\lib.txt"), "Shared library"}});
    const auto record = AsMap(*ReadRecord("Engine App"));
    // Skips the six characters of "dword:", so "dword:2" gives 2.
    const int count = std::stoi(record.at("InstalledFilesCount").substr(6));
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) files.push_back(record.at("File" + std::to_string(i)));
    EXPECT_FALSE(record.contains("File" + std::to_string(count)));
    // Whether the shared file is recorded once or twice after the modification is left open.
    // Sorting and removing duplicates accepts both, while the check above still makes sure that no
    // value lies beyond the recorded count.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"shared\\lib.txt", "x.txt"}));
    EXPECT_EQ(record.at("InstalledFeaturesCount"), "dword:1");
    EXPECT_EQ(record.at("Feature0"), "X");
}

TEST_F(EngineTest, ModifyRefusesToAddAFileOutsideTheFolder) {
    StartApp(Standard());
    Install(SetupType::Normal);
    const std::optional<RecordValues> before = ReadRecord("Engine App");
    StartApp(With(Standard(),
                  [](ScriptSpec& s) {
                      // The feature exists only in the second script, so it is new to the record
                      // and its file would have to be unpacked.
                      s.Features.push_back({"Bad", {"..\\evil.txt"}, {}});
                  }),
             Expander::Capturing);
    // The steps are written out instead of calling Modify, because the last Next must run inside
    // GuardedCall.
    form->ModifyIClick(form->ModifyI);
    Next();
    ClickComponents({"Base", "Bad"});  // and Docs off, whose files must stay all the same
    // The names must be checked before anything is deleted. If Docs were removed first, the
    // refusal would leave a half-finished modification, which the checks below would notice.
    GuardedCall([&] { Next(); });

    EXPECT_EQ(dialogs->Asked().back().Flags, unsigned(MB_OK | MB_ICONERROR));
    // The first installation used the real expander and left no capture, so 0 means that the
    // modification did not start one.
    EXPECT_EQ(ExpanderRuns(), 0);
    ExpectRecordUnchanged("Engine App", before);
    ExpectInstalledFiles(kDefaultFolder, {"base.txt", "bin\\tool.exe", "doc\\guide\\manual.txt", "doc\\readme.txt"});
    EXPECT_FALSE(AnywhereOnDrive("evil.txt"));
}

// ---- A record from a simple installation: every feature of the script ----------

TEST_F(EngineTest, ModifyOfASimpleRecordStartsWithEveryFeatureChecked) {
    // Only Docs is in the normal list, so the simple installation unpacks all files but creates
    // only the Manual and Readme links.
    const ScriptSpec simple = With(Standard(0), [](ScriptSpec& s) { s.Normal = {"Docs"}; });
    StartApp(simple);
    Install(SetupType::Simple);
    StartApp(simple);
    form->ModifyIClick(form->ModifyI);
    Next();
    ASSERT_EQ(Page(), pgComponents);
    // A simple record names no features. All files were unpacked, so every feature counts as
    // installed.
    for (int i = 0; i < form->FeatB->Count(); ++i) EXPECT_TRUE(form->FeatB->Checked(i)) << form->FeatB->Item(i);
    ClickComponents({"Base", "Extras"});
    Next();

    // The record keeps the type Simple but now has a feature list, because after the modification
    // not every feature is installed any more.
    const std::map<std::string, std::string> expected = {
        {"SetupType", "Simple"},
        {"InstalledFeaturesCount", "dword:2"},
        {"Feature0", "Base"},
        {"Feature1", "Extras"},
        {"InstalledFilesCount", "dword:3"},
        {"File0", "base.txt"},
        {"File1", "bin\\tool.exe"},
        {"File2", "extras\\a.dat"},
        {"InstallPath", std::string(kDefaultFolder) + "\\"},
        {"ShortcutPath", ShortcutFolder(simple) + "\\"},
    };
    EXPECT_EQ(AsMap(*ReadRecord("Engine App")), expected);
    // The unlisted file was unpacked with the rest but is not in the record, so taking Docs away
    // does not touch it.
    ExpectInstalledFiles(kDefaultFolder, {"base.txt", "bin\\tool.exe", "extras\\a.dat", kUnlisted});
    EXPECT_FALSE(DirectoryExists(ShortcutFolder(simple))) << "its only links were the removed Docs ones";
}

TEST_F(EngineTest, RemovalOfASimpleRecordDeletesTheShortcutsOfEveryFeature) {
    const ScriptSpec simple = With(Standard(0), [](ScriptSpec& s) { s.Normal = {"Base"}; });
    StartApp(simple);
    Install(SetupType::Simple);
    ASSERT_EQ(LinksIn(ShortcutFolder(simple)), std::vector<std::string>{"Tool"});
    // As a modification that added Docs would have left it.
    CreateShortcut(PathIn(kDefaultFolder, "doc\\readme.txt"), ShortcutFolder(simple) + "\\Readme.lnk", "Read me");

    StartApp(simple);
    Remove();
    EXPECT_FALSE(DirectoryExists(ShortcutFolder(simple)));
    EXPECT_FALSE(ReadRecord("Engine App"));
    EXPECT_EQ(TreeOf(Host(kDefaultFolder)), std::vector<std::string>{kUnlisted})
        << "only the unrecorded file keeps the install folder";
}

// ---- Removal -------------------------------------------------------------------

TEST_F(EngineTest, RemoveAnsweredNoReturnsToTheChoiceAsItWas) {
    StartApp(Standard());
    Install(SetupType::Normal);
    const std::optional<RecordValues> before = ReadRecord("Engine App");
    StartApp(Standard());
    // After a refusal the maintenance page must come back with removal still chosen, which the
    // bold label shows, and with the record and files untouched.
    Remove(IDNO);

    const auto& box = dialogs->Asked().back();
    EXPECT_EQ(box.Text, "Вы действительно хотите удалить программу с компьютера?");
    EXPECT_EQ(box.Caption, "Удалить?");
    EXPECT_EQ(box.Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(VisiblePages(), std::vector<int>{pgMaintenance});
    auto bold = [](const TLabel* label) { return bool(label->Font().Style & fsBold); };
    EXPECT_TRUE(bold(form->RemoveL));
    EXPECT_FALSE(bold(form->ModifyL));
    EXPECT_FALSE(bold(form->ReinstallL));
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->NextBtn->Enabled());
    ExpectRecordUnchanged("Engine App", before);
    ExpectInstalledFiles(kDefaultFolder, {"base.txt", "bin\\tool.exe", "doc\\guide\\manual.txt", "doc\\readme.txt"});
}

TEST_F(EngineTest, RemoveOfFiveFilesFillsTheBarAndLeavesNothing) {
    StartApp(Standard());
    Install(SetupType::Custom, {"Base", "Docs", "Extras"});
    // Makes sure of the starting point: the bar is expected to run over the recorded files, one
    // step for each of the five.
    ASSERT_EQ(AsMap(*ReadRecord("Engine App")).at("InstalledFilesCount"), "dword:5");
    StartApp(Standard());
    Remove();

    EXPECT_EQ(form->ProgressBar1->Max(), 5);
    EXPECT_EQ(form->ProgressBar1->Position(), 5);
    EXPECT_FALSE(form->NextBtn->Enabled());
    EXPECT_EQ(LastMessage(), std::string("Информация: ") + kRemoved);
    EXPECT_EQ(dialogs->Asked().back().Flags, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(ReadRecord("Engine App"));
    const auto apps = ReadInstalledApps();
    // Removal deletes only the application's own key, so the list of applications is still
    // readable and is now empty.
    ASSERT_TRUE(apps) << "the parent keys stay";
    EXPECT_TRUE(apps->first.empty());
    EXPECT_FALSE(DirectoryExists(kDefaultFolder)) << "its sub-folders were emptied, so it goes";
    EXPECT_FALSE(DirectoryExists(ShortcutFolder(Standard())));

    StartApp(Standard());
    // With the record gone, the next start offers a first installation again.
    EXPECT_EQ(Page(), pgWelcome);
}

TEST_F(EngineTest, RemovalKeepsEveryFolderThatStillHoldsSomething) {
    StartApp(Standard());
    Install(SetupType::Custom, {"Base", "Docs", "Extras"});
    // A file the record does not know. It keeps doc, and through doc the install folder, while the
    // emptied doc\guide, bin and extras still have to go.
    WriteFile(Host(std::string(kDefaultFolder) + "\\doc\\notes.txt"), "the user's own");
    StartApp(Standard());
    Remove();

    EXPECT_EQ(TreeOf(Host(kDefaultFolder)), (std::vector<std::string>{"doc", "doc/notes.txt"}));
    EXPECT_FALSE(ReadRecord("Engine App"));
}

TEST_F(EngineTest, RemovingOneOfTwoApplicationsLeavesTheOther) {
    // Name, group and folder all differ, so the two applications share no record key, shortcut
    // folder or install folder.
    auto app = [](const std::string& name) {
        return With(Standard(), [&](ScriptSpec& s) {
            s.AppName = name;
            s.Group = name + " Group";
            s.Folder = name;
        });
    };
    StartApp(app("App One"));
    Install(SetupType::Normal);
    StartApp(app("App Two"));
    // The first application's record must not make the second one look installed.
    ASSERT_EQ(Page(), pgWelcome);
    Install(SetupType::Normal);
    const std::optional<RecordValues> two = ReadRecord("App Two");

    StartApp(app("App One"));
    Remove();
    EXPECT_FALSE(ReadRecord("App One"));
    ExpectRecordUnchanged("App Two", two);
    EXPECT_EQ(ReadInstalledApps()->first, std::vector<std::string>{"App Two"});
    EXPECT_FALSE(DirectoryExists("C:\\Program Files\\App One"));
    EXPECT_FALSE(DirectoryExists(ShortcutFolder(app("App One"))));
    ExpectInstalledFiles("C:\\Program Files\\App Two",
                         {"base.txt", "bin\\tool.exe", "doc\\guide\\manual.txt", "doc\\readme.txt"});
    EXPECT_EQ(LinksIn(ShortcutFolder(app("App Two"))), (std::vector<std::string>{"Manual", "Readme", "Tool"}));
}

TEST_F(EngineTest, RemovalByAScriptWithoutARecordedFeatureLeavesItsShortcuts) {
    StartApp(Standard());
    Install(SetupType::Normal);
    // The later script no longer has Docs. Files are removed from the recorded list, but shortcuts
    // are found through the script's features, so Manual and Readme stay and only Tool goes.
    StartApp(With(Standard(), [](ScriptSpec& s) {
        s.Features = {Base(), Extras()};
        s.Normal = {"Base"};
    }));
    Remove();

    EXPECT_FALSE(ReadRecord("Engine App"));
    EXPECT_FALSE(DirectoryExists(kDefaultFolder)) << "the recorded files went all the same";
    EXPECT_EQ(LinksIn(ShortcutFolder(Standard())), (std::vector<std::string>{"Manual", "Readme"}));
}

// A record whose file names lead out of the install folder, made by hand:
// removal must leave the file they point at.
struct OutsideRecordCase {
    std::string name;
    std::string installPath;
    std::string file;  // "<sentinel>" stands for the sentinel's host path
};

class OutsideNameInRecord : public EngineTest, public testing::WithParamInterface<OutsideRecordCase> {};

TEST_P(OutsideNameInRecord, IsSkippedWhenRemoving) {
    const OutsideRecordCase& c = GetParam();
    const std::string sentinel = "C:\\Apps\\Victim\\keep.txt";
    WriteFile(Host(sentinel), "keep me");
    // The folder exists, as after a real installation, so a ".." could climb out of it.
    if (!c.installPath.empty()) fs::create_directories(Host(c.installPath + "sub"));
    // The host path depends on the prefix of the running test, so the table can only hold a
    // placeholder for it.
    const std::string file = c.file == "<sentinel>" ? Host(sentinel) : c.file;
    {
        // The inner block ends the registry object before the wizard starts and reads the record.
        TRegistry registry;
        registry.SetRootKey(HKEY_CLASSES_ROOT);
        ASSERT_TRUE(registry.OpenKey("Qor Installer\\Installed Apps\\Engine App", true));
        registry.WriteString("SetupType", "Not simple");
        // No features, so the removal has no shortcuts to look for and the single file entry is
        // what the test exercises.
        registry.WriteInteger("InstalledFeaturesCount", 0);
        registry.WriteInteger("InstalledFilesCount", 1);
        registry.WriteString("File0", file);
        registry.WriteString("InstallPath", c.installPath);
        registry.WriteString("ShortcutPath", ShortcutFolder(Standard()) + "\\");
    }
    StartApp(Standard());
    Remove();

    // The name is skipped, not treated as an error: the removal still finishes, reports success
    // and deletes the record.
    EXPECT_EQ(LastMessage(), std::string("Информация: ") + kRemoved);
    EXPECT_FALSE(ReadRecord("Engine App"));
    ASSERT_TRUE(FileExists(sentinel));
    EXPECT_EQ(ReadFile(Host(sentinel)), "keep me");
}

INSTANTIATE_TEST_SUITE_P(Engine, OutsideNameInRecord,
                         testing::Values(OutsideRecordCase{"DotDot", "C:\\Apps\\Victim\\App\\", "..\\keep.txt"},
                                         OutsideRecordCase{"DotDotInside", "C:\\Apps\\Victim\\App\\",
                                                           "sub\\..\\..\\keep.txt"},
                                         OutsideRecordCase{"Slashes", "C:\\Apps\\Victim\\App\\", "sub/../../keep.txt"},
                                         OutsideRecordCase{"DrivePath", "", "C:\\Apps\\Victim\\keep.txt"},
                                         OutsideRecordCase{"HostPath", "", "<sentinel>"}),
                         [](const auto& info) { return info.param.name; });

// ---- The record gone between start-up and Next -----------------------------------

class RecordGone : public EngineTest, public testing::WithParamInterface<bool> {};

TEST_P(RecordGone, ModifyOrRemoveClosesTheWizardAndChangesNothing) {
    const bool remove = GetParam();
    StartApp(Standard());
    Install(SetupType::Normal);
    StartApp(Standard());
    ASSERT_EQ(Page(), pgMaintenance);
    TRegistry registry;
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    // Deleted after the wizard has started and chosen the maintenance page, so the page is based
    // on a record that no longer exists when Next is pressed.
    ASSERT_TRUE(registry.DeleteKey("Qor Installer\\Installed Apps\\Engine App"));
    // Taken before the action, so boxes shown earlier, such as the one ending the installation, do
    // not disturb the comparison.
    const std::size_t asked = dialogs->Asked().size();

    if (remove) {
        Remove();
    } else {
        // Modify cannot be used here, since it asserts that the components page follows, and in
        // this case the wizard closes instead.
        form->ModifyIClick(form->ModifyI);
        Next();
    }
    EXPECT_FALSE(form->Visible());
    // Removal asks its question before it finds the record missing, which adds one box;
    // modification adds none. In neither case may a success message follow.
    EXPECT_EQ(dialogs->Asked().size(), asked + (remove ? 1 : 0)) << "only the removal's question";
    ExpectInstalledFiles(kDefaultFolder, {"base.txt", "bin\\tool.exe", "doc\\guide\\manual.txt", "doc\\readme.txt"});
    EXPECT_EQ(LinksIn(ShortcutFolder(Standard())), (std::vector<std::string>{"Manual", "Readme", "Tool"}));
}

INSTANTIATE_TEST_SUITE_P(Engine, RecordGone, testing::Bool(),
                         [](const auto& info) { return info.param ? "Remove" : "Modify"; });

}  // namespace
}  // namespace qor::test
