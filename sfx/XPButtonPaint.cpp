#include "sfx/XPButtonPaint.h"

#include "controls/ButtonLayout.h"

namespace qor {

namespace {

// The outline runs one pixel in from every side of the control, and each
// corner is cut by a diagonal two pixels long.
constexpr int kOutlineInset = 1;
constexpr int kCornerCut = 2;
// Top line, outline and bottom line take six of the control's rows; the
// gradient fills the rest.
constexpr int kFrameRows = 6;
// Space between the glyph's half and the caption.
constexpr int kGlyphGap = 4;

// The outline's pixel columns and rows, all four included.
struct OutlineEdges {
    OutlineEdges(int width, int height)
        : left(kOutlineInset), top(kOutlineInset), right(width - 1 - kOutlineInset),
          bottom(height - 1 - kOutlineInset) {}
    int left, top, right, bottom;
};

void DrawOutline(TCanvas& canvas, const OutlineEdges& e) {
    constexpr int c = kCornerCut;
    canvas.Polyline({{e.left, e.bottom - c},
                     {e.left, e.top + c},
                     {e.left + c, e.top},
                     {e.right - c, e.top},
                     {e.right, e.top + c},
                     {e.right, e.bottom - c},
                     {e.right - c, e.bottom},
                     {e.left + c, e.bottom},
                     {e.left, e.bottom - c}});
}

// A horizontal line from x0 up to, not including, x1.
void HorizontalLine(TCanvas& canvas, int x0, int x1, int y) {
    canvas.MoveTo(x0, y);
    canvas.LineTo(x1, y);
}

// The face inside the outline: a top line between the upper corners, the
// gradient rows from side to side, and a bottom line between the lower corners.
void PaintFace(TCanvas& canvas, const OutlineEdges& e, TColor top, const TXPGradient& gradient, int rows) {
    canvas.Pen.Color = top;
    HorizontalLine(canvas, e.left + kCornerCut, e.right - 1, e.top + 1);
    for (int i = 0; i < rows; ++i) {
        canvas.Pen.Color = gradient.Row(i, rows);
        HorizontalLine(canvas, e.left + 1, e.right, e.top + kCornerCut + i);
    }
    // The bottom line keeps the pen of the last row, or of the top line on a
    // button too low for rows.
    HorizontalLine(canvas, e.left + kCornerCut, e.right - 1, e.bottom - 1);
}

enum class GlyphPlace { None, Left, Top };

// shift is 1 while pressed: caption and glyph move one pixel right and down.
TGlyphCaption PlaceContent(TExtent button, TExtent text, TExtent glyph, GlyphPlace where, int shift) {
    switch (where) {
        case GlyphPlace::Left: return GlyphLeftOfCaption(button, text, glyph, 0, kGlyphGap, shift);
        case GlyphPlace::Top: return GlyphAboveCaption(button, text, glyph, kGlyphGap, shift);
        case GlyphPlace::None: break;
    }
    return {{}, CentredIn(button, text, shift)};
}

}  // namespace

TColor TXPGradient::Row(int i, int n) const {
    return RGB(BaseR + StepR * i / n, BaseG + StepG * i / n, BaseB + StepB * i / n);
}

TXPButtonBase::TXPButtonBase(TComponent* owner, const TXPColors& colors, std::uint8_t glyphTopLayout)
    : TGraphicControl(owner), colors_(colors), glyphTopLayout_(glyphTopLayout) {}

void TXPButtonBase::SetFDown(bool value) {
    down_ = Radio && value;
    Invalidate();
}

void TXPButtonBase::SetFFlat(bool value) {
    flat_ = value;
    Invalidate();
}

void TXPButtonBase::SetCaption(const std::string& value) {
    TGraphicControl::SetCaption(value);
    Invalidate();
}

void TXPButtonBase::SetFGlyph(const TBitmap& value) {
    glyph_ = value;
    Invalidate();
}

void TXPButtonBase::StoreLayout(std::uint8_t value) {
    layout_ = value;
    Invalidate();
}

void TXPButtonBase::SetPrFont(const TFont& value) {
    pressedFont_ = value;
    Invalidate();
}

void TXPButtonBase::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case CM_MOUSEENTER: CMMouseEnter(message); return;
        case CM_MOUSELEAVE: CMMouseLeave(message); return;
        default: TGraphicControl::Dispatch(message);
    }
}

void TXPButtonBase::CMMouseEnter(TMessage&) {
    if (!flat_) return;
    frameHidden_ = false;
    Invalidate();
}

void TXPButtonBase::CMMouseLeave(TMessage&) {
    if (!flat_ || down_) return;
    frameHidden_ = true;
    Invalidate();
}

void TXPButtonBase::MouseDown(TMouseButton, TShiftState, int, int) {
    pressed_ = true;
    Invalidate();
}

void TXPButtonBase::MouseUp(TMouseButton, TShiftState, int, int) {
    pressed_ = false;
    if (Radio) SetFDown(!down_);
    Invalidate();
}

TColor TXPButtonBase::OutlineColor() const {
    if (!down_) return colors_.Outline;
    return pressed_ ? colors_.OutlinePressedDown : colors_.OutlineLatched;
}

void TXPButtonBase::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush.Style = bsSolid;  // the caption leaves it clear
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    if (!frameHidden_) PaintFrame(canvas);
    PaintCaptionAndGlyph(canvas);
}

void TXPButtonBase::PaintFrame(TCanvas& canvas) const {
    const OutlineEdges edges(Width(), Height());
    canvas.Pen.Color = OutlineColor();
    DrawOutline(canvas, edges);
    if (down_ && !pressed_) {
        // A latched button has a plain white face.
        canvas.Brush.Color = clWhite;
        canvas.FloodFill(edges.left + kCornerCut, edges.top + kCornerCut, colors_.OutlineLatched, fsBorder);
        return;
    }
    const int rows = Height() - kFrameRows;
    if (pressed_)
        PaintFace(canvas, edges, colors_.PressedTop, colors_.Pressed, rows);
    else
        PaintFace(canvas, edges, colors_.NormalTop, colors_.Normal, rows);
}

void TXPButtonBase::PaintCaptionAndGlyph(TCanvas& canvas) const {
    canvas.Font = pressed_ ? pressedFont_ : Font();
    const std::string& caption = Caption();
    const TExtent text{canvas.TextWidth(caption), canvas.TextHeight(caption)};
    const GlyphPlace where = glyph_.Empty()                ? GlyphPlace::None
                             : layout_ == glyphTopLayout_ ? GlyphPlace::Top
                                                          : GlyphPlace::Left;
    const TGlyphCaption place =
        PlaceContent({Width(), Height()}, text, {glyph_.Width(), glyph_.Height()}, where, pressed_ ? 1 : 0);
    if (where != GlyphPlace::None) {
        // ANDed into the face: white glyph pixels leave it as it is.
        canvas.CopyMode = SRCAND;
        canvas.Draw(place.Glyph.X, place.Glyph.Y, glyph_);
    }
    canvas.Brush.Style = bsClear;
    canvas.TextOut(place.Caption.X, place.Caption.Y, caption);
}

}  // namespace qor
