// Walking the wizard's pages with Next and Back, and the choices inside them.

#include <filesystem>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "tests/sfx/WizardFixture.h"

namespace qor::test {
namespace {

// The values index the array in Name and are compared as integers with State.Choices.ChosenType,
// so their numbering is part of the test.
enum Choice { kNormal = 0, kMinimal = 1, kCustom = 2 };

// One walk: the script's SetupTypes value, whether it has a licence, and the choice clicked on the
// setup type page. With setupTypes 0 the walk has no such page and choice only goes into the name.
struct WalkCase {
    int setupTypes;
    bool license;
    Choice choice;
};

// Used as the gtest parameter name, so it must be unique for each case and hold only letters,
// digits and underscores: {3, true, kCustom} gives "types3_licence_custom".
std::string Name(const WalkCase& c) {
    static const char* choices[] = {"normal", "minimal", "custom"};
    return "types" + std::to_string(c.setupTypes) + (c.license ? "_licence_" : "_") + choices[c.choice];
}

// The pages Next walks through, up to the one whose Next installs.
std::vector<int> ExpectedWalk(const WalkCase& c) {
    std::vector<int> pages{pgWelcome};
    if (c.license) pages.push_back(pgLicense);
    // Without setup types there is no choice and no summary: {0, true, kNormal} gives welcome,
    // licence, install folder.
    if (c.setupTypes == 0) {
        pages.push_back(pgInstallFolder);
        return pages;
    }
    pages.push_back(pgSetupType);
    // A custom setup puts three pages between the setup type and the summary, so {3, false,
    // kCustom} walks six pages, while normal and minimal go straight to the summary.
    if (c.choice == kCustom)
        pages.insert(pages.end(), {pgInstallFolder, pgComponents, pgShortcutFolder});
    pages.push_back(pgSummary);
    return pages;
}

class WizardWalk : public WizardTest, public testing::WithParamInterface<WalkCase> {};

TEST_P(WizardWalk, NextWalksThePagesAndBackReturnsTheSameWay) {
    const WalkCase c = GetParam();
    StartWithScript({.SetupTypes = c.setupTypes, .License = c.license});
    const std::vector<int> expected = ExpectedWalk(c);

    std::vector<int> walked{Page()};
    EXPECT_FALSE(form->BackBtn->Enabled());
    // The expected length ends the loop, because one more Next on the last page would start the
    // installation.
    while (walked.size() < expected.size()) {
        // The choice has to be clicked before Next leaves this page, since it decides which page
        // follows.
        if (Page() == pgSetupType) {
            if (c.choice == kMinimal) form->MinIClick(form->MinI);
            if (c.choice == kCustom) form->CustLClick(form->CustL);
            if (c.choice == kNormal) form->NormLClick(form->NormL);
        }
        Next();
        walked.push_back(Page());
        // The summary is not counted by VisiblePages, hence zero there. ASSERT stops the walk at
        // the first page that breaks the rule.
        ASSERT_EQ(VisiblePages().size(), Page() == pgSummary ? 0u : 1u) << "one page at a time";
        SavePicture("wizard-" + Name(c) + "-page" + std::to_string(Page()));
    }
    EXPECT_EQ(walked, expected);
    EXPECT_TRUE(form->BackBtn->Enabled());
    if (c.setupTypes != 0) {
        EXPECT_EQ(int(form->State.Choices.ChosenType), int(c.choice));
    }

    std::vector<int> back{Page()};
    // The size limit ends the loop if Back gets stuck. The list can then grow to one entry more
    // than expected, which makes the comparison below fail.
    while (Page() != pgWelcome && back.size() <= expected.size()) {
        Back();
        back.push_back(Page());
    }
    EXPECT_EQ(back, std::vector<int>(expected.rbegin(), expected.rend()));
    EXPECT_FALSE(form->BackBtn->Enabled()) << "the welcome page has no way back";
}

// Type 0 gives normal alone, 1 adds custom, 2 adds minimal and 3 adds both: eight cases, each with
// and without a licence, so sixteen walks.
std::vector<WalkCase> AllWalks() {
    std::vector<WalkCase> cases;
    for (int types = 0; types <= 3; ++types)
        for (bool license : {false, true}) {
            cases.push_back({types, license, kNormal});
            if (types == 2 || types == 3) cases.push_back({types, license, kMinimal});
            if (types == 1 || types == 3) cases.push_back({types, license, kCustom});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySetupType, WizardWalk, testing::ValuesIn(AllWalks()),
                         [](const auto& info) { return Name(info.param); });

TEST_F(WizardTest, SetupTypeOneMovesCustomIntoTheSecondRow) {
    StartWithScript({.SetupTypes = 1});
    Next();
    ASSERT_EQ(Page(), pgSetupType);
    // Image and label sit at different heights within the same row, 48 and 56, so both are
    // checked.
    EXPECT_EQ(form->CustL->Top(), 56);
    EXPECT_EQ(form->CustI->Top(), 48);
    EXPECT_FALSE(form->MinI->Visible());
    EXPECT_FALSE(form->MinL->Visible());
    EXPECT_TRUE(form->CustL->Visible());
}

TEST_F(WizardTest, SetupTypeTwoHidesCustom) {
    StartWithScript({.SetupTypes = 2});
    Next();
    EXPECT_FALSE(form->CustI->Visible());
    EXPECT_FALSE(form->CustL->Visible());
    EXPECT_TRUE(form->MinL->Visible());
}

TEST_F(WizardTest, ClickingAChoiceMakesOnlyItsLabelBold) {
    StartWithScript({.SetupTypes = 3});
    // Masks the style with fsBold, so other styles on the label do not matter.
    auto bold = [](const TLabel* l) { return bool(l->Font().Style & fsBold); };
    EXPECT_TRUE(bold(form->NormL));
    form->MinIClick(form->MinI);
    EXPECT_TRUE(bold(form->MinL));
    EXPECT_FALSE(bold(form->NormL));
    EXPECT_FALSE(bold(form->CustL));
    // The label is passed as the sender to the image's handler, and the result is still the bold
    // label.
    form->RemoveIClick(form->RemoveL);
    EXPECT_TRUE(bold(form->RemoveL));
    EXPECT_FALSE(bold(form->ModifyL));
}

TEST_F(WizardTest, BackDoesNothingOnWelcomeMaintenanceAndRemovalPages) {
    StartWithScript({});
    for (TPageIndex page : {pgWelcome, pgMaintenance, pgRemoval}) {
        // Writing the page into State bypasses Next, so Render has to bring the form in line
        // before Back is tried.
        form->State.Page = page;
        form->Render();
        Back();
        EXPECT_EQ(form->State.Page, page);
        EXPECT_EQ(VisiblePages(), std::vector<int>{page});
    }
    // The last pass of the loop left the removal page showing, so that is the page which must
    // survive both calls.
    form->ShowPage(form->Pages[pgNone]);
    form->HidePage(form->Pages[pgNone]);
    EXPECT_EQ(VisiblePages(), std::vector<int>{pgRemoval}) << "the empty page changes nothing";
}

TEST_F(WizardTest, DecliningTheLicenceAsksAndOnlyYesEnds) {
    StartWithScript({.License = true});
    Next();
    ASSERT_EQ(Page(), pgLicense);
    EXPECT_EQ(form->LicenseMemo->Lines().Text(), "Licence line one.\r\nLicence line two.\r\n");
    form->LicenseCheck->SetChecked(false);
    // The answer is queued before Next, because the question is asked inside that call.
    dialogs->AnswerMessage(IDNO);
    Next();
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    EXPECT_EQ(dialogs->Asked()[0].Text, "Вы действительно хотите прервать установку?");
    EXPECT_EQ(dialogs->Asked()[0].Caption, "Подтвердите");
    EXPECT_EQ(dialogs->Asked()[0].Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(Page(), pgLicense);
    EXPECT_TRUE(form->Visible());

    // The path is fetched while the form is still open and converted to a host path, so
    // std::filesystem can look it up after closing.
    const std::string temp = ToHostPath(form->TempDir());
    dialogs->AnswerMessage(IDYES);
    Next();
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(app->Terminated());
    EXPECT_FALSE(std::filesystem::exists(temp)) << "closing cleans up the unpacked files";
}

TEST_F(WizardTest, SummariesListTypeFoldersAndFeatures) {
    StartWithScript({.SetupTypes = 3});
    Next();
    form->MinIClick(form->MinI);
    Next();
    ASSERT_EQ(Page(), pgSummary);
    // The summary appears in the same memo as the licence text. The minimal choice lists Core,
    // whereas the custom defaults further down list Extras.
    EXPECT_EQ(form->LicenseMemo->Lines().Text(),
              "Тип установки: минимальная\r\n"
              "Папка установки: C:\\Program Files\\Test App\r\n"
              "Папка ярлыков: Test Group\r\n"
              "Устанавливаемые компоненты:\r\n"
              "Core\r\n");
}

TEST_F(WizardTest, CustomSummaryShowsEachLineOnceAfterGoingBack) {
    StartWithScript({.SetupTypes = 3});
    Next();
    form->CustLClick(form->CustL);
    Next();  // install folder
    Next();  // components
    Next();  // shortcut folder
    Next();  // summary
    // Going back and forward fills the summary a second time. If the lines were appended to the
    // old ones, each would appear twice.
    Back();
    ASSERT_EQ(Page(), pgShortcutFolder);
    Next();
    EXPECT_EQ(form->LicenseMemo->Lines().Text(),
              "Тип установки: настроенная\r\n"
              "Папка установки: C:\\Program Files\\Test App\r\n"
              "Папка ярлыков: Test Group\r\n"
              "Устанавливаемые компоненты:\r\n"
              "Extras\r\n");
}

TEST_F(WizardTest, ComponentsStartFromCustomDefaultsAndKeepMandatoryChecked) {
    StartWithScript({.SetupTypes = 3});
    Next();
    form->CustLClick(form->CustL);
    Next();
    Next();
    ASSERT_EQ(Page(), pgComponents);
    ASSERT_EQ(form->FeatB->Count(), 2);
    EXPECT_EQ(form->FeatB->Item(0), "Core");
    // Core is mandatory and still starts unchecked: the defaults are taken as they are, and the
    // rule acts when the user toggles a checked item.
    EXPECT_FALSE(form->FeatB->Checked(0));
    EXPECT_TRUE(form->FeatB->Checked(1));

    form->FeatB->ToggleByUser(0);
    EXPECT_TRUE(form->FeatB->Checked(0));
    form->FeatB->ToggleByUser(0);
    EXPECT_TRUE(form->FeatB->Checked(0)) << "a mandatory feature cannot be unchecked";
    form->FeatB->ToggleByUser(1);
    EXPECT_FALSE(form->FeatB->Checked(1));

    // Before leaving, item 0 is checked and item 1 is not. Both come back reversed, so the user's
    // changes are not kept.
    Back();
    Next();
    EXPECT_TRUE(form->FeatB->Checked(1)) << "coming back resets the checks to the defaults";
    EXPECT_FALSE(form->FeatB->Checked(0));
}

TEST_F(WizardTest, ShortcutTreeShowsEveryProgramsFolderAndTheGroupLast) {
    const std::string programs = ToHostPath(GetProgramsFolder());
    // The folders must exist before the wizard reads them. The plain file beside them must not
    // become a node.
    std::filesystem::create_directories(programs + "/Accessories/Tools");
    std::filesystem::create_directories(programs + "/Games");
    WriteFile(programs + "/not a folder.lnk", "");
    StartWithScript({.SetupTypes = 1});
    Next();
    form->CustLClick(form->CustL);
    Next();
    Next();
    Next();
    ASSERT_EQ(Page(), pgShortcutFolder);
    EXPECT_EQ(form->ShEdit->Text(), "Test Group");
    // Reads the nodes afresh on each call, because the tree is rebuilt when the page is entered
    // again.
    auto names = [this] {
        std::vector<std::string> all;
        for (TTreeNode* node : form->TreeView1->AllNodes()) all.push_back(node->Text());
        return all;
    };
    // A parent comes directly before its children, so Tools follows Accessories and precedes
    // Games.
    EXPECT_EQ(names(), (std::vector<std::string>{"Accessories", "Tools", "Games", "Test Group"}));
    for (TTreeNode* node : form->TreeView1->AllNodes()) EXPECT_EQ(node->StateIndex(), 1);
    SavePicture("wizard-shortcut-tree");

    // TopItem(0) is Accessories and its Item(0) is Tools. The click handler then joins the two
    // names with a backslash.
    form->TreeView1->SetSelected(form->TreeView1->TopItem(0)->Item(0));
    form->TreeView1Click(form->TreeView1);
    EXPECT_EQ(form->ShEdit->Text(), "Accessories\\Tools");
    EXPECT_EQ(form->State.Choices.ShortcutGroup, "Accessories\\Tools");

    Back();
    Next();
    // The chosen group becomes the last node as one undivided text, in place of "Test Group".
    EXPECT_EQ(names(), (std::vector<std::string>{"Accessories", "Tools", "Games", "Accessories\\Tools"}))
        << "the tree is built anew";
}

TEST_F(WizardTest, FolderBrowserSetsTheInstallFolderUnlessCancelled) {
    StartWithScript({.SetupTypes = 0});
    Next();
    ASSERT_EQ(Page(), pgInstallFolder);
    // An empty optional plays the cancelled dialog, after which the edit must keep its old folder.
    dialogs->AnswerPath(std::nullopt);
    form->XPButton21Click(form->XPButton21);
    EXPECT_EQ(form->O2kEdit1->Edit()->Text(), "C:\\Program Files\\Test App");
    dialogs->AnswerPath("D:\\Apps\\Test");
    form->XPButton21Click(form->XPButton21);
    EXPECT_EQ(form->O2kEdit1->Edit()->Text(), "D:\\Apps\\Test");
    // Two dialogs have been asked for by now, and back() takes the later one.
    EXPECT_EQ(dialogs->Asked().back().Text, "Выбор директории");
}

}  // namespace
}  // namespace qor::test
