// The installation engine without any window: a package folder as the
// session leaves it (the real expander as "expand.exe" beside a real tar
// archive), the script built from a spec, the record read back from the
// registry and the links with lnkinfo.

#include <gtest/gtest.h>

#include <filesystem>

#include "installer/InstallRecord.h"
#include "installer/Installation.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/support/InstallerKit.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Takes an installation engine through installing, modifying and removing, and checks the files,
// links and registry record left behind under a temporary prefix. SetUp lays out the package
// folder from one spec: the expander, an archive of the listed files and the script. A test then
// hands the engine its choices of setup type, feature checks, folder and group, and looks at the
// outcome it returns. Modify and Remove work from the record that Install leaves, so they need an
// earlier successful installation.
constexpr const char* kFolder = "C:\\Program Files\\Core App";

// The order of the features gives the check lists their meaning: {true, false, true} is Base and
// Extras without Docs. Extras has no link, and its one file is alone in its folder, so dropping
// the feature empties that folder.
ScriptSpec CoreSpec() {
    ScriptSpec spec;
    spec.AppName = "Core App";
    spec.Group = "Core Group";
    spec.Folder = "Core App";
    spec.Features = {
        {"Base", {"base.txt", "bin\\tool.exe"}, {{"Tool", "bin\\tool.exe", "Runs the tool"}}},
        {"Docs", {"doc\\readme.txt"}, {{"Read Me", "doc\\readme.txt", "Read me first"}}},
        {"Extras", {"extras\\a.dat"}, {}},
    };
    spec.Normal = {"Base", "Docs"};
    spec.Minimal = {"Base"};
    spec.CustomDefaults = {"Base"};
    spec.Mandatory = {"Base"};
    return spec;
}

class NullProgress : public TRemovalProgress {
public:
    void Start(int files) override { total = files; }
    void Step() override { ++steps; }
    // total starts at -1, so a removal that never calls Start differs from one that announces 0
    // files.
    int total = -1, steps = 0;
};

class InstallationTest : public testing::Test {
protected:
    void SetUp() override {
        package = "C:\\TEMP\\core-package\\";
        fs::create_directories(ToHostPath(package));
        fs::copy_file(QOR_EXPAND_BIN, ToHostPath(package + "expand.exe"));
        MakeArchive(prefix.Dir() + "/stage", ToHostPath(package + spec.Archive), ListedFiles(spec));
        // Built once from the spec: a test that changes spec later has to build the script again
        // before it makes its engine.
        script = ScriptOf(spec);
    }

    // checks holds one flag per feature, in the script's order. The Normal and Minimal
    // installations here leave it empty, their features being the lists in the script.
    TInstallChoices Choices(TSetupType type, std::vector<bool> checks = {}) const {
        return {type, std::move(checks), kFolder, spec.Group};
    }
    std::string Installed(const std::string& relative) const { return ToHostPath(std::string(kFolder) + "\\" + relative); }
    std::string Link(const std::string& name) const {
        return ToHostPath(GetProgramsFolder() + "\\" + spec.Group + "\\" + name + ".lnk");
    }
    std::vector<std::string> RecordedFiles() {
        // Without a record this gives an empty list.
        return TInstallRecord(spec.AppName).Read().value_or(TInstalledApp{}).Files;
    }

    TempPrefix prefix;
    ScriptSpec spec = CoreSpec();
    TInstallScript script;
    std::string package;
};

