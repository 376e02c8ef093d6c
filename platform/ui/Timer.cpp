#include "platform/ui/Timer.h"

#include <QTimer>

#include "platform/ui/Application.h"

namespace qor {

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        GuardedCall([this] {
            if (OnTimer) OnTimer(this);
        });
    });
    Restart();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    Restart();
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void TTimer::Restart() {
    timer_->stop();
    // A timer with no interval does not run, as in the library.
    if (enabled_ && interval_ > 0) timer_->start(interval_);
}

}  // namespace qor
