#pragma once
// The demo's skin pictures, loaded from the "skin" folder beside the program
// (the build draws them there).

#include <string>

#include "platform/gfx/Bitmap.h"

namespace qor {

class TQorCustomScrollbar;

// Loads one picture of the skin folder; a missing file raises EFOpenError.
TBitmap SkinPicture(const std::string& skinFolder, const std::string& name);

// Gives a scrollbar its ten pictures: the arrows, the thumb whose caps are
// capHeight rows high, and the shaft tile of the given height.
void SkinScrollbar(TQorCustomScrollbar& bar, const std::string& skinFolder, int capHeight, int shaftHeight);

}  // namespace qor
