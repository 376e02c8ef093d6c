#pragma once
// Pictures as text for pixel tests: one character per pixel, one string per row.

#include <map>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"

namespace qor::test {

using Legend = std::map<TColor, char>;

// Pixels of colours missing from the legend show as '?'.
std::vector<std::string> Picture(const TBitmap& bitmap, const Legend& legend);
std::vector<std::string> Picture(const QImage& image, const Legend& legend);

// A bitmap painted from text, the inverse of Picture.
TBitmap FromPicture(const std::vector<std::string>& rows, const Legend& legend);

TBitmap Filled(int width, int height, TColor color);

// Saves a picture for people to look at, as "<name>.png" in the folder that
// the environment variable QOR_TEST_PICTURES names (made when missing);
// without the variable nothing is written, so `make test` leaves no files.
void SaveTestPicture(const QImage& image, const std::string& name);

}  // namespace qor::test
