#include "controls/QorStateBtn.h"

#include "controls/ButtonLayout.h"

namespace qor {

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

TQorStateBtn::TQorStateBtn(TComponent* owner) : TGraphicControl(owner) {}

void TQorStateBtn::StorePicture(TBtnFace face, const TBitmap& value, bool repaint) {
    FImages[face].Assign(value);
    FaceSourceChanged(face);
    if (repaint) Invalidate();
}

void TQorStateBtn::StoreFont(TFont& font, const TFont& value, bool repaint) {
    font.Assign(value);
    if (repaint) Invalidate();
}

void TQorStateBtn::SetNormalImage(const TBitmap& value) { StorePicture(bfNormal, value, Enabled()); }
void TQorStateBtn::SetHoverImage(const TBitmap& value) { StorePicture(bfHover, value, false); }
void TQorStateBtn::SetDownImage(const TBitmap& value) { StorePicture(bfDown, value, FDown && Enabled()); }
void TQorStateBtn::SetPrImage(const TBitmap& value) { StorePicture(bfPressed, value, false); }
void TQorStateBtn::SetDisabledImage(const TBitmap& value) { StorePicture(bfDisabled, value, !Enabled()); }

void TQorStateBtn::SetDownFont(const TFont& value) { StoreFont(FDownFont, value, FDown && Enabled()); }
void TQorStateBtn::SetPrFont(const TFont& value) { StoreFont(FPrFont, value, false); }
void TQorStateBtn::SetHoverFont(const TFont& value) { StoreFont(FHoverFont, value, false); }
void TQorStateBtn::SetDisabledFont(const TFont& value) { StoreFont(FDisabledFont, value, !Enabled()); }

const TFont& TQorStateBtn::FaceFont(TBtnFace face) const {
    switch (face) {
        case bfHover: return FHoverFont;
        case bfPressed: return FPrFont;
        case bfDown: return FDownFont;
        case bfDisabled: return FDisabledFont;
        default: return Font();
    }
}

void TQorStateBtn::SetDown(bool value) {
    const bool old = FDown;
    FDown = RadioButton && value;
    if (FDown != old) Invalidate();
}

void TQorStateBtn::SetTr(bool value) {
    FTransparent = value;
    for (int face = 0; face < kBtnFaceCount; ++face) FaceSourceChanged(TBtnFace(face));
    Invalidate();
}

void TQorStateBtn::SetCaption(const std::string& value) {
    // The library repaints only for a new text; the same text repaints too.
    if (value == Caption())
        Invalidate();
    else
        TGraphicControl::SetCaption(value);
}

void TQorStateBtn::Dispatch(TMessage& message) {
    switch (message.Msg) {
        // The enter notification is the button's alone: it forwards nothing.
        case CM_MOUSEENTER: CMMouseEnter(message); break;
        case CM_MOUSELEAVE: CMMouseLeave(message); break;
        default: TGraphicControl::Dispatch(message); break;
    }
}

void TQorStateBtn::CMMouseEnter(TMessage&) {
    if (!Enabled() || !EnableHover) return;
    FState = StateOnEnter(Latched(), FHeld);
    Invalidate();
}

void TQorStateBtn::CMMouseLeave(TMessage& message) {
    if (Enabled() && EnableHover) {
        FState = StateOnLeave(Latched(), FHeld);
        Invalidate();
    }
    // OnMouseLeave on every leave, also when disabled or without hover.
    TGraphicControl::Dispatch(message);
}

bool TQorStateBtn::Accepts(TMouseButton button, int x, int y) const {
    return button == mbLeft && Enabled() && HitTest(x, y);
}

void TQorStateBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (Accepts(button, x, y)) {
        FState = cbDown;
        FHeld = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TQorStateBtn::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The release is not checked against the bounds: the library hands it to
    // the control that got the press, wherever the pointer is now.
    if (Accepts(button, x, y)) {
        FState = cbHover;  // also without EnableHover: the next press resets it
        FHeld = false;
        if (RadioButton) FDown = !FDown;
        Invalidate();
        if (OnClick) OnClick(this);
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TQorStateBtn::Press() {
    if (!Enabled()) return;
    if (RadioButton) SetDown(!FDown);
    if (OnClick) OnClick(this);
}

void TQorStateBtn::Paint() {
    TCanvas& canvas = Canvas();
    const TBtnFace face = Face();
    // Nothing is taken over from whatever painted on this canvas last.
    canvas.CopyMode = cmSrcCopy;
    PaintFace(canvas, face);
    canvas.Brush.Style = bsClear;
    canvas.Font.Assign(FaceFont(face));
    PaintContent(canvas);
    if (OnPaint) OnPaint(this);
}

void TQorStateBtn::PaintContent(TCanvas& canvas) {
    const std::string& caption = Caption();
    const TExtent text{canvas.TextWidth(caption), canvas.TextHeight(caption)};
    const TPoint at = CentredIn({Width(), Height()}, text, PressShift());
    canvas.TextOut(at.X, at.Y, caption);
}

}  // namespace qor
