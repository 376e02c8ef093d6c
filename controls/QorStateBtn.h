#pragma once
// TQorStateBtn: what the state-picture buttons share. Five pictures and four
// caption fonts, one per face; hover from the pointer notifications; press,
// release, latch (RadioButton + Down) and the state table. A button made on it
// decides only where a press counts (HitTest) and how a face and the content
// are drawn (PaintFace, PaintContent). Moves are only forwarded: hover comes
// from the enter and leave notifications.

#include <cstdint>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Control.h"

namespace qor {

enum TCBState : std::uint8_t { cbFlat, cbHover, cbDown };

// The state table: "latched" is RadioButton and Down together; "held" means
// the left button went down on the control and has not been released.
TCBState StateOnEnter(bool latched, bool held);
TCBState StateOnLeave(bool latched, bool held);

enum TBtnFace : std::uint8_t { bfNormal, bfHover, bfPressed, bfDown, bfDisabled };
constexpr int kBtnFaceCount = 5;
TBtnFace ChooseFace(bool enabled, bool latched, TCBState state);

class TQorStateBtn : public TGraphicControl {
public:
    const TBitmap& NormalImage() const { return FImages[bfNormal]; }
    const TBitmap& HoverImage() const { return FImages[bfHover]; }
    const TBitmap& DownImage() const { return FImages[bfDown]; }
    const TBitmap& PressedImage() const { return FImages[bfPressed]; }
    const TBitmap& DisabledImage() const { return FImages[bfDisabled]; }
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
    // Only a radio button latches; repaints only when the stored value changed.
    void SetDown(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTr(bool value);

    // Every write repaints, even of the same text.
    void SetCaption(const std::string& value) override;

    // Plain settings: writing them repaints nothing.
    bool EnableHover = false;
    bool RadioButton = false;

    // Called after every paint; the handler may draw on.
    TNotifyEvent OnPaint;

    void Dispatch(TMessage& message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The library's click (a left release over the control) is not used: the
    // button clicks from its own MouseUp, wherever the release lands.
    void Click() override {}
    // A key on the focused button or assistive technology's press: what a
    // click does, without the pointer's states.
    void Press() override;
    TPressState PressState() const override { return {true, FHeld, RadioButton, Latched()}; }

protected:
    explicit TQorStateBtn(TComponent* owner);

    TCBState ButtonState() const { return FState; }
    // The left button went down here and has not been released (not published).
    bool Held() const { return FHeld; }
    TBtnFace Face() const { return ChooseFace(Enabled(), Latched(), FState); }
    const TBitmap& FacePicture(TBtnFace face) const { return FImages[face]; }
    const TFont& FaceFont(TBtnFace face) const;
    // The pressed offset of caption and glyph.
    int PressShift() const { return FState == cbDown ? 1 : 0; }

    void CMMouseEnter(TMessage& message);
    void CMMouseLeave(TMessage& message);

    // Where a left press or release counts.
    virtual bool HitTest(int x, int y) const = 0;
    // Draws the chosen face (its picture may be empty).
    virtual void PaintFace(TCanvas& canvas, TBtnFace face) = 0;
    // Draws caption (and glyph) with the face's font already on the canvas and
    // the brush clear; by default the caption centred.
    virtual void PaintContent(TCanvas& canvas);
    // A picture or Transparent was written: derived faces are out of date.
    virtual void FaceSourceChanged(TBtnFace) {}

private:
    bool Latched() const { return RadioButton && FDown; }
    bool Accepts(TMouseButton button, int x, int y) const;
    void StorePicture(TBtnFace face, const TBitmap& value, bool repaint);
    void StoreFont(TFont& font, const TFont& value, bool repaint);

    TBitmap FImages[kBtnFaceCount];
    TFont FDownFont;
    TFont FPrFont;
    TFont FHoverFont;
    TFont FDisabledFont;
    bool FDown = false;
    bool FHeld = false;
    bool FTransparent = false;
    TCBState FState = cbFlat;
};

}  // namespace qor
