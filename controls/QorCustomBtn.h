#pragma once
// TQorCustomBtn: a windowless button whose whole look comes from one picture
// and one caption font per state, drawn unscaled at its origin. It can test
// presses against the shape of its normal picture and can latch like a toggle
// button.

#include "controls/QorStateBtn.h"

namespace qor {

// True when (x, y) lies on the bitmap and its pixel differs from the top-left
// one, the background colour of the shape. An empty bitmap is never hit.
bool PointOnImage(int x, int y, const TBitmap& bitmap);

class TQorCustomBtn : public TQorStateBtn {
public:
    explicit TQorCustomBtn(TComponent* owner);
    ~TQorCustomBtn() override;

    TCBState State() const { return ButtonState(); }

    // Accept a press or release only where the normal picture's shape is.
    bool ValidateInBitmap = false;

protected:
    bool HitTest(int x, int y) const override;
    void PaintFace(TCanvas& canvas, TBtnFace face) override;
};


}  // namespace qor
