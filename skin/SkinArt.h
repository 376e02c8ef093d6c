#pragma once
// The skin of the demo and of the packer front end, drawn from code: one
// palette, shapes with smooth edges. Pictures whose outside must show the
// background carry the key colour there; their edge pixels are blended with
// the button face, the colour they are shown on.

#include <string>

#include "platform/gfx/Bitmap.h"
#include "skin/SkinFiles.h"

namespace qor::skin {

// The colour that the controls leave transparent (top-left pixel of a picture).
constexpr TColor kKey = RGB(255, 0, 255);

// Scrollbar parts, 11 x 21; the thumb keeps capHeight rows at each end
// unscaled, so its rounding lies within them.
TBitmap ScrollArrow(bool up, TLook look);
TBitmap ScrollThumb(int capHeight, TLook look);
// A tile of the track, 11 pixels wide.
TBitmap ScrollShaft(int height);
// 16 x 16.
TBitmap CheckPicture(bool checked, TLook look);
// The demo's image-state buttons, 150 x 36.
TBitmap ButtonFace(TLook look);
// The XP bitmap buttons' faces, 25 x 25, with a 4-pixel border.
TBitmap XPButtonFace(TLook look);
// 16 x 16 glyphs of the pack and unpack buttons.
TBitmap PackGlyph(bool pack);
// The about page's picture, 96 x 96; its bottom-left pixel is the key.
TBitmap AboutPicture();

// The demo's alpha picture, 688 x 21: a blue bar with soft edges that fades
// out to the right. Colour and alpha (grey) pictures of the same size.
struct TAlphaPicture {
    TBitmap Colour;
    TBitmap Alpha;
};
TAlphaPicture LabelBar();

// Writes every picture of the skin into folder/skin/ and the alpha picture
// "label_blue_active.p32" into folder.
void WriteSkin(const std::string& folder);

}  // namespace qor::skin
