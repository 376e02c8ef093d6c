#pragma once
// TQorCustomCheck: a windowless check box drawn from six pictures (unchecked
// and checked, each normal, hover and pressed) with the caption right of the
// picture. Every completed click, by any button, toggles it and fires OnChange.

#include <cstdint>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/Control.h"

namespace qor {

enum TCheckLook : std::uint8_t { clkNormal, clkHover, clkDown };

class TQorCustomCheck : public TGraphicControl {
public:
    explicit TQorCustomCheck(TComponent* owner);
    ~TQorCustomCheck() override;

    const TBitmap& NCNormal() const { return FNCNormal; }
    const TBitmap& NCHover() const { return FNCHover; }
    const TBitmap& NCDown() const { return FNCDown; }
    const TBitmap& CNormal() const { return FCNormal; }
    const TBitmap& CHover() const { return FCHover; }
    const TBitmap& CDown() const { return FCDown; }
    // The normal pictures repaint when they are the ones shown by Checked.
    void SetNCN(const TBitmap& value);
    void SetCN(const TBitmap& value);
    void SetNCO(const TBitmap& value);
    void SetNCD(const TBitmap& value);
    void SetCO(const TBitmap& value);
    void SetCD(const TBitmap& value);

    bool Checked() const { return FChecked; }
    // Repaints; OnChange is only for the user's clicks.
    void SetChecked(bool value);
    // Every write repaints, even of the same text.
    void SetCaption(const std::string& value) override;

    TCheckLook Look() const { return FLook; }

    // Called after each toggle by the mouse.
    TNotifyEvent OnChange;

    void Dispatch(TMessage& message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    void CMMouseEnter(TMessage& message);
    void CMMouseLeave(TMessage& message);

private:
    const TBitmap& ShownPicture() const;
    void SetLook(TCheckLook look);

    TBitmap FNCNormal;
    TBitmap FNCHover;
    TBitmap FNCDown;
    TBitmap FCNormal;
    TBitmap FCHover;
    TBitmap FCDown;
    bool FChecked = false;
    TCheckLook FLook = clkNormal;
};

}  // namespace qor
