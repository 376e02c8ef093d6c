// The faces and sizes fonts resolve to: the designer faces from fonts-wine
// through the programs' own configuration, a positive height as the cell,
// and the scalable stand-in for what the bitmap face cannot draw.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QRawFont>
#include <filesystem>

#include "platform/gfx/Font.h"

namespace qor {
namespace {

bool WineFontsInstalled() { return std::filesystem::exists("/usr/share/wine/fonts/ms_sans_serif.ttf"); }

TFont Font(const char* name, int height, TFontStyles style = 0) {
    TFont font;
    font.Name = name;
    font.Height = height;
    font.Style = style;
    return font;
}

TEST(Font, DesignerFacesResolveToThemselvesWithCyrillic) {
    if (!WineFontsInstalled()) GTEST_SKIP() << "fonts-wine is not installed";
    for (const char* name : {"Tahoma", "MS Sans Serif"}) {
        const QFont font = Font(name, 13).ToQFont();
        EXPECT_EQ(QFontInfo(font).family().toStdString(), name);
        EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(QChar(0x0416))) << name << " has no Ж of its own";
    }
}

struct SizeCase {
    const char* name;
    int height;
    TFontStyles style;
    const char* family;  // what draws it
    int pixels;          // its em, or the strike
};

class FontSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(FontSizeTest, ResolvesToTheFaceAndSizeWindowsWouldDraw) {
    if (!WineFontsInstalled()) GTEST_SKIP() << "fonts-wine is not installed";
    const SizeCase& c = GetParam();
    const QFont font = Font(c.name, c.height, c.style).ToQFont();
    const QFontInfo info(font);
    EXPECT_EQ(info.family().toStdString(), c.family);
    EXPECT_EQ(info.pixelSize(), c.pixels);
    EXPECT_EQ(info.bold(), bool(c.style & fsBold));
}

INSTANTIATE_TEST_SUITE_P(
    Font, FontSizeTest,
    testing::Values(SizeCase{"Tahoma", 13, 0, "Tahoma", 11},  // 13 pixels high: 8 points
                    SizeCase{"Tahoma", -13, 0, "Tahoma", 13},
                    SizeCase{"Tahoma", 13, fsBold, "Tahoma", 11},
                    SizeCase{"MS Sans Serif", 13, 0, "MS Sans Serif", 13},   // the strike, by its cell
                    SizeCase{"MS Sans Serif", -11, 0, "MS Sans Serif", 13},  // and by its em
                    SizeCase{"MS Sans Serif", 13, fsBold, "Tahoma", 11},     // Qt cannot embolden it
                    SizeCase{"MS Sans Serif", -11, fsBold, "Tahoma", 11},
                    SizeCase{"MS Sans Serif", -24, 0, "Tahoma", 24}));       // no strike of that size

}  // namespace
}  // namespace qor
