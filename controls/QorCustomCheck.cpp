#include "controls/QorCustomCheck.h"

namespace qor {

namespace {

// The caption starts this far right of the picture.
constexpr int kCaptionGap = 4;

}  // namespace

TQorCustomCheck::TQorCustomCheck(TComponent* owner) : TGraphicControl(owner) {}

TQorCustomCheck::~TQorCustomCheck() = default;

void TQorCustomCheck::SetNCN(const TBitmap& value) {
    FNCNormal.Assign(value);
    if (!FChecked) Invalidate();
}

void TQorCustomCheck::SetCN(const TBitmap& value) {
    FCNormal.Assign(value);
    if (FChecked) Invalidate();
}

void TQorCustomCheck::SetNCO(const TBitmap& value) { FNCHover.Assign(value); }
void TQorCustomCheck::SetNCD(const TBitmap& value) { FNCDown.Assign(value); }
void TQorCustomCheck::SetCO(const TBitmap& value) { FCHover.Assign(value); }
void TQorCustomCheck::SetCD(const TBitmap& value) { FCDown.Assign(value); }

void TQorCustomCheck::SetChecked(bool value) {
    FChecked = value;
    Invalidate();
}

void TQorCustomCheck::SetCaption(const std::string& value) {
    // The library repaints only for a new text; the same text repaints too.
    if (value == Caption())
        Invalidate();
    else
        TGraphicControl::SetCaption(value);
}

void TQorCustomCheck::SetLook(TCheckLook look) {
    FLook = look;
    Invalidate();
}

void TQorCustomCheck::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case CM_MOUSEENTER: CMMouseEnter(message); break;
        case CM_MOUSELEAVE: CMMouseLeave(message); break;
        default: TGraphicControl::Dispatch(message); break;
    }
}

void TQorCustomCheck::CMMouseEnter(TMessage&) { SetLook(FLook == clkDown ? clkDown : clkHover); }

void TQorCustomCheck::CMMouseLeave(TMessage&) { SetLook(FLook == clkDown ? clkDown : clkNormal); }

// Any button presses and releases; the library's hooks are not called.
void TQorCustomCheck::MouseDown(TMouseButton, TShiftState, int, int) { SetLook(clkDown); }

void TQorCustomCheck::MouseUp(TMouseButton, TShiftState, int, int) {
    // Wherever the release lands: the library hands it to the control that
    // got the press.
    FChecked = !FChecked;
    SetLook(clkHover);
    if (OnChange) OnChange(this);
}

const TBitmap& TQorCustomCheck::ShownPicture() const {
    switch (FLook) {
        case clkHover: return FChecked ? FCHover : FNCHover;
        case clkDown: return FChecked ? FCDown : FNCDown;
        default: return FChecked ? FCNormal : FNCNormal;
    }
}

void TQorCustomCheck::Paint() {
    TCanvas& canvas = Canvas();
    canvas.CopyMode = cmSrcCopy;
    canvas.Font = Font();
    const std::string& caption = Caption();
    // Placed by the unchecked normal picture's height, whatever is shown.
    const int textHeight = canvas.TextHeight(caption), pictureHeight = FNCNormal.Height();
    int pictureTop = 0, captionTop = 0;
    if (textHeight > pictureHeight)
        pictureTop = textHeight / 2 - pictureHeight / 2;
    else
        captionTop = pictureHeight / 2 - textHeight / 2;
    const TBitmap& picture = ShownPicture();
    canvas.Draw(0, pictureTop, picture);
    canvas.Brush.Style = bsClear;
    canvas.TextOut(picture.Width() + kCaptionGap, captionTop, caption);
}

}  // namespace qor
