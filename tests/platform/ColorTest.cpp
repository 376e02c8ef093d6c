/*
 * Checks that system colours resolve to fixed RGB values and that the two colour forms convert
 * both ways: RGB keeps red in the low byte, a pixel keeps blue there under an alpha byte. A last
 * test ties a font's height to its point size.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"

namespace qor {
namespace {

TEST(Color, SystemColoursResolveToTheClassicScheme) {
    struct Case {
        TColor color;
        TColor rgb;
    };
    const Case cases[] = {
        {clBtnFace, RGB(212, 208, 200)}, {clWindow, RGB(255, 255, 255)}, {clWindowText, RGB(0, 0, 0)},
        {clBtnShadow, RGB(128, 128, 128)}, {clBtnHighlight, RGB(255, 255, 255)},
        {clActiveCaption, RGB(10, 36, 106)}, {clGrayText, RGB(128, 128, 128)},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
}

TEST(Color, RgbValuesAreBgrAndPassThrough) {
    EXPECT_EQ(RGB(0x11, 0x22, 0x33), 0x00332211);
    EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(ColorToPixel(RGB(0x11, 0x22, 0x33)), 0xff112233u);
    EXPECT_EQ(PixelToColor(0x80112233u), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(ColorToPixel(clBtnFace), 0xffd4d0c8u);
}

// A point is 96/72 pixels: size 10 gives 13.33, stored as -13, and height 13 gives 9.75, read as
// 10.
TEST(Font, PointSizeAndPixelHeightConvertAt96Dpi) {
    TFont font;
    EXPECT_EQ(font.Height, -11);
    EXPECT_EQ(font.Size(), 8);
    font.SetSize(10);
    EXPECT_EQ(font.Height, -13);
    font.Height = 13;
    EXPECT_EQ(font.Size(), 10);
    font.SetSize(12);
    EXPECT_EQ(font.Height, -16);
}

}  // namespace
}  // namespace qor
