// The wizard by keyboard, headless: key events sent to the real form as a
// keyboard sends them, a whole installation with keys alone, Escape with its
// question answered both ways, and the navigation buttons as assistive
// technology sees and presses them.

#include <QAccessible>
#include <QApplication>
#include <filesystem>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/support/InstallerKit.h"
#include "tests/sfx/WizardFixture.h"
#include "tests/support/Keys.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Compared with the whole text of the box, so a change to the wizard's wording has to be made here
// as well.
constexpr const char* kAbort = "Вы действительно хотите прервать установку?";
constexpr const char* kInstalled = "Установка успешно завершена!";

// Two features, a licence, all three setup types; the normal type installs
// "Base" and "Docs".
ScriptSpec KeysScript() {
    ScriptSpec spec;
    spec.AppName = "Keys App";
    spec.Folder = "Keys App";
    spec.Features = {{"Base", {"base.txt", "bin\\tool.exe"}, {{"Tool", "bin\\tool.exe", "Runs the tool"}}},
                     {"Docs", {"doc\\readme.txt"}, {}}};
    spec.Normal = {"Base", "Docs"};
    spec.Minimal = {"Base"};
    spec.CustomDefaults = {"Base"};
    spec.Mandatory = {"Base"};
    spec.License = {"Licence text."};
    return spec;
}

class WizardKeysTest : public WizardTest {
protected:
    // Starts the wizard on a package with the script, a tar archive of its
    // files and the real expander, as the window a user sees.
    void StartKeysApp(const ScriptSpec& spec = KeysScript()) {
        // The counter gives each start within a test its own stage folder and archive (stage0,
        // stage1), while the prefix, and with it what an earlier start installed, stays the same.
        const std::string stage = prefix.Dir() + "/stage" + std::to_string(starts_++);
        MakeArchive(stage, stage + ".tar", ListedFiles(spec));
        Start({{"install.qis", ScriptText(spec)},
               {spec.Archive, ReadFile(stage + ".tar")},
               {"expand.exe", ReadFile(QOR_EXPAND_BIN)}});
        // A failed assertion returns from this helper only; the calling test still runs on.
        ASSERT_TRUE(Activate(form->Widget()));
    }

    // Takes a path with backslashes, relative to the installation folder. The folder name here has
    // to match spec.Folder in KeysScript.
    std::string InstalledHost(const std::string& relative) const {
        return ToHostPath("C:\\Program Files\\Keys App\\" + relative);
    }

    int starts_ = 0;
};

TEST_F(WizardKeysTest, ANormalInstallationWithKeysAlone) {
    StartKeysApp();
    // Starts with the page shown before any key and gains one entry for each Return, so three keys
    // give four pages.
    std::vector<int> walk{Page()};
    for (int i = 0; i < 3; ++i) {
        Key(Qt::Key_Return);
        walk.push_back(Page());
    }
    EXPECT_EQ(walk, (std::vector<int>{pgWelcome, pgLicense, pgSetupType, pgSummary}));
    // The answer is queued before the key, because the box is asked while the key is being
    // handled: by the time Key returns, the installation is done and the form is closed.
    dialogs->AnswerMessage(IDOK);
    Key(Qt::Key_Return);
    EXPECT_FALSE(form->Visible()) << "the wizard closes after installing";
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text, kInstalled);
    for (const std::string file : {"base.txt", "bin\\tool.exe", "doc\\readme.txt"})
        EXPECT_EQ(ReadFile(InstalledHost(file)), ContentOf(file)) << file;
}

// Goes two pages forward and two back, so it ends on the welcome page with Back disabled again,
// and the last keys have to leave it there without a question.
TEST_F(WizardKeysTest, AltArrowsAreBackAndNextWhereTheyAreEnabled) {
    StartKeysApp();
    Key(Qt::Key_Left, Qt::AltModifier);  // Back is disabled on the welcome page
    EXPECT_EQ(Page(), pgWelcome);
    Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Page(), pgLicense);
    Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Page(), pgSetupType);
    Key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Page(), pgLicense);
    Key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Page(), pgWelcome);
    EXPECT_FALSE(form->BackBtn->Enabled());
    // Plain arrows and other keys with Alt are not the wizard's.
    Key(Qt::Key_Right);
    Key(Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(Page(), pgWelcome);
    EXPECT_TRUE(dialogs->Asked().empty());
}

// The parameter is the button the user presses in the question box, so each test runs once for
// every answer listed below.
class WizardEscapeTest : public WizardKeysTest, public ::testing::WithParamInterface<int> {};

