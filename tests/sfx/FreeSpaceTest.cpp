// The free-space checks on a small file system of their own (a 2 MB tmpfs):
// before unpacking, C:\TEMP must take the package's entries; before
// installing, the install folder must take the files the package records.
// Unattended and in the window, the message names needed and free space;
// nothing is written and nothing recorded. --no-space-check goes on.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "installer/Package.h"
#include "platform/win/Paths.h"
#include "tests/platform/FullDisk.h"
#include "tests/sfx/WizardFixture.h"
#include "tests/support/InstallerKit.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// 1,048,576 bytes, typed as 64 bits so that sizes computed from it are 64-bit too.
constexpr std::int64_t kMiB = 1 << 20;

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would run on without its small file system.
#define MOUNT_OR_SKIP(mount) \
    if (!(mount).Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (not root, or no mount rights)"

ScriptSpec SpaceScript() {
    ScriptSpec spec;
    spec.AppName = "Space App";
    spec.SetupTypes = 0;  // welcome, then the install folder's page
    spec.Group = "Space Group";
    spec.Features = {{"Core", {"core.txt", "bin\\tool.exe"}, {}}};
    spec.Normal = {"Core"};
    // Gives the default install folder, which InstallHost and installFolder below must match, or
    // the small file system would be mounted where nothing is installed.
    spec.Folder = "Space App";
    return spec;
}

// The box line of a shortage, as an unattended run writes it.
std::string ShortageLine(const std::string& folder, std::int64_t neededMiB, std::int64_t freeMiB) {
    // Takes whole megabytes, already rounded by the caller: needed up, free down.
    return "Ошибка: Недостаточно места на диске для папки " + folder + ": нужно " + std::to_string(neededMiB) +
           " МБ, свободно " + std::to_string(freeMiB) + " МБ";
}

// Sets up shortages in two places independently. The size recorded in the package drives the check
// of the install folder, the real size of its entries drives the check of C:\TEMP, and a test
// mounts the small file system over the one it wants to run short.
class FreeSpaceTest : public WizardTest {
protected:
    std::map<std::string, std::string> Environment() const {
        return {{"QOR_PREFIX", prefix.Dir()}, {"QT_QPA_PLATFORM", "offscreen"}};
    }

    // An installable package file whose trailer records unpackedSize; extra
    // is one more entry of that many bytes.
    std::string WritePackage(std::int64_t unpackedSize, std::int64_t extra = 0) const {
        const ScriptSpec spec = SpaceScript();
        const std::string stage = prefix.Dir() + "/stage";
        // Only the files the script lists go into the archive, a few bytes in all; the recorded
        // size is whatever the test claims.
        MakeArchive(stage, stage + ".tar", ListedFiles(spec));
        PackageFiles files = {{"install.qis", ScriptText(spec)},
                              {spec.Archive, ReadFile(stage + ".tar")},
                              {"expand.exe", ReadFile(QOR_EXPAND_BIN)}};
        // The filler enlarges the entries without touching the recorded size, so C:\TEMP can be
        // too small while the install folder passes.
        if (extra > 0) files.push_back({"extra.bin", std::string(std::size_t(extra), 'e')});
        const std::string path = prefix.Dir() + "/space.qsm";
        WriteSealedPackage(path, files, unpackedSize);
        return path;
    }

    RunResult Setup(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), SFX_BIN);
        return RunProgram(arguments, Environment());
    }

    TSfxForm* StartOn(const std::string& package, bool checkSpace = true) {
        form = app->CreateForm<TSfxForm>(std::vector<std::string>{package}, "/bin/true");
        // Has to come before Show, since the check of C:\TEMP already runs while the form is being
        // shown.
        if (!checkSpace) form->SkipSpaceCheck();
        form->Show();
        return form;
    }

    // The same folder as installFolder, seen from the host: this one is for mounting and looking
    // at files, the other for the texts of messages.
    std::string InstallHost() const { return prefix.Host("Program Files/Space App"); }
    const std::string installFolder = "C:\\Program Files\\Space App";
};

