/*
 * Runs the wizard for the tests with scripted answers in place of real boxes, and works out the
 * current page from the controls that are visible. SetUp prepares the prefix, the dialogs and the
 * application in that order; Start then writes a package and shows the form on it. The page
 * queries and SavePicture read that form, so they need a form to have been created first.
 */
#include "tests/sfx/WizardFixture.h"

#include <QPixmap>

#include "platform/win/Paths.h"
#include "tests/support/Pixels.h"

namespace qor::test {

namespace {
int gArgc = 1;
char gProgram[] = "sfx";
char* gArgv[] = {gProgram, nullptr};
}  // namespace

void WizardTest::SetUp() {
    EnsurePrefix();
    auto scripted = std::make_unique<TScriptedDialogs>();
    dialogs = scripted.get();
    SetDialogs(std::move(scripted));
    app = std::make_unique<TApplication>(gArgc, gArgv);
    app->SetTitle("QOR Installer");
}

void WizardTest::TearDown() {
    // The application goes first, so the scripted dialogs are still installed while it is being
    // destroyed. The raw pointers form and dialogs are not reset here.
    app.reset();
    SetDialogs(nullptr);
}

TSfxForm* WizardTest::Start(const PackageFiles& files, const std::string& exeHostPath) {
    packagePath = prefix.Dir() + "/packages/test.qsm";
    WriteSealedPackage(packagePath, files);
    form = app->CreateForm<TSfxForm>(std::vector<std::string>{packagePath}, exeHostPath);
    // Set before Show, because showing the form already unpacks the package and can ask boxes.
    form->SetLog(log);
    form->Show();
    return form;
}

// The order of the checks matters: LicenseMemo serves both the licence and the summary page. With
// LicenseCheck visible it means the licence; alone, and after the other pages above it are ruled
// out, it means the summary.
int WizardTest::Page() const {
    if (form->WindowText1L->Visible()) return pgWelcome;
    if (form->LicenseMemo->Visible() && form->LicenseCheck->Visible()) return pgLicense;
    if (form->NormI->Visible()) return pgSetupType;
    if (form->FeatB->Visible()) return pgComponents;
    if (form->Label3->Visible()) return pgInstallFolder;
    if (form->LicenseMemo->Visible()) return pgSummary;
    if (form->ModifyI->Visible()) return pgMaintenance;
    if (form->UninstallingL->Visible()) return pgRemoval;
    if (form->TreeView1->Visible()) return pgShortcutFolder;
    return -1;
}

std::vector<int> WizardTest::VisiblePages() const {
    std::vector<int> pages;
    for (int p = 0; p < int(form->Pages.size()); ++p) {
        const TWizardPage& page = form->Pages[std::size_t(p)];
        // LicenseMemo is skipped because two pages share it and it would make both count as
        // visible.
        for (int i = 0; i < page.Count; ++i)
            if (page.Controls[std::size_t(i)]->Visible() && page.Controls[std::size_t(i)] != form->LicenseMemo) {
                pages.push_back(p);
                break;
            }
    }
    return pages;
}

void WizardTest::SavePicture(const std::string& name) const {
    app->ProcessMessages();  // item views lay out their rows on the next turn of the loop
    SaveTestPicture(form->Widget()->grab().toImage(), name);
}

}  // namespace qor::test
