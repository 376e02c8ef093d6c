#pragma once
// TFont: a plain value. Height is in pixels (negative: character height, as the
// old library stores it); Size is points at 96 dpi.

#include <string>

#include "platform/gfx/Color.h"

class QFont;

namespace qor {

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

class TFont {
public:
    std::string Name = "MS Sans Serif";
    int Height = -11;  // 8 points
    TFontStyles Style = 0;
    TColor Color = clWindowText;

    int Size() const;
    void SetSize(int points);
    bool Bold() const { return Style & fsBold; }

    void Assign(const TFont& other) { *this = other; }
    bool operator==(const TFont&) const = default;

    // The Qt font that draws this one: pixel size |Height|, no antialiasing,
    // so text lands on whole pixels as the old bitmap fonts did.
    QFont ToQFont() const;
};

}  // namespace qor
