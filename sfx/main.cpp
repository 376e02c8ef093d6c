// The installer's entry point: sfx [OPTION]... [PACKAGE]

#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "installer/InstallLog.h"
#include "platform/ui/Application.h"
#include "platform/win/Paths.h"
#include "platform/win/SuiteFiles.h"
#include "sfx/CommandLine.h"
#include "sfx/ConsoleRun.h"
#include "sfx/Translator.h"
#include "sfx/WizardMessages.h"
#include "sfx/smain.h"
#include "sfx/splash.h"

int main(int argc, char** argv) {
    qor::TCommandLine line;
    if (const std::optional<int> code = qor::ParseCommandLine({argv + 1, argv + argc}, line)) return *code;
    std::string exe;
    try {
        exe = qor::ProgramFile();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sfx: %s\n", error.what());
        return 1;
    }
    // Those runs need no window system at all.
    if (!qor::NeedsWindow(line)) return qor::RunWithoutWindow(line, exe);

    // A log that cannot be written stops the run before anything else.
    std::unique_ptr<qor::TInstallLog> log;
    if (!qor::StartLog(line, exe, log)) return 1;
    qor::UseLanguage(qor::ChosenLanguage(line));
    qor::EnsurePrefix();
    qor::TApplication app(argc, argv);
    app.SetTitle(qor::kInstallerTitle);
    auto* wizard = app.CreateForm<qor::TSfxForm>(line.Packages, exe);
    wizard->SetLog(log.get());
    // Nobody would see the splash window without a screen.
    if (QGuiApplication::platformName() != "offscreen") wizard->SetSplash(app.CreateForm<qor::TSplashForm>());
    if (!line.Unattended.SpaceCheck) wizard->SkipSpaceCheck();
    app.Run();
    if (log) log->Exit(0);
    return 0;
}
