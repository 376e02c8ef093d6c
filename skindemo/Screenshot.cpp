/*
 * Waits until both windows are ready, saves them as pictures and ends the program. Event filters
 * on the two widgets note painting, while a timer polls those flags and the progress bar. The
 * first check that finds everything ready saves; otherwise polling goes on until the time limit.
 * Both ways end in Terminate, and succeeded_ stays false unless both files were written.
 */
#include "skindemo/Screenshot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <utility>

#include "controls/QorCustomProgress.h"
#include "platform/ui/Application.h"
#include "skindemo/Unit1.h"
#include "skindemo/Unit2.h"

namespace qor {

namespace {

constexpr int kCheckInterval = 50;  // milliseconds
constexpr int kTimeout = 20000;

// Notes the first paint of a window.
class PaintWatcher : public QObject {
public:
    bool painted = false;

protected:
    // The filter runs before the widget handles the event, and returning false lets the painting
    // go ahead.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

}  // namespace

// Owned by TScreenshot; the timer dies with it, so Check is not called on a destroyed object.
struct TScreenshot::TWatch {
    PaintWatcher form1, form2;
    QTimer timer;
    QElapsedTimer clock;
};

TScreenshot::TScreenshot(TForm1& form1, TForm2& form2, std::string folder)
    : form1_(form1), form2_(form2), folder_(std::move(folder)), watch_(new TWatch) {
    form1_.Widget()->installEventFilter(&watch_->form1);
    form2_.Widget()->installEventFilter(&watch_->form2);
    QObject::connect(&watch_->timer, &QTimer::timeout, [this] { Check(); });
    watch_->timer.start(kCheckInterval);
    watch_->clock.start();
}

TScreenshot::~TScreenshot() {
    // A form may have no widget left by now, and then there is no filter to remove.
    if (form1_.Widget()) form1_.Widget()->removeEventFilter(&watch_->form1);
    if (form2_.Widget()) form2_.Widget()->removeEventFilter(&watch_->form2);
    delete watch_;
}

void TScreenshot::Check() {
    const bool painted = watch_->form1.painted && watch_->form2.painted;
    const TQorCustomProgress& bar = *form2_.QorCustomProgress1;
    const bool settled = bar.Progress() == bar.Max();
    if (painted && settled) {
        succeeded_ = Save();
    } else if (watch_->clock.elapsed() < kTimeout) {
        return;
    } else {
        std::fprintf(stderr, "skindemo: the windows did not paint in time\n");
    }
    watch_->timer.stop();
    Application->Terminate();
}

bool TScreenshot::Save() {
    if (!QDir().mkpath(QString::fromStdString(folder_))) {
        std::fprintf(stderr, "skindemo: cannot create %s\n", folder_.c_str());
        return false;
    }
    const QDir dir(QString::fromStdString(folder_));
    // Stops at the first failure, so Form1.png may exist although the result is false.
    for (auto [form, name] : {std::pair<TForm*, const char*>{&form1_, "Form1.png"}, {&form2_, "Form2.png"}}) {
        const QString path = dir.filePath(name);
        if (!form->Widget()->grab().toImage().save(path, "PNG")) {
            std::fprintf(stderr, "skindemo: cannot write %s\n", path.toStdString().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace qor
