// The wizard in English: the form's own texts, its summary and boxes from the
// embedded translation, a missing translation falling back to Russian, the
// English install script of a manifest with English texts, and the real
// installer choosing its language from --lang and the locale.

#include <gtest/gtest.h>

#include <map>

#include "sfx/Translator.h"
#include "sfx/WizardMessages.h"
#include "tests/sfx/WizardFixture.h"
#include "tests/support/InstallerKit.h"

namespace qor::test {
namespace {

// The wizard's language is chosen through a free function and outlives the form, so a test that
// switches it must hand the next one a clean start. Tests that want Russian rely on this and don't
// call UseLanguage themselves.
class EnglishWizardTest : public WizardTest {
protected:
    void TearDown() override {
        // The language goes back before the base class tears down, so a test that ended early on a
        // failed ASSERT restores it too.
        UseLanguage(TLanguage::Russian);
        WizardTest::TearDown();
    }
};

TEST_F(EnglishWizardTest, PagesButtonsAndSummarySpeakEnglish) {
    // The language is set before the form is created, so the captions read below belong to a form
    // built in English from the start.
    UseLanguage(TLanguage::English);
    StartWithScript({.SetupTypes = 3});
    EXPECT_EQ(form->BackBtn->Caption(), "< Back");
    EXPECT_EQ(form->NextBtn->Caption(), "Next >");
    EXPECT_EQ(form->Label1->Caption(), "Welcome to Qor Installer!");
    EXPECT_EQ(form->Caption(), "Test App Setup") << "the script's own texts stay as written";
    Next();
    ASSERT_EQ(Page(), pgSetupType);
    EXPECT_EQ(form->NormL->Caption(), "Normal installation - the least \"noticeable\" for the user");
    EXPECT_EQ(form->MinL->Caption(), "Minimal installation - only the components that are needed");
    EXPECT_EQ(form->CustL->Caption(), "Custom installation - for experienced users");
    SavePicture("english_setup_type");
    Next();
    ASSERT_EQ(Page(), pgSummary);
    // The memo is compared as a whole, so a line left in Russian, a missing line or a changed
    // order fails. The folder is taken from the form's own state: only the label before it is
    // under test, not the default path.
    const std::vector<std::string> expected = {"Setup type: normal", "Install folder: " + form->State.Choices.InstallFolder,
                                               "Shortcut folder: Test Group", "Components to install:", "Core"};
    EXPECT_EQ(form->State.MemoLines, expected);
    // These labels are read from the same form whichever page is showing, so texts of pages this
    // walk doesn't stop at, such as the licence box, are covered as well.
    EXPECT_EQ(form->Label3->Caption(), "Install folder:");
    EXPECT_EQ(form->XPButton21->Caption(), "browse...");
    EXPECT_EQ(form->FeatL->Caption(), "Components to install:");
    EXPECT_EQ(form->Label4->Caption(), "Shortcut folder:");
    EXPECT_EQ(form->AlreadyInstL->Caption(), "What do you want to do now:");
    EXPECT_EQ(form->LicenseCheck->Caption(), "I accept the licence agreement");
}

TEST_F(EnglishWizardTest, TheAbortQuestionIsAskedInEnglish) {
    UseLanguage(TLanguage::English);
    StartWithScript({.SetupTypes = 3, .License = true});
    Next();
    ASSERT_EQ(Page(), pgLicense);
    form->LicenseCheck->SetChecked(false);
    // The answer is queued before Next, because the question comes up inside that call. An
    // unticked licence box is what makes Next ask instead of moving on.
    dialogs->AnswerMessage(IDNO);
    Next();
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text, "Do you really want to stop the installation?");
    EXPECT_EQ(dialogs->Asked()[0].Caption, "Confirm");
}

// Builds the same list of boxes once per language and compares them pair by pair, so a box added
// to the lambda is covered without further code. The last check fixes the rounding: 3 MB and one
// byte needed reads as 4 MB, 2 MB less one byte free reads as 1 MB, so the text can't understate a
// shortage.
TEST_F(EnglishWizardTest, EveryBoxHasItsEnglishText) {
    // A lambda and not a constant list, since each box takes its text in the language in force
    // when it is built.
    const auto boxes = [] {
        return std::vector<TBox>{DamagedPackageBox(), AbortQuestion(), ModifiedBox(), RemoveQuestion(),
                                 RemovedBox(), InstalledBox(true), InstalledBox(false), UnverifiedPackageBox(),
                                 NotEnoughSpaceBox({"C:\\Apps", 5 << 20, 1 << 20})};
    };
    // Taken before the switch, while the default language still holds; moved below UseLanguage,
    // both lists would be English and every comparison of texts would fail.
    const std::vector<TBox> russian = boxes();
    UseLanguage(TLanguage::English);
    const std::vector<TBox> english = boxes();
    for (std::size_t i = 0; i < russian.size(); ++i) {
        EXPECT_NE(english[i].Text, russian[i].Text) << russian[i].Text;
        EXPECT_NE(english[i].Caption, russian[i].Caption) << russian[i].Caption;
        // Buttons and icon must not depend on the translation, otherwise the same answer could
        // mean something else in another language.
        EXPECT_EQ(english[i].Flags, russian[i].Flags);
    }
    // Needed rounded up, free rounded down.
    EXPECT_EQ(NotEnoughSpaceBox({"C:\\Apps", (3 << 20) + 1, (2 << 20) - 1}).Text,
              "Not enough disk space for the folder C:\\Apps: 4 MB needed, 1 MB free");
}

TEST_F(EnglishWizardTest, RussianIsTheDefault) {
    // No UseLanguage here: the test passes only if Russian is the starting language and earlier
    // tests have put it back.
    StartWithScript({});
    EXPECT_EQ(form->BackBtn->Caption(), "< Назад");
    EXPECT_EQ(form->NextBtn->Caption(), "Далее >");
}

// A manifest with English texts beside the author's own.
std::string WriteBilingualManifest(const std::string& base) {
    // The program file and both licence texts are written beside the manifest, which names them by
    // paths relative to its own folder.
    WriteFile(base + "/bin/tool", "tool");
    WriteFile(base + "/LICENSE", "Лицензия.\n");
    WriteFile(base + "/LICENSE.en", "Licence.\n");
    // A key with [en] stands beside the plain one and doesn't replace it. A repeated welcome adds
    // a line, and the two languages collect their lines separately, so each ends up with two. With
    // setup-types = none the pages run welcome, licence, install folder.
    WriteFile(base + "/app.manifest",
              "name = Two Tongues\n"
              "caption = Установка программы\n"
              "caption[en] = Program Setup\n"
              "info = Сделано манифестом\n"
              "info[en] = Made by a manifest\n"
              "welcome = Добро пожаловать.\n"
              "welcome = Вторая строка.\n"
              "welcome[en] = Welcome.\n"
              "welcome[en] = A second line.\n"
              "license = LICENSE\n"
              "license[en] = LICENSE.en\n"
              "setup-types = none\n"
              "[feature Инструмент]\n"
              "files = bin/tool\n");
    return base + "/app.manifest";
}

// Builds on the English fixture for its language reset, and adds an installer packed by qorpack
// from the manifest above, so the texts pass through the packer before the wizard shows them.
class BilingualManifestTest : public EnglishWizardTest {
protected:
    std::string MakeInstaller() {
        const std::string installer = prefix.Dir() + "/setup";
        const RunResult made =
            RunProgram({QORPACK_BIN, "installer", "-o", installer, WriteBilingualManifest(prefix.Dir() + "/src")});
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // After a failed pack the path is still returned and the test goes on to fail at its own
        // checks.
        EXPECT_EQ(made.Status, 0) << made.Err;
        return installer;
    }
};

TEST_F(BilingualManifestTest, TheEnglishWizardShowsTheManifestsEnglishTexts) {
    const std::string installer = MakeInstaller();
    UseLanguage(TLanguage::English);
    // The one file listed here has nothing to do with the manifest, so the captions checked below
    // can only come from the installer passed second.
    Start({{"unrelated.txt", "x"}}, installer);
    EXPECT_EQ(form->Caption(), "Program Setup");
    // Each info and welcome line ends in "\n\r", in that order, while the licence memo gives
    // "\r\n". The expected strings keep the difference on purpose.
    EXPECT_EQ(form->HelloInfoL->Caption(), "Made by a manifest\n\r");
    EXPECT_EQ(form->WindowText1L->Caption(), "Welcome.\n\rA second line.\n\r");
    Next();
    ASSERT_EQ(Page(), pgLicense);
    EXPECT_EQ(form->LicenseMemo->Lines().Text(), "Licence.\r\n");
    SavePicture("english_manifest_license");
    Next();
    ASSERT_EQ(Page(), pgInstallFolder);
    // Next on the folder's page installs: the form hides and the success box is the only one
    // asked.
    Next();
    EXPECT_FALSE(form->Visible());
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text, "The installation has completed successfully!");
    // The folder and the record follow the name key, which has no translation, so an install made
    // in English and one made in Russian land in the same place.
    EXPECT_EQ(ReadFile(prefix.Host("Program Files/Two Tongues/bin/tool")), "tool");
    EXPECT_TRUE(ReadRecord("Two Tongues")) << "one record, under the one name";
}

