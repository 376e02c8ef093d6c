// The wizard's start-up and close: the temporary folder, the packages it
// unpacks, the script's texts, and the clean-up.

#include <filesystem>

#include "platform/win/Paths.h"
#include "tests/sfx/WizardFixture.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

TEST_F(WizardTest, UnpacksIntoANewTempFolderAndCleansUpOnClose) {
    // This file serves two checks: it raises the number in the folder's name to 3, and it has to
    // survive the clean-up.
    WriteFile(prefix.Host("TEMP/someone else's file"), "x");
    // The entry without content checks that an empty file is still created.
    Start({{"install.qis", InstallScript({})}, {"empty.bin", ""}, {"data.bin", "payload"}});
    EXPECT_EQ(form->TempDir(), "C:\\TEMP\\QORINSTALLER.TMP.3\\") << "\".\", \"..\" and one file counted";
    // The host path is kept in a variable, so that the folder can be looked up again after
    // closing.
    const std::string temp = ToHostPath(form->TempDir());
    EXPECT_EQ(ReadFile(temp + "/data.bin"), "payload");
    EXPECT_TRUE(fs::exists(temp + "/empty.bin"));
    EXPECT_EQ(Page(), pgWelcome);

    form->Close();
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(fs::exists(prefix.Host("TEMP/someone else's file")));
    EXPECT_TRUE(app->Terminated());
}

TEST_F(WizardTest, ScriptTextsReachTheForm) {
    StartWithScript({.SetupTypes = 3});
    EXPECT_EQ(form->Caption(), "Test App Setup");
    EXPECT_EQ(form->HelloInfoL->Caption(), "Installs the test application.\n\r");
    // Each script line ends in "\n\r", line feed first, including the last one; the comparison is
    // exact.
    EXPECT_EQ(form->WindowText1L->Caption(), "Welcome to the test.\n\rSecond welcome line.\n\r");
    EXPECT_EQ(form->O2kEdit1->Edit()->Text(), "C:\\Program Files\\Test App");
    EXPECT_EQ(form->Script.AppName, "Test App");
    SavePicture("wizard-welcome");
}

// Both packages hold install.qis, and the name "From file" shows that the package file was
// unpacked last and replaced the appended one. The two files with different names show that
// neither package was skipped.
TEST_F(WizardTest, AppendedPackageAndPackageFileAreBothUnpackedTheSecondOverTheFirst) {
    const std::string installer = prefix.Dir() + "/setup";
    WriteInstaller(installer, "/bin/true", {{"install.qis", InstallScript({.AppName = "From installer"})},
                                            {"only-appended.txt", "a"}});
    Start({{"install.qis", InstallScript({.AppName = "From file"})}, {"only-file.txt", "f"}}, installer);
    const std::string temp = ToHostPath(form->TempDir());
    EXPECT_EQ(form->Script.AppName, "From file");
    EXPECT_TRUE(fs::exists(temp + "/only-appended.txt"));
    EXPECT_TRUE(fs::exists(temp + "/only-file.txt"));

    form->Close();
    EXPECT_FALSE(fs::exists(temp)) << "the files of both packages are deleted";
}

TEST_F(WizardTest, DamagedPackageIsReportedAndTheWizardCloses) {
    packagePath = prefix.Dir() + "/bad.qsm";
    // Replaces the first three bytes and keeps the rest and the length, so nothing but the start
    // of the package is wrong. Start is not used here because it would write an intact package.
    WriteFile(packagePath, "QSX" + PackageBytes({{"install.qis", InstallScript({})}}).substr(3));
    form = app->CreateForm<TSfxForm>(std::vector<std::string>{packagePath}, "/bin/true");
    form->Show();
    // The box is asked during Show, so the result can be checked right after it. The size is
    // asserted first because the next lines read element 0.
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text, "Пакет повреждён. Установка невозможна");
    EXPECT_EQ(dialogs->Asked()[0].Caption, "Ошибка");
    EXPECT_EQ(dialogs->Asked()[0].Flags, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(app->Terminated());
    EXPECT_FALSE(fs::exists(ToHostPath(form->TempDir())));
}

TEST_F(WizardTest, NoPackageAtAllEndsSilentlyAndLeavesNoFolder) {
    // Neither source has a package: the list is empty and the executable is a plain program with
    // nothing appended.
    form = app->CreateForm<TSfxForm>(std::vector<std::string>{}, "/bin/true");
    form->Show();
    EXPECT_TRUE(app->Terminated());
    EXPECT_TRUE(dialogs->Asked().empty());
    EXPECT_FALSE(fs::exists(ToHostPath(form->TempDir())));
}

TEST_F(WizardTest, TwoWizardsNeverShareATempFolder) {
    StartWithScript({});
    const std::string first = form->TempDir();
    // Opened on the same package while the first wizard is still running. form keeps pointing at
    // the first one, and its script file has to be there still after the second has started.
    TSfxForm* second = app->CreateForm<TSfxForm>(std::vector<std::string>{packagePath}, "/bin/true");
    second->Show();
    EXPECT_NE(second->TempDir(), first);
    EXPECT_TRUE(fs::exists(ToHostPath(first) + "/install.qis"));
}

}  // namespace
}  // namespace qor::test
