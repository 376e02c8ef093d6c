/*
 * Builds the installer's window with the controls of all pages at once and shows the page that
 * State names. Input handlers such as those of the edits store what the user enters in State, and
 * Render carries State back to the widgets, rewriting texts and check marks where they differ. The
 * constructor creates the controls, groups them into Pages and renders once; showing the form then
 * opens the package, loads the script and turns to the maintenance page if the application is
 * already recorded. Closing the form closes Session.
 */
#include "sfx/smain.h"

#include "platform/ui/Application.h"
#include "platform/win/Files.h"
#include "platform/win/FindFile.h"
#include "platform/win/Registry.h"
#include "sfx/Artwork.h"
#include "sfx/Language.h"

namespace qor {

namespace {

constexpr int kClientWidth = 694;
constexpr int kClientHeight = 434;
constexpr int kHeaderHeight = 75;
constexpr int kFooterHeight = 45;
// Header, page area and footer fill the client height exactly, 75 + 314 + 45 = 434, so changing
// one height means adjusting another.
constexpr int kPageAreaHeight = 314;
constexpr int kFontHeight = 13;
constexpr int kPageLeft = 172;
// From 172 the controls reach 172 + 517 = 689, five pixels short of the client's right edge at
// 694.
constexpr int kPageWidth = 517;
// These two tops repeat the ones CreatePageControls gives MinL (56) and MinI (48). With them the
// custom option moves up from 96 and 88, so they have to change together with that row.
constexpr int kCustomLabelTop = 56;
constexpr int kCustomIconTop = 48;
// The position of the folder picture in ImageList1, fixed by the order of the Add calls in
// CreateControls.
constexpr int kFolderImage = 1;

TFont FormFont() {
    TFont font;
    font.Name = "MS Sans Serif";
    font.Height = kFontHeight;
    return font;
}

// Starting from FormFont keeps the typeface and height of the buttons equal to the rest of the
// form.
TFont ButtonFont(TColor color) {
    TFont font = FormFont();
    font.Style = fsBold;
    font.Color = color;
    return font;
}

// Hidden by default, because most labels belong to a page and Render shows them when that page's
// turn comes; fixed parts of the window pass true. The parent is also the owner, and nothing here
// deletes the label.
TLabel* MakeLabel(TWinControl* parent, int left, int top, const std::string& caption, bool visible = false) {
    auto* label = new TLabel(parent);
    label->SetParent(parent);
    label->SetBounds(left, top, 0, 0);
    label->SetCaption(caption);
    label->SetVisible(visible);
    return label;
}

TImage* MakeImage(TWinControl* parent, TRect bounds, const TBitmap& picture, bool visible = false) {
    auto* image = new TImage(parent);
    image->SetParent(parent);
    image->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    image->SetPicture(picture);
    image->SetVisible(visible);
    return image;
}

// An icon-plus-label choice: hand cursor on both, both transparent icons.
void MakeChoice(TImage* icon, TLabel* label) {
    icon->SetCursor(crHandPoint);
    icon->SetTransparent(true);
    label->SetCursor(crHandPoint);
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order here. Session
// reads both parameters, so it has to be declared before arguments_ and exePath_, whose moves take
// the contents away. Without arguments Session gets an empty package name.
TSfxForm::TSfxForm(TComponent* owner, std::vector<std::string> arguments, std::string exePath)
    : TForm(owner),
      Session(exePath, arguments.empty() ? std::string() : arguments.front()),
      arguments_(std::move(arguments)),
      exePath_(std::move(exePath)) {
    SetFont(FormFont());
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(poScreenCenter);
    SetClientSize(kClientWidth, kClientHeight);
    SetCaption("QOR Installer");
    // The order matters: FillPages stores the pointers that CreateControls sets, and Render works
    // through both the pages and the widgets. Script is not loaded yet, so this first Render shows
    // the defaults.
    CreateControls();
    FillPages();
    Render();
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnKeyDown = [this](TObject* sender, unsigned& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
}

TSfxForm::~TSfxForm() = default;

void TSfxForm::CreateControls() {
    CreateHeader();

    Panel2 = new TPanel(this);
    Panel2->SetParent(this);
    Panel2->SetBevelOuter(bvNone);
    // The top is 434 - 45 = 389, where the page area ends (75 + 314).
    Panel2->SetBounds(0, kClientHeight - kFooterHeight, kClientWidth, kFooterHeight);
    Panel2->SetAlign(alBottom);

    BackBtn = new TQorCustomBtn(Panel2);
    BackBtn->SetParent(Panel2);
    BackBtn->SetBounds(176, 8, 200, 30);
    BackBtn->SetCaption(Tr("TSfxForm", "< Назад"));
    NextBtn = new TQorCustomBtn(Panel2);
    NextBtn->SetParent(Panel2);
    NextBtn->SetBounds(484, 7, 200, 30);
    // Anchored to the right edge, the button keeps its margin of 694 - (484 + 200) = 10 pixels if
    // the panel's width changes.
    NextBtn->SetAnchors(akTop | akRight);
    NextBtn->SetCaption(Tr("TSfxForm", "Далее >"));
    // Both buttons get the same looks. The font stays bold black except when disabled, so hovering
    // and pressing show through the pictures and not through the text.
    for (TQorCustomBtn* button : {BackBtn, NextBtn}) {
        button->SetFont(ButtonFont(clBlack));
        button->SetHoverFont(ButtonFont(clBlack));
        button->SetPrFont(ButtonFont(clBlack));
        button->SetDownFont(ButtonFont(clBlack));
        button->SetDisabledFont(ButtonFont(clGray));
        button->SetNormalImage(artwork::NavigationButton(artwork::ButtonFace::Normal));
        button->SetHoverImage(artwork::NavigationButton(artwork::ButtonFace::Hover));
        button->SetPrImage(artwork::NavigationButton(artwork::ButtonFace::Pressed));
        button->SetDisabledImage(artwork::NavigationButton(artwork::ButtonFace::Disabled));
        button->SetTr(true);
        button->EnableHover = true;
    }
    // Agrees with State.BackEnabled, which starts false; from then on Render sets this from the
    // state.
    BackBtn->SetEnabled(false);
    BackBtn->SetTabStop(true);
    NextBtn->SetTabStop(true);
    BackBtn->OnClick = [this](TObject* sender) { BackBtnClick(sender); };
    NextBtn->OnClick = [this](TObject* sender) { NextBtnClick(sender); };

    Panel3 = new TPanel(this);
    Panel3->SetParent(this);
    Panel3->SetBevelOuter(bvNone);
    Panel3->SetBounds(0, kHeaderHeight, kClientWidth, kPageAreaHeight);
    Image3 = MakeImage(Panel3, Bounds(0, 0, 164, kPageAreaHeight), artwork::SidePicture(), true);
    Image3->SetAlign(alLeft);
    Label2 = MakeLabel(Panel3, 176, 8, "", true);
    ImageList1 = new TImageList(this);
    // The blank picture takes index 0 and so moves the folder picture to index 1, the value of
    // kFolderImage. Dropping it would leave the tree's nodes pointing past the end of the list.
    ImageList1->Add(TBitmap(16, 16));
    ImageList1->Add(artwork::FolderPicture());

    // Comes last because the page controls are placed on Panel3 and the shortcut tree takes
    // ImageList1; both must exist by now.
    CreatePageControls();
}

void TSfxForm::CreateHeader() {
    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetColor(clWhite);
    Panel1->SetBounds(0, 0, kClientWidth, kHeaderHeight);
    Panel1->SetAlign(alTop);
    Image1 = MakeImage(Panel1, Bounds(kClientWidth - 180, 0, 180, kHeaderHeight), artwork::BannerPicture(), true);
    Image1->SetAlign(alRight);
    Image2 = MakeImage(Panel1, Bounds(8, 8, 60, 60), artwork::IconPicture(), true);
    Label1 = MakeLabel(Panel1, 80, 8, Tr("TSfxForm", "Вас приветствует Qor Installer!"), true);
    SetBold(Label1, true);
    HelloInfoL = MakeLabel(Panel1, 80, 32, "", true);
}

void TSfxForm::CreatePageControls() {
    WindowText1L = MakeLabel(Panel3, kPageLeft, 8, "", true);

    LicenseMemo = new TMemo(Panel3);
    LicenseMemo->SetParent(Panel3);
    LicenseMemo->SetBounds(kPageLeft, 9, kPageWidth, 264);
    LicenseMemo->SetAnchors(akLeft | akTop | akRight | akBottom);
    LicenseMemo->SetBorderStyle(bsNoBorder);
    LicenseMemo->SetVisible(false);
    LicenseCheck = new TCheckBox(Panel3);
    LicenseCheck->SetParent(Panel3);
    LicenseCheck->SetBounds(kPageLeft, 284, 309, 17);
    LicenseCheck->SetCaption(Tr("TSfxForm", "Я согласен с лицензионным соглашением"));
    // Set before the handler is attached, and equal to the default of State.LicenseAccepted, so
    // box and state agree from the start.
    LicenseCheck->SetChecked(true);
    LicenseCheck->SetVisible(false);
    LicenseCheck->OnClick = [this](TObject*) { State.LicenseAccepted = LicenseCheck->Checked(); };

    // The three rows are 40 pixels apart, and a label sits 8 below the top of its icon: the
    // minimal option has its icon at 48 and its label at 56.
    NormI = MakeImage(Panel3, Bounds(kPageLeft, 8, 32, 32), artwork::SetupTypeIcon(0));
    MinI = MakeImage(Panel3, Bounds(kPageLeft, 48, 32, 32), artwork::SetupTypeIcon(1));
    CustI = MakeImage(Panel3, Bounds(kPageLeft, 88, 32, 32), artwork::SetupTypeIcon(2));
    NormL = MakeLabel(Panel3, 216, 16, Tr("TSfxForm", "Обычная установка - самая \"незаметная\" для пользователя"));
    MinL = MakeLabel(Panel3, 216, 56, Tr("TSfxForm", "Минимальная установка - установка лишь необходимых компонентов"));
    CustL = MakeLabel(Panel3, 216, 96, Tr("TSfxForm", "Выборочная установка - расчёт на опытных пользователей"));
    MakeChoice(NormI, NormL);
    MakeChoice(MinI, MinL);
    MakeChoice(CustI, CustL);
    // Icon and label share one handler, so a click on either makes the same choice.
    NormI->OnClick = NormL->OnClick = [this](TObject* sender) { NormLClick(sender); };
    MinI->OnClick = MinL->OnClick = [this](TObject* sender) { MinIClick(sender); };
    CustI->OnClick = CustL->OnClick = [this](TObject* sender) { CustLClick(sender); };

    FeatL = MakeLabel(Panel3, kPageLeft, 8, Tr("TSfxForm", "Список компонентов для установки:"));
    FeatB = new TCheckListBox(Panel3);
    FeatB->SetParent(Panel3);
    // The list ends at 32 + 241 = 273, level with the memo (9 + 264) and the shortcut tree (56 +
    // 217).
    FeatB->SetBounds(kPageLeft, 32, kPageWidth, 241);
    FeatB->SetBorderStyle(false);
    FeatB->SetItemHeight(16);
    FeatB->SetVisible(false);
    FeatB->OnClickCheck = [this](TObject* sender) { FeatBClickCheck(sender); };

    Label3 = MakeLabel(Panel3, kPageLeft, 8, Tr("TSfxForm", "Установочная директория:"));
    Label3->SetTransparent(true);
    O2kEdit1 = new TO2kEdit(Panel3);
    O2kEdit1->SetParent(Panel3);
    O2kEdit1->SetBounds(kPageLeft, 32, kPageWidth, 21);
    O2kEdit1->SetAnchors(akLeft | akTop | akRight);
    O2kEdit1->SetVisible(false);
    // The one widget the user edits freely: every change goes to the state.
    O2kEdit1->Edit()->OnChange = [this](TObject*) { State.Choices.InstallFolder = O2kEdit1->Edit()->Text(); };
    XPButton21 = new TXPButton2(Panel3);
    XPButton21->SetParent(Panel3);
    XPButton21->SetBounds(kPageLeft, 280, kPageWidth, 25);
    XPButton21->SetCaption(Tr("TSfxForm", "выбрать..."));
    XPButton21->SetVisible(false);
    XPButton21->SetTabStop(true);
    XPButton21->OnClick = [this](TObject* sender) { XPButton21Click(sender); };

    AlreadyInstL = MakeLabel(Panel3, kPageLeft, 8, Tr("TSfxForm", "Что вы хотите сделать сейчас:"));
    // Larger icons than on the setup type page: rows are 56 pixels apart, with the label 16 below
    // the icon's top, as in 88 and 104.
    ModifyI = MakeImage(Panel3, Bounds(kPageLeft, 32, 48, 48), artwork::MaintenanceIcon(0));
    ModifyL = MakeLabel(Panel3, 224, 48, Tr("TSfxForm", "Добавить или удалить компоненты"));
    ReinstallI = MakeImage(Panel3, Bounds(kPageLeft, 88, 48, 48), artwork::MaintenanceIcon(1));
    ReinstallL = MakeLabel(Panel3, 224, 104, Tr("TSfxForm", "Установить заново"));
    RemoveI = MakeImage(Panel3, Bounds(kPageLeft, 144, 48, 48), artwork::MaintenanceIcon(2));
    RemoveL = MakeLabel(Panel3, 224, 160, Tr("TSfxForm", "Удалить"));
    MakeChoice(ModifyI, ModifyL);
    MakeChoice(ReinstallI, ReinstallL);
    MakeChoice(RemoveI, RemoveL);
    ModifyI->OnClick = ModifyL->OnClick = [this](TObject* sender) { ModifyIClick(sender); };
    ReinstallI->OnClick = ReinstallL->OnClick = [this](TObject* sender) { ReinstallIClick(sender); };
    RemoveI->OnClick = RemoveL->OnClick = [this](TObject* sender) { RemoveIClick(sender); };

    UninstallingL = MakeLabel(Panel3, kPageLeft, 8, Tr("TSfxForm", "Удаление компонентов приложения..."));
    ProgressBar1 = new TProgressBar(Panel3);
    ProgressBar1->SetParent(Panel3);
    ProgressBar1->SetBounds(kPageLeft, 32, kPageWidth, 26);
    ProgressBar1->SetRange(0, 100);
    ProgressBar1->SetStep(1);
    ProgressBar1->SetVisible(false);

    Label4 = MakeLabel(Panel3, kPageLeft, 8, Tr("TSfxForm", "Директория для ярлыков:"));
    ShEdit = new TEdit(Panel3);
    ShEdit->SetParent(Panel3);
    // The edit ends at 36 + 20 = 56, exactly where the tree begins, so the two look like one
    // field.
    ShEdit->SetBounds(kPageLeft, 36, kPageWidth, 20);
    ShEdit->SetBorderStyle(bsNoBorder);
    ShEdit->SetVisible(false);
    ShEdit->OnChange = [this](TObject*) { State.Choices.ShortcutGroup = ShEdit->Text(); };
    TreeView1 = new TTreeView(Panel3);
    TreeView1->SetParent(Panel3);
    TreeView1->SetBounds(kPageLeft, 56, kPageWidth, 217);
    TreeView1->SetBorderStyle(false);
    TreeView1->SetIndent(19);
    TreeView1->SetStateImages(ImageList1);
    TreeView1->SetVisible(false);
    TreeView1->OnClick = [this](TObject* sender) { TreeView1Click(sender); };
}

// Render shows and hides what is grouped here and leaves other controls, such as Image3, as they
// were created. A new page control therefore has to be entered under its page, or it stays hidden.
void TSfxForm::FillPages() {
    auto fill = [this](TPageIndex page, std::initializer_list<TControl*> controls) {
        for (TControl* control : controls) Pages[page].Add(control);
    };
    fill(pgWelcome, {WindowText1L});
    fill(pgLicense, {LicenseMemo, LicenseCheck});
    fill(pgSetupType, {NormI, NormL, MinI, MinL, CustI, CustL});
    fill(pgComponents, {FeatB, FeatL});
    fill(pgInstallFolder, {Label3, O2kEdit1, XPButton21});
    // The memo is listed under two pages, which is why Render has to hide the other pages before
    // it shows the current one.
    fill(pgSummary, {LicenseMemo});
    fill(pgMaintenance, {AlreadyInstL, ModifyI, ModifyL, ReinstallL, ReinstallI, RemoveI, RemoveL});
    fill(pgRemoval, {UninstallingL, ProgressBar1});
    fill(pgShortcutFolder, {Label4, ShEdit, TreeView1});
}

// Count, not the size of Controls, bounds the loop, so places that Add has not filled are not
// dereferenced.
void TSfxForm::ShowPage(const TWizardPage& page) {
    for (int i = 0; i < page.Count; ++i) page.Controls[std::size_t(i)]->SetVisible(true);
}

void TSfxForm::HidePage(const TWizardPage& page) {
    for (int i = 0; i < page.Count; ++i) page.Controls[std::size_t(i)]->SetVisible(false);
}

void TSfxForm::Render() {
    // Hiding comes first: on the licence page, hiding the summary page also hides the shared memo,
    // and ShowPage then brings it back. The other way round the memo would vanish.
    for (std::size_t page = 0; page < Pages.size(); ++page)
        if (TPageIndex(page) != State.Page) HidePage(Pages[page]);
    ShowPage(Pages[State.Page]);
    // Has to follow ShowPage, which makes all three options visible and would undo the hiding done
    // here.
    if (State.Page == pgSetupType) ArrangeSetupTypePage();
    ShowChoices();
    ShowComponents();
    ShowMemo();
    if (LicenseCheck->Checked() != State.LicenseAccepted) LicenseCheck->SetChecked(State.LicenseAccepted);
    // What the user typed has already reached State through OnChange, so both texts match and the
    // edit is not rewritten while it is in use.
    if (O2kEdit1->Edit()->Text() != State.Choices.InstallFolder) O2kEdit1->Edit()->SetText(State.Choices.InstallFolder);
    if (ShEdit->Text() != State.Choices.ShortcutGroup) ShEdit->SetText(State.Choices.ShortcutGroup);
    BackBtn->SetEnabled(State.BackEnabled);
    NextBtn->SetEnabled(!State.Busy);
}

// Takes away the option that the script does not offer. For other values of SetupTypes than the
// two tested, the three rows stay as they are.
void TSfxForm::ArrangeSetupTypePage() {
    if (Script.SetupTypes == TSetupTypes::NormalCustom) {
        // Normal and custom: the custom option takes the minimal one's row.
        CustL->SetTop(kCustomLabelTop);
        CustI->SetTop(kCustomIconTop);
        MinI->SetVisible(false);
        MinL->SetVisible(false);
    } else if (Script.SetupTypes == TSetupTypes::NormalMinimal) {
        CustI->SetVisible(false);
        CustL->SetVisible(false);
    }
}

// Within a group the labels compare one value with different choices, so at most one of them turns
// bold. Labels of hidden pages are set too and are right when their page appears.
void TSfxForm::ShowChoices() {
    const TSetupType type = State.Choices.ChosenType;
    SetBold(NormL, type == TSetupType::Normal);
    SetBold(MinL, type == TSetupType::Minimal);
    SetBold(CustL, type == TSetupType::Custom);
    SetBold(ModifyL, State.Maintenance == TMaintenanceChoice::Modify);
    SetBold(ReinstallL, State.Maintenance == TMaintenanceChoice::Reinstall);
    SetBold(RemoveL, State.Maintenance == TMaintenanceChoice::Remove);
}

// Item i of the list stands for feature i of the script and for check mark i of the choices. Equal
// counts are taken to mean the list is already filled: after loading a script with three features,
// 0 differs from 3 and the items are made.
void TSfxForm::ShowComponents() {
    // Items are made anew only when they are missing: this also runs while
    // the list reports a user's click.
    if (FeatB->Count() != int(Script.Features.size())) {
        // Without this, leftover items would push the new ones down and item i would no longer
        // match feature i.
        FeatB->Clear();
        for (const TFeature& feature : Script.Features) FeatB->Add(feature.Name);
    }
    for (std::size_t i = 0; i < Script.Features.size(); ++i)
        if (FeatB->Checked(int(i)) != State.Choices.Checked(i)) FeatB->SetChecked(int(i), State.Choices.Checked(i));
}

void TSfxForm::ShowMemo() {
    TMemoLines& lines = LicenseMemo->Lines();
    // The count is compared first, and the loop stops as soon as same is false, so lines is not
    // indexed beyond its end when the memo is shorter than the state.
    bool same = lines.Count() == int(State.MemoLines.size());
    for (std::size_t i = 0; same && i < State.MemoLines.size(); ++i) same = lines[int(i)] == State.MemoLines[i];
    if (same) return;
    lines.Clear();
    for (const std::string& line : State.MemoLines) lines.Add(line);
}

void TSfxForm::FillShortcutTree() {
    TreeView1->Clear();
    // The closing backslash is part of what AddFolders expects, since it appends the search mask
    // and sub-folder names directly.
    AddFolders(GetProgramsFolder() + "\\", nullptr);
    // The chosen group comes from State and not from the disk, so it is listed at the top level
    // even if its folder does not exist yet.
    TreeView1->AddChild(nullptr, State.Choices.ShortcutGroup)->SetStateIndex(kFolderImage);
}

// Every sub-folder of folder, in the order the search returns them, each
// followed by its own sub-folders.
void TSfxForm::AddFolders(const std::string& folder, TTreeNode* parent) {
    TSearchRec rec;
    // Zero means an entry was found; any other result ends the loop, so a folder where nothing is
    // found adds no nodes.
    for (int found = FindFirst(folder + "*", faDirectory, rec); found == 0; found = FindNext(rec)) {
        // Plain files are passed over by their attribute. The entries "." and ".." lead back to
        // the folder itself and its parent, and following them would recurse without end.
        if (!(rec.Attr & faDirectory) || rec.Name == "." || rec.Name == "..") continue;
        TTreeNode* node = TreeView1->AddChild(parent, rec.Name);
        node->SetStateIndex(kFolderImage);
        // rec is local to the call, so the outer search carries on from its own entry after the
        // sub-folders are added.
        AddFolders(folder + rec.Name + "\\", node);
    }
    FindClose(rec);
}

// The same first argument that the constructor hands to Session; empty when the program got none.
std::string TSfxForm::PackageFileArgument() const { return arguments_.empty() ? std::string() : arguments_.front(); }

void TSfxForm::FormShow(TObject*) {
    // When the package does not open, State and the pages stay as they are and no script is
    // loaded.
    if (!OpenPackage()) return;
    LoadScript(LocalizedScriptPath(TempDir()));
    // Without the registry there is no telling a first installation from
    // maintenance: the reason is shown and the wizard closes.
    try {
        // The script must be loaded by now, as the installation is looked up from it. If nothing
        // is recorded the page stays unchanged, and Render still has to run to show the script's
        // features and setup types.
        if (TInstallation(Script, TempDir()).Recorded()) State.Page = pgMaintenance;
        Render();
    } catch (const ERegistryReadError& error) {
        Application->ShowException(error);
        // Closing goes through OnClose, so FormClose still closes Session after a registry
        // failure.
        Close();
    }
}

// The close action is left untouched, so the form closes in its default way.
void TSfxForm::FormClose(TObject*, TCloseAction&) { Session.Close(); }

}  // namespace qor
