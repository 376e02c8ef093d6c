#include "controls/QorCustomBtn.h"

namespace qor {

bool PointOnImage(int x, int y, const TBitmap& bitmap) {
    if (bitmap.Empty()) return false;
    if (x < 0 || x >= bitmap.Width() || y < 0 || y >= bitmap.Height()) return false;
    return bitmap.Pixel(x, y) != bitmap.Pixel(0, 0);
}

TQorCustomBtn::TQorCustomBtn(TComponent* owner) : TQorStateBtn(owner) {}

TQorCustomBtn::~TQorCustomBtn() = default;

bool TQorCustomBtn::HitTest(int x, int y) const {
    return !ValidateInBitmap || PointOnImage(x, y, NormalImage());
}

void TQorCustomBtn::PaintFace(TCanvas& canvas, TBtnFace face) {
    const TBitmap& picture = FacePicture(face);
    if (picture.Empty()) return;
    if (!Transparent() && !picture.Transparent) {
        canvas.Draw(0, 0, picture);
        return;
    }
    // Keyed by our own rule (top-left pixel) or not at all, whatever
    // transparency the assigned picture brought along.
    TBitmap copy(picture);
    copy.Transparent = Transparent();
    if (Transparent()) copy.SetTransparentColor(copy.Pixel(0, 0));
    canvas.Draw(0, 0, copy);
}

}  // namespace qor
