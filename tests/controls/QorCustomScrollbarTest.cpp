// The skinned scrollbar: position rules, geometry with the worked numbers,
// arrows and thumb dragging through a real form, and the painted pixels.

#include <gtest/gtest.h>

#include <vector>

#include "controls/QorCustomScrollbar.h"
#include "tests/controls/ControlScene.h"
#include "tests/support/Pixels.h"

namespace qor {
namespace {

using test::At;
using test::ControlScene;
using test::Filled;

// The form behind the bar is green, so a green pixel inside the bar means that nothing was painted
// there or that a key pixel let the form through.
constexpr TColor kBack = clGreen;
constexpr TColor kKey = clFuchsia;
constexpr int kWidth = 15, kArrow = 21, kThumbRows = 20;
// Thumb picture: 5 rows of top cap, 10 of middle, 5 of bottom cap.
constexpr TColor kCapTop = clRed, kMiddle = clYellow, kCapBottom = clBlue;
constexpr TColor kShaftFirst = clGray, kShaft = clSilver;

// A picture of one colour whose top-left pixel is the key colour.
TBitmap Keyed(int w, int h, TColor colour) {
    TBitmap b = Filled(w, h, colour);
    b.Canvas().SetPixel(0, 0, kKey);
    return b;
}

// Only the middle differs between the normal, hover and pressed thumbs. A test that tells the
// states apart must therefore read a middle row, as the pointer tests do at row 40.
TBitmap Thumb(TColor middle = kMiddle) {
    TBitmap b = Filled(kWidth, kThumbRows, middle);
    b.Canvas().Brush.Color = kCapTop;
    b.Canvas().FillRect({0, 0, kWidth, 5});
    b.Canvas().Brush.Color = kCapBottom;
    b.Canvas().FillRect({0, 15, kWidth, 20});
    b.Canvas().SetPixel(0, 0, kKey);
    return b;
}

TBitmap ShaftTile() {
    TBitmap b = Filled(kWidth, 10, kShaft);
    b.Canvas().Brush.Color = kShaftFirst;
    b.Canvas().FillRect({0, 0, kWidth, 1});
    return b;
}

// Each arrow picture has a colour of its own, so one pixel tells which arrow was painted and in
// which state.
void Skin(TQorCustomScrollbar& s) {
    s.SetB(ShaftTile());
    s.SetUN(Keyed(kWidth, kArrow, clNavy));
    s.SetUO(Keyed(kWidth, kArrow, clTeal));
    s.SetUP(Keyed(kWidth, kArrow, clPurple));
    s.SetDN(Keyed(kWidth, kArrow, clMaroon));
    s.SetDO(Keyed(kWidth, kArrow, clOlive));
    s.SetDP(Keyed(kWidth, kArrow, clLime));
    s.SetGN(Thumb());
    s.SetGO(Thumb(clAqua));
    s.SetGP(Thumb(clWhite));
}

struct BarScene {
    // At the usual height of 376 the track is 376 - 2 * 21 = 334 pixels, and Max 8 gives a thumb
    // of 334 / 8 = 41. The handler captures this, so a BarScene must stay where it was built.
    explicit BarScene(int height, int max = 8) : scene(40, height, kBack) {
        bar = scene.Place<TQorCustomScrollbar>(0, 0, kWidth, height);
        Skin(*bar);
        bar->SetMax(max);
        bar->OnChangePos = [this](TObject* sender) {
            EXPECT_EQ(sender, bar);
            positions.push_back(bar->Pos());
        };
        scene.Show();
    }
    QImage Shot() { return scene.Shot(); }
    ControlScene scene;
    TQorCustomScrollbar* bar;
    std::vector<int> positions;
};

// ---------------------------------------------------------------------------
// Values

TEST(QorCustomScrollbar, StartsWithMaxFiveAndBorderFive) {
    TQorCustomScrollbar s(nullptr);
    EXPECT_EQ(s.Max(), 5);
    EXPECT_EQ(s.Pos(), 0);
    EXPECT_EQ(s.BorderHeight, 5);
    EXPECT_EQ(s.UpState(), psNormal);
}

TEST(QorCustomScrollbar, PosIsCutToTheLastPositionAndNegativeValuesAreIgnored) {
    BarScene s(376);
    s.bar->SetPos(8 + 7);
    EXPECT_EQ(s.bar->Pos(), 7);
    s.bar->SetPos(-1);
    EXPECT_EQ(s.bar->Pos(), 7);
    s.bar->SetPos(7);  // no change, no event
    s.bar->SetPos(3);
    EXPECT_EQ(s.positions, (std::vector<int>{7, 3}));
}

TEST(QorCustomScrollbar, LoweringMaxMovesPosQuietlyAndNonPositiveMaxIsIgnored) {
    BarScene s(376);
    s.bar->SetPos(7);
    s.positions.clear();
    // Position 7 does not exist with Max 4, so Pos drops to 3, and this correction fires no
    // OnChangePos.
    s.bar->SetMax(4);
    EXPECT_EQ(s.bar->Pos(), 3);
    s.bar->SetMax(0);
    s.bar->SetMax(-5);
    EXPECT_EQ(s.bar->Max(), 4);
    EXPECT_TRUE(s.positions.empty());
}

TEST(QorCustomScrollbar, GeometryOfTheWorkedExample) {
    BarScene s(376);
    // The top is 21 + 7 * 334 / 8 = 21 + 292 = 313. Adding the length 41 would end at 354, but at
    // the last position the thumb reaches to the end of the track, 355.
    s.bar->SetPos(7);
    EXPECT_EQ(s.bar->Track(), 334);
    EXPECT_EQ(s.bar->ThumbArea(), (TRect{0, 313, kWidth, 21 + 334}));
    EXPECT_EQ(s.bar->UpArea(), (TRect{0, 0, kWidth, 21}));
    EXPECT_EQ(s.bar->DownArea(), (TRect{0, 355, kWidth, 376}));
}

TEST(QorCustomScrollbar, AHugeMaxKeepsTheThumbOnTheTrack) {
    constexpr int kHuge = 2000000000;
    BarScene s(376, kHuge);
    s.bar->SetPos(kHuge - 1);
    // (kHuge - 1) * 334 is about 668 billion, past a 32-bit int, hence the LL. The quotient is
    // 333, which puts the top at 354 and leaves one pixel before 355.
    EXPECT_EQ(s.bar->ThumbArea(), (TRect{0, 21 + int((kHuge - 1LL) * 334 / kHuge), kWidth, 355}));
    // A thumb one pixel long: the last position before its top moves down.
    s.bar->SetPos(5988023);
    ASSERT_EQ(s.bar->ThumbArea(), (TRect{0, 21, kWidth, 22}));
    s.scene.Press({5, 21});
    s.scene.MoveTo({5, 200}, Qt::LeftButton);
    EXPECT_EQ(s.bar->Pos(), int((200LL - 21) * kHuge / 334));
    // Here the formula gives about 29.8 billion, more than an int holds, so the result has to be
    // cut to Max - 1 before it is narrowed.
    s.scene.MoveTo({5, 5000}, Qt::LeftButton);
    EXPECT_EQ(s.bar->Pos(), kHuge - 1);
}

// ---------------------------------------------------------------------------
// Pixels

TEST(QorCustomScrollbarPaint, ArrowsAreKeyedAndTheShaftEndsOnTheDownArrow) {
    BarScene s(376);
    const QImage shot = s.Shot();  // the thumb at the top, over rows 21..62
    EXPECT_EQ(At(shot, 0, 0), kBack);  // key pixel of the up arrow
    EXPECT_EQ(At(shot, 1, 0), clNavy);
    EXPECT_EQ(At(shot, 5, 20), clNavy);
    EXPECT_EQ(At(shot, 0, 355), kBack);
    EXPECT_EQ(At(shot, 5, 375), clMaroon);
    // Tiles from 21 every 10 rows while they fit, then one ending at 355.
    for (int y : {71, 81, 341, 345}) EXPECT_EQ(At(shot, 5, y), kShaftFirst) << y;
    // The tile from 341 covers rows up to 350, and the next would end at 360, past the track. The
    // last tile is therefore laid at 345, over the one from 341, so gray rows stand at both 341
    // and 345.
    for (int y : {72, 80, 342, 344, 346, 354}) EXPECT_EQ(At(shot, 5, y), kShaft) << y;
    s.bar->SetPos(7);
    for (int y : {21, 31}) EXPECT_EQ(At(s.Shot(), 5, y), kShaftFirst) << y;
}

TEST(QorCustomScrollbarPaint, ThumbKeepsItsCapsAndStretchesItsMiddle) {
    BarScene s(376);
    s.bar->SetPos(3);
    const QImage shot = s.Shot();
    // t is 21 + 125 = 146 and m is 36. The painted thumb covers rows 146 to 187: 5 of top cap, 32
    // of middle and 5 of bottom cap, one row more than length.
    const int t = 21 + 3 * 334 / 8, length = 41, m = length - 5;
    std::vector<TColor> column;
    for (int y = t - 1; y <= t + length + 1; ++y) column.push_back(At(shot, 5, y));
    std::vector<TColor> expected;
    expected.push_back(kShaft);
    for (int i = 0; i < 5; ++i) expected.push_back(kCapTop);
    for (int i = 0; i < m - 4; ++i) expected.push_back(kMiddle);  // the bottom cap covers the last 4
    for (int i = 0; i < 5; ++i) expected.push_back(kCapBottom);    // ends on row t + length
    expected.push_back(kShaft);
    EXPECT_EQ(column, expected);
    // The cap's key pixel lets the shaft through.
    EXPECT_EQ(At(shot, 0, t), kShaft);
}

TEST(QorCustomScrollbarPaint, AShortThumbIsStretchedWholeAndKeyed) {
    BarScene s(376, 100);  // thumb length 3, BorderHeight 5: 8 rows
    s.bar->SetPos(50);
    const QImage shot = s.Shot();
    const int t = 21 + 50 * 334 / 100;
    std::vector<TColor> column;
    // Squeezing 20 picture rows into 8 turns 5, 10 and 5 rows into 2, 4 and 2. The ninth row is
    // compared with itself here; the check after it makes sure that the cap has ended.
    for (int y = t; y < t + 9; ++y) column.push_back(At(shot, 5, y));
    EXPECT_EQ(column, (std::vector<TColor>{kCapTop, kCapTop, kMiddle, kMiddle, kMiddle, kMiddle, kCapBottom,
                                           kCapBottom, At(shot, 5, t + 8)}));
    EXPECT_NE(At(shot, 5, t + 8), kCapBottom);
    EXPECT_NE(At(shot, 0, t), kCapTop);
}

TEST(QorCustomScrollbarPaint, AMissingPictureMeansNothingIsPainted) {
    ControlScene scene(40, 100, kBack);
    auto* bar = scene.Place<TQorCustomScrollbar>(0, 0, kWidth, 100);
    Skin(*bar);
    // The hover thumb is not even due to be shown, yet without it the arrows and the shaft stay
    // away too.
    bar->SetGO(TBitmap());
    scene.Show();
    const QImage shot = scene.Shot();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(At(shot, x, y), kBack);
}

TEST(QorCustomScrollbarPaint, ShorterThanItsArrowsShowsArrowsOnly) {
    // Thirty rows are fewer than the 42 that two arrows take, so no track is left and the thumb
    // area is empty.
    BarScene s(30);
    const QImage shot = s.Shot();
    EXPECT_EQ(At(shot, 5, 5), clNavy);
    EXPECT_EQ(At(shot, 5, 25), clMaroon);
    EXPECT_EQ(s.bar->ThumbArea(), TRect{});
    // Pressing and dragging where a thumb would be changes nothing.
    s.scene.Press({5, 15});
    s.scene.MoveTo({5, 29}, Qt::LeftButton);
    s.scene.Release({5, 29});
    EXPECT_TRUE(s.positions.empty());
}

// ---------------------------------------------------------------------------
// Pointer

TEST(QorCustomScrollbarPointer, ArrowsStepOnceAPressAndShowTheirPressedPicture) {
    BarScene s(376);
    s.scene.Press({5, 5});  // up at 0: only the picture changes
    EXPECT_EQ(s.bar->UpState(), psPressed);
    EXPECT_EQ(At(s.Shot(), 5, 5), clPurple);
    s.scene.Release({5, 5});
    EXPECT_EQ(s.bar->UpState(), psHover);
    EXPECT_EQ(At(s.Shot(), 5, 5), clTeal);
    EXPECT_TRUE(s.positions.empty());

    s.scene.Press({5, 370});
    EXPECT_EQ(At(s.Shot(), 5, 370), clLime);
    s.scene.Release({5, 370});
    s.scene.Click({5, 370});
    EXPECT_EQ(s.positions, (std::vector<int>{1, 2}));
    s.scene.Click({5, 5});
    EXPECT_EQ(s.bar->Pos(), 1);
}

TEST(QorCustomScrollbarPointer, APressOnTheTrackBesideTheThumbDoesNothing) {
    BarScene s(376);
    s.scene.Press({5, 200});
    s.scene.Release({5, 200});
    EXPECT_TRUE(s.positions.empty());
    EXPECT_EQ(s.bar->ThumbState(), psNormal);
}

TEST(QorCustomScrollbarPointer, DraggingTheThumbFollowsThePointerAndStopsAtTheEnds) {
    BarScene s(376);
    s.scene.MoveTo({5, 30});
    s.scene.Press({5, 30});  // the thumb at Pos 0 covers 21..62
    EXPECT_EQ(s.bar->ThumbState(), psPressed);
    EXPECT_EQ(At(s.Shot(), 5, 40), clWhite);
    // The position follows from the pointer alone, not from where the thumb was gripped: (147 -
    // 21) * 8 / 334 = 3. One pixel higher gives 125 * 8 / 334 = 2, hence the + 1.
    s.scene.MoveTo({5, 21 + 3 * 334 / 8 + 1}, Qt::LeftButton);
    EXPECT_EQ(s.bar->Pos(), 3);
    s.scene.MoveTo({5, 21}, Qt::LeftButton);
    EXPECT_EQ(s.bar->Pos(), 0);
    s.scene.MoveTo({5, 18}, Qt::LeftButton);  // a few pixels above the track
    EXPECT_EQ(s.bar->Pos(), 0);
    s.scene.MoveTo({30, 600}, Qt::LeftButton);  // outside the control, past the end
    EXPECT_EQ(s.bar->Pos(), 7);
    // By the same formula -321 * 8 / 334 is -7, a negative position, which is ignored, whereas the
    // -3 pixels of the move to row 18 were cut to 0.
    s.scene.MoveTo({5, -300}, Qt::LeftButton);  // far above: ignored
    EXPECT_EQ(s.bar->Pos(), 7);
    s.scene.Release({5, -300});
    EXPECT_EQ(s.bar->ThumbState(), psHover);
    EXPECT_EQ(s.positions, (std::vector<int>{3, 0, 7}));
}

TEST(QorCustomScrollbarPointer, HoverFollowsThePointerAndLeavingClearsIt) {
    BarScene s(376);
    s.scene.MoveTo({5, 5});
    EXPECT_EQ(s.bar->UpState(), psHover);
    s.scene.MoveTo({5, 40});
    EXPECT_EQ(s.bar->UpState(), psNormal);
    EXPECT_EQ(s.bar->ThumbState(), psHover);
    EXPECT_EQ(At(s.Shot(), 5, 40), clAqua);
    s.scene.MoveTo({5, 365});
    EXPECT_EQ(s.bar->DownState(), psHover);
    s.scene.MoveTo({35, 200});  // off the control
    EXPECT_EQ(s.bar->DownState(), psNormal);
    EXPECT_EQ(At(s.Shot(), 5, 365), clMaroon);
}

TEST(QorCustomScrollbarPointer, ANewHoverPictureWaitsForTheNextPaint) {
    BarScene s(376);
    s.scene.MoveTo({5, 5});
    // Setting a picture paints nothing by itself: the arrow is already drawn in its hover state,
    // and no change of state follows that would draw it again.
    s.bar->SetUO(Keyed(kWidth, kArrow, clRed));
    EXPECT_EQ(At(s.Shot(), 5, 5), clTeal);
    s.bar->Repaint();
    EXPECT_EQ(At(s.Shot(), 5, 5), clRed);
}

}  // namespace
}  // namespace qor
