#pragma once
// TTrackBar: a horizontal slider over a range of whole positions, with tick
// marks; OnChange follows every change of the position.

#include <QSlider>

#include "platform/ui/WinControl.h"

namespace qor {

enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };

class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* owner);

    int Min() const { return slider_->minimum(); }
    int Max() const { return slider_->maximum(); }
    int Position() const { return slider_->value(); }
    void SetRange(int min, int max) { slider_->setRange(min, max); }
    // Held to the range.
    void SetPosition(int position) { slider_->setValue(position); }
    // One tick every frequency positions.
    void SetFrequency(int frequency) { slider_->setTickInterval(frequency); }
    void SetTickMarks(TTickMark marks);

    TNotifyEvent OnChange;

private:
    QSlider* slider_;
};

}  // namespace qor
