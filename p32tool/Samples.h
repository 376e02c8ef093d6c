#pragma once
// The two built-in pictures the tool starts with, drawn by code: a colour
// wheel and a soft round alpha, 177 × 177 pixels each.

#include "platform/gfx/Bitmap.h"

namespace qor {

constexpr int kSampleSize = 177;

// Hue around the centre, fading to white towards it.
TBitmap SampleImage();
// Opaque in the middle, falling off to fully transparent at the rim.
TBitmap SampleAlpha();

}  // namespace qor
