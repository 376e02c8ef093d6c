/*
 * Lends the shared painting in TXPButtonBase its colours; the table has to outlive the buttons,
 * because the base keeps a reference and no copy.
 */
#include "sfx/XPButton.h"

namespace qor {

namespace {

const TXPColors kXPButtonColors = {
    .Outline = RGB(206, 206, 195),
    .OutlinePressedDown = RGB(157, 157, 146),
    .OutlineLatched = RGB(130, 150, 166),
    .NormalTop = RGB(255, 255, 255),
    .Normal = {253, 253, 252, -26, -29, -39},
    .PressedTop = RGB(215, 210, 198),
    .Pressed = {227, 224, 213, 26, 29, 39},
};

}  // namespace

TXPButton::TXPButton(TComponent* owner) : TXPButtonBase(owner, kXPButtonColors, xlGlyphTop) {}

}  // namespace qor
