// Next, Back and the choices made inside pages: each changes the wizard's
// state through WizardFlow, carries out what the page asks for, and renders.

#include "platform/ui/Dialogs.h"
#include "sfx/Language.h"
#include "sfx/smain.h"

namespace qor {

namespace {

// The longest folder path accepted from the browser, in bytes: 260 passes, 261 is dropped.
constexpr std::size_t kMaxPath = 260;

}  // namespace

void SetBold(TLabel* label, bool bold) {
    TFont font = label->Font();
    font.Style = bold ? (font.Style | fsBold) : (font.Style & ~fsBold);
    label->SetFont(font);
}

void TSfxForm::NextBtnClick(TObject*) {
    // Kept because NextStep may change State.Page, while the checks below and CarryOut need the
    // page being left.
    const TPageIndex from = State.Page;
    // Too little room: the wizard stays where the folder can be changed.
    if (ChecksInstallSpace(from) && !InstallFolderHasRoom()) return;
    const TWizardAction action = NextStep(State, Script);
    // The shortcut page lists the Programs folder's sub-folders as they are now.
    if (from == pgComponents && State.Page == pgShortcutFolder) FillShortcutTree();
    // The new page is shown before the action runs, since the action may open a message box or
    // close the form.
    Render();
    CarryOut(action, from);
}

void TSfxForm::BackBtnClick(TObject*) {
    BackStep(State, Script);
    Render();
}

// The click has already changed the list, so the ticks are read back as names, put into the state
// and rendered again. A mandatory feature the user has just cleared gets its tick back that way.
void TSfxForm::FeatBClickCheck(TObject*) {
    std::vector<std::string> checked;
    for (int i = 0; i < FeatB->Count(); ++i)
        if (FeatB->Checked(i)) checked.push_back(FeatB->Item(i));
    CheckFeatures(checked);
}

void TSfxForm::CheckFeatures(const std::vector<std::string>& names) {
    // The qualification is needed: the member of the same name hides the free function inside the
    // class.
    qor::CheckFeatures(State, Script, names);
    Render();
}

void TSfxForm::ChooseSetupType(TSetupType type) {
    State.Choices.ChosenType = type;
    Render();
}

void TSfxForm::ChooseMaintenance(TMaintenanceChoice choice) {
    State.Maintenance = choice;
    Render();
}

void TSfxForm::SetInstallFolder(const std::string& folder) {
    State.Choices.InstallFolder = folder;
    Render();
}

void TSfxForm::SetShortcutGroup(const std::string& group) {
    State.Choices.ShortcutGroup = group;
    Render();
}

void TSfxForm::NormLClick(TObject*) { ChooseSetupType(TSetupType::Normal); }
void TSfxForm::MinIClick(TObject*) { ChooseSetupType(TSetupType::Minimal); }
void TSfxForm::CustLClick(TObject*) { ChooseSetupType(TSetupType::Custom); }
void TSfxForm::ModifyIClick(TObject*) { ChooseMaintenance(TMaintenanceChoice::Modify); }
void TSfxForm::ReinstallIClick(TObject*) { ChooseMaintenance(TMaintenanceChoice::Reinstall); }
void TSfxForm::RemoveIClick(TObject*) { ChooseMaintenance(TMaintenanceChoice::Remove); }

// A cancelled dialog and an overlong path both come back as an empty string, so callers need one
// test, and an empty result leaves the current install folder as it was.
std::string TSfxForm::BrowseForFolder() {
    std::string path = Dialogs().BrowseForFolder(Tr("TSfxForm", "Выбор директории")).value_or("");
    return path.size() <= kMaxPath ? path : std::string();
}

void TSfxForm::XPButton21Click(TObject*) {
    const std::string folder = BrowseForFolder();
    if (!folder.empty()) SetInstallFolder(folder);
}

// Builds the group from the selected node up to its root, putting each parent in front: Tools
// under Games gives Games\Tools. A click with nothing selected keeps the present group.
void TSfxForm::TreeView1Click(TObject*) {
    const TTreeNode* node = TreeView1->Selected();
    if (!node) return;
    std::string path = node->Text();
    for (const TTreeNode* up = node->Parent(); up; up = up->Parent()) path = up->Text() + "\\" + path;
    SetShortcutGroup(path);
}

}  // namespace qor
