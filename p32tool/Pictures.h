#pragma once
// Pictures the tool loads: BMP of every depth (1, 4, 8, 16, 24 and 32 bits,
// bottom-up or top-down, also of width or height 0) and other formats by
// extension, always held at 24 bits per pixel, since the writer and the
// compositing read them as red, green and blue.

#include <string>

#include "platform/gfx/Bitmap.h"

namespace qor {

// EFOpenError when the file cannot be opened, EInvalidGraphic when it is no
// picture the tool can read.
TBitmap LoadPicture24(const std::string& fileName);

}  // namespace qor
