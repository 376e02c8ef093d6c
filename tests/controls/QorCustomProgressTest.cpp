// The gradient progress bar: the gradient arithmetic, the Progress and Max
// rules, and the bar and frame it paints.

#include <gtest/gtest.h>

#include "controls/QorCustomProgress.h"
#include "tests/controls/ControlScene.h"

namespace qor {
namespace {

using test::At;
using test::ControlScene;

// One step k of a gradient that runs over n steps: k = 0 gives from and k = n gives to.
struct GradientCase {
    TColor from, to;
    int k, n;
    TColor expected;
};

class GradientTest : public testing::TestWithParam<GradientCase> {};

// Each channel is computed by itself as from + (to - from) * k / n in integer arithmetic, so
// falling and rising channels both round towards their starting value.
TEST_P(GradientTest, ChannelsMoveByTheirShareTruncatedTowardZero) {
    const GradientCase c = GetParam();
    EXPECT_EQ(GradientColor(c.from, c.to, c.k, c.n), c.expected);
}

// Two cases go beyond rounding. System colours must be resolved to real RGB values before they are
// mixed, and n = 0 must return the starting colour instead of dividing by zero.
INSTANTIATE_TEST_SUITE_P(
    QorCustomProgress, GradientTest,
    testing::Values(GradientCase{RGB(20, 0, 0), RGB(10, 0, 0), 1, 3, RGB(17, 0, 0)},  // -10/3: -3, not -4
                    GradientCase{RGB(0, 20, 0), RGB(0, 10, 0), 2, 3, RGB(0, 14, 0)},  // -20/3: -6
                    GradientCase{RGB(0, 0, 10), RGB(0, 0, 20), 1, 3, RGB(0, 0, 13)},
                    GradientCase{RGB(1, 2, 3), RGB(201, 102, 3), 99, 99, RGB(201, 102, 3)},
                    GradientCase{RGB(1, 2, 3), RGB(201, 102, 3), 0, 99, RGB(1, 2, 3)},
                    GradientCase{clActiveCaption, clGradientActiveCaption, 1, 1, RGB(166, 202, 240)},
                    GradientCase{RGB(7, 8, 9), RGB(200, 200, 200), 0, 0, RGB(7, 8, 9)}));

TEST(QorCustomProgress, StartsAt100By16WithTheCaptionColours) {
    TQorCustomProgress bar(nullptr);
    EXPECT_EQ(bar.Width(), 100);
    EXPECT_EQ(bar.Height(), 16);
    EXPECT_EQ(bar.Color1(), clActiveCaption);
    EXPECT_EQ(bar.Color2(), clGradientActiveCaption);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Progress(), 0);
    EXPECT_EQ(bar.GradientType(), gtHorizontal);
    EXPECT_EQ(bar.BevelType(), qbNone);
}

// Values out of range are dropped, not clamped: clamping would have left 100 after the 101 and 0
// after the -1, where the 40 must survive.
TEST(QorCustomProgress, ProgressOutsideZeroToMaxIsIgnored) {
    TQorCustomProgress bar(nullptr);
    bar.SetPr(40);
    bar.SetPr(101);
    bar.SetPr(-1);
    EXPECT_EQ(bar.Progress(), 40);
    bar.SetPr(150);  // before Max is raised: rejected
    bar.SetMax(200);
    EXPECT_EQ(bar.Progress(), 40);
    bar.SetPr(150);
    EXPECT_EQ(bar.Progress(), 150);
}

// Lowering Max does not pull Progress down with it, so Progress may be greater than Max, here 80
// of 50. Painting has to cope with that state.
TEST(QorCustomProgress, MaxMustBePositiveAndLeavesProgressAlone) {
    TQorCustomProgress bar(nullptr);
    bar.SetPr(80);
    bar.SetMax(0);
    bar.SetMax(-3);
    EXPECT_EQ(bar.Max(), 100);
    bar.SetMax(50);
    EXPECT_EQ(bar.Max(), 50);
    EXPECT_EQ(bar.Progress(), 80);
}

// The form is white and the control black, so unfilled bar and surrounding form can be told apart,
// with a 10 pixel margin on every side. Color2 has three different channel values, which would
// expose swapped channels.
struct BarScene {
    BarScene(int w, int h) : scene(w + 20, h + 20, clWhite) {
        bar = scene.Place<TQorCustomProgress>(10, 10, w, h);
        bar->SetColor(clBlack);
        bar->SetColor1(RGB(0, 0, 0));
        bar->SetColor2(RGB(200, 100, 50));
    }
    // Shows the form before capturing the control, so the bar's properties are set before this
    // call.
    QImage Area() {
        scene.Show();
        return scene.Area(*bar);
    }
    ControlScene scene;
    TQorCustomProgress* bar;
};

TEST(QorCustomProgressPaint, AHorizontalBarShowsTheStartOfAWholeWidthGradient) {
    BarScene s(101, 8);
    s.bar->SetPr(50);
    const QImage area = s.Area();
    // L = 101 * 50 / 100 = 50 columns, coloured as on a span of 100.
    for (int x = 0; x < 50; ++x)
        for (int y : {0, 7}) ASSERT_EQ(At(area, x, y), RGB(200 * x / 100, 100 * x / 100, 50 * x / 100)) << x;
    // Column 50 is the first one past the fill. Had it been painted it would be RGB(100, 50, 25),
    // so black proves where the bar stops.
    EXPECT_EQ(At(area, 50, 3), clBlack);
    EXPECT_EQ(At(area, 100, 3), clBlack);
}

// The last of 37 columns is step 36 of a span of 36, so it reaches Color2 with no rounding left
// over.
TEST(QorCustomProgressPaint, AFullHorizontalBarEndsExactlyInColor2) {
    BarScene s(37, 5);
    s.bar->SetPr(100);
    EXPECT_EQ(At(s.Area(), 36, 2), RGB(200, 100, 50));
}

TEST(QorCustomProgressPaint, ZeroProgressDrawsOnlyTheBackground) {
    BarScene s(30, 5);
    const QImage area = s.Area();
    for (int x = 0; x < 30; ++x) ASSERT_EQ(At(area, x, 2), clBlack);
}

// Progress sets the width, 40 * 25 / 100 = 10 columns, while the colour depends on the row alone.
// Eleven rows make a span of 10, so row 5 is RGB(100, 50, 25) right across the fill.
TEST(QorCustomProgressPaint, AVerticalBarGrowsRightWithAFullGradientDown) {
    BarScene s(40, 11);
    s.bar->SetGradientType(gtVertical);
    s.bar->SetPr(25);
    const QImage area = s.Area();
    for (int y = 0; y < 11; ++y) {
        const TColor row = RGB(200 * y / 10, 100 * y / 10, 50 * y / 10);
        EXPECT_EQ(At(area, 0, y), row) << y;
        EXPECT_EQ(At(area, 9, y), row) << y;
        EXPECT_EQ(At(area, 10, y), clBlack) << y;
    }
}

// The plain formula gives 30 * 90 / 10 = 270 columns, which must be cut to the control's 30. The
// gradient still spans the control, so column 29 is Color2.
TEST(QorCustomProgressPaint, MaxLoweredBelowProgressFillsToTheEdge) {
    BarScene s(30, 5);
    s.bar->SetPr(90);
    s.bar->SetMax(10);
    const QImage area = s.Area();
    EXPECT_EQ(At(area, 29, 2), RGB(200, 100, 50));
    // The control covers form columns 10 to 39, so 40 is the first one to its right. Area has
    // already shown the form, which is why a shot can be taken directly.
    EXPECT_EQ(At(s.scene.Shot(), 40, 12), clWhite);  // nothing past the control
}

// The span is the size less one, here 0, so the single column or row takes Color1. The vertical
// bar is still filled across its whole width, up to column 19.
TEST(QorCustomProgressPaint, OnePixelBarsHaveNoSpanAndStillPaint) {
    BarScene wide(1, 6);
    wide.bar->SetPr(100);
    EXPECT_EQ(At(wide.Area(), 0, 3), RGB(0, 0, 0));
    BarScene low(20, 1);
    low.bar->SetGradientType(gtVertical);
    low.bar->SetPr(100);
    EXPECT_EQ(At(low.Area(), 19, 0), RGB(0, 0, 0));
}

TEST(QorCustomProgressPaint, RaisedAndLoweredFramesAreDrawnOverTheBar) {
    for (TQorBorderType type : {qbRaised, qbLowered}) {
        BarScene s(20, 6);
        s.bar->SetPr(100);
        s.bar->SetBevel(type);
        const QImage area = s.Area();
        // The frame uses system colours, which must be turned into RGB values before they can be
        // compared with pixels read from the image.
        const TColor light = ColorToRGB(type == qbRaised ? clBtnHighlight : clBtnShadow);
        const TColor dark = ColorToRGB(type == qbRaised ? clBtnShadow : clBtnHighlight);
        EXPECT_EQ(At(area, 0, 0), light);
        EXPECT_EQ(At(area, 10, 0), light);
        EXPECT_EQ(At(area, 0, 3), light);
        EXPECT_EQ(At(area, 19, 3), dark);
        EXPECT_EQ(At(area, 10, 5), dark);
        EXPECT_EQ(At(area, 19, 5), dark);
        EXPECT_EQ(At(area, 19, 0), dark);  // the right edge starts at the top
        EXPECT_EQ(At(area, 0, 5), dark);   // the bottom edge runs to the left end
        // Inside the frame the gradient is untouched: column 10 on a span of 19 is RGB(105, 52,
        // 26).
        EXPECT_EQ(At(area, 10, 3), RGB(200 * 10 / 19, 100 * 10 / 19, 50 * 10 / 19));
    }
}

}  // namespace
}  // namespace qor