TEST_F(BilingualManifestTest, TheRussianWizardShowsTheAuthorsOwnTexts) {
    const std::string installer = MakeInstaller();
    Start({{"unrelated.txt", "x"}}, installer);
    EXPECT_EQ(form->Caption(), "Установка программы");
    EXPECT_EQ(form->WindowText1L->Caption(), "Добро пожаловать.\n\rВторая строка.\n\r");
    Next();
    // The plain license key is shown here, not LICENSE.en, which shows that the English file
    // doesn't displace the author's own.
    EXPECT_EQ(form->LicenseMemo->Lines().Text(), "Лицензия.\r\n");
}

TEST(BilingualManifestErrorsTest, EnglishTextsAreForTextKeysOnly) {
    TempPrefix prefix;
    const std::string base = prefix.Dir() + "/src";
    WriteFile(base + "/bin/tool", "tool");
    WriteFile(base + "/LICENSE", "Licence.\n");
    struct Case {
        std::string manifest;
        std::string error;
    };
    // Each error names the line at fault, counted from 1 with section headers included: files[en]
    // comes after the name and the [feature F] header, hence 3. The LICENSE file exists, so the
    // third case fails for the missing license key and not for a missing file.
    const std::vector<Case> cases = {
        {"name = A\nname[en] = B\n", "app.manifest:2: only caption, info, welcome and license have an English text, not \"name\""},
        {"name = A\n[feature F]\nfiles[en] = bin/tool\n", "app.manifest:3: a feature has no English texts"},
        {"name = A\nlicense[en] = LICENSE\n", "app.manifest:2: license[en] needs a license"},
        {"name = A\nwelcome[de] = Hallo\n", "app.manifest:2: unknown key \"welcome[de]\""},
    };
    for (const Case& c : cases) {
        WriteFile(base + "/app.manifest", c.manifest);
        const RunResult made = RunProgram({QORPACK_BIN, "installer", "-o", prefix.Dir() + "/setup", base + "/app.manifest"});
        EXPECT_EQ(made.Status, 1) << c.manifest;
        // Searched for within the output and not compared whole, so text before or after the
        // message doesn't matter.
        EXPECT_NE(made.Err.find(c.error), std::string::npos) << c.manifest << made.Err;
    }
}

