/*
 * Hands TXPButtonBase a second colour table, where one outline colour serves all three states, so
 * that latching shows in the face and not the outline.
 */
#include "sfx/XPButton2.h"

namespace qor {

namespace {

constexpr TColor kDarkBlue = RGB(0, 60, 116);

const TXPColors kXPButton2Colors = {
    .Outline = kDarkBlue,
    .OutlinePressedDown = kDarkBlue,
    .OutlineLatched = kDarkBlue,
    .NormalTop = RGB(255, 255, 255),
    .Normal = {255, 255, 255, -83, -84, -66},
    .PressedTop = RGB(198, 197, 215),
    .Pressed = {198, 197, 215, 57, 58, 40},
};

}  // namespace

TXPButton2::TXPButton2(TComponent* owner) : TXPButtonBase(owner, kXPButton2Colors, x2GlyphTop) {}

}  // namespace qor
