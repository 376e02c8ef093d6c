// Next, Back and the choices made inside pages. The current page is told by
// which of its controls are visible; a choice by which label is bold.

#include "platform/ui/Dialogs.h"
#include "platform/win/Files.h"
#include "platform/win/FindFile.h"
#include "sfx/smain.h"

namespace qor {

namespace {

constexpr const char* kInstalledText = "Установка успешно завершена!";
constexpr const char* kModifiedText = "Добавление/удаление компонентов прошло успешно!";
constexpr const char* kCongratulations = "Примите поздравления";
// The install-folder page's own box carries a caption of its own.
constexpr const char* kCongratulationsFolderPage = "Примите... поздравления...";
constexpr int kCustomLabelTop = 56;
constexpr int kCustomIconTop = 48;
constexpr int kFolderImage = 1;
constexpr std::size_t kMaxPath = 260;

bool IsBold(const TLabel* label) { return label->Font().Style & fsBold; }

std::vector<std::string> Names(const TStringList& list) { return {list.begin(), list.end()}; }

}  // namespace

void SetBold(TLabel* label, bool bold) {
    TFont font = label->Font();
    font.Style = bold ? (font.Style | fsBold) : (font.Style & ~fsBold);
    label->SetFont(font);
}

bool TSfxForm::PageShowing(TPageIndex page) const {
    switch (page) {
        case pgWelcome: return WindowText1L->Visible();
        case pgLicense: return LicenseMemo->Visible() && LicenseCheck->Visible();
        case pgSetupType: return NormI->Visible();
        case pgComponents: return FeatB->Visible();
        case pgInstallFolder: return Label3->Visible();
        case pgSummary: return LicenseMemo->Visible() && !LicenseCheck->Visible();
        case pgMaintenance: return ModifyI->Visible();
        case pgShortcutFolder: return TreeView1->Visible();
        default: return false;
    }
}

void TSfxForm::NextBtnClick(TObject*) {
    BackBtn->SetEnabled(true);
    if (PageShowing(pgWelcome)) {
        HidePage(Pages[pgWelcome]);
        if (HasLicense)
            ShowPage(Pages[pgLicense]);
        else
            EnterSetupType();
    } else if (PageShowing(pgLicense)) {
        if (LicenseCheck->Checked()) {
            HidePage(Pages[pgLicense]);
            EnterSetupType();
        } else if (Dialogs().MessageBox("Вы действительно хотите прервать установку?", "Подтвердите",
                                        MB_YESNO | MB_ICONQUESTION) == IDYES) {
            Close();
        }
    } else if (PageShowing(pgSetupType)) {
        HidePage(Pages[pgSetupType]);
        ChosenType = IsBold(NormL) ? 0 : IsBold(MinL) ? 1 : 2;
        LicenseMemo->Lines().Clear();
        if (ChosenType == 0) {
            WriteSummary("Тип установки: обычная", Names(NormalFeatures));
            ShowPage(Pages[pgSummary]);
        } else if (ChosenType == 1) {
            WriteSummary("Тип установки: минимальная", Names(MinimalFeatures));
            ShowPage(Pages[pgSummary]);
        } else {
            ShowPage(Pages[pgInstallFolder]);
        }
    } else if (PageShowing(pgInstallFolder)) {
        if (SetupTypes == 0) {
            Install();
            Dialogs().MessageBox(kInstalledText, kCongratulationsFolderPage, MB_OK | MB_ICONINFORMATION);
            Close();
        } else {
            HidePage(Pages[pgInstallFolder]);
            ShowPage(Pages[pgComponents]);
            FillComponents();
        }
    } else if (PageShowing(pgComponents) && !ModifyMode) {
        HidePage(Pages[pgComponents]);
        FillShortcutTree();
        ShEdit->SetText(ShortcutGroup);
        ShowPage(Pages[pgShortcutFolder]);
    } else if (PageShowing(pgShortcutFolder)) {
        HidePage(Pages[pgShortcutFolder]);
        ShortcutGroup = ShEdit->Text();
        std::vector<std::string> checked;
        for (int i = 0; i < FeatB->Count(); ++i)
            if (FeatB->Checked(i)) checked.push_back(FeatB->Item(i));
        WriteSummary("Тип установки: настроенная", checked);
        ShowPage(Pages[pgSummary]);
    } else if (PageShowing(pgComponents) && ModifyMode) {
        HidePage(Pages[pgComponents]);
        ModifyFeatures();
        Dialogs().MessageBox(kModifiedText, kCongratulations, MB_OK | MB_ICONINFORMATION);
        Close();
    } else if (PageShowing(pgSummary)) {
        Install();
        Dialogs().MessageBox(kInstalledText, kCongratulations, MB_OK | MB_ICONINFORMATION);
        Close();
    } else if (PageShowing(pgMaintenance)) {
        HidePage(Pages[pgMaintenance]);
        if (IsBold(ModifyL))
            PrepareModification();
        else if (IsBold(ReinstallL))
            ShowPage(Pages[pgWelcome]);
        else
            Uninstall();
    }
}

void TSfxForm::BackBtnClick(TObject*) {
    if (PageShowing(pgLicense)) {
        BackBtn->SetEnabled(false);
        HidePage(Pages[pgLicense]);
        ShowPage(Pages[pgWelcome]);
    } else if (PageShowing(pgSummary)) {
        HidePage(Pages[pgSummary]);
        if (ChosenType == 2)
            ShowPage(Pages[pgShortcutFolder]);
        else if (SetupTypes == 0)
            ShowPage(Pages[pgInstallFolder]);
        else
            ShowSetupTypePage();
    } else if (PageShowing(pgShortcutFolder)) {
        HidePage(Pages[pgShortcutFolder]);
        ShowPage(Pages[pgComponents]);
    } else if (PageShowing(pgSetupType)) {
        HidePage(Pages[pgSetupType]);
        BackToStart();
    } else if (PageShowing(pgComponents)) {
        HidePage(Pages[pgComponents]);
        ShowPage(Pages[pgInstallFolder]);
    } else if (O2kEdit1->Visible()) {
        HidePage(Pages[pgInstallFolder]);
        if (SetupTypes == 0)
            BackToStart();
        else
            ShowSetupTypePage();
    }
}

// Back from the first page after the welcome (and licence) pages.
void TSfxForm::BackToStart() {
    if (HasLicense) {
        ShowPage(Pages[pgLicense]);
        return;
    }
    ShowPage(Pages[pgWelcome]);
    BackBtn->SetEnabled(false);
}

void TSfxForm::EnterSetupType() {
    if (SetupTypes == 0)
        ShowPage(Pages[pgInstallFolder]);
    else
        ShowSetupTypePage();
}

void TSfxForm::ShowSetupTypePage() {
    ShowPage(Pages[pgSetupType]);
    if (SetupTypes == 1) {
        // Normal and custom: the custom option takes the minimal one's row.
        CustL->SetTop(kCustomLabelTop);
        CustI->SetTop(kCustomIconTop);
        MinI->SetVisible(false);
        MinL->SetVisible(false);
    } else if (SetupTypes == 2) {
        CustI->SetVisible(false);
        CustL->SetVisible(false);
    }
}

void TSfxForm::WriteSummary(const std::string& typeLine, const std::vector<std::string>& features) {
    TMemoLines& lines = LicenseMemo->Lines();
    lines.Clear();
    lines.Add(typeLine);
    lines.Add("Папка установки: " + O2kEdit1->Edit()->Text());
    lines.Add("Папка ярлыков: " + ShortcutGroup);
    lines.Add("Устанавливаемые компоненты:");
    for (const std::string& feature : features) lines.Add(feature);
}

void TSfxForm::FillComponents() {
    FeatB->Clear();
    for (int i = 0; i < Features.Count(); ++i) {
        FeatB->Add(Features[i]);
        FeatB->SetChecked(i, CustomDefaults.IndexOf(Features[i]) >= 0);
    }
}

void TSfxForm::FeatBClickCheck(TObject*) {
    for (int i = 0; i < FeatB->Count(); ++i)
        if (!FeatB->Checked(i) && MandatoryFeatures.IndexOf(FeatB->Item(i)) >= 0) FeatB->SetChecked(i, true);
}

void TSfxForm::SelectBold(TLabel* chosen, TLabel* other1, TLabel* other2) {
    SetBold(chosen, true);
    SetBold(other1, false);
    SetBold(other2, false);
}

void TSfxForm::NormLClick(TObject*) { SelectBold(NormL, MinL, CustL); }
void TSfxForm::MinIClick(TObject*) { SelectBold(MinL, NormL, CustL); }
void TSfxForm::CustLClick(TObject*) { SelectBold(CustL, NormL, MinL); }
void TSfxForm::ModifyIClick(TObject*) { SelectBold(ModifyL, ReinstallL, RemoveL); }
void TSfxForm::ReinstallIClick(TObject*) { SelectBold(ReinstallL, ModifyL, RemoveL); }
void TSfxForm::RemoveIClick(TObject*) { SelectBold(RemoveL, ModifyL, ReinstallL); }

std::string TSfxForm::BrowseForFolder() {
    std::string path = Dialogs().BrowseForFolder("Выбор директории").value_or("");
    return path.size() <= kMaxPath ? path : std::string();
}

void TSfxForm::XPButton21Click(TObject*) {
    const std::string folder = BrowseForFolder();
    if (!folder.empty()) O2kEdit1->Edit()->SetText(folder);
}

void TSfxForm::TreeView1Click(TObject*) {
    const TTreeNode* node = TreeView1->Selected();
    if (!node) return;
    std::string path = node->Text();
    for (const TTreeNode* up = node->Parent(); up; up = up->Parent()) path = up->Text() + "\\" + path;
    ShEdit->SetText(path);
    ShortcutGroup = path;
}

void TSfxForm::FillShortcutTree() {
    TreeView1->Clear();
    AddFolders(GetProgramsFolder() + "\\", nullptr);
    TreeView1->AddChild(nullptr, ShortcutGroup)->SetStateIndex(kFolderImage);
}

// Every sub-folder of folder, in the order the search returns them, each
// followed by its own sub-folders.
void TSfxForm::AddFolders(const std::string& folder, TTreeNode* parent) {
    TSearchRec rec;
    for (int found = FindFirst(folder + "*", faDirectory, rec); found == 0; found = FindNext(rec)) {
        if (!(rec.Attr & faDirectory) || rec.Name == "." || rec.Name == "..") continue;
        TTreeNode* node = TreeView1->AddChild(parent, rec.Name);
        node->SetStateIndex(kFolderImage);
        AddFolders(folder + rec.Name + "\\", node);
    }
    FindClose(rec);
}

}  // namespace qor
