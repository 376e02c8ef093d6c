#include "platform/ui/Application.h"

#include <cstdio>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/win/Exceptions.h"

namespace qor {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) {
    if (!QApplication::instance()) ownQt_ = std::make_unique<QApplication>(argc, argv);
    // Closing the main form ends the program, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    // Until the program sets one, the title is the program's name.
    title_ = QCoreApplication::applicationName().toStdString();
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();
    if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    QApplication::setApplicationDisplayName(QString::fromStdString(title));
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
    if (!mainForm_) mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void TApplication::Run() {
    if (mainForm_ && !terminated_) GuardedCall([this] { mainForm_->Show(); });
    if (!terminated_) QApplication::exec();
}

void TApplication::ProcessMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::Terminate() {
    terminated_ = true;
    // Not quit(): Qt would first try to close every window, running each
    // form's OnClose, and one that stays open would veto the end.
    QApplication::exit(0);
}

void TApplication::ShowException(const std::exception& error) {
    Dialogs().MessageBox(ExceptionBoxText(error.what()), title_, MB_OK | MB_ICONERROR);
}

void GuardedCall(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        if (Application)
            Application->ShowException(error);
        else
            std::fprintf(stderr, "%s\n", error.what());
    }
}

}  // namespace qor
