// The skin the build draws: every picture the programs load, at the sizes
// the controls' geometry needs, keyed where the controls draw transparently.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "p32/P32.h"
#include "skin/SkinArt.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using namespace skin;

struct Expected {
    std::string name;
    int width, height;
    bool keyed;  // the top-left pixel is the key colour
};

TEST(Skin, WritesEveryPictureAtItsSize) {
    test::TempPrefix prefix;
    WriteSkin(prefix.Dir());
    std::vector<Expected> expected = {
        {ShaftFile(2), 11, 2, false}, {ShaftFile(3), 11, 3, false}, {GlyphFile(true), 16, 16, true},
        {GlyphFile(false), 16, 16, true}, {kAboutFile, 96, 96, true},
    };
    for (TLook look : {lkNormal, lkHover, lkPressed}) {
        for (bool up : {true, false}) expected.push_back({ArrowFile(up, look), 11, 21, true});
        for (int cap : {2, 5}) expected.push_back({ThumbFile(cap, look), 11, 21, true});
        for (bool checked : {true, false}) expected.push_back({CheckFile(checked, look), 16, 16, false});
        expected.push_back({ButtonFile(look), 150, 36, true});
        expected.push_back({XPButtonFile(look), 25, 25, true});
    }
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        TBitmap picture;
        ASSERT_NO_THROW(picture.LoadFromFile((fs::path(prefix.Dir()) / kSkinFolder / e.name).string()));
        EXPECT_EQ(picture.Width(), e.width);
        EXPECT_EQ(picture.Height(), e.height);
        EXPECT_EQ(picture.Pixel(0, 0) == kKey, e.keyed);
    }
}

// The scrollbar stretches a thumb's rows between its caps opaque: the key
// colour must not appear there, or the stretch would paint it.
TEST(Skin, ThumbRoundingStaysInsideTheCaps) {
    for (int cap : {2, 5}) {
        for (TLook look : {lkNormal, lkHover, lkPressed}) {
            const TBitmap thumb = ScrollThumb(cap, look);
            for (int y = cap; y < thumb.Height() - cap; ++y)
                for (int x = 0; x < thumb.Width(); ++x)
                    ASSERT_NE(thumb.Pixel(x, y), kKey) << "cap " << cap << " at " << x << "," << y;
        }
    }
}

// The same for the XP button's faces and their 4-pixel unscaled border.
TEST(Skin, XPFaceRoundingStaysInsideTheBorder) {
    const TBitmap face = XPButtonFace(lkNormal);
    for (int y = 4; y < face.Height() - 4; ++y) {
        EXPECT_NE(face.Pixel(0, y), kKey) << y;
        EXPECT_NE(face.Pixel(face.Width() - 1, y), kKey) << y;
    }
}

TEST(Skin, TheAlphaBarHasSoftEdgesAndFadesOut) {
    test::TempPrefix prefix;
    WriteSkin(prefix.Dir());
    TBitmap colour, alpha;
    ReadP32((fs::path(prefix.Dir()) / kLabelBarFile).string(), colour, alpha);
    ASSERT_EQ(colour.Width(), 688);
    ASSERT_EQ(colour.Height(), 21);
    auto a = [&](int x, int y) { return GetRValue(alpha.Pixel(x, y)); };
    EXPECT_EQ(a(100, 10), 255) << "opaque inside";
    EXPECT_EQ(a(0, 0), 0) << "the rounded corner is clear";
    int soft = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 21; ++y) soft += a(x, y) > 0 && a(x, y) < 255;
    EXPECT_GT(soft, 10) << "the rounded end is smoothed";
    EXPECT_LT(a(680, 10), 30) << "the right end has faded";
    EXPECT_GT(a(500, 10), a(600, 10));
}

}  // namespace
}  // namespace qor