TEST_P(WizardEscapeTest, EscapeAsksBeforeItCloses) {
    const int answer = GetParam();
    StartKeysApp();
    Key(Qt::Key_Return);  // the licence page
    // Checked while the wizard is open, since otherwise the later check that the folder is gone
    // would also pass if it had never been made.
    ASSERT_TRUE(fs::exists(ToHostPath(form->TempDir())));
    dialogs->AnswerMessage(answer);
    Key(Qt::Key_Escape);
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text, kAbort);
    EXPECT_EQ(dialogs->Asked()[0].Caption, "Подтвердите");
    EXPECT_EQ(dialogs->Asked()[0].Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    if (answer == IDYES) {
        // The form object outlives its closing, which is why Visible and TempDir can still be read
        // here.
        EXPECT_FALSE(form->Visible());
        EXPECT_FALSE(fs::exists(ToHostPath(form->TempDir()))) << "closing cleans up as the close box does";
    } else {
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(Page(), pgLicense);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, WizardEscapeTest, ::testing::Values(IDYES, IDNO),
                         [](const auto& info) { return info.param == IDYES ? "Yes" : "No"; });

TEST_F(WizardKeysTest, ReturnInTheLicenceMemoIsTheMemos) {
    StartKeysApp();
    Key(Qt::Key_Return);
    ASSERT_EQ(Page(), pgLicense);
    // Focus decides who gets Return: without this step the same key on this page moves on to the
    // setup type, as the walk through the pages shows. Here it has to add one line to the memo and
    // leave the page alone.
    form->LicenseMemo->SetFocus();
    const int lines = form->LicenseMemo->Lines().Count();
    Key(Qt::Key_Return);
    EXPECT_EQ(Page(), pgLicense);
    EXPECT_EQ(form->LicenseMemo->Lines().Count(), lines + 1);
}

TEST_F(WizardKeysTest, ReturnInAnEditGoesOn) {
    StartKeysApp();
    // Picks the custom type while the welcome page is still showing; the choice has to last
    // through three Returns (licence, setup type, install folder). With another type the third
    // Return would lead to the summary instead.
    form->CustLClick(form->CustL);
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Return);
    ASSERT_EQ(Page(), pgInstallFolder);
    form->O2kEdit1->Edit()->SetFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(Page(), pgComponents);
}

TEST_F(WizardKeysTest, TabReachesTheNavigationButtons) {
    StartKeysApp();
    Key(Qt::Key_Return);  // the licence page: Back is enabled now
    std::vector<std::string> seen;
    // Only whether both buttons get the focus within six Tabs is checked, not their order or the
    // stops between them.
    for (int i = 0; i < 6; ++i) {
        Key(Qt::Key_Tab);
        if (form->BackBtn->Focused()) seen.push_back("back");
        if (form->NextBtn->Focused()) seen.push_back("next");
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), "back"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "next"), seen.end());
}

TEST_F(WizardKeysTest, SpaceOnTheFocusedBackButtonGoesBack) {
    StartKeysApp();
    Key(Qt::Key_Return);
    form->BackBtn->SetFocus();
    ASSERT_TRUE(form->BackBtn->Focused());
    Key(Qt::Key_Space);
    EXPECT_EQ(Page(), pgWelcome);
    // Back disabled itself: the keyboard moved on to Next.
    EXPECT_TRUE(form->NextBtn->Focused());
    // No focus is set before this second Space, so reaching the licence page proves that Next
    // really received the keyboard.
    Key(Qt::Key_Space);
    EXPECT_EQ(Page(), pgLicense);
}

TEST_F(WizardKeysTest, TheMaintenancePageByKeys) {
    StartKeysApp();
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Return);
    dialogs->AnswerMessage(IDOK);
    Key(Qt::Key_Return);
    ASSERT_FALSE(form->Visible());

    // The same prefix still holds the installation just made, so the second wizard opens on
    // maintenance instead of the welcome page. Start also points form at the new wizard.
    StartKeysApp();
    ASSERT_EQ(Page(), pgMaintenance);
    dialogs->AnswerMessage(IDNO);
    Key(Qt::Key_Escape);
    // The record of boxes covers both wizards and already holds the success message, so the
    // question is taken from the end.
    EXPECT_EQ(dialogs->Asked().back().Text, kAbort);
    EXPECT_EQ(Page(), pgMaintenance);
    Key(Qt::Key_Return);  // "modify" is the choice at start
    EXPECT_EQ(Page(), pgComponents);
}

// One run of the arrow test. Chosen needs exactly one entry per letter in Keys, because the two
// lists are compared as a whole.
struct ArrowCase {
    const char* Name;
    // Which types the script offers: 1 is normal and custom, 2 is normal and minimal, 3 is all
    // three.
    int SetupTypes;
    std::string Keys;  // 'D' down, 'U' up
    std::vector<TSetupType> Chosen;  // after each key
};

