/*
 * Paints a progress bar in layers: background, gradient lines up to the filled width, then the
 * frame on top. The setters store a value and invalidate, so a change shows at the next paint;
 * SetPr and SetMax drop values out of range without one. FMax stays above zero, which the division
 * in Paint relies on.
 */
#include "controls/QorCustomProgress.h"

#include <algorithm>

namespace qor {

namespace {

constexpr int kDefaultWidth = 100;
constexpr int kDefaultHeight = 16;

// Multiplies before dividing so small steps are not lost: from 200 to 100 at k = 1, n = 3 gives
// 200 - 33 = 167.
int Channel(int from, int to, int k, int n) { return (from + (to - from) * k / n) & 0xff; }

}  // namespace

TColor GradientColor(TColor from, TColor to, int k, int n) {
    const TColor a = ColorToRGB(from), b = ColorToRGB(to);
    // One pixel has no span to spread over: it takes the start colour.
    if (n == 0) return a;
    return RGB(Channel(GetRValue(a), GetRValue(b), k, n), Channel(GetGValue(a), GetGValue(b), k, n),
               Channel(GetBValue(a), GetBValue(b), k, n));
}

TQorCustomProgress::TQorCustomProgress(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, kDefaultWidth, kDefaultHeight);
}

TQorCustomProgress::~TQorCustomProgress() = default;

void TQorCustomProgress::SetColor1(TColor value) {
    FColor1 = value;
    Invalidate();
}

void TQorCustomProgress::SetColor2(TColor value) {
    FColor2 = value;
    Invalidate();
}

void TQorCustomProgress::SetGradientType(TGradientType value) {
    FGradientType = value;
    Invalidate();
}

void TQorCustomProgress::SetBevel(TQorBorderType value) {
    FBevelType = value;
    Invalidate();
}

void TQorCustomProgress::SetPr(int value) {
    // A value above the current Max is dropped, not cut, so raise Max before setting a Progress
    // beyond it.
    if (value < 0 || value > FMax) return;
    FProgress = value;
    Invalidate();
}

void TQorCustomProgress::SetMax(int value) {
    if (value <= 0) return;
    FMax = value;
    Invalidate();
}

void TQorCustomProgress::Paint() {
    TCanvas& canvas = Canvas();
    canvas.CopyMode = cmSrcCopy;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    // A Progress left above a lowered Max runs past the right edge; what lies
    // beyond it is cut off anyway.
    const long long filled = (long long)Width() * FProgress / FMax;
    // The cap bounds the column loop and keeps the cast in range: width 100 with Progress 100 over
    // Max 10 gives 1000, cut to 101.
    PaintBar(canvas, int(std::min<long long>(filled, Width() + 1)));
    PaintFrame(canvas);
}

void TQorCustomProgress::PaintBar(TCanvas& canvas, int filled) {
    const int w = Width(), h = Height();
    if (FGradientType == gtHorizontal) {
        for (int x = 0; x < filled; ++x) {
            // The span is w - 1, so the last column gets exactly FColor2; a half-filled bar shows
            // just the first half of the gradient.
            canvas.Pen.Color = GradientColor(FColor1, FColor2, x, w - 1);
            canvas.MoveTo(x, 0);
            canvas.LineTo(x, h);
        }
        return;
    }
    // The row loop below does not depend on filled, so an empty bar has to leave here.
    if (filled <= 0) return;
    for (int y = 0; y < h; ++y) {
        canvas.Pen.Color = GradientColor(FColor1, FColor2, y, h - 1);
        canvas.MoveTo(0, y);
        canvas.LineTo(filled, y);
    }
}

void TQorCustomProgress::PaintFrame(TCanvas& canvas) {
    if (FBevelType == qbNone) return;
    const TColor light = FBevelType == qbRaised ? clBtnHighlight : clBtnShadow;
    const TColor dark = FBevelType == qbRaised ? clBtnShadow : clBtnHighlight;
    const int right = Width() - 1, bottom = Height() - 1;
    // The library's 3-D frame: left and top edges, then right and bottom ones.
    canvas.Pen.Color = light;
    canvas.Polyline({{0, bottom}, {0, 0}, {right, 0}});
    canvas.Pen.Color = dark;
    // A GDI line leaves out its end point, so running to -1 is what covers column 0.
    canvas.Polyline({{right, 0}, {right, bottom}, {-1, bottom}});
}

}  // namespace qor
