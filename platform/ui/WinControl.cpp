/*
 * Keeps a tree of controls in step with Qt widgets. A windowed child's widget becomes a Qt child
 * of its parent's widget, while windowless children are painted into the parent's back buffer. The
 * order of controls_ is the paint order: InsertControl appends, RenderBuffer paints forwards and
 * ControlAtPos searches backwards. A size change runs from SetBounds through AlignControls into
 * the children's SetBounds, and so on down the tree. A non-null host_ marks a host control;
 * wrapped widgets get their mouse events through one shared event filter instead.
 */
#include "platform/ui/WinControl.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/HostWidget.h"

namespace qor {

namespace {

constexpr const char* kControlProperty = "qorControl";

// Gives nullptr for an object without the property, since an invalid QVariant yields a null
// pointer. The cast must name TControl, the type InstallEventFilter converted to void*.
TControl* ControlOf(QObject* object) {
    return static_cast<TControl*>(object->property(kControlProperty).value<void*>());
}

// Gives a wrapped widget the pointer notifications and the library's mouse
// hooks (with Click on a left release inside).
class WrappedWidgetFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        TControl* control = ControlOf(watched);
        if (!control) return false;
        switch (event->type()) {
            case QEvent::Enter: GuardedCall([&] { TrackMouseControl(control); }); break;
            case QEvent::Leave:
                // Another control may have become the tracked one before this Leave arrives; the
                // comparison keeps it from being cleared.
                GuardedCall([&] {
                    if (MouseControl() == control) TrackMouseControl(nullptr);
                });
                break;
            case QEvent::MouseButtonPress: Forward(control, static_cast<QMouseEvent*>(event), true); break;
            case QEvent::MouseButtonRelease: Forward(control, static_cast<QMouseEvent*>(event), false); break;
            default: break;
        }
        // The event is never consumed, so the widget still handles it itself.
        return false;
    }

private:
    static void Forward(TControl* control, QMouseEvent* event, bool press) {
        TMouseButton button;
        if (!MouseButtonOf(event->button(), button)) return;
        // The position is relative to the widget that received the event; for a scroll area that
        // is usually the viewport.
        const QPoint p = event->position().toPoint();
        const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
        GuardedCall([&] {
            if (press) {
                control->MouseDown(button, shift, p.x(), p.y());
                return;
            }
            // The downcast holds because the property is set nowhere but in
            // TWinControl::InstallEventFilter.
            const bool clicks = !static_cast<TWinControl*>(control)->WidgetClicks();
            // Click comes before MouseUp, and a release outside the client area gives MouseUp
            // alone.
            if (clicks && button == mbLeft && control->ClientRect().Contains({p.x(), p.y()})) control->Click();
            control->MouseUp(button, shift, p.x(), p.y());
        });
    }
};

// One filter serves every wrapped widget: it holds no state and finds the control through the
// watched object's property.
WrappedWidgetFilter& Filter() {
    static WrappedWidgetFilter filter;
    return filter;
}

}  // namespace

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
    host_ = new HostWidget(this, nullptr);
    widget_ = host_;
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner), widget_(widget) {
    InstallEventFilter(widget);
    // Qt delivers a scroll area's mouse events to its viewport, so the viewport needs the filter
    // and the property as well.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) InstallEventFilter(area->viewport());
}

// The order matters. Owned components go first, while this control is still whole. Children that
// remain lose their parent_, so a windowed child destroyed later does not call RemoveControl on a
// dead parent. Deleting the widget comes last and takes its Qt child widgets along; the QPointer
// of a child control then turns null, which is why widget_ is tested before use elsewhere.
TWinControl::~TWinControl() {
    DestroyComponents();
    for (TControl* child : controls_) child->parent_ = nullptr;
    controls_.clear();
    if (host_) host_->Forget(nullptr);
    if (parent_) {
        // RemoveControl asks IsWindowed, a virtual call that would no longer reach TWinControl's
        // answer from the base destructor.
        parent_->RemoveControl(this);
        parent_ = nullptr;
    }
    delete widget_.data();
}

