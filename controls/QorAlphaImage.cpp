/*
 * Starts the control as a square of 105 pixels and paints by handing its canvas to the picture.
 */
#include "controls/QorAlphaImage.h"

namespace qor {

namespace {
constexpr int kDefaultSize = 105;
}  // namespace

TQorAlphaImage::TQorAlphaImage(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, kDefaultSize, kDefaultSize);
}

void TQorAlphaImage::Paint() { Bmp32.Draw(Canvas(), 0, 0); }

}  // namespace qor