TEST_F(FreeSpaceTest, UnattendedRefusesAnInstallFolderTooSmallAndWritesNothing) {
    // Mounted over the install folder itself, so the 2 MB free there are compared with the 3 MB
    // recorded, while C:\TEMP keeps the host's room.
    SmallTmpfs small(InstallHost(), "2m");
    MOUNT_OR_SKIP(small);
    const RunResult run = Setup({"--silent", WritePackage(3 * kMiB)});
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find(ShortageLine(installFolder, 3, 2)), std::string::npos) << run.Err;
    // The refusal comes before the first file is written, so the folder is empty, not half filled;
    // C:\TEMP must be left empty too.
    EXPECT_EQ(TreeOf(InstallHost()), std::vector<std::string>{});
    EXPECT_FALSE(ReadRecord("Space App"));
    EXPECT_EQ(TreeOf(prefix.Host("TEMP")), std::vector<std::string>{});
}

TEST_F(FreeSpaceTest, NoSpaceCheckGoesOnAndInstalls) {
    SmallTmpfs small(InstallHost(), "2m");
    MOUNT_OR_SKIP(small);
    // The record says 3 MB; the files themselves take a few bytes.
    const RunResult run = Setup({"--silent", "--no-space-check", WritePackage(3 * kMiB)});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The option drops the check altogether: no shortage text appears, not even as a warning.
    EXPECT_EQ(run.Err.find("Недостаточно места"), std::string::npos) << run.Err;
    EXPECT_EQ(TreeOf(InstallHost()), (std::vector<std::string>{"bin", "bin/tool.exe", "core.txt"}));
    EXPECT_TRUE(ReadRecord("Space App"));
}

TEST_F(FreeSpaceTest, APackageThatFitsInstalls) {
    SmallTmpfs small(InstallHost(), "2m");
    MOUNT_OR_SKIP(small);
    // The counterpart of the refusals: 1 MB recorded against 2 MB free passes with the check on.
    const RunResult run = Setup({"--silent", WritePackage(kMiB)});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(ReadRecord("Space App"));
}

TEST_F(FreeSpaceTest, UnattendedRefusesATemporaryFolderTooSmallForTheEntries) {
    // Recorded size 1 MB, entries over 3 MB: only the check of C:\TEMP can refuse this package.
    const std::string package = WritePackage(kMiB, 3 * kMiB);
    SmallTmpfs small(prefix.Host("TEMP"), "2m");
    MOUNT_OR_SKIP(small);
    // Read from the package and not written as a number, because expand.exe is among the entries
    // and its size depends on the build.
    const std::int64_t entries = PackageFileLayout(package)->DataEnd - PackageFileLayout(package)->DataStart;
    const RunResult run = Setup({"--silent", package});
    EXPECT_EQ(run.Status, 1) << run.Err;
    // Adding kMiB - 1 before dividing rounds up: 3 MB and one byte, 3,145,729, becomes 4,194,304
    // and gives 4.
    EXPECT_NE(run.Err.find(ShortageLine("C:\\TEMP", (entries + kMiB - 1) / kMiB, 2)), std::string::npos) << run.Err;
    EXPECT_EQ(TreeOf(prefix.Host("TEMP")), std::vector<std::string>{});
    EXPECT_FALSE(ReadRecord("Space App"));
}