void TWinControl::InstallEventFilter(QWidget* widget) {
    // The cast to TControl* comes before the conversion to void*, so ControlOf gets back exactly
    // the pointer that was stored.
    widget->setProperty(kControlProperty, QVariant::fromValue<void*>(static_cast<TControl*>(this)));
    widget->installEventFilter(&Filter());
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    auto* child = control->IsWindowed() ? static_cast<TWinControl*>(control) : nullptr;
    if (child && child->widget_ && widget_) {
        // Qt hides a widget when its parent changes, so the geometry and the visibility are set
        // after this call.
        child->widget_->setParent(widget_);
        child->widget_->setGeometry(child->Left(), child->Top(), child->Width(), child->Height());
        child->widget_->setVisible(child->Visible());
        child->ApplyStyle();
    }
    // A control aligned before it had a parent takes its place now.
    if (control->Align() != alNone) AlignControls(Width(), Height());
}

void TWinControl::RemoveControl(TControl* control) {
    std::erase(controls_, control);
    if (host_) host_->Forget(control);
    if (control->IsWindowed()) {
        auto* child = static_cast<TWinControl*>(control);
        // A widget that has meanwhile moved to another parent is left alone. Otherwise it is
        // detached, so that deleting this control's widget does not delete it too; it is hidden
        // first because a widget without a parent is a window.
        if (child->widget_ && child->widget_->parentWidget() == widget_) {
            child->widget_->hide();
            child->widget_->setParent(nullptr);
        }
    }
}

void TWinControl::SetParent(TWinControl* parent) {
    TControl::SetParent(parent);
    // Catches a widget that still hangs on a Qt parent after the base class has done its part.
    if (!parent && widget_ && widget_->parentWidget()) widget_->setParent(nullptr);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    const int oldWidth = Width(), oldHeight = Height();
    // Negative sizes become 0. The bounds are stored before the children are aligned, because
    // AlignControls compares the new Width and Height with the old ones.
    bounds_ = Bounds(left, top, std::max(0, width), std::max(0, height));
    if (widget_) {
        // A top-level window is only resized; left and top are kept in bounds_ but do not move it.
        if (widget_->isWindow())
            widget_->resize(Width(), Height());
        else
            widget_->setGeometry(left, top, Width(), Height());
    }
    if (Width() != oldWidth || Height() != oldHeight) {
        AlignControls(oldWidth, oldHeight);
        Resize();
    }
}

// Each aligned child takes a strip off the free rectangle, and the order of the passes decides who
// gets the corners. In a client area of (0,0,200,100), an alTop child 20 high gets (0,0,200,20),
// an alLeft child 50 wide gets (0,20,50,100), and alClient is left with (50,20,200,100). An
// alClient child does not reduce the free area, so several of them share the same rectangle.
// Hidden children take no space.
void TWinControl::AlignControls(int oldWidth, int oldHeight) {
    const int dw = Width() - oldWidth, dh = Height() - oldHeight;
    TRect free = ClientRect();
    auto place = [](TControl* c, const TRect& r) { c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); };
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : controls_) {
            if (c->Align() != pass || !c->Visible()) continue;
            switch (pass) {
                case alTop: place(c, {free.Left, free.Top, free.Right, free.Top + c->Height()}); free.Top += c->Height(); break;
                case alBottom: place(c, {free.Left, free.Bottom - c->Height(), free.Right, free.Bottom}); free.Bottom -= c->Height(); break;
                case alLeft: place(c, {free.Left, free.Top, free.Left + c->Width(), free.Bottom}); free.Left += c->Width(); break;
                case alRight: place(c, {free.Right - c->Width(), free.Top, free.Right, free.Bottom}); free.Right -= c->Width(); break;
                default: place(c, free); break;
            }
        }
    }
    if (dw == 0 && dh == 0) return;
    for (TControl* c : controls_) {
        if (c->Align() != alNone) continue;
        TRect r = c->BoundsRect();
        const TAnchors a = c->Anchors();
        // Anchored to both sides a control stretches, to the far side alone it moves, otherwise it
        // stays. When the width grows from 200 to 260, a child spanning 10 to 50 ends at 10 to 110
        // with both anchors and at 70 to 110 with akRight alone. Hidden children are adjusted too.
        if ((a & akRight) && (a & akLeft)) r.Right += dw;
        else if (a & akRight) r = r.Offset(dw, 0);
        if ((a & akBottom) && (a & akTop)) r.Bottom += dh;
        else if (a & akBottom) r = r.Offset(0, dh);
        place(c, r);
    }
}