// The real installer: --lang and the locale choose the language of its lines.
class InstallerLanguageTest : public testing::Test {
protected:
    RunResult Setup(const std::vector<std::string>& options, const std::string& lang) {
        std::vector<std::string> arguments = {installer_};
        arguments.insert(arguments.end(), options.begin(), options.end());
        // The installer is a child process, so UseLanguage in the test can't reach it and the
        // environment has to decide. LANGUAGE, LC_ALL and LC_MESSAGES outrank LANG in the usual
        // locale lookup; they are emptied so that the settings of the machine running the tests
        // don't win over the case's LANG.
        return RunProgram(arguments, {{"QOR_PREFIX", prefix_.Dir()},
                                      {"QT_QPA_PLATFORM", "offscreen"},
                                      {"LANGUAGE", ""},
                                      {"LC_ALL", ""},
                                      {"LC_MESSAGES", ""},
                                      {"LANG", lang}});
    }
    void MakeInstaller() {
        const RunResult made =
            RunProgram({QORPACK_BIN, "installer", "-o", installer_, WriteBilingualManifest(prefix_.Dir() + "/src")},
                       {{"QOR_PREFIX", prefix_.Dir()}});
        // ASSERT leaves only this function, so the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(made.Status, 0) << made.Err;
    }

    // Must stay declared before installer_, whose initializer reads the prefix's folder.
    TempPrefix prefix_;
    std::string installer_ = prefix_.Dir() + "/setup";
};