TEST_F(InstallationTest, InstallModifyAndRemoveWithoutAnyWindow) {
    TInstallation engine(script, package);
    ASSERT_FALSE(engine.Recorded());
    // Base and Extras go in, Docs stays out. The ASSERT ends the test on failure, as the later
    // steps build on this installation.
    ASSERT_TRUE(engine.Install(Choices(TSetupType::Custom, {true, false, true})).Ok());
    EXPECT_TRUE(engine.Recorded());
    EXPECT_EQ(ReadFile(Installed("extras\\a.dat")), ContentOf("extras\\a.dat"));
    EXPECT_FALSE(fs::exists(Installed("doc\\readme.txt")));
    ASSERT_TRUE(ReadLink(Link("Tool")));
    EXPECT_EQ(ReadLink(Link("Tool"))->Description, "Runs the tool");
    EXPECT_EQ(engine.RecordedChecks(), (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(fs::exists(ToHostPath(package + "script"))) << "the expander script goes after its run";

    // Against the recorded checks this adds Docs and drops Extras, so one call has to both unpack
    // and delete.
    ASSERT_TRUE(engine.Modify(Choices(TSetupType::Custom, {true, true, false})).Ok());
    EXPECT_EQ(ReadFile(Installed("doc\\readme.txt")), ContentOf("doc\\readme.txt"));
    EXPECT_FALSE(fs::exists(Installed("extras\\a.dat")));
    EXPECT_FALSE(fs::exists(Installed("extras"))) << "a folder the modification emptied goes";
    EXPECT_TRUE(fs::exists(Link("Read Me")));
    EXPECT_EQ(engine.RecordedChecks(), (std::vector<bool>{true, true, false}));

    NullProgress progress;
    ASSERT_TRUE(engine.Remove(progress).Ok());
    // The three are base.txt, bin\tool.exe and doc\readme.txt: the two links and the folders do
    // not count as steps.
    EXPECT_EQ(progress.total, 3);
    EXPECT_EQ(progress.steps, 3);
    EXPECT_FALSE(engine.Recorded());
    EXPECT_FALSE(fs::exists(ToHostPath(kFolder)));
    EXPECT_FALSE(fs::exists(ToHostPath(GetProgramsFolder() + "\\" + spec.Group)));
}

// Installed with every feature, then again with fewer: the earlier files and
// links are still the application's, and the removal leaves nothing.
TEST_F(InstallationTest, AReinstallationWithFewerFeaturesStillAccountsForTheEarlierFiles) {
    TInstallation engine(script, package);
    ASSERT_TRUE(engine.Install(Choices(TSetupType::Custom, {true, true, true})).Ok());
    // Minimal covers Base alone, yet the record must keep the union of both runs: four files and
    // all three checks. Recording just the two files of Base would leave the others behind at the
    // removal.
    ASSERT_TRUE(engine.Install(Choices(TSetupType::Minimal)).Ok());
    EXPECT_EQ(RecordedFiles(),
              (std::vector<std::string>{"base.txt", "bin\\tool.exe", "doc\\readme.txt", "extras\\a.dat"}));
    EXPECT_EQ(engine.RecordedChecks(), (std::vector<bool>{true, true, true}));

    NullProgress progress;
    ASSERT_TRUE(engine.Remove(progress).Ok());
    EXPECT_FALSE(fs::exists(ToHostPath(kFolder))) << "doc\\readme.txt stayed behind";
    EXPECT_FALSE(fs::exists(Link("Read Me")));
    EXPECT_FALSE(fs::exists(ToHostPath(GetProgramsFolder() + "\\" + spec.Group)));
    EXPECT_FALSE(ReadRecord(spec.AppName));
}

// Into another folder the earlier files cannot be named by the one install
// path of the record: they are not carried over.
TEST_F(InstallationTest, AReinstallationIntoAnotherFolderRecordsOnlyItsOwnFiles) {
    TInstallation engine(script, package);
    ASSERT_TRUE(engine.Install(Choices(TSetupType::Normal)).Ok());
    TInstallChoices elsewhere = Choices(TSetupType::Minimal);
    // The first run put doc\readme.txt under the old folder; the new record must not list it,
    // since it would then be looked for under C:\Elsewhere.
    elsewhere.InstallFolder = "C:\\Elsewhere";
    ASSERT_TRUE(engine.Install(elsewhere).Ok());
    EXPECT_EQ(RecordedFiles(), (std::vector<std::string>{"base.txt", "bin\\tool.exe"}));
}

TEST_F(InstallationTest, FailuresAreOutcomesWithTheirMessage) {
    // Without the expander the unpacking cannot start. The failed installation must leave neither
    // a record nor an application folder.
    fs::remove(ToHostPath(package + "expand.exe"));
    TInstallation engine(script, package);
    const TOutcome outcome = engine.Install(Choices(TSetupType::Normal));
    EXPECT_EQ(outcome.Kind, TOutcome::TKind::Failed);
    EXPECT_NE(outcome.Message.find("Не удалось запустить программу распаковки"), std::string::npos) << outcome.Message;
    EXPECT_FALSE(engine.Recorded());
    EXPECT_FALSE(fs::exists(ToHostPath(kFolder)));

    NullProgress progress;
    // With nothing recorded, Remove and Modify answer RecordGone, a kind of its own beside Failed,
    // and RecordedChecks has no value.
    EXPECT_EQ(engine.Remove(progress).Kind, TOutcome::TKind::RecordGone);
    EXPECT_EQ(engine.Modify(Choices(TSetupType::Custom, {true})).Kind, TOutcome::TKind::RecordGone);
    EXPECT_FALSE(engine.RecordedChecks());
}

// "A\\B" would be a sub-key of A's record: removing A would take it along,
// and its own files could never be removed.
TEST_F(InstallationTest, ANameThatIsNoOneRegistryKeyIsRefused) {
    spec.AppName = "Core App\\Sub";
    // The archive from SetUp still fits this script, so the name alone is what gets refused.
    script = ScriptOf(spec);
    TInstallation engine(script, package);
    const TOutcome outcome = engine.Install(Choices(TSetupType::Normal));
    EXPECT_EQ(outcome.Kind, TOutcome::TKind::Failed);
    EXPECT_NE(outcome.Message.find("Core App\\Sub"), std::string::npos) << outcome.Message;
    EXPECT_FALSE(fs::exists(ToHostPath(kFolder)));
    // The parent key must not have come into being either.
    EXPECT_FALSE(ReadRecord("Core App"));
}

}  // namespace
}  // namespace qor::test
