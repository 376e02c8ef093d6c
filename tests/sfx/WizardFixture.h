#pragma once
// A wizard started headless on a package file in a throw-away prefix, with
// scripted answers for every box it asks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "sfx/smain.h"
#include "tests/support/PackageFixture.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {

class WizardTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the package file and starts the wizard on it; the installer
    // itself (a plain executable) carries no package unless given one.
    TSfxForm* Start(const PackageFiles& files, const std::string& exeHostPath = "/bin/true");
    TSfxForm* StartWithScript(const ScriptOptions& options) {
        return Start({{"install.qis", InstallScript(options)}});
    }

    // The current page as the wizard tells it; -1 when none shows.
    int Page() const;
    // Pages with at least one visible control, in page order.
    std::vector<int> VisiblePages() const;
    void Next() { form->NextBtnClick(form->NextBtn); }
    void Back() { form->BackBtnClick(form->BackBtn); }
    // Saves a picture of the wizard when pictures are asked for (QOR_TEST_PICTURES).
    void SavePicture(const std::string& name) const;

    TempPrefix prefix;
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TApplication> app;
    TSfxForm* form = nullptr;
    std::string packagePath;
    // The log the next Start gives the wizard, when set.
    TInstallLog* log = nullptr;
};

}  // namespace qor::test
