/*
 * Ties the in-memory picture to the P32 reader and compositor, handing both its two bitmaps.
 */
#include "controls/qor_p32.h"

#include "p32/Composite.h"
#include "p32/P32.h"

namespace qor {

void T32BitBMP::LoadFromFile(const std::string& fileName) { ReadP32(fileName, colour_, alpha_); }

void T32BitBMP::Draw(TCanvas& canvas, int x, int y) const { DrawP32(canvas, {x, y}, colour_, alpha_); }

}  // namespace qor
