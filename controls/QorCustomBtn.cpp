#include "controls/QorCustomBtn.h"

namespace qor {

namespace {

// A pressed button moves its caption this far right and down.
constexpr int kPressedShift = 1;

}  // namespace

bool PointOnImage(int x, int y, const TBitmap& bitmap) {
    if (bitmap.Empty()) return false;
    if (x < 0 || x >= bitmap.Width() || y < 0 || y >= bitmap.Height()) return false;
    return bitmap.Pixel(x, y) != bitmap.Pixel(0, 0);
}

TCBState StateOnEnter(bool latched, bool held) {
    if (latched) return cbFlat;
    // Pressed here, dragged out and back: still pressed.
    return held ? cbDown : cbHover;
}

TCBState StateOnLeave(bool latched, bool held) {
    if (latched) return cbFlat;
    // Pressed here and dragged out: the button shows hover until the release.
    return held ? cbHover : cbFlat;
}

TBtnFace ChooseFace(bool enabled, bool latched, TCBState state) {
    if (!enabled) return bfDisabled;
    // A latched button shows its down face, or the pressed one while held.
    if (latched) return state == cbDown ? bfPressed : bfDown;
    switch (state) {
        case cbHover: return bfHover;
        case cbDown: return bfPressed;
        default: return bfNormal;
    }
}

TQorCustomBtn::TQorCustomBtn(TComponent* owner) : TGraphicControl(owner) {}

TQorCustomBtn::~TQorCustomBtn() = default;

void TQorCustomBtn::SetNormalImage(const TBitmap& value) {
    FNormalImage.Assign(value);
    if (Enabled()) Invalidate();
}

void TQorCustomBtn::SetHoverImage(const TBitmap& value) { FHoverImage.Assign(value); }

void TQorCustomBtn::SetDownImage(const TBitmap& value) {
    FDownImage.Assign(value);
    if (FDown && Enabled()) Invalidate();
}

void TQorCustomBtn::SetPrImage(const TBitmap& value) { FPrImage.Assign(value); }

void TQorCustomBtn::SetDisabledImage(const TBitmap& value) {
    FDisabledImage.Assign(value);
    if (!Enabled()) Invalidate();
}

void TQorCustomBtn::SetDownFont(const TFont& value) {
    FDownFont.Assign(value);
    if (FDown && Enabled()) Invalidate();
}

void TQorCustomBtn::SetPrFont(const TFont& value) { FPrFont.Assign(value); }

void TQorCustomBtn::SetHoverFont(const TFont& value) { FHoverFont.Assign(value); }

void TQorCustomBtn::SetDisabledFont(const TFont& value) {
    FDisabledFont.Assign(value);
    if (!Enabled()) Invalidate();
}

void TQorCustomBtn::SetDown(bool value) {
    const bool old = FDown;
    // Only a radio button latches.
    FDown = RadioButton && value;
    if (FDown != old) Invalidate();
}

void TQorCustomBtn::SetTr(bool value) {
    FTransparent = value;
    Invalidate();
}

void TQorCustomBtn::SetCaption(const std::string& value) {
    FCaption = value;
    Invalidate();
}

void TQorCustomBtn::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case CM_MOUSEENTER: CMMouseEnter(message); break;
        case CM_MOUSELEAVE: CMMouseLeave(message); break;
        default: TGraphicControl::Dispatch(message); break;
    }
}

void TQorCustomBtn::CMMouseEnter(TMessage&) {
    if (!Enabled() || !EnableHover) return;
    FState = StateOnEnter(Latched(), FHeld);
    Invalidate();
}

void TQorCustomBtn::CMMouseLeave(TMessage&) {
    if (Enabled() && EnableHover) {
        FState = StateOnLeave(Latched(), FHeld);
        Invalidate();
    }
    if (OnMouseLeave) OnMouseLeave(this);
}

bool TQorCustomBtn::Accepts(TMouseButton button, int x, int y) const {
    if (button != mbLeft || !Enabled()) return false;
    return !ValidateInBitmap || PointOnImage(x, y, FNormalImage);
}

void TQorCustomBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (Accepts(button, x, y)) {
        FState = cbDown;
        FHeld = true;
        Invalidate();
    }
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TQorCustomBtn::MouseMove(TShiftState shift, int x, int y) {
    // Hover comes from the enter and leave notifications, not from moves.
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TQorCustomBtn::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The release is not checked against the bounds: the library hands it to
    // the control that got the press, wherever the pointer is now.
    if (Accepts(button, x, y)) {
        FState = cbHover;  // also without EnableHover: the next press resets it
        FHeld = false;
        if (RadioButton) FDown = !FDown;
        Invalidate();
        if (OnClick) OnClick(this);
    }
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TQorCustomBtn::Paint() {
    const TBtnFace face = ChooseFace(Enabled(), Latched(), FState);
    const TBitmap* picture = &FNormalImage;
    const TFont* font = &Font();
    switch (face) {
        case bfNormal: break;
        case bfHover: picture = &FHoverImage, font = &FHoverFont; break;
        case bfPressed: picture = &FPrImage, font = &FPrFont; break;
        case bfDown: picture = &FDownImage, font = &FDownFont; break;
        case bfDisabled: picture = &FDisabledImage, font = &FDisabledFont; break;
    }

    TCanvas& canvas = Canvas();
    if (!picture->Empty()) {
        if (FTransparent || picture->Transparent) {
            // Keyed by our own rule (top-left pixel) or not at all, whatever
            // transparency the assigned picture brought along.
            TBitmap copy(*picture);
            copy.Transparent = FTransparent;
            if (FTransparent) copy.SetTransparentColor(copy.Pixel(0, 0));
            canvas.Draw(0, 0, copy);
        } else {
            canvas.Draw(0, 0, *picture);
        }
    }

    canvas.Brush.Style = bsClear;
    canvas.Font.Assign(*font);
    const int shift = FState == cbDown ? kPressedShift : 0;
    const int x = Width() / 2 - canvas.TextWidth(FCaption) / 2 + shift;
    const int y = Height() / 2 - canvas.TextHeight(FCaption) / 2 + shift;
    canvas.TextOut(x, y, FCaption);

    if (OnPaint) OnPaint(this);
}

}  // namespace qor
