// kompa: a window in front of the UPX packer.

#include <QCoreApplication>

#include "kompa/main.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
    qor::TApplication application(argc, argv);
    application.SetTitle(qor::kAppTitle);
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
    qor::GuardedCall([&] { application.CreateForm<qor::TMainForm>(programFolder); });
    if (!application.MainForm()) return 1;
    application.Run();
    return 0;
}
