#pragma once
// Where a button's caption (and glyph) stand: every button of the library and
// of the installer centres its content the same way, integer halves truncated,
// moved one pixel right and down while pressed.

#include "platform/gfx/Geometry.h"

namespace qor {

struct TExtent {
    int Width = 0;
    int Height = 0;
};

// The top-left corner of a box of size inner centred in outer; shift is the
// pressed offset (0 or 1).
TPoint CentredIn(TExtent outer, TExtent inner, int shift);

struct TGlyphCaption {
    TPoint Glyph;
    TPoint Caption;
};

// A glyph left of the caption, the pair centred together: the glyph's left
// edge stands glyphGap left of (centre - text/2 - glyph/2) and the caption's
// captionGap right of (centre - text/2 + glyph/2). Both are centred vertically.
TGlyphCaption GlyphLeftOfCaption(TExtent outer, TExtent text, TExtent glyph, int glyphGap, int captionGap,
                                 int shift);

// A glyph centred above the caption, the caption captionGap below the glyph's
// half; the pair is centred on the caption's centred place.
TGlyphCaption GlyphAboveCaption(TExtent outer, TExtent text, TExtent glyph, int captionGap, int shift);

}  // namespace qor
