#pragma once
// TXPButtonBase: the light XP push button drawn by code. TXPButton and
// TXPButton2 are this one button with other colours and with the opposite
// numbering of the glyph layout, so fields, mouse handling and paint live here.

#include <cstdint>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Control.h"

namespace qor {

// Row i of n has each channel at Base + (Step * i) div n, so a negative step
// darkens the face downwards and a positive one lightens it.
struct TXPGradient {
    int BaseR, BaseG, BaseB;
    int StepR, StepG, StepB;

    TColor Row(int i, int n) const;
};

struct TXPColors {
    TColor Outline;             // not Down
    TColor OutlinePressedDown;  // Down and pressed
    TColor OutlineLatched;      // Down and not pressed: also the border the white fill stops at
    TColor NormalTop;
    TXPGradient Normal;
    TColor PressedTop;
    TXPGradient Pressed;
};

class TXPButtonBase : public TGraphicControl {
public:
    bool Down() const { return down_; }
    // Only a radio button can latch; any other stores false.
    void SetFDown(bool value);
    // A plain store: writing it repaints nothing.
    bool Radio = false;
    bool Flat() const { return flat_; }
    // Leaves the frame as it is: a hidden frame comes back only when the
    // pointer enters a flat button.
    void SetFFlat(bool value);

    // Not published; readable for whoever needs to know what is drawn.
    bool Pressed() const { return pressed_; }
    bool FrameHidden() const { return frameHidden_; }

    // Every write repaints, even of the same text.
    void SetCaption(const std::string& value) override;
    const TBitmap& Glyph() const { return glyph_; }
    void SetFGlyph(const TBitmap& value);
    const TFont& PressedFont() const { return pressedFont_; }
    void SetPrFont(const TFont& value);

    void Dispatch(TMessage& message) override;
    void Paint() override;
    // Any mouse button presses and releases the button; no mouse events reach
    // the owner. OnClick comes from the library's click, a left press released
    // over the button.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    // glyphTopLayout: the layout value that puts the glyph above the caption;
    // every other value puts it on the left.
    TXPButtonBase(TComponent* owner, const TXPColors& colors, std::uint8_t glyphTopLayout);

    std::uint8_t LayoutValue() const { return layout_; }
    void StoreLayout(std::uint8_t value);

    void CMMouseEnter(TMessage& message);
    void CMMouseLeave(TMessage& message);

private:
    TColor OutlineColor() const;
    void PaintFrame(TCanvas& canvas) const;
    void PaintCaptionAndGlyph(TCanvas& canvas) const;

    const TXPColors& colors_;
    const std::uint8_t glyphTopLayout_;

    bool down_ = false;
    bool flat_ = false;
    bool pressed_ = false;
    bool frameHidden_ = false;
    TBitmap glyph_;
    std::uint8_t layout_ = 0;
    TFont pressedFont_;
};

}  // namespace qor
