/*
 * Carries ownership, placement, inherited looks and windowless painting for controls. A control
 * has two separate links: its owner deletes it, its parent shows it, and destruction undoes both.
 * Changes travel upward: Invalidate marks the parent's area, TellHost informs the parent's host
 * widget, and Changed follows a new colour, font or caption. A windowless control draws through
 * Canvas into the host's buffer, while mouse and key input arrives in virtual methods that fire
 * the matching events.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/Accessible.h"
#include "platform/ui/HostWidget.h"
#include "platform/ui/WinControl.h"

namespace qor {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_) std::erase(owner_->components_, this);
}

void TComponent::DestroyComponents() {
    // The list is read afresh on each turn, so a destructor that deletes a sibling merely shortens
    // it. Each component is unlinked before its deletion; otherwise its own destructor would reach
    // back into this list.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
    ForgetMouseControl(this);
    ForgetAccessible(this);
    if (parent_) parent_->RemoveControl(this);
}

// The old area must be invalidated while parent_ still names the old parent. The new parent is
// stored before TellHost and Changed, because both work through parent_, and colour or font may
// now be inherited from elsewhere. With nullptr the control is only detached.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        Invalidate();
        parent_->RemoveControl(this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->InsertControl(this);
        TellHost();
        Changed();
    }
}

void TControl::TellHost() {
    if (parent_ && parent_->host_) parent_->host_->ChildChanged(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes are stored as 0, so a width of -5 gives an empty control.
    TRect next = Bounds(left, top, std::max(0, width), std::max(0, height));
    if (next == bounds_) return;
    // Invalidate uses the current bounds, so the first call covers the place being left and the
    // second the new place.
    Invalidate();
    bounds_ = next;
    Invalidate();
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // Goes to the parent directly because Invalidate skips a hidden control; when hiding, the old
    // picture would otherwise stay on the parent.
    if (parent_) parent_->InvalidateArea(bounds_);
    TellHost();
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Sent after enabled_ is stored, so a Dispatch override already sees the new state.
    Perform(CM_ENABLEDCHANGED);
    Invalidate();
    TellHost();
}

void TControl::SetAlign(TAlign align) {
    align_ = align;
    if (parent_) parent_->AlignControls(parent_->Width(), parent_->Height());
}

TColor TControl::Color() const {
    // Recurses up the parents until one has its own colour. A control without a parent uses its
    // own even when set to inherit.
    return parentColor_ && parent_ ? parent_->Color() : color_;
}

void TControl::SetColor(TColor color) {
    color_ = color;
    parentColor_ = false;
    Changed();
}

void TControl::SetParentColor(bool value) {
    parentColor_ = value;
    Changed();
}

const TFont& TControl::Font() const {
    return parentFont_ && parent_ ? parent_->Font() : font_;
}

void TControl::SetFont(const TFont& font) {
    font_ = font;
    parentFont_ = false;
    Changed();
}

void TControl::SetParentFont(bool value) {
    // Takes over the font in effect, so the look stays the same when inheriting ends. This must
    // run while parentFont_ still has its old value, since Font() depends on it.
    if (!value) font_ = Font();
    parentFont_ = value;
    Changed();
}

void TControl::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed();
}

void TControl::Invalidate() {
    if (parent_ && visible_) parent_->InvalidateArea(bounds_);
}

void TControl::Repaint() { Invalidate(); }

void TControl::Dispatch(TMessage& message) {
    if (message.Msg == CM_MOUSEENTER && OnMouseEnter) OnMouseEnter(this);
    if (message.Msg == CM_MOUSELEAVE && OnMouseLeave) OnMouseLeave(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::KeyDown(unsigned& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) { SetParentColor(true); }

// Without a host the canvas is detached before it is returned. Otherwise the origin is the
// control's corner: for a control at (20, 10), drawing at (0, 0) lands on buffer pixel (20, 10).
TCanvas& TGraphicControl::Canvas() {
    TWinControl* parent = Parent();
    if (!parent || !parent->host_) {
        canvas_.Detach();
        return canvas_;
    }
    // Within a paint the parent has set the canvas up, cut to what it paints.
    if (painting_) return canvas_;
    HostWidget* host = parent->host_;
    QImage& buffer = host->Buffer();
    canvas_.Attach(&buffer, {Left(), Top()}, BoundsRect());
    if (!host->Rendering()) host->ShowArea(QRect(Left(), Top(), Width(), Height()));
    return canvas_;
}

void TGraphicControl::Repaint() {
    TWinControl* parent = Parent();
    if (!parent || !parent->host_ || !Showing()) return;
    parent->RepaintChild(this);
    parent->host_->ShowArea(QRect(Left(), Top(), Width(), Height()));
}

void TGraphicControl::SetTabStop(bool value) {
    if (value == tabStop_) return;
    tabStop_ = value;
    TellHost();
}

bool TGraphicControl::CanFocus() const {
    if (!tabStop_) return false;
    // One hidden or disabled parent is enough to refuse the focus.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

bool TGraphicControl::Focused() const {
    const TWinControl* parent = Parent();
    return parent && parent->host_ && parent->host_->hasFocus() && parent->host_->FocusedControl() == this;
}

void TGraphicControl::SetFocus() {
    TWinControl* parent = Parent();
    if (parent && parent->host_ && CanFocus()) parent->host_->FocusControl(this);
}

void TGraphicControl::KeyDown(unsigned& key, TShiftState shift) {
    // Shift alone still counts as plain: ssShift is 1 and the mask is 2 | 4 = 6, so the result is
    // 0. With Ctrl it is 4, and the key goes on to OnKeyDown.
    const bool plain = !(shift & (ssAlt | ssCtrl));
    if (plain && (key == VK_SPACE || key == VK_RETURN) && CanFocus()) {
        // Cleared before Press so the key already counts as used; no member is touched once Press
        // returns.
        key = 0;
        Press();
        return;
    }
    TControl::KeyDown(key, shift);
}

}  // namespace qor
