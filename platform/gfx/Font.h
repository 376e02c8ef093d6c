#pragma once
// TFont: a plain value. Height is in pixels as the old library stores it: positive,
// the cell (ascent plus descent); negative, the em. Size is points at 96 dpi.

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

    // The Qt font that draws this one, unantialiased as the old bitmap fonts. Bold
    // in a bitmap face (Qt cannot embolden one) takes a scalable face of like widths.
    QFont ToQFont() const;
};

}  // namespace qor