TEST_F(InstallerLanguageTest, UnattendedLinesFollowLangAndTheLocale) {
    ASSERT_NO_FATAL_FAILURE(MakeInstaller());
    struct Case {
        std::vector<std::string> options;
        std::string lang;
        std::string installed, removed;
    };
    const std::string english = "Congratulations...: The installation has completed successfully!\n";
    const std::string russian = "Примите... поздравления...: Установка успешно завершена!\n";
    const std::string englishRemoved = "Remove?: Do you really want to remove the program from this computer?\n"
                                       "Information: The program was removed successfully.\n";
    const std::string russianRemoved = "Удалить?: Вы действительно хотите удалить программу с компьютера?\n"
                                       "Информация: Удаление программы прошло успешно.\n";
    // The cases set the order of choice. --lang wins over the locale in both spellings, as with
    // --lang=en under ru_RU; without it an English locale such as en_US gives English; anything
    // else, C and de_DE included, falls back to Russian.
    const std::vector<Case> cases = {
        {{"--lang", "en"}, "C.UTF-8", english, englishRemoved},
        {{"--lang=en"}, "ru_RU.UTF-8", english, englishRemoved},
        {{}, "en_US.UTF-8", english, englishRemoved},
        {{"--lang", "ru"}, "en_GB.UTF-8", russian, russianRemoved},
        {{}, "C.UTF-8", russian, russianRemoved},
        {{}, "de_DE.UTF-8", russian, russianRemoved},
    };
    // Each round installs and then removes in the same prefix, so the next case again starts with
    // nothing installed.
    for (const Case& c : cases) {
        std::vector<std::string> install = c.options, remove = c.options;
        install.insert(install.end(), {"--silent", "--accept-license"});
        remove.insert(remove.end(), {"--silent", "--remove"});
        const RunResult installed = Setup(install, c.lang);
        EXPECT_EQ(installed.Status, 0) << installed.Err;
        // The whole error output is compared, so a single extra line or one in the other language
        // fails the case.
        EXPECT_EQ(installed.Err, c.installed) << "LANG=" << c.lang;
        const RunResult removed = Setup(remove, c.lang);
        EXPECT_EQ(removed.Status, 0) << removed.Err;
        EXPECT_EQ(removed.Err, c.removed) << "LANG=" << c.lang;
    }
}

TEST_F(InstallerLanguageTest, AnUnknownLanguageIsAUsageError) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--lang", "xx"}, "sfx: --lang takes en or ru, not \"xx\"\n"},
        {{"--lang=de", "--silent"}, "sfx: --lang takes en or ru, not \"de\"\n"},
        {{"--lang"}, "sfx: --lang needs a value: en or ru\n"},
    };
    for (const Case& c : cases) {
        // Runs the bare installer program with no package: the language is checked early enough
        // that none is needed.
        std::vector<std::string> arguments = {SFX_BIN};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult run = RunProgram(arguments, {{"QOR_PREFIX", prefix_.Dir()}});
        // A usage error ends with 2, unlike the 1 of a refused installation or a bad manifest.
        EXPECT_EQ(run.Status, 2) << c.arguments[0];
        // Only the beginning is fixed, which leaves room for further text after the error line.
        EXPECT_TRUE(run.Err.starts_with(c.error)) << run.Err;
    }
}

}  // namespace
}  // namespace qor::test
