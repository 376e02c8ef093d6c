// Next, Back and the choices made inside pages, all made on the wizard's
// state; the pages and labels show it.

#include <algorithm>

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

}  // namespace

void SetBold(TLabel* label, bool bold) {
    TFont font = label->Font();
    font.Style = bold ? (font.Style | fsBold) : (font.Style & ~fsBold);
    label->SetFont(font);
}

void TSfxForm::NextBtnClick(TObject*) {
    BackBtn->SetEnabled(true);
    switch (State.Page) {
    case pgWelcome:
        if (Script.HasLicense)
            GoToPage(pgLicense);
        else
            EnterSetupType();
        break;
    case pgLicense:
        if (LicenseCheck->Checked()) {
            EnterSetupType();
        } else if (ConfirmAbort()) {
            Close();
        }
        break;
    case pgSetupType:
        LicenseMemo->Lines().Clear();
        if (State.ChosenType == TSetupType::Normal) {
            WriteSummary("Тип установки: обычная", Script.NormalFeatures);
            GoToPage(pgSummary);
        } else if (State.ChosenType == TSetupType::Minimal) {
            WriteSummary("Тип установки: минимальная", Script.MinimalFeatures);
            GoToPage(pgSummary);
        } else {
            GoToPage(pgInstallFolder);
        }
        break;
    case pgInstallFolder:
        if (Script.SetupTypes == TSetupTypes::None) {
            Install();
            Dialogs().MessageBox(kInstalledText, kCongratulationsFolderPage, MB_OK | MB_ICONINFORMATION);
            Close();
        } else {
            GoToPage(pgComponents);
            FillComponents();
        }
        break;
    case pgComponents:
        if (State.ModifyMode) {
            GoToPage(pgNone);
            ModifyFeatures();
            Dialogs().MessageBox(kModifiedText, kCongratulations, MB_OK | MB_ICONINFORMATION);
            Close();
        } else {
            FillShortcutTree();
            ShEdit->SetText(State.ShortcutGroup);
            GoToPage(pgShortcutFolder);
        }
        break;
    case pgShortcutFolder: {
        State.ShortcutGroup = ShEdit->Text();
        std::vector<std::string> checked;
        for (std::size_t i = 0; i < Script.Features.size(); ++i)
            if (State.Checked(i)) checked.push_back(Script.Features[i].Name);
        WriteSummary("Тип установки: настроенная", checked);
        GoToPage(pgSummary);
        break;
    }
    case pgSummary:
        Install();
        Dialogs().MessageBox(kInstalledText, kCongratulations, MB_OK | MB_ICONINFORMATION);
        Close();
        break;
    case pgMaintenance:
        GoToPage(pgNone);
        if (State.Maintenance == TMaintenanceChoice::Modify)
            PrepareModification();
        else if (State.Maintenance == TMaintenanceChoice::Reinstall)
            GoToPage(pgWelcome);
        else
            Uninstall();
        break;
    default:
        break;
    }
}

void TSfxForm::BackBtnClick(TObject*) {
    switch (State.Page) {
    case pgLicense:
        BackBtn->SetEnabled(false);
        GoToPage(pgWelcome);
        break;
    case pgSummary:
        if (State.ChosenType == TSetupType::Custom)
            GoToPage(pgShortcutFolder);
        else if (Script.SetupTypes == TSetupTypes::None)
            GoToPage(pgInstallFolder);
        else
            GoToPage(pgSetupType);
        break;
    case pgShortcutFolder:
        GoToPage(pgComponents);
        break;
    case pgSetupType:
        BackToStart();
        break;
    case pgComponents:
        GoToPage(pgInstallFolder);
        break;
    case pgInstallFolder:
        if (Script.SetupTypes == TSetupTypes::None)
            BackToStart();
        else
            GoToPage(pgSetupType);
        break;
    default:
        break;
    }
}

// Back from the first page after the welcome (and licence) pages.
void TSfxForm::BackToStart() {
    if (Script.HasLicense) {
        GoToPage(pgLicense);
        return;
    }
    GoToPage(pgWelcome);
    BackBtn->SetEnabled(false);
}

void TSfxForm::EnterSetupType() {
    GoToPage(Script.SetupTypes == TSetupTypes::None ? pgInstallFolder : pgSetupType);
}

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

