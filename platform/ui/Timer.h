#pragma once
// TTimer: calls OnTimer every Interval milliseconds while Enabled, from the
// message loop (a tick never interrupts a handler).

#include <memory>

#include "platform/ui/Control.h"

class QTimer;

namespace qor {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

private:
    void Restart();

    std::unique_ptr<QTimer> timer_;
    int interval_ = 1000;
    bool enabled_ = true;
};

}  // namespace qor
