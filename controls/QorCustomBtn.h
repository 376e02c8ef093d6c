#pragma once
// TQorCustomBtn: a windowless button whose whole look comes from
// one picture and one caption font per state. It can test presses against the
// shape of its normal picture and can latch like a toggle button.

#include <cstdint>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Control.h"

namespace qor {

enum TCBState : std::uint8_t { cbFlat, cbHover, cbDown };

// True when (x, y) lies on the bitmap and its pixel differs from the top-left
// one, the background colour of the shape. An empty bitmap is never hit.
bool PointOnImage(int x, int y, const TBitmap& bitmap);

// The state machine and the face choice, kept apart from the control so that
// the XP bitmap button (its states have the same values) can use them.
// "latched" is RadioButton and Down together.
TCBState StateOnEnter(bool latched, bool held);
TCBState StateOnLeave(bool latched, bool held);

enum TBtnFace : std::uint8_t { bfNormal, bfHover, bfPressed, bfDown, bfDisabled };
TBtnFace ChooseFace(bool enabled, bool latched, TCBState state);

class TQorCustomBtn : public TGraphicControl {
public:
    explicit TQorCustomBtn(TComponent* owner);
    ~TQorCustomBtn() override;

    const TBitmap& NormalImage() const { return FNormalImage; }
    const TBitmap& HoverImage() const { return FHoverImage; }
    const TBitmap& DownImage() const { return FDownImage; }
    const TBitmap& PressedImage() const { return FPrImage; }
    const TBitmap& DisabledImage() const { return FDisabledImage; }
    void SetNormalImage(const TBitmap& value);
    void SetHoverImage(const TBitmap& value);
    void SetDownImage(const TBitmap& value);
    void SetPrImage(const TBitmap& value);
    void SetDisabledImage(const TBitmap& value);

    const TFont& DownFont() const { return FDownFont; }
    const TFont& PressedFont() const { return FPrFont; }
    const TFont& HoverFont() const { return FHoverFont; }
    const TFont& DisabledFont() const { return FDisabledFont; }
    void SetDownFont(const TFont& value);
    void SetPrFont(const TFont& value);
    void SetHoverFont(const TFont& value);
    void SetDisabledFont(const TFont& value);

    bool Down() const { return FDown; }
    void SetDown(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTr(bool value);
    TCBState State() const { return FState; }

    // The button's own caption, in place of the base class's: every write
    // repaints, even of the same text.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& value) override;

    // Plain settings: writing them repaints nothing.
    bool EnableHover = false;
    bool RadioButton = false;
    bool ValidateInBitmap = false;

    // The button's own events, in place of the base class's.
    TNotifyEvent OnPaint;
    TNotifyEvent OnClick;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseUp;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;

    void Dispatch(TMessage& message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The library's click (a left release over the control) is not used: the
    // button clicks from its own MouseUp.
    void Click() override {}

protected:
    void CMMouseEnter(TMessage& message);
    // The left button went down here and has not been released (not published).
    bool Held() const { return FHeld; }
    void CMMouseLeave(TMessage& message);

private:
    bool Latched() const { return RadioButton && FDown; }
    bool Accepts(TMouseButton button, int x, int y) const;

    TBitmap FNormalImage;
    TBitmap FHoverImage;
    TBitmap FDownImage;
    TBitmap FPrImage;
    TBitmap FDisabledImage;
    TFont FDownFont;
    TFont FPrFont;
    TFont FHoverFont;
    TFont FDisabledFont;
    bool FDown = false;
    bool FHeld = false;
    bool FTransparent = false;
    TCBState FState = cbFlat;
    std::string FCaption;
};

}  // namespace qor
