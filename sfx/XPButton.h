#pragma once
// TXPButton: the light XP push button: a grey outline with cut corners over a
// white-to-beige gradient; a new one puts its glyph left of the caption.

#include <cstdint>

#include "sfx/XPButtonPaint.h"

namespace qor {

enum TXPLayout : std::uint8_t { xlGlyphLeft, xlGlyphTop };

class TXPButton : public TXPButtonBase {
public:
    explicit TXPButton(TComponent* owner);

    TXPLayout GlyphLayout() const { return TXPLayout(LayoutValue()); }
    void SetLayout(TXPLayout value) { StoreLayout(value); }
};

}  // namespace qor