class WizardArrowTest : public WizardKeysTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(WizardArrowTest, UpAndDownMoveTheSetupTypeAmongThoseOffered) {
    const ArrowCase& c = GetParam();
    ScriptSpec spec = KeysScript();
    spec.SetupTypes = c.SetupTypes;
    StartKeysApp(spec);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    ASSERT_EQ(Page(), pgSetupType);
    std::vector<TSetupType> chosen;
    for (char k : c.Keys) {
        Key(k == 'D' ? Qt::Key_Down : Qt::Key_Up);
        // Recorded after every key, so a wrong step in the middle shows even when the final choice
        // is right.
        chosen.push_back(form->State.Choices.ChosenType);
        // The bold label shows the choice, as after a click.
        TLabel* label = form->NormL;
        if (form->State.Choices.ChosenType == TSetupType::Minimal) label = form->MinL;
        if (form->State.Choices.ChosenType == TSetupType::Custom) label = form->CustL;
        EXPECT_TRUE(label->Font().Style & fsBold);
        EXPECT_TRUE(label->Visible());
    }
    EXPECT_EQ(chosen, c.Chosen);
}

// The choice starts at normal, skips types that are not offered and stops at either end without
// wrapping. With 1, "DDU" goes straight to custom, stays there, then returns to normal; with 2,
// the first "U" stays on normal; with 3, the third "D" stays on custom.
INSTANTIATE_TEST_SUITE_P(
    Offers, WizardArrowTest,
    ::testing::Values(
        ArrowCase{"NormalCustom", 1, "DDU", {TSetupType::Custom, TSetupType::Custom, TSetupType::Normal}},
        ArrowCase{"NormalMinimal", 2, "UDD", {TSetupType::Normal, TSetupType::Minimal, TSetupType::Minimal}},
        ArrowCase{"All", 3, "DDDUU",
                  {TSetupType::Minimal, TSetupType::Custom, TSetupType::Custom, TSetupType::Minimal, TSetupType::Normal}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WizardKeysTest, AMinimalInstallationWithKeysAlone) {
    StartKeysApp();
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    // One step down from normal is minimal, which holds only "Base"; that is why base.txt has to
    // be installed and the file of "Docs" must not be.
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    ASSERT_EQ(Page(), pgSummary);
    EXPECT_EQ(form->LicenseMemo->Lines()[0], "Тип установки: минимальная");
    dialogs->AnswerMessage(IDOK);
    Key(Qt::Key_Return);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(ReadFile(InstalledHost("base.txt")), ContentOf("base.txt"));
    EXPECT_FALSE(fs::exists(InstalledHost("doc\\readme.txt")));
}

TEST_F(WizardKeysTest, RemovalWithKeysAlone) {
    StartKeysApp();
    // Three Returns reach the summary and the fourth installs, which gives the second wizard
    // something to remove.
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Return);
    dialogs->AnswerMessage(IDOK);
    Key(Qt::Key_Return);
    ASSERT_TRUE(fs::exists(InstalledHost("base.txt")));

    StartKeysApp();
    ASSERT_EQ(Page(), pgMaintenance);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);  // stays on the last choice
    EXPECT_EQ(form->State.Maintenance, TMaintenanceChoice::Remove);
    EXPECT_TRUE(form->RemoveL->Font().Style & fsBold);
    // Both answers are queued up front because the single Return below runs the whole removal,
    // asking first and reporting afterwards. They have to be queued in the order the boxes appear.
    dialogs->AnswerMessage(IDYES);  // "remove the program?"
    dialogs->AnswerMessage(IDOK);   // done
    Key(Qt::Key_Return);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(fs::exists(InstalledHost("base.txt")));
}

// The Back and Next buttons through QAccessible, as a screen reader finds them.
class WizardAccessibleTest : public WizardKeysTest {
protected:
    // Searches the direct accessible children of the footer panel for an exact name. The result is
    // null when the panel has no interface or no child matches, so callers check it before use.
    // The interface belongs to Qt and must not be deleted.
    QAccessibleInterface* Button(const QString& name) {
        QAccessibleInterface* footer = QAccessible::queryAccessibleInterface(form->Panel2->Widget());
        for (int i = 0; footer && i < footer->childCount(); ++i)
            if (footer->child(i)->text(QAccessible::Name) == name) return footer->child(i);
        return nullptr;
    }
};

TEST_F(WizardAccessibleTest, TheNavigationButtonsAreReadAndPressed) {
    StartKeysApp();
    QAccessibleInterface* next = Button("Далее >");
    // Back has to be found even while it is disabled. The same two interfaces are used again after
    // the page changes, and their state is read afresh each time.
    QAccessibleInterface* back = Button("< Назад");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(next->role(), QAccessible::Button);
    EXPECT_FALSE(next->state().disabled);
    EXPECT_TRUE(next->state().focusable);
    EXPECT_TRUE(back->state().disabled);
    EXPECT_FALSE(next->state().pressed);
    EXPECT_FALSE(next->state().checkable);

    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Page(), pgLicense);
    EXPECT_FALSE(back->state().disabled);
    back->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Page(), pgWelcome);
}

}  // namespace
}  // namespace qor::test
