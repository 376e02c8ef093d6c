#pragma once
// TXPButton2: the XP push button with a dark blue outline over a white-to-
// silver gradient; its glyph layout is numbered the other way round, so a new
// one puts its glyph above the caption.

#include <cstdint>

#include "sfx/XPButtonPaint.h"

namespace qor {

enum TXP2Layout : std::uint8_t { x2GlyphTop, x2GlyphLeft };

class TXPButton2 : public TXPButtonBase {
public:
    explicit TXPButton2(TComponent* owner);

    TXP2Layout GlyphLayout() const { return TXP2Layout(LayoutValue()); }
    void SetLayout(TXP2Layout value) { StoreLayout(value); }
};

}  // namespace qor