void TSfxForm::WriteSummary(const std::string& typeLine, const std::vector<std::string>& features) {
    TMemoLines& lines = LicenseMemo->Lines();
    lines.Clear();
    lines.Add(typeLine);
    lines.Add("Папка установки: " + State.InstallFolder);
    lines.Add("Папка ярлыков: " + State.ShortcutGroup);
    lines.Add("Устанавливаемые компоненты:");
    for (const std::string& feature : features) lines.Add(feature);
}

void TSfxForm::FillComponents() {
    State.CheckedFeatures.clear();
    for (const TFeature& feature : Script.Features)
        State.CheckedFeatures.push_back(std::ranges::count(Script.CustomDefaults, feature.Name) > 0);
    ShowComponents();
}

void TSfxForm::ShowComponents() {
    // Items are made anew only when they are missing: this also runs while
    // the list reports a user's click.
    if (FeatB->Count() != int(Script.Features.size())) {
        FeatB->Clear();
        for (const TFeature& feature : Script.Features) FeatB->Add(feature.Name);
    }
    for (std::size_t i = 0; i < Script.Features.size(); ++i) FeatB->SetChecked(int(i), State.Checked(i));
}

void TSfxForm::FeatBClickCheck(TObject*) {
    std::vector<std::string> checked;
    for (int i = 0; i < FeatB->Count(); ++i)
        if (FeatB->Checked(i)) checked.push_back(FeatB->Item(i));
    CheckFeatures(checked);
}

void TSfxForm::CheckFeatures(const std::vector<std::string>& names) {
    State.CheckedFeatures.clear();
    for (const TFeature& feature : Script.Features)
        State.CheckedFeatures.push_back(std::ranges::count(names, feature.Name) > 0 ||
                                        std::ranges::count(Script.MandatoryFeatures, feature.Name) > 0);
    ShowComponents();
}

void TSfxForm::ChooseSetupType(TSetupType type) {
    State.ChosenType = type;
    ShowChoices();
}

void TSfxForm::ChooseMaintenance(TMaintenanceChoice choice) {
    State.Maintenance = choice;
    ShowChoices();
}

void TSfxForm::ShowChoices() {
    SetBold(NormL, State.ChosenType == TSetupType::Normal);
    SetBold(MinL, State.ChosenType == TSetupType::Minimal);
    SetBold(CustL, State.ChosenType == TSetupType::Custom);
    SetBold(ModifyL, State.Maintenance == TMaintenanceChoice::Modify);
    SetBold(ReinstallL, State.Maintenance == TMaintenanceChoice::Reinstall);
    SetBold(RemoveL, State.Maintenance == TMaintenanceChoice::Remove);
}

void TSfxForm::SetInstallFolder(const std::string& folder) {
    O2kEdit1->Edit()->SetText(folder);
    State.InstallFolder = folder;
}

void TSfxForm::SetShortcutGroup(const std::string& group) {
    ShEdit->SetText(group);
    State.ShortcutGroup = group;
}

void TSfxForm::NormLClick(TObject*) { ChooseSetupType(TSetupType::Normal); }
void TSfxForm::MinIClick(TObject*) { ChooseSetupType(TSetupType::Minimal); }
void TSfxForm::CustLClick(TObject*) { ChooseSetupType(TSetupType::Custom); }
void TSfxForm::ModifyIClick(TObject*) { ChooseMaintenance(TMaintenanceChoice::Modify); }
void TSfxForm::ReinstallIClick(TObject*) { ChooseMaintenance(TMaintenanceChoice::Reinstall); }
void TSfxForm::RemoveIClick(TObject*) { ChooseMaintenance(TMaintenanceChoice::Remove); }

std::string TSfxForm::BrowseForFolder() {
    std::string path = Dialogs().BrowseForFolder("Выбор директории").value_or("");
    return path.size() <= kMaxPath ? path : std::string();
}

void TSfxForm::XPButton21Click(TObject*) {
    const std::string folder = BrowseForFolder();
    if (!folder.empty()) SetInstallFolder(folder);
}

void TSfxForm::TreeView1Click(TObject*) {
    const TTreeNode* node = TreeView1->Selected();
    if (!node) return;
    std::string path = node->Text();
    for (const TTreeNode* up = node->Parent(); up; up = up->Parent()) path = up->Text() + "\\" + path;
    SetShortcutGroup(path);
}

void TSfxForm::FillShortcutTree() {
    TreeView1->Clear();
    AddFolders(GetProgramsFolder() + "\\", nullptr);
    TreeView1->AddChild(nullptr, State.ShortcutGroup)->SetStateIndex(kFolderImage);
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