void TWinControl::SetVisible(bool visible) {
    TControl::SetVisible(visible);
    // A widget without a parent would pop up as a window, so it is left alone; InsertControl
    // applies Visible() once there is a parent.
    if (widget_ && !widget_->isWindow()) widget_->setVisible(visible);
}

void TWinControl::SetEnabled(bool enabled) {
    TControl::SetEnabled(enabled);
    if (widget_) widget_->setEnabled(enabled);
}

void TWinControl::SetColor(TColor color) {
    TControl::SetColor(color);
    ApplyStyle();
}

void TWinControl::SetFont(const TFont& font) {
    TControl::SetFont(font);
    ApplyStyle();
    for (TControl* c : controls_)
        if (c->ParentFont()) c->Changed();
}

void TWinControl::ApplyStyle() {
    // Hosts need no Qt style: RenderBuffer fills their background from Color() itself.
    if (!widget_ || host_) return;
    widget_->setFont(Font().ToQFont());
    // Starting from the widget's own palette leaves the other colour roles as they are.
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Base, QColor(QRgb(ColorToPixel(Color()))));
    palette.setColor(QPalette::Text, QColor(QRgb(ColorToPixel(Font().Color))));
    widget_->setPalette(palette);
}

void TWinControl::Invalidate() {
    if (host_)
        host_->MarkDirty(host_->rect());
    else if (widget_)
        widget_->update();
}

void TWinControl::Repaint() {
    Invalidate();
    // update() only schedules a paint, whereas repaint() paints before it returns.
    if (widget_ && widget_->isVisible()) widget_->repaint();
}

TCanvas& TWinControl::Canvas() {
    if (host_) {
        canvas_.Attach(&host_->Buffer());
        // The caller draws after this returns, so the area it will touch is unknown and the whole
        // rectangle is passed.
        if (!host_->Rendering()) host_->ShowArea(host_->rect());
    }
    return canvas_;
}

bool TWinControl::Focused() const { return widget_ && widget_->hasFocus(); }

void TWinControl::SetFocus() {
    if (widget_) widget_->setFocus();
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
    // The last child in the list is painted last, so the first match from the end is the one on
    // top.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (c->Visible() && (allowDisabled || c->Enabled()) && c->BoundsRect().Contains(p)) return c;
    }
    return nullptr;
}

void TWinControl::InvalidateArea(const TRect& area) {
    if (host_) host_->MarkDirty(QRect(area.Left, area.Top, area.Width(), area.Height()));
}

// Works for hosts only, as it needs host_'s buffer. The clip is in this control's coordinates,
// like the child's BoundsRect, not in the child's own.
void TWinControl::PaintChild(TGraphicControl* control, const TRect& clip) {
    QImage& buffer = host_->Buffer();
    control->canvas_.Attach(&buffer, {control->Left(), control->Top()}, clip);
    control->painting_ = true;
    // Clears painting_ even when Paint throws.
    struct Done {
        bool& painting;
        ~Done() { painting = false; }
    } done{control->painting_};
    control->Paint();
}

void TWinControl::RepaintChild(TGraphicControl* control) {
    const TRect area = control->BoundsRect();
    PaintChild(control, area);
    // What lies above it is painted again over its area, so painting at once
    // keeps the z-order.
    auto it = std::find(controls_.begin(), controls_.end(), control);
    // The search runs after Paint, so a control that is no longer in the list ends the work here.
    if (it == controls_.end()) return;
    for (++it; it != controls_.end(); ++it) {
        TControl* above = *it;
        if (!above->Visible() || above->IsWindowed()) continue;
        // With a repainted area of (10,10,60,60) and a control above at (40,40,100,100), only
        // (40,40,60,60) is painted again.
        const TRect overlap = above->BoundsRect().Intersect(area);
        if (!overlap.IsEmpty()) PaintChild(static_cast<TGraphicControl*>(above), overlap);
    }
}

void TWinControl::RenderBuffer() {
    QImage& buffer = host_->Buffer();
    // The whole buffer is rebuilt from back to front: background, the control's own face, then the
    // windowless children in list order. Windowed children have widgets of their own.
    buffer.fill(ColorToPixel(Color()));
    canvas_.Attach(&buffer);
    PaintWindow(canvas_);
    for (TControl* c : controls_)
        if (c->Visible() && !c->IsWindowed()) PaintChild(static_cast<TGraphicControl*>(c), c->BoundsRect());
}

}  // namespace qor
