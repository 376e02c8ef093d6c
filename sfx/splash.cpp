/*
 * Paints the unpacking window and drives it from the extraction. TSplashProgress stores each
 * percentage in the form and calls the paint routine directly, so the bar moves without waiting
 * for a paint message; the paint box's own event uses the same routine. FullRedraw links the two:
 * activation and deactivation set it to have the outer frame and background drawn too, while a
 * step clears it and repaints only the inner frame, bar and caption.
 */
#include "sfx/splash.h"

#include "platform/ui/Application.h"
#include "sfx/Language.h"

namespace qor {

namespace {

constexpr int kWidth = 248;
constexpr int kHeight = 22;
constexpr TColor kFill = RGB(0, 177, 0);
constexpr TColor kFrame = RGB(0, 81, 0);
constexpr TColor kBar = RGB(0, 238, 0);
constexpr int kCaptionRow = 11;

}  // namespace

TSplashForm::TSplashForm(TComponent* owner) : TForm(owner) {
    SetCaption("SplashForm");
    SetBorderStyle(bsNone);
    SetStayOnTop(true);
    SetPosition(poScreenCenter);
    // The form's colour is also its transparent colour, so a pixel the painting leaves alone is
    // see-through.
    SetColor(clFuchsia);
    SetClientSize(kWidth, kHeight);
    SetTransparentColor(true, clFuchsia);
    PaintBox1 = new TPaintBox(this);
    PaintBox1->SetParent(this);
    PaintBox1->SetAlign(alClient);
    PaintBox1->OnPaint = [this](TObject* sender) { PaintBox1Paint(sender); };
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnDeactivate = [this](TObject* sender) { FormDeactivate(sender); };
}

void TSplashForm::FormActivate(TObject*) { FullRedraw = true; }

void TSplashForm::FormDeactivate(TObject*) { FullRedraw = true; }

void TSplashForm::PaintBox1Paint(TObject*) {
    TCanvas& canvas = PaintBox1->Canvas();
    const int w = PaintBox1->Width(), h = PaintBox1->Height();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = kFill;
    canvas.Pen.Color = kFrame;
    if (FullRedraw) {
        // The outline runs from (1, 0) round to (1, 0) and skips the four corner pixels, which
        // gives the cut corners.
        canvas.MoveTo(1, 0);
        for (TPoint p : {TPoint{w - 2, 0}, TPoint{w - 1, 1}, TPoint{w - 1, h - 2}, TPoint{w - 2, h - 1},
                         TPoint{1, h - 1}, TPoint{0, h - 2}, TPoint{0, 1}, TPoint{1, 0}})
            canvas.LineTo(p.X, p.Y);
        canvas.FillRect({1, 1, w - 2, h - 2});
    }
    canvas.Pen.Color = clGreen;
    canvas.MoveTo(1, h - 2);
    for (TPoint p : {TPoint{1, 1}, TPoint{w - 2, 1}, TPoint{w - 2, h - 2}, TPoint{1, h - 2}}) canvas.LineTo(p.X, p.Y);

    canvas.Brush.Color = kBar;
    canvas.Pen.Color = kBar;
    // Maps 0..100 to a right edge of 2..w - 3, multiplying first to keep the integer precision:
    // with w = 248, 50 gives 243 * 50 / 100 + 2 = 123.
    canvas.Rectangle(2, 2, (w - 5) * Progress / 100 + 2, h - 3);

    // A clear brush lets the bar show behind the letters.
    canvas.Brush.Style = bsClear;
    canvas.Font.Name = "MS Sans Serif";
    canvas.Font.Style |= fsBold;
    canvas.Font.Color = clBlack;
    canvas.Font.SetSize(8);
    const std::string caption = Tr("TSplashForm", "Распаковка...");
    const int textWidth = canvas.TextWidth(caption);
    // A caption too wide for the window is left out rather than cut off.
    if (textWidth < w - 1) canvas.TextOut((w - 1) / 2 - textWidth / 2, kCaptionRow - canvas.TextHeight(caption) / 2, caption);
}

void TSplashProgress::Show() {
    if (!splash_) return;
    splash_->Show();
    Application->ProcessMessages();
}

void TSplashProgress::Step(int percent) {
    if (!splash_) return;
    splash_->Progress = percent;
    // Without the background fill an earlier, longer bar is not erased, so percentages are
    // expected not to fall.
    splash_->FullRedraw = false;
    splash_->PaintBox1Paint(splash_);
    Application->ProcessMessages();
}

void TSplashProgress::Close() {
    if (!splash_) return;
    splash_->Close();
    Application->ProcessMessages();
}

}  // namespace qor
