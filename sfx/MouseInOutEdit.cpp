#include "sfx/MouseInOutEdit.h"

namespace qor {

TMouseInOutEdit::TMouseInOutEdit(TComponent* owner) : TEdit(owner) {}

void TMouseInOutEdit::Dispatch(TMessage& message) {
    // The two notifications stop here, so each event fires once.
    switch (message.Msg) {
        case CM_MOUSEENTER: WMMH(message); return;
        case CM_MOUSELEAVE: WMML(message); return;
        default: TEdit::Dispatch(message);
    }
}

void TMouseInOutEdit::WMMH(TMessage&) {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TMouseInOutEdit::WMML(TMessage&) {
    if (OnMouseLeave) OnMouseLeave(this);
}

}  // namespace qor
