/*
 * Draws a captioned panel, a picture, bevel lines, a filled shape and a box painted by its user.
 * The setters here store a value and invalidate; the drawing happens later, when the parent calls
 * PaintWindow or Paint. The panel's edges go through Frame3D, which narrows the caller's rectangle
 * as it draws, so successive frames nest.
 */
#include "platform/ui/ExtCtrls.h"

namespace qor {

// Draws one ring per pixel of width and leaves rect as the area inside: {0, 0, 10, 10} with width
// 2 becomes {2, 2, 8, 8}. A width of 0 or less draws nothing.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        const TRect r = rect;
        canvas.Pen.Color = topLeft;
        canvas.Polyline({{r.Left, r.Bottom - 1}, {r.Left, r.Top}, {r.Right - 1, r.Top}});
        canvas.Pen.Color = bottomRight;
        // Drawn second, so the top right and bottom left corners take the bottomRight colour.
        canvas.Polyline({{r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left - 1, r.Bottom - 1}});
        rect = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

namespace {

void PaintBevel(TCanvas& canvas, TRect& rect, TBevelCut cut) {
    // Leaves rect untouched, so with no outer bevel the inner one moves out to the panel's edge.
    if (cut == bvNone) return;
    const bool raised = cut == bvRaised;
    Frame3D(canvas, rect, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, 1);
}

}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 41); }

void TPanel::SetBevelOuter(TBevelCut cut) {
    bevelOuter_ = cut;
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut cut) {
    bevelInner_ = cut;
    Invalidate();
}

void TPanel::PaintWindow(TCanvas& canvas) {
    TRect rect = ClientRect();
    PaintBevel(canvas, rect, bevelOuter_);
    PaintBevel(canvas, rect, bevelInner_);
    if (Caption().empty()) return;
    canvas.Font = Font();
    // Keeps the text from filling a box behind itself.
    canvas.Brush.Style = bsClear;
    // Centred on the whole panel, bevels included. Each half is rounded down by itself: width 185
    // and text 45 give 92 - 22 = 70.
    canvas.TextOut(Width() / 2 - canvas.TextWidth(Caption()) / 2, Height() / 2 - canvas.TextHeight(Caption()) / 2,
                   Caption());
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

void TImage::LoadFromFile(const std::string& fileName) {
    // Loaded into a temporary first, so the current picture stays if loading throws.
    TBitmap loaded;
    loaded.LoadFromFile(fileName);
    SetPicture(loaded);
}

void TImage::SetPicture(const TBitmap& picture) {
    // Transparency is a setting of the control, so it is saved before the assignment and outlives
    // a change of picture.
    const bool transparent = picture_.Transparent;
    picture_ = picture;
    picture_.Transparent = transparent;
    Invalidate();
}

void TImage::SetTransparent(bool value) {
    picture_.Transparent = value;
    Invalidate();
}

void TImage::SetStretch(bool value) {
    stretch_ = value;
    Invalidate();
}

void TImage::SetCenter(bool value) {
    center_ = value;
    Invalidate();
}

void TImage::Paint() {
    if (picture_.Empty()) return;
    TCanvas& canvas = Canvas();
    // Stretching wins over centring, which then has no effect.
    if (stretch_) {
        canvas.StretchDraw(ClientRect(), picture_);
        return;
    }
    // A picture larger than the control gets a negative offset: width 105 and picture 125 give
    // -10, so its middle part shows.
    const int x = center_ ? (Width() - picture_.Width()) / 2 : 0;
    const int y = center_ ? (Height() - picture_.Height()) / 2 : 0;
    canvas.Draw(x, y, picture_);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape shape) {
    shape_ = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
    style_ = style;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas& canvas = Canvas();
    // The names fit the lowered style; in the other style the two colours trade places, which
    // turns the relief outward.
    const TColor dark = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor light = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    const int r = Width() - 1, b = Height() - 1;
    switch (shape_) {
        case bsBox:
            canvas.Pen.Color = dark;
            canvas.Polyline({{0, b}, {0, 0}, {r, 0}});
            canvas.Pen.Color = light;
            canvas.Polyline({{r, 0}, {r, b}, {0, b}});
            break;
        case bsFrame: {
            // Two frames set one pixel apart make a groove. At 50 by 50 they are {0, 0, 49, 49}
            // and {1, 1, 50, 50}; the outer one comes last and wins where they cross.
            TRect outer = {0, 0, Width() - 1, Height() - 1};
            TRect inner = {1, 1, Width(), Height()};
            canvas.Brush.Color = light;
            canvas.FrameRect(inner);
            canvas.Brush.Color = dark;
            canvas.FrameRect(outer);
            break;
        }
        case bsTopLine:
            canvas.Pen.Color = dark;
            canvas.MoveTo(0, 0);
            canvas.LineTo(Width(), 0);
            canvas.Pen.Color = light;
            canvas.MoveTo(0, 1);
            canvas.LineTo(Width(), 1);
            break;
        case bsBottomLine:
            canvas.Pen.Color = dark;
            // Uses the last two rows: with height 50, b is 49 and the lines lie at 48 and 49.
            canvas.MoveTo(0, b - 1);
            canvas.LineTo(Width(), b - 1);
            canvas.Pen.Color = light;
            canvas.MoveTo(0, b);
            canvas.LineTo(Width(), b);
            break;
    }
}

TShape::TShape(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 65); }

void TShape::Paint() {
    TCanvas& canvas = Canvas();
    // Copied at each paint, so the canvas's earlier pen and brush do not matter.
    canvas.Pen = Pen;
    canvas.Brush = Brush;
    canvas.Rectangle(0, 0, Width(), Height());
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
    // Without a handler nothing is drawn. A handler can draw through Canvas(), which during a
    // paint keeps the clip the parent has set.
    if (OnPaint) OnPaint(this);
}

}  // namespace qor
