/*
 * Integer arithmetic turns box sizes into drawing positions, with no state kept between calls.
 */
#include "controls/ButtonLayout.h"

namespace qor {

TPoint CentredIn(TExtent outer, TExtent inner, int shift) {
    // Each half is truncated before the subtraction: 10 around 5 gives 5 - 2 = 3, where (10 - 5) /
    // 2 would give 2.
    return {shift + outer.Width / 2 - inner.Width / 2, shift + outer.Height / 2 - inner.Height / 2};
}

TGlyphCaption GlyphLeftOfCaption(TExtent outer, TExtent text, TExtent glyph, int glyphGap, int captionGap,
                                 int shift) {
    const int textLeft = shift + outer.Width / 2 - text.Width / 2;
    const int middle = shift + outer.Height / 2;
    // The two gaps add up between the boxes.
    return {{textLeft - glyph.Width / 2 - glyphGap, middle - glyph.Height / 2},
            {textLeft + glyph.Width / 2 + captionGap, middle - text.Height / 2}};
}

TGlyphCaption GlyphAboveCaption(TExtent outer, TExtent text, TExtent glyph, int captionGap, int shift) {
    const TPoint caption = CentredIn(outer, text, shift);
    return {{shift + outer.Width / 2 - glyph.Width / 2, caption.Y - glyph.Height / 2},
            {caption.X, caption.Y + glyph.Height / 2 + captionGap}};
}

}  // namespace qor
