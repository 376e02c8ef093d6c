#include "platform/ui/HostWidget.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/Application.h"
#include "platform/ui/WinControl.h"

namespace qor {

namespace {

TControl* gMouseControl = nullptr;

TPoint Local(const TControl* control, const TControl* host, QPoint p) {
    if (control == host) return {p.x(), p.y()};
    return {p.x() - control->Left(), p.y() - control->Top()};
}

}  // namespace

void TrackMouseControl(TControl* control) {
    if (control == gMouseControl) return;
    TControl* old = gMouseControl;
    gMouseControl = control;
    if (old) old->Perform(CM_MOUSELEAVE);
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

bool MouseButtonOf(Qt::MouseButton button, TMouseButton& result) {
    switch (button) {
        case Qt::LeftButton: result = mbLeft; return true;
        case Qt::RightButton: result = mbRight; return true;
        case Qt::MiddleButton: result = mbMiddle; return true;
        default: return false;
    }
}

HostWidget::HostWidget(TWinControl* control, QWidget* parent) : QWidget(parent), control_(control) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& HostWidget::Buffer() {
    if (buffer_.size() != size()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
        dirty_ = true;
    }
    if (dirty_ && !rendering_) Render();
    return buffer_;
}

void HostWidget::Render() {
    rendering_ = true;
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
    if (capture_ != control && control) return;
    capture_ = nullptr;
    clicked_ = false;  // the press went with the control; its release is no click
}

void HostWidget::paintEvent(QPaintEvent*) {
    QImage& buffer = Buffer();
    QPainter painter(this);
    painter.drawImage(0, 0, buffer);
}

void HostWidget::resizeEvent(QResizeEvent*) {
    // A window resized by its frame reports the new client size back.
    if (isWindow() && (width() != control_->Width() || height() != control_->Height()))
        control_->SetBounds(control_->Left(), control_->Top(), width(), height());
    dirty_ = true;
}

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
    const bool click = button == mbLeft && clicked_ && target->ClientRect().Contains(local);
    if (button == mbLeft) clicked_ = false;
    if (event->buttons() == Qt::NoButton) capture_ = nullptr;
    GuardedCall([&] {
        if (click) target->Click();
        target->MouseUp(button, shift, local.X, local.Y);
    });
    GuardedCall([&] { TrackMouseControl(UnderPointer(p)); });
}

void HostWidget::enterEvent(QEnterEvent* event) {
    const QPoint p = event->position().toPoint();
    GuardedCall([&] { TrackMouseControl(TargetAt(p, true)); });
}

void HostWidget::leaveEvent(QEvent*) {
    TControl* current = MouseControl();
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
    bool accept = false;
    GuardedCall([&] { accept = control_->CloseQuery(); });
    if (accept)
        event->accept();
    else
        event->ignore();
}

}  // namespace qor
