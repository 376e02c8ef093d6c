/*
 * Resizes one aligned sibling while the mouse drags. The press finds that control and records the
 * pointer position, its size and the largest size it may reach; each move works from these start
 * values, not from the previous move; the release ends the drag and raises OnMoved if the size
 * changed. Outside a drag dragged_ is null, and moves and releases then do nothing more than the
 * base class does.
 */
#include "platform/ui/Splitter.h"

#include <algorithm>
#include <climits>

#include "platform/ui/WinControl.h"

namespace qor {

namespace {

constexpr int kDefaultThickness = 3;

int Extent(const TControl* c, bool vertical) { return vertical ? c->Width() : c->Height(); }

}  // namespace

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, kDefaultThickness, 100);
    SetAlign(alLeft);
}

void TSplitter::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush.Color = Color();
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
}

TControl* TSplitter::Resized() const {
    if (!Parent()) return nullptr;
    const TRect me = BoundsRect();
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* c = Parent()->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        const TRect r = c->BoundsRect();
        const bool touches = (Align() == alLeft && r.Right == me.Left) || (Align() == alRight && r.Left == me.Right) ||
                             (Align() == alTop && r.Bottom == me.Top) || (Align() == alBottom && r.Top == me.Bottom);
        if (touches) return c;
    }
    return nullptr;
}

// Needs a parent, which MouseDown ensures by calling it only after Resized has found a sibling. A
// left-aligned splitter ending at 103 in a parent 400 wide starts with 297; a far neighbour 200
// wide with MinSize 30 cuts that to 170.
int TSplitter::Room() const {
    const TRect me = BoundsRect();
    const bool vertical = Vertical();
    // Without a neighbour on the far side the parent's edge stops the drag.
    int room = INT_MAX;
    switch (Align()) {
        case alLeft: room = Parent()->Width() - me.Right; break;
        case alRight: room = me.Left; break;
        case alTop: room = Parent()->Height() - me.Bottom; break;
        default: room = me.Top; break;
    }
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        const TControl* c = Parent()->Controls(i);
        if (c == this || !c->Visible() || c->Align() == alNone) continue;
        const TRect r = c->BoundsRect();
        const bool farSide = (Align() == alLeft && r.Left == me.Right) || (Align() == alRight && r.Right == me.Left) ||
                             (Align() == alTop && r.Top == me.Bottom) || (Align() == alBottom && r.Bottom == me.Top);
        if (farSide) room = std::min(room, Extent(c, vertical) - MinSize);
    }
    return std::max(0, room);
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || Align() == alNone || Align() == alClient) return;
    dragged_ = Resized();
    if (!dragged_) return;
    // Measured in the parent's coordinates because the bar itself moves during the drag, and a
    // position relative to it would shift too.
    startPos_ = AxisPos(x, y);
    startSize_ = Extent(dragged_, Vertical());
    maxSize_ = startSize_ + Room();
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!dragged_) return;
    // Dragging towards the resized control makes it smaller.
    const int delta = AxisPos(x, y) - startPos_;
    const bool grows = Align() == alLeft || Align() == alTop;
    // From a size of 100, moving 40 to the right gives 140 for a left-aligned control and 60 for a
    // right-aligned one.
    ResizeTo(startSize_ + (grows ? delta : -delta));
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || !dragged_) return;
    const bool moved = Extent(dragged_, Vertical()) != startSize_;
    // Cleared before the handler runs, so OnMoved finds the drag already over.
    dragged_ = nullptr;
    if (moved && OnMoved) OnMoved(this);
}

void TSplitter::ResizeTo(int size) {
    // Both limits take in the starting size, so a control that began at 20 with MinSize 30 does
    // not jump at the first move, and the lower limit cannot exceed the upper one, which
    // std::clamp requires.
    size = std::clamp(size, std::min(MinSize, startSize_), std::max(maxSize_, startSize_));
    if (Vertical())
        dragged_->SetWidth(size);
    else
        dragged_->SetHeight(size);
    // Re-applying the alignment lays the parent out again around the new size.
    dragged_->SetAlign(dragged_->Align());
}

}  // namespace qor
