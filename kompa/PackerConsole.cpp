/*
 * Runs the packer as a QProcess and shows its output in a read-only memo the way a terminal would.
 * Bytes arrive through ShowOutput, Take gathers them into pending_, ended lines wait in ended_,
 * and ShowLines hands the batch to the memo. The finished signal leads to ShowEnd, which flushes
 * what is left before the closing message.
 */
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

QStringList ArgumentList(const TPackerLaunch& launch) {
    QStringList arguments;
    for (const std::string& a : launch.Arguments) arguments << QString::fromStdString(a);
    return arguments;
}

}  // namespace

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

    // Error output joins standard output here, so reading the one channel in TakeOutput gets both.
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

// Destroying a QProcess that still runs kills it, which could signal handlers that hold this form.
// The connections are therefore cut before process_ is destroyed.
TPackerConsole::~TPackerConsole() {
    // The process reports nothing more to a window that is going away.
    process_->disconnect();
}

bool TPackerConsole::Start(const TPackerLaunch& launch) {
    process_->setWorkingDirectory(QString::fromStdString(launch.WorkingFolder));
    process_->start(QString::fromStdString(launch.Program), ArgumentList(launch), QIODevice::ReadOnly);
    // Blocks until the process has started, has failed to start, or Qt's default wait runs out.
    return process_->waitForStarted();
}

bool TPackerConsole::Running() const { return process_->state() != QProcess::NotRunning; }

std::string TPackerConsole::Text() const { return Memo1->Lines().Text(); }

void TPackerConsole::ShowOutput() {
    TakeOutput();
    ShowLines();
}

void TPackerConsole::TakeOutput() {
    for (const char c : process_->readAllStandardOutput()) Take(c);
}

// As a console takes it: a line feed ends the line, and a progress display
// rewrites its line after each carriage return.
void TPackerConsole::Take(char c) {
    if (c == '\n') return EndLine();
    if (c == '\r') {
        returned_ = true;
        return;
    }
    // The line is cleared at the next character, not at the return itself, so "\r\n" keeps its
    // text: "50%\r60%\r\n" ends as "60%".
    if (std::exchange(returned_, false)) pending_.clear();
    pending_.push_back(c);
    if (pending_.size() == kMaxLineLength) EndLine();
}

void TPackerConsole::EndLine() {
    ended_.push_back(std::exchange(pending_, {}));
    returned_ = false;
}

void TPackerConsole::ShowEnd(int exitCode, bool crashed) {
    // Output may still be unread when the process ends; it has to come before the exit line.
    TakeOutput();
    if (!pending_.empty()) EndLine();
    ended_.push_back("");
    ended_.push_back(crashed ? "UPX прерван." : "UPX завершил работу с кодом " + std::to_string(exitCode) + ".");
    ShowLines();
}

// The exchange leaves ended_ empty, so no line is appended twice.
void TPackerConsole::ShowLines() { Memo1->Lines().Append(std::exchange(ended_, {}), kScrollBackLines); }

}  // namespace qor
