#pragma once
// TSplitter: a thin windowless bar between aligned controls. Dragging it
// resizes the control it is aligned against (the one on its aligned side)
// live; the control on the far side takes up the rest through the parent's
// alignment. Neither side shrinks below MinSize.

#include "platform/ui/Control.h"

namespace qor {

class TSplitter : public TGraphicControl {
public:
    // Aligned to the left, 3 pixels wide, as a splitter is when dropped on a form.
    explicit TSplitter(TComponent* owner);

    int MinSize = 30;
    // After a drag that moved it.
    TNotifyEvent OnMoved;

    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool Vertical() const { return Align() == alLeft || Align() == alRight; }
    // Where the pointer is along the drag axis, in the parent's coordinates.
    int AxisPos(int x, int y) const { return Vertical() ? x + Left() : y + Top(); }
    // The control the splitter resizes, or nullptr.
    TControl* Resized() const;
    // How far the far side can give way before it reaches MinSize.
    int Room() const;
    void ResizeTo(int size);

    TControl* dragged_ = nullptr;
    int startPos_ = 0;
    int startSize_ = 0;
    int maxSize_ = 0;
};

}  // namespace qor
