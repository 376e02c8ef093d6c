#pragma once
// TSfxForm: the installer's wizard form, a view of the wizard's state. The
// page transitions are WizardFlow's, the installation the engine's
// (installer/Installation). The form is split by concern:
//   smain.cpp             construction, pages, rendering the state, start-up and close
//   smain_package.cpp     the package session: extraction with the splash, damaged and
//                         unverified packages, free space
//   smain_script.cpp      the install script's texts and pictures on the form
//   smain_navigation.cpp  Next, Back and the choices made inside pages
//   smain_engine.cpp      the engine's outcomes as the wizard's message boxes
//   smain_keys.cpp        the wizard's keys

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/QorCustomBtn.h"
#include "platform/ui/CheckLst.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"
#include "installer/InstallScript.h"
#include "installer/InstallLog.h"
#include "installer/Installation.h"
#include "installer/PackageSession.h"
#include "sfx/WizardFlow.h"
#include "sfx/O2kEdit.h"
#include "sfx/WizardState.h"
#include "sfx/XPButton2.h"

namespace qor {

class TSplashForm;

// The most controls a page can hold.
constexpr int kMaxPageControls = 1024;

// A page is the list of controls visible while it is current.
struct TWizardPage {
    std::array<TControl*, kMaxPageControls> Controls{};
    std::int32_t Count = 0;
    void Add(TControl* control) {
        if (Count < kMaxPageControls) Controls[std::size_t(Count++)] = control;
    }
};

// Sets or clears the bold bit of a label's font, nothing else: a bold label
// shows the wizard's current choice.
void SetBold(TLabel* label, bool bold);

class TSfxForm : public TForm {
public:
    // arguments: the program's command line without the program itself; the
    // first one, when present, names a package file. exePath: the running
    // installer, whose appended package is unpacked.
    TSfxForm(TComponent* owner, std::vector<std::string> arguments, std::string exePath);
    ~TSfxForm() override;

    void SetSplash(TSplashForm* splash) { SplashForm = splash; }
    // --no-space-check: neither the temporary nor the install folder's free
    // space is checked. Before the form is shown.
    void SkipSpaceCheck() { Session.SkipSpaceCheck(); }
    // The log (--log) that hears of the package and of every step; it must
    // outlive the form.
    void SetLog(TInstallLog* log) { log_ = log; }

    // Controls, under their designer names.
    TPanel* Panel1;
    TImage* Image1;
    TImage* Image2;
    TLabel* Label1;
    TLabel* HelloInfoL;
    TPanel* Panel2;
    TQorCustomBtn* BackBtn;
    TQorCustomBtn* NextBtn;
    TPanel* Panel3;
    TImage* Image3;
    TLabel* Label2;
    TImageList* ImageList1;
    TLabel* WindowText1L;
    TMemo* LicenseMemo;
    TCheckBox* LicenseCheck;
    TImage* NormI;
    TImage* MinI;
    TImage* CustI;
    TLabel* NormL;
    TLabel* MinL;
    TLabel* CustL;
    TLabel* FeatL;
    TCheckListBox* FeatB;
    TLabel* Label3;
    TO2kEdit* O2kEdit1;
    TXPButton2* XPButton21;
    TLabel* AlreadyInstL;
    TImage* ModifyI;
    TLabel* ModifyL;
    TImage* ReinstallI;
    TLabel* ReinstallL;
    TImage* RemoveI;
    TLabel* RemoveL;
    TLabel* UninstallingL;
    TProgressBar* ProgressBar1;
    TLabel* Label4;
    TEdit* ShEdit;
    TTreeView* TreeView1;

    // The page table.
    std::array<TWizardPage, 10> Pages;

    // The install script as read, and the folder it was read from (with a
    // trailing backslash): picture names in the script are relative to it.
    TInstallScript Script;
    std::string ScriptDir;
    // Where the wizard is and what the user has chosen so far; the widgets show it.
    TWizardState State;

    void ShowPage(const TWizardPage& page);
    void HidePage(const TWizardPage& page);
    // Shows the state: the current page's controls, the choices, the checks,
    // the memo's text, the buttons' enablement. The one place the widgets
    // learn of a change of state.
    void Render();

    // The folder the package is unpacked into (ends with a backslash);
    // empty before start-up and after the close.
    const std::string& TempDir() const { return Session.Folder(); }

    // The choices of the wizard, made on the state and shown by the widgets:
    // the unattended driver makes them as the user's clicks do.
    void ChooseSetupType(TSetupType type);
    void ChooseMaintenance(TMaintenanceChoice choice);
    void SetInstallFolder(const std::string& folder);
    void SetShortcutGroup(const std::string& group);
    // Checks exactly the named features, then the mandatory ones.
    void CheckFeatures(const std::vector<std::string>& names);

    // Events.
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormKeyDown(TObject* sender, unsigned& key, TShiftState shift);
    void NextBtnClick(TObject* sender);
    void BackBtnClick(TObject* sender);
    void NormLClick(TObject* sender);
    void MinIClick(TObject* sender);
    void CustLClick(TObject* sender);
    void FeatBClickCheck(TObject* sender);
    void XPButton21Click(TObject* sender);
    void TreeView1Click(TObject* sender);
    void ModifyIClick(TObject* sender);
    void ReinstallIClick(TObject* sender);
    void RemoveIClick(TObject* sender);

    // Asks whether to stop the installation; true when the user says yes.
    bool ConfirmAbort();

    // The install script: read if the file exists, else nothing happens.
    void LoadScript(const std::string& path);

    // The system folder browser; empty when cancelled.
    std::string BrowseForFolder();

    const std::vector<std::string>& Arguments() const { return arguments_; }
    // The first argument, or empty.
    std::string PackageFileArgument() const;
    const std::string& ExePath() const { return exePath_; }

private:
    void CreateControls();
    void CreateHeader();
    void CreatePageControls();
    void FillPages();

    // The package session (smain_package.cpp): false when the wizard closes.
    bool OpenPackage();
    void ReportDamagedPackage();
    // The install folder's free space, checked before Next leaves the page
    // that checks it; false, after the box, when the files would not fit.
    bool InstallFolderHasRoom();

    // Rendering helpers (smain.cpp).
    void ArrangeSetupTypePage();
    // The labels of the chosen setup type and maintenance action are bold.
    void ShowChoices();
    // FeatB shows the state's checks.
    void ShowComponents();
    void ShowMemo();
    void ApplyScript(TInstallScript script);
    void FillShortcutTree();
    void AddFolders(const std::string& folder, TTreeNode* parent);

    // What a page's Next asks for, carried out by the engine (smain_engine.cpp).
    void CarryOut(TWizardAction action, TPageIndex from);
    void Install(TPageIndex from);
    void PrepareModification();
    void ModifyFeatures();
    void Uninstall();
    // An operation's failure in the library's error box; false then.
    bool Succeeded(const TOutcome& outcome);
    // The engine on the unpacked package, telling the log.
    TInstallation Engine();

    TPackageSession Session;
    TSplashForm* SplashForm = nullptr;
    TInstallLog* log_ = nullptr;
    std::vector<std::string> arguments_;
    std::string exePath_;
};

}  // namespace qor
