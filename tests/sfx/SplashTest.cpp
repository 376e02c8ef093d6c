// The unpacking splash window, pixel by pixel.

#include <gtest/gtest.h>

#include <QBitmap>
#include <QImage>

#include "platform/ui/Application.h"
#include "sfx/splash.h"
#include "tests/support/Pixels.h"

namespace qor::test {
namespace {

// Exact colours: grabbed pixels are compared for equality, with no tolerance for a nearby shade.
constexpr TColor kFill = RGB(0, 177, 0);
constexpr TColor kFrame = RGB(0, 81, 0);
constexpr TColor kBar = RGB(0, 238, 0);
// Size of the window's picture: x runs from 0 to 247 and y from 0 to 21, so W - 1 and H - 1 are
// the outermost pixels.
constexpr int W = 248, H = 22;

class SplashTest : public testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TApplication>(argc, argv);
        splash = app->CreateForm<TSplashForm>();
        splash->Show();
    }
    TColor At(int x, int y) { return PixelToColor(Buffer().pixel(x, y)); }
    QImage Buffer() { return splash->Widget()->grab().toImage(); }

    // Declared before app, so these are destroyed after it and stay valid for as long as the
    // application exists.
    int argc = 1;
    char program[7] = "splash";
    char* argv[2] = {program, nullptr};
    std::unique_ptr<TApplication> app;
    TSplashForm* splash = nullptr;
};

TEST_F(SplashTest, FrameHasCutCornersAndAnInnerOutline) {
    SaveTestPicture(Buffer(), "splash-empty");
    for (TPoint corner : {TPoint{0, 0}, TPoint{W - 1, 0}, TPoint{0, H - 1}, TPoint{W - 1, H - 1}})
        EXPECT_EQ(At(corner.X, corner.Y), clFuchsia) << corner.X << "," << corner.Y;
    EXPECT_EQ(At(1, 0), kFrame);
    EXPECT_EQ(At(W - 2, 0), kFrame);
    EXPECT_EQ(At(0, 1), kFrame);
    EXPECT_EQ(At(W - 1, H / 2), kFrame);
    EXPECT_EQ(At(1, 1), clGreen);
    EXPECT_EQ(At(W - 2, H - 2), clGreen);
    EXPECT_EQ(At(3, 3), kFill) << "no bar at 0 per cent";
}

TEST_F(SplashTest, KeyColourIsSeeThrough) {
    const QRegion mask = splash->Widget()->mask();
    // A widget without a mask returns an empty region, which contains no point. Without this check
    // the two corner expectations would pass for a window that has no mask at all.
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(W - 1, H - 1)));
    EXPECT_TRUE(mask.contains(QPoint(1, 0)));
    EXPECT_TRUE(mask.contains(QPoint(W / 2, H / 2)));
}

TEST_F(SplashTest, FullBarStopsOnePixelShortOfTheInnerOutline) {
    splash->Progress = 100;
    splash->FullRedraw = false;
    splash->PaintBox1Paint(splash);
    app->ProcessMessages();
    SaveTestPicture(Buffer(), "splash-full");
    EXPECT_EQ(At(2, 2), kBar);
    EXPECT_EQ(At(W - 4, H - 4), kBar);
    // The full bar covers x 2 to 244 (W - 4). The inner outline is at 246 (W - 2), so 245 is the
    // one column of fill left between them.
    EXPECT_EQ(At(W - 3, 5), kFill) << "right edge W-3 is outside the bar";
    EXPECT_EQ(At(5, H - 3), kFill) << "bottom edge H-3 is outside the bar";
}

TEST_F(SplashTest, DirectPaintsDrawOverWithoutErasing) {
    splash->Progress = 50;
    splash->FullRedraw = false;
    splash->PaintBox1Paint(splash);
    splash->Progress = 10;
    splash->PaintBox1Paint(splash);
    app->ProcessMessages();
    // 243 * 50 / 100 is 121 in whole numbers, and the left edge of 2 makes 123, so the last bar
    // column is 122. At 10 per cent the same sum gives 26, so a bar pixel at 122 can only come
    // from the first paint.
    const int halfEdge = (W - 5) * 50 / 100 + 2;
    EXPECT_EQ(At(halfEdge - 1, 4), kBar) << "the longer bar of the earlier paint stays";
    EXPECT_EQ(At(halfEdge, 4), kFill);
}

TEST_F(SplashTest, CaptionIsBlackAroundRowEleven) {
    int ink = 0;
    const QImage image = Buffer();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (PixelToColor(image.pixel(x, y)) == clBlack) {
                ++ink;
                EXPECT_GT(x, 40);
                EXPECT_LT(x, W - 40);
            }
    // With no caption drawn the loop would check nothing, so a minimum of black pixels is
    // required.
    EXPECT_GT(ink, 20);
}

}  // namespace
}  // namespace qor::test
