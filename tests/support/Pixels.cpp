/*
 * Turns images into rows of characters and back, so that a pixel test can compare or paint a
 * picture written as text. Both directions go through the same Legend, one looking up by colour
 * and the other by character. Filled and SaveTestPicture serve tests that need a plain bitmap or a
 * look at the result.
 */
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/gfx/Canvas.h"

namespace qor::test {

std::vector<std::string> Picture(const QImage& image, const Legend& legend) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            auto it = legend.find(PixelToColor(image.pixel(x, y)));
            row += it == legend.end() ? '?' : it->second;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Picture(const TBitmap& bitmap, const Legend& legend) {
    return Picture(bitmap.Image(), legend);
}

TBitmap FromPicture(const std::vector<std::string>& rows, const Legend& legend) {
    // The first row sets the width, so the others must be at least as long; no rows give a 0 by 0
    // bitmap.
    TBitmap bitmap(rows.empty() ? 0 : int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            bool found = false;
            // The search does not stop at a match: if two colours share a character, the later one
            // in map order stays.
            for (const auto& [color, ch] : legend)
                if (ch == rows[y][x]) {
                    bitmap.Canvas().SetPixel(x, y, color);
                    found = true;
                }
            if (!found) throw std::invalid_argument("no colour for a picture character");
        }
    return bitmap;
}

TBitmap Filled(int width, int height, TColor color) {
    TBitmap bitmap(width, height);
    bitmap.Canvas().Brush.Color = color;
    bitmap.Canvas().FillRect({0, 0, width, height});
    return bitmap;
}

void SaveTestPicture(const QImage& image, const std::string& name) {
    const char* folder = std::getenv("QOR_TEST_PICTURES");
    // An empty variable counts as unset.
    if (!folder || !*folder) return;
    std::filesystem::create_directories(folder);
    const std::string path = std::string(folder) + "/" + name + ".png";
    if (!image.save(QString::fromStdString(path), "PNG")) ADD_FAILURE() << "cannot save " << path;
}

}  // namespace qor::test
