/*
 * Links the listed controls' widgets pair by pair, so three controls make two links and a single
 * one none.
 */
#include "platform/ui/TabOrder.h"

#include <QWidget>

#include "platform/ui/WinControl.h"

namespace qor {

void SetTabOrder(std::initializer_list<TWinControl*> controls) {
    const TWinControl* previous = nullptr;
    for (const TWinControl* control : controls) {
        if (previous) QWidget::setTabOrder(previous->Widget(), control->Widget());
        previous = control;
    }
}

}  // namespace qor
