#include "kompa/PackerConsole.h"

#include <QProcess>
#include <QStringList>
#include <utility>

#include "kompa/Packer.h"
#include "platform/ui/StdCtrls.h"

namespace qor {

namespace {

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 320;
constexpr int kFontHeight = 13;
constexpr TColor kBackground = RGB(12, 12, 12);
constexpr TColor kText = RGB(204, 204, 204);

// A console's last line: a progress display rewrites it after each carriage
// return, so only what follows the last one is still shown.
std::string ShownPart(std::string line) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t cr = line.rfind('\r');
    return cr == std::string::npos ? line : line.substr(cr + 1);
}

QStringList ArgumentList(const TPackerLaunch& launch) {
    QStringList arguments;
    for (const std::string& a : launch.Arguments) arguments << QString::fromStdString(a);
    return arguments;
}

}  // namespace

bool StartWithoutWindow(const TPackerLaunch& launch) {
    return QProcess::startDetached(QString::fromStdString(launch.Program), ArgumentList(launch),
                                   QString::fromStdString(launch.WorkingFolder));
}

TPackerConsole::TPackerConsole(TComponent* owner) : TForm(owner), process_(std::make_unique<QProcess>()) {
    SetCaption("UPX");
    SetPosition(poScreenCenter);
    SetClientSize(kClientWidth, kClientHeight);
    Memo1 = new TMemo(this);
    Memo1->SetParent(this);
    Memo1->SetAlign(alClient);
    Memo1->SetReadOnly(true);
    Memo1->SetWordWrap(false);
    Memo1->SetBorderStyle(bsNoBorder);
    Memo1->SetColor(kBackground);
    TFont font;
    font.Name = "Monospace";
    font.Height = kFontHeight;
    font.Color = kText;
    Memo1->SetFont(font);

    process_->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, [this] { ShowOutput(); });
    QObject::connect(process_.get(), &QProcess::finished, [this](int exitCode, QProcess::ExitStatus status) {
        ShowEnd(exitCode, status == QProcess::CrashExit);
    });
    // Closing the console ends its packer, as on the old system.
    OnClose = [this](TObject*, TCloseAction&) {
        if (Running()) process_->kill();
    };
}

TPackerConsole::~TPackerConsole() {
    // The process reports nothing more to a window that is going away.
    process_->disconnect();
}

bool TPackerConsole::Start(const TPackerLaunch& launch) {
    process_->setWorkingDirectory(QString::fromStdString(launch.WorkingFolder));
    process_->start(QString::fromStdString(launch.Program), ArgumentList(launch), QIODevice::ReadOnly);
    return process_->waitForStarted();
}

bool TPackerConsole::Running() const { return process_->state() != QProcess::NotRunning; }

std::string TPackerConsole::Text() const { return Memo1->Lines().Text(); }

void TPackerConsole::ShowOutput() {
    pending_ += process_->readAllStandardOutput().toStdString();
    std::size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
        AddLine(ShownPart(pending_.substr(0, end)));
        pending_.erase(0, end + 1);
    }
}

void TPackerConsole::ShowEnd(int exitCode, bool crashed) {
    ShowOutput();
    if (!pending_.empty()) AddLine(ShownPart(std::exchange(pending_, {})));
    AddLine("");
    AddLine(crashed ? "UPX прерван." : "UPX завершил работу с кодом " + std::to_string(exitCode) + ".");
}

void TPackerConsole::AddLine(const std::string& line) { Memo1->Lines().Add(line); }

}  // namespace qor
