/*
 * Connects Qt's events to a control whose windowless children share this one widget. Painting
 * copies a back buffer that is rendered again when its size or content changed. A mouse press
 * picks a target that keeps the pointer in capture_ until the last button is up, while the control
 * being hovered is one global shared by all hosts. The keyboard belongs to focused_, which focus
 * events, Tab and changes to the children move among those that can take it. Control handlers for
 * mouse and keys run inside GuardedCall.
 */
#include "platform/ui/HostWidget.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/Accessible.h"
#include "platform/ui/Application.h"
#include "platform/ui/WinControl.h"

namespace qor {

namespace {

// Not owned. A control being destroyed has to be dropped through ForgetMouseControl, or the next
// change would send CM_MOUSELEAVE to a dead object.
TControl* gMouseControl = nullptr;

// The focus mark lies this far inside the focused control's bounds.
constexpr int kFocusMarkInset = 3;
constexpr const char* kKeyboardCuesProperty = "qorKeyboardCues";

// Whether a child takes the focus once its host does: the host's own
// showing and enabling are Qt's to judge.
bool TakesFocus(const TGraphicControl* child) { return child->TabStop() && child->Visible() && child->Enabled(); }

// Children are placed in host coordinates, so their offset is taken off: host point (35, 50) is
// (5, 30) in a child at (30, 20). A captured control can receive negative values.
TPoint Local(const TControl* control, const TControl* host, QPoint p) {
    if (control == host) return {p.x(), p.y()};
    return {p.x() - control->Left(), p.y() - control->Top()};
}

}  // namespace

void TrackMouseControl(TControl* control) {
    if (control == gMouseControl) return;
    TControl* old = gMouseControl;
    // Stored before the notifications, so a handler that asks MouseControl already sees the new
    // one.
    gMouseControl = control;
    if (old) old->Perform(CM_MOUSELEAVE);
    // The leave handler may itself have moved the pointer on or dropped the control; then this
    // enter is out of date and is skipped.
    if (control && control == gMouseControl) control->Perform(CM_MOUSEENTER);
}

TControl* MouseControl() { return gMouseControl; }

void ForgetMouseControl(TControl* control) {
    if (gMouseControl == control) gMouseControl = nullptr;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssShift;
    if (modifiers & Qt::AltModifier) s |= ssAlt;
    if (modifiers & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

// On false, result is left unset and the caller has to give up on the event.
bool MouseButtonOf(Qt::MouseButton button, TMouseButton& result) {
    switch (button) {
        case Qt::LeftButton: result = mbLeft; return true;
        case Qt::RightButton: result = mbRight; return true;
        case Qt::MiddleButton: result = mbMiddle; return true;
        default: return false;
    }
}

unsigned VirtualKeyOf(int qtKey) {
    // Qt's codes for these letters and digits are their ASCII values, which the virtual key codes
    // share, so they pass through unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return unsigned(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + unsigned(qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own; here both become VK_TAB and the shift state
        // tells them apart.
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        default: return 0;
    }
}

void DrawFocusMark(QImage& image, const QRect& mark) {
    const QRect r = mark.intersected(image.rect());
    if (r.isEmpty()) return;
    auto invert = [&](int x, int y) {
        // The dots are counted from the corner of the whole mark, not of the clipped part, so
        // clipping does not shift the pattern.
        if ((x - mark.left() + y - mark.top()) % 2 != 0) return;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Flips the three colour bytes and keeps the top one; a second pass restores the pixel.
        // This needs an image with 32 bits per pixel.
        line[x] ^= 0x00FFFFFF;
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        invert(x, r.top());
        // On a mark one pixel high both edges are the same row, and inverting it twice would erase
        // it. The column check below does the same for width.
        if (r.bottom() != r.top()) invert(x, r.bottom());
    }
    // The corners belong to the rows drawn above, so the columns leave them out.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        invert(r.left(), y);
        if (r.right() != r.left()) invert(r.right(), y);
    }
}

HostWidget::HostWidget(TWinControl* control, QWidget* parent) : QWidget(parent), control_(control) {
    // Without tracking, Qt sends moves only while a button is down and hovering would go
    // unnoticed.
    setMouseTracking(true);
    // paintEvent covers the whole widget with the buffer, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallAccessibility();
}

QImage& HostWidget::Buffer() {
    if (buffer_.size() != size()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
        dirty_ = true;
    }
    // While rendering, a nested call gets the image being painted instead of starting a second
    // render.
    if (dirty_ && !rendering_) Render();
    return buffer_;
}

void HostWidget::Render() {
    rendering_ = true;
    // Cleared before the drawing, so a MarkDirty that arrives during it stays pending for the next
    // Buffer call.
    dirty_ = false;
    GuardedCall([this] { control_->RenderBuffer(); });
    rendering_ = false;
}

void HostWidget::MarkDirty(const QRect& area) {
    dirty_ = true;
    update(area);
}

void HostWidget::ShowArea(const QRect& area) { update(area); }

void HostWidget::Forget(TControl* control) {
    if (control) ForgetAccessible(control);
    // A control going away leaves the host without a focused child; the focus
    // moves on with the next Tab.
    if (!control || focused_ == control) focused_ = nullptr;
    if (control) UpdateFocusPolicy();
    // Forget(nullptr) releases any capture; a given control releases only its own.
    if (capture_ != control && control) return;
    capture_ = nullptr;
    clicked_ = false;  // the press went with the control; its release is no click
}

void HostWidget::paintEvent(QPaintEvent*) {
    QImage& buffer = Buffer();
    QPainter painter(this);
    painter.drawImage(0, 0, buffer);
    if (!ShowsFocusMark()) return;
    const QRect mark = FocusMarkRect();
    // The mark is inverted in a copy: in the buffer itself, every second paint would wipe it out
    // again. The copy starts at (0, 0) and is put back at the mark's corner.
    QImage marked = buffer.copy(mark);
    DrawFocusMark(marked, marked.rect());
    painter.drawImage(mark.topLeft(), marked);
}

// Scans in one direction and stops at the end without wrapping. From child 1 of 4 it starts at 2
// going forward and at 0 going back; going back from child 0 starts at -1 and finds nothing.
TGraphicControl* HostWidget::NextFocusable(const TGraphicControl* from, bool forward) const {
    const int count = control_->ControlCount();
    int start = forward ? 0 : count - 1;
    if (from) {
        int at = 0;
        while (at < count && control_->Controls(at) != from) ++at;
        if (at == count) return nullptr;
        start = forward ? at + 1 : at - 1;
    }
    for (int i = start; i >= 0 && i < count; i += forward ? 1 : -1) {
        TControl* child = control_->Controls(i);
        // Windowed children have their own widget and get the focus from Qt. The cast below relies
        // on every other child being a TGraphicControl.
        if (child->IsWindowed()) continue;
        auto* graphic = static_cast<TGraphicControl*>(child);
        if (TakesFocus(graphic)) return graphic;
    }
    return nullptr;
}

void HostWidget::MoveFocus(TGraphicControl* control) {
    if (control == focused_) return;
    // FocusMarkRect reads focused_, so the old mark's area must be queued before the switch and
    // the new one's after it.
    if (focused_) update(FocusMarkRect());
    focused_ = control;
    if (!focused_) return;
    update(FocusMarkRect());
    // Without the Qt focus nothing is announced yet; focusInEvent does it when the focus arrives.
    if (hasFocus()) NotifyAccessibleFocus(focused_);
}

void HostWidget::FocusControl(TGraphicControl* control) {
    // The child is chosen before setFocus, because focusInEvent keeps a focused child that can
    // take the keyboard and otherwise picks the first one.
    MoveFocus(control);
    setFocus(Qt::OtherFocusReason);
}

void HostWidget::UpdateFocusPolicy() {
    // The host is a tab stop only while at least one windowless child can take the focus.
    setFocusPolicy(NextFocusable(nullptr, true) ? Qt::TabFocus : Qt::NoFocus);
}

void HostWidget::ChildChanged(TControl*) {
    UpdateFocusPolicy();
    if (!focused_ || TakesFocus(focused_)) return;
    // The focused child went away from the keyboard: the next one takes it,
    // else the previous one, else the focus leaves this host.
    TGraphicControl* lost = focused_;
    TGraphicControl* heir = NextFocusable(lost, true);
    MoveFocus(heir ? heir : NextFocusable(lost, false));
    // No child is left to take over, so the focus moves on to another widget if one will have it.
    if (!focused_ && hasFocus()) focusNextPrevChild(true);
}

QRect HostWidget::FocusMarkRect() const {
    if (!focused_) return {};
    const QRect bounds(focused_->Left(), focused_->Top(), focused_->Width(), focused_->Height());
    const QRect inset = bounds.adjusted(kFocusMarkInset, kFocusMarkInset, -kFocusMarkInset, -kFocusMarkInset);
    // A 40 by 20 child at (10, 10) gets a 34 by 14 mark at (13, 13). A child 6 pixels high or less
    // has no inner rectangle and is marked along its bounds.
    return (inset.isEmpty() ? bounds : inset).intersected(rect());
}

bool HostWidget::ShowsFocusMark() const {
    return focused_ && TakesFocus(focused_) && hasFocus() && window()->property(kKeyboardCuesProperty).toBool();
}

void HostWidget::ShowKeyboardCues() {
    if (window()->property(kKeyboardCuesProperty).toBool()) return;
    // The property sits on the window, so the first key press in one host turns the marks on for
    // every host in that window.
    window()->setProperty(kKeyboardCuesProperty, true);
    if (hasFocus()) update(FocusMarkRect());
}

bool HostWidget::event(QEvent* event) {
    // Done ahead of QWidget::event, which uses Tab for moving the focus, so that key may never
    // reach keyPressEvent.
    if (event->type() == QEvent::KeyPress) ShowKeyboardCues();
    return QWidget::event(event);
}

void HostWidget::keyPressEvent(QKeyEvent* event) {
    unsigned key = VirtualKeyOf(event->key());
    // A held key acts once: holding Return must not run through a wizard.
    if (key == 0 || event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    const TShiftState shift = ShiftStateOf(event->modifiers(), Qt::NoButton);
    // A key that bubbled up from a nested widget arrives while this host lacks the focus; it then
    // goes to the host control alone.
    TGraphicControl* focused = hasFocus() ? focused_ : nullptr;
    GuardedCall([&] {
        // The focused child is asked first. A handler uses up the key by setting it to 0, which
        // keeps it from the host control and, below, from the parent widget.
        if (focused) focused->KeyDown(key, shift);
        if (key != 0) control_->KeyDown(key, shift);
    });
    // An unused key goes on to the parent widget, up to the window.
    event->setAccepted(key == 0);
}

void HostWidget::focusInEvent(QFocusEvent* event) {
    const bool byTab = event->reason() == Qt::TabFocusReason;
    const bool byBacktab = event->reason() == Qt::BacktabFocusReason;
    if (byTab || byBacktab) {
        ShowKeyboardCues();
        // Tab enters at the first child and Backtab at the last. For other reasons, such as the
        // window being activated again, the earlier child keeps the focus if it still can.
        MoveFocus(NextFocusable(nullptr, byTab));
    } else if (!focused_ || !TakesFocus(focused_)) {
        MoveFocus(NextFocusable(nullptr, true));
    }
    if (focused_) {
        update(FocusMarkRect());
        NotifyAccessibleFocus(focused_);
    }
    QWidget::focusInEvent(event);
}

void HostWidget::focusOutEvent(QFocusEvent* event) {
    if (focused_) update(FocusMarkRect());
    QWidget::focusOutEvent(event);
}

// Tab first walks the children inside this host; only past the last one (or before the first) does
// Qt choose another widget.
bool HostWidget::focusNextPrevChild(bool next) {
    if (hasFocus() && focused_) {
        if (TGraphicControl* other = NextFocusable(focused_, next)) {
            MoveFocus(other);
            return true;
        }
    }
    const bool hadFocus = hasFocus();
    const bool moved = QWidget::focusNextPrevChild(next);
    // Nothing else in the window takes the focus: it comes round to this
    // host's first (or last) child again.
    if (hadFocus && hasFocus()) {
        MoveFocus(NextFocusable(nullptr, next));
        return true;
    }
    return moved;
}

void HostWidget::resizeEvent(QResizeEvent*) {
    // A window resized by its frame reports the new client size back.
    if (isWindow() && (width() != control_->Width() || height() != control_->Height()))
        control_->SetBounds(control_->Left(), control_->Top(), width(), height());
    dirty_ = true;
}

// Never returns null: a point on no child, or on a windowed one, belongs to the host control.
TControl* HostWidget::TargetAt(QPoint p, bool allowDisabled) const {
    TControl* child = control_->ControlAtPos({p.x(), p.y()}, allowDisabled);
    return child && !child->IsWindowed() ? child : control_;
}

TControl* HostWidget::UnderPointer(QPoint p) const {
    // A captured pointer may be dragged past the window: then it is over
    // nothing of this host.
    return rect().contains(p) ? TargetAt(p, true) : nullptr;
}

void HostWidget::mousePressEvent(QMouseEvent* event) {
    TMouseButton button;
    if (!MouseButtonOf(event->button(), button)) return;
    const QPoint p = event->position().toPoint();
    if (!capture_) {
        // The first button down picks the target, and further buttons pressed meanwhile go to it
        // too, wherever the pointer is.
        capture_ = TargetAt(p, false);
        clicked_ = false;
    }
    if (button == mbLeft) clicked_ = true;
    TControl* target = capture_;
    const TPoint local = Local(target, control_, p);
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    GuardedCall([&] { target->MouseDown(button, shift, local.X, local.Y); });
}

void HostWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    TControl* target = capture_ ? capture_ : TargetAt(p, false);
    const TPoint local = Local(target, control_, p);
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    GuardedCall([&] { target->MouseMove(shift, local.X, local.Y); });
    // Looked up after the handler, which may have moved or hidden controls. During a drag this can
    // differ from the captured target.
    TControl* under = UnderPointer(p);
    GuardedCall([&] { TrackMouseControl(under); });
    ShowCursorOf(under);
}

void HostWidget::ShowCursorOf(const TControl* control) {
    const TCursor cursor = control ? control->Cursor() : crDefault;
    switch (cursor) {
        case crHandPoint: setCursor(Qt::PointingHandCursor); break;
        case crIBeam: setCursor(Qt::IBeamCursor); break;
        case crHourGlass: setCursor(Qt::WaitCursor); break;
        default: unsetCursor(); break;
    }
}

void HostWidget::mouseReleaseEvent(QMouseEvent* event) {
    TMouseButton button;
    if (!MouseButtonOf(event->button(), button)) return;
    const QPoint p = event->position().toPoint();
    TControl* target = capture_ ? capture_ : TargetAt(p, false);
    const TPoint local = Local(target, control_, p);
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    // A click needs the left button pressed and released on the same target; dragging off it
    // before letting go cancels it. This is worked out before the flag and the capture are
    // cleared.
    const bool click = button == mbLeft && clicked_ && target->ClientRect().Contains(local);
    if (button == mbLeft) clicked_ = false;
    // On release, buttons() no longer holds the button let go, so the capture ends with the last
    // one.
    if (event->buttons() == Qt::NoButton) capture_ = nullptr;
    GuardedCall([&] {
        if (click) target->Click();
        target->MouseUp(button, shift, local.X, local.Y);
    });
    // With the capture over, the pointer may rest on another control that has not been told yet.
    GuardedCall([&] { TrackMouseControl(UnderPointer(p)); });
}

void HostWidget::enterEvent(QEnterEvent* event) {
    const QPoint p = event->position().toPoint();
    GuardedCall([&] { TrackMouseControl(TargetAt(p, true)); });
}

void HostWidget::leaveEvent(QEvent*) {
    TControl* current = MouseControl();
    // Only a control of this host is cleared, so one that another host has already entered is
    // kept.
    if (current == control_ || (current && current->Parent() == control_ && !current->IsWindowed()))
        GuardedCall([] { TrackMouseControl(nullptr); });
}

void HostWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isWindow()) {
        const bool active = isActiveWindow();
        GuardedCall([&] { control_->ActivationChanged(active); });
    }
    QWidget::changeEvent(event);
}

void HostWidget::closeEvent(QCloseEvent* event) {
    // Stays false if CloseQuery does not complete, so the window remains. TForm answers false even
    // after a successful close, since it hides the window itself.
    bool accept = false;
    GuardedCall([&] { accept = control_->CloseQuery(); });
    if (accept)
        event->accept();
    else
        event->ignore();
}

}  // namespace qor