// The wizard says so on the folder's page and stays there; another folder
// with room installs.
TEST_F(FreeSpaceTest, TheWizardStaysOnTheFolderPageUntilTheFolderHasRoom) {
    SmallTmpfs small(InstallHost(), "2m");
    MOUNT_OR_SKIP(small);
    StartOn(WritePackage(3 * kMiB));
    Next();
    ASSERT_EQ(Page(), pgInstallFolder);
    // This Next would start the installation; the shortage keeps the wizard on the page, with the
    // form visible and nothing recorded.
    Next();
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text,
              "Недостаточно места на диске для папки " + installFolder + ": нужно 3 МБ, свободно 2 МБ");
    EXPECT_EQ(dialogs->Asked()[0].Flags, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_EQ(Page(), pgInstallFolder);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(TreeOf(InstallHost()), std::vector<std::string>{});
    EXPECT_FALSE(ReadRecord("Space App"));

    // A sibling folder outside the small mount, so the same package now has room and the same form
    // can finish without a restart.
    form->SetInstallFolder("C:\\Program Files\\Roomy");
    Next();
    // The list keeps the earlier shortage box, so the success message is the second entry.
    ASSERT_EQ(dialogs->Asked().size(), 2u);
    EXPECT_EQ(dialogs->Asked()[1].Text, "Установка успешно завершена!");
    EXPECT_TRUE(fs::exists(prefix.Host("Program Files/Roomy/core.txt")));
}

TEST_F(FreeSpaceTest, TheWizardWithoutTheCheckInstallsIntoTheSmallFolder) {
    SmallTmpfs small(InstallHost(), "2m");
    MOUNT_OR_SKIP(small);
    StartOn(WritePackage(3 * kMiB), false);
    Next();
    // The first Next leaves the welcome page, the second installs from the folder's page; the only
    // box is the success message.
    Next();
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text, "Установка успешно завершена!");
    EXPECT_TRUE(ReadRecord("Space App"));
}

TEST_F(FreeSpaceTest, TheWizardClosesWhenTheTemporaryFolderIsTooSmall) {
    const std::string package = WritePackage(kMiB, 3 * kMiB);
    SmallTmpfs small(prefix.Host("TEMP"), "2m");
    MOUNT_OR_SKIP(small);
    const std::int64_t entries = PackageFileLayout(package)->DataEnd - PackageFileLayout(package)->DataStart;
    StartOn(package);
    // The box is asked during StartOn, before any Next. There is no page on which to choose
    // another temporary folder, so the form closes instead of waiting.
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text, "Недостаточно места на диске для папки C:\\TEMP: нужно " +
                                            std::to_string((entries + kMiB - 1) / kMiB) + " МБ, свободно 2 МБ");
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(TreeOf(prefix.Host("TEMP")), std::vector<std::string>{});
}

// qorpack records what the installed files take: the folder's file sizes.
TEST_F(FreeSpaceTest, QorpackRecordsTheInstalledSizeAndTheInstallerRefusesWithIt) {
    const std::string from = prefix.Dir() + "/from";
    WriteFile(from + "/big.bin", std::string(std::size_t(3 * kMiB), 'b'));
    WriteFile(from + "/doc/small.txt", "small");
    const std::string installer = prefix.Dir() + "/setup";
    const RunResult pack = RunProgram({QORPACK_BIN, "installer", "--runtime", "system", "-o", installer, "--name",
                                       "Space App", "--from", from},
                                      Environment());
    ASSERT_EQ(pack.Status, 0) << pack.Err;
    // 3 MB of big.bin plus the 5 bytes of "small" in a subfolder: sizes are summed over the whole
    // tree, with no rounding to disk blocks.
    EXPECT_EQ(AppendedPackageLayout(installer)->UnpackedSize, 3 * kMiB + 5);

    SmallTmpfs small(InstallHost(), "2m");
    MOUNT_OR_SKIP(small);
    const RunResult run = RunProgram({installer, "--silent"}, Environment());
    EXPECT_EQ(run.Status, 1) << run.Err;
    // Those 5 bytes over 3 MB round the need up to 4 MB, where exactly 3 MB would read as 3.
    EXPECT_NE(run.Err.find(ShortageLine(installFolder, 4, 2)), std::string::npos) << run.Err;
    EXPECT_EQ(TreeOf(InstallHost()), std::vector<std::string>{});
    EXPECT_FALSE(ReadRecord("Space App"));
}

}  // namespace
}  // namespace qor::test
