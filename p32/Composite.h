#pragma once
// The P32 compositing rule, part of the format's contract: every reader
// draws a P32 picture bit for bit the same way. With x = a / 255 rounded to
// single precision, each channel becomes
//     out = trunc(bg · (1 − x) + fg · x)   evaluated exactly,
// bg from what the target showed before, fg from the colour picture, a from
// the alpha picture's red channel.

#include <cstdint>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Geometry.h"

namespace qor {

// One channel by the rule.
std::uint8_t BlendChannel(int bg, int fg, int a);

// Blends count pixels (0xAARRGGBB words) in place over target; alpha is read
// from the red channel of alpha. The result is opaque.
void CompositeRow(std::uint32_t* target, const std::uint32_t* colour, const std::uint32_t* alpha, int count);

// Composites the pair onto a bitmap with its top-left corner at `at`; what
// falls outside the bitmap is dropped. Only the area that both pictures
// cover is drawn, should the alpha picture be the smaller.
void CompositeP32(TBitmap& target, TPoint at, const TBitmap& colour, const TBitmap& alpha);

// The same on a canvas: the patch under the picture is copied out as the
// background, blended, and written back within the canvas's clip.
void DrawP32(TCanvas& canvas, TPoint at, const TBitmap& colour, const TBitmap& alpha);

}  // namespace qor
