/*
 * Wraps a horizontal Qt slider that starts with a range of 0 to 10, and passes its value changes
 * to OnChange through GuardedCall, whether the user or the program moved it.
 */
#include "platform/ui/TrackBar.h"

#include "platform/ui/Application.h"

namespace qor {

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, new QSlider(Qt::Horizontal)), slider_(static_cast<QSlider*>(Widget())) {
    slider_->setRange(0, 10);
    slider_->setTickInterval(1);
    slider_->setPageStep(1);
    SetTickMarks(tmBottomRight);
    QObject::connect(slider_, &QSlider::valueChanged, [this] {
        GuardedCall([this] {
            if (OnChange) OnChange(this);
        });
    });
    SetBounds(0, 0, 150, 45);
}

void TTrackBar::SetTickMarks(TTickMark marks) {
    switch (marks) {
        case tmTopLeft: slider_->setTickPosition(QSlider::TicksAbove); break;
        case tmBoth: slider_->setTickPosition(QSlider::TicksBothSides); break;
        // Bottom-right marks, the constructor's choice, and values not listed above go below the
        // slider.
        default: slider_->setTickPosition(QSlider::TicksBelow); break;
    }
}

}  // namespace qor
