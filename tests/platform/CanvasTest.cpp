// The drawing rules every skinned control's picture rests on, pixel by pixel.

#include <gtest/gtest.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "tests/support/Pixels.h"

namespace qor {
namespace {

using test::Filled;
using test::FromPicture;
using test::Picture;
using Rows = std::vector<std::string>;

// The colours must match exactly, so the pictures below also rule out blended pixels. Grey 'm' is
// there for the SRCAND test, which needs a value between black and white.
const test::Legend kLegend = {{clWhite, '.'}, {clBlack, '#'}, {clRed, 'r'}, {clBlue, 'b'}, {clLime, 'g'},
                              {clFuchsia, 'f'}, {RGB(0x80, 0x80, 0x80), 'm'}};

struct LineCase {
    const char* name;
    TPoint from, to;
    Rows expected;
};

class LineTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineTest, DrawsUpToButNotIncludingTheEndPoint) {
    const LineCase& c = GetParam();
    TBitmap bitmap = Filled(6, 5, clWhite);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(c.from.X, c.from.Y);
    canvas.LineTo(c.to.X, c.to.Y);
    EXPECT_EQ(Picture(bitmap, kLegend), c.expected);
    // The end point is not painted, but the pen does stop on it, so a following LineTo starts
    // there and closes the gap.
    EXPECT_EQ(canvas.PenPos, c.to);
}

// The leftwards case paints columns 5 down to 1 and leaves 0, so the open end follows the
// direction of drawing. Exact halves go to the larger coordinate: the shallow line has y = 0.5 at
// x = 1 and paints row 1. A line that ends where it starts paints nothing.
INSTANTIATE_TEST_SUITE_P(
    Canvas, LineTest,
    testing::Values(
        LineCase{"horizontal", {0, 1}, {5, 1}, {"......", "#####.", "......", "......", "......"}},
        LineCase{"leftwards", {5, 1}, {0, 1}, {"......", ".#####", "......", "......", "......"}},
        LineCase{"vertical", {2, 0}, {2, 4}, {"..#...", "..#...", "..#...", "..#...", "......"}},
        LineCase{"diagonal", {0, 0}, {4, 4}, {"#.....", ".#....", "..#...", "...#..", "......"}},
        LineCase{"shallow", {0, 0}, {4, 2}, {"#.....", ".##...", "...#..", "......", "......"}},
        LineCase{"steep", {1, 0}, {2, 4}, {".#....", ".#....", "..#...", "..#...", "......"}},
        LineCase{"single point", {3, 3}, {3, 3}, {"......", "......", "......", "......", "......"}}),
    [](const auto& info) {
        // GoogleTest names may not contain spaces, so "single point" is registered as
        // single_point.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(Canvas, PolylineIsItsSegmentsWithTheLastPointLeftOut) {
    TBitmap bitmap = Filled(6, 5, clWhite);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = clBlack;
    // The corners are painted because each one starts the next segment. Only (4, 3), where the
    // last segment ends, stays white, while the starting point (1, 3) is black.
    canvas.Polyline({{1, 3}, {1, 1}, {4, 1}, {4, 3}});
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{"......", ".####.", ".#..#.", ".#....", "......"}));
}

TEST(Canvas, RectangleHoldsLeftTopAndLeavesRightBottomOut) {
    TBitmap bitmap = Filled(7, 6, clWhite);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clRed;
    // Covers columns 1 to 5 and rows 1 to 4. The pen draws the outermost pixels of that area and
    // the brush fills what lies inside them.
    canvas.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#####.", "......."}));
}

TEST(Canvas, RectangleWithClearBrushOnlyOutlines) {
    TBitmap bitmap = Filled(5, 4, clWhite);
    TCanvas& canvas = bitmap.Canvas();
    // The pen is not set here, so the black outline also relies on the default pen colour.
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{"####.", "#..#.", "#..#.", "####."}));
}

TEST(Canvas, FillRectAndFrameRectUseTheBrushAndStopBeforeRightBottom) {
    TBitmap bitmap = Filled(6, 5, clWhite);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = clBlue;
    canvas.FillRect({1, 1, 3, 3});
    canvas.Brush.Color = clRed;
    // The frame is one pixel wide, takes its colour from the brush and not the pen, and leaves its
    // inside alone. It covers columns 2 to 5 and so overwrites the blue in column 2.
    canvas.FrameRect({2, 0, 6, 5});
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{"..rrrr", ".br..r", ".br..r", "..r..r", "..rrrr"}));
}

TEST(Canvas, FloodFillStopsAtTheBorderColour) {
    TBitmap bitmap = FromPicture({".......", ".#####.", ".#.r.#.", ".#...#.", ".#####.", "......."}, kLegend);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = clLime;
    canvas.FloodFill(2, 2, clBlack, fsBorder);
    // Everything up to the black outline is filled, the red pixel too.
    EXPECT_EQ(Picture(bitmap, kLegend),
              (Rows{".......", ".#####.", ".#ggg#.", ".#ggg#.", ".#####.", "......."}));
}

TEST(Canvas, FloodFillLeaksThroughAGapOnlyFourWays) {
    // A diagonal gap does not let a four-way fill out.
    TBitmap bitmap = FromPicture({"....", ".##.", "#..#", ".##."}, kLegend);
    bitmap.Canvas().Brush.Color = clRed;
    // The start (1, 2) touches the white pixel (0, 1) only at a corner. A fill that also went
    // diagonally would escape there and colour the outside.
    bitmap.Canvas().FloodFill(1, 2, clBlack, fsBorder);
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{"....", ".##.", "#rr#", ".##."}));
}

TEST(Canvas, FloodFillStartingOnTheBorderColourDoesNothing) {
    TBitmap bitmap = FromPicture({"...", ".#.", "..."}, kLegend);
    bitmap.Canvas().Brush.Color = clRed;
    // The start pixel itself has the border colour, so there is no area to fill and even that
    // pixel keeps its black.
    bitmap.Canvas().FloodFill(1, 1, clBlack, fsBorder);
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{"...", ".#.", "..."}));
}

TEST(Canvas, FloodFillSurfaceReplacesTheConnectedColour) {
    TBitmap bitmap = FromPicture({"..#.", "..#.", "###."}, kLegend);
    bitmap.Canvas().Brush.Color = clBlue;
    // With fsSurface the colour given is the one to replace, not the one to stop at. The
    // right-hand column is white too but stays so, because black pixels cut it off from the start.
    bitmap.Canvas().FloodFill(0, 0, clWhite, fsSurface);
    EXPECT_EQ(Picture(bitmap, kLegend), (Rows{"bb#.", "bb#.", "###."}));
}

TEST(Canvas, TransparentDrawSkipsTheKeyColour) {
    TBitmap glyph = FromPicture({"frf", "rrr", "frf"}, kLegend);
    glyph.Transparent = true;
    glyph.SetTransparentColor(glyph.Pixel(0, 0));
    TBitmap target = Filled(4, 4, clBlue);
    target.Canvas().Draw(1, 1, glyph);
    EXPECT_EQ(Picture(target, kLegend), (Rows{"bbbb", "bbrb", "brrr", "bbrb"}));
}

TEST(Canvas, TransparentColourDefaultsToTheBottomLeftPixel) {
    TBitmap glyph = FromPicture({"rg", "fr"}, kLegend);
    glyph.Transparent = true;
    // No key colour was set, so the bottom-left pixel supplies it. The four corners of the glyph
    // are not all alike, so taking it from the top left would give red instead.
    EXPECT_EQ(glyph.TransparentColor(), clFuchsia);
    TBitmap target = Filled(2, 2, clBlue);
    target.Canvas().Draw(0, 0, glyph);
    EXPECT_EQ(Picture(target, kLegend), (Rows{"rg", "br"}));
}

TEST(Canvas, OpaqueDrawCopiesEveryPixel) {
    TBitmap glyph = FromPicture({"fr", "rf"}, kLegend);
    TBitmap target = Filled(3, 2, clBlue);
    // Transparent is left off, so fuchsia is copied like any other colour.
    target.Canvas().Draw(1, 0, glyph);
    EXPECT_EQ(Picture(target, kLegend), (Rows{"bfr", "brf"}));
}

TEST(Canvas, SrcAndKeepsTheFaceUnderWhiteAndDarkensUnderInk) {
    TBitmap glyph = FromPicture({".#", "m."}, kLegend);
    TBitmap target = Filled(2, 2, RGB(0xc0, 0x70, 0x3f));
    // Each channel is ANDed with the face colour. White keeps it and black clears it; grey 0x80
    // against 0xc0, 0x70 and 0x3f leaves 0x80, 0 and 0, since only red has the top bit set.
    target.Canvas().CopyMode = SRCAND;
    target.Canvas().Draw(0, 0, glyph);
    EXPECT_EQ(target.Pixel(0, 0), RGB(0xc0, 0x70, 0x3f));
    EXPECT_EQ(target.Pixel(1, 0), clBlack);
    EXPECT_EQ(target.Pixel(0, 1), RGB(0x80, 0x00, 0x00));
    EXPECT_EQ(target.Pixel(1, 1), RGB(0xc0, 0x70, 0x3f));
}

TEST(Canvas, StretchTakesTheNearestPixel) {
    TBitmap small = FromPicture({"rb", "g#"}, kLegend);
    TBitmap big(4, 4);
    big.Canvas().StretchDraw({0, 0, 4, 4}, small);
    EXPECT_EQ(Picture(big, kLegend), (Rows{"rrbb", "rrbb", "gg##", "gg##"}));

    TBitmap wide = FromPicture({"rbg#", "....", "#grb", "...."}, kLegend);
    TBitmap half(2, 2);
    // Halving takes source columns 0 and 2 of rows 0 and 2 and drops the rest. Averaging would
    // give colours that are not in the legend.
    half.Canvas().StretchDraw({0, 0, 2, 2}, wide);
    EXPECT_EQ(Picture(half, kLegend), (Rows{"rg", "#r"}));
}

TEST(Canvas, StretchDrawHonoursTransparency) {
    TBitmap small = FromPicture({"fr", "rf"}, kLegend);
    small.Transparent = true;
    small.SetTransparentColor(clFuchsia);
    TBitmap big = Filled(4, 2, clBlue);
    // Only the width doubles. The key is a matter of the source pixel, so both target pixels made
    // from a fuchsia one keep the blue.
    big.Canvas().StretchDraw({0, 0, 4, 2}, small);
    EXPECT_EQ(Picture(big, kLegend), (Rows{"bbrr", "rrbb"}));
}

TEST(Canvas, OriginAndClipConfineDrawingToAControlsArea) {
    QImage buffer(8, 6, QImage::Format_RGB32);
    buffer.fill(0xffffffffu);
    TCanvas canvas;
    // The origin and the clip are given in buffer coordinates, while ClipRect answers in the
    // control's own, so the same area reads as starting at 0, 0.
    canvas.Attach(&buffer, {2, 1}, Bounds(2, 1, 4, 3));
    EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 4, 3));
    canvas.Brush.Color = clRed;
    canvas.FillRect({-5, -5, 50, 50});
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(-3, 1);
    // Row 1 of the control is row 2 of the buffer. The line starts and ends outside the clip, and
    // only buffer columns 2 to 5 may turn black.
    canvas.LineTo(10, 1);
    EXPECT_EQ(Picture(buffer, kLegend), (Rows{"........", "..rrrr..", "..####..", "..rrrr..", "........", "........"}));
    EXPECT_EQ(canvas.Pixel(0, 0), clRed);
    // The buffer does have a pixel at this place, (1, 1), but it lies outside the clip, so reading
    // it is refused just as drawing there is.
    EXPECT_EQ(canvas.Pixel(-1, 0), CLR_INVALID);
    EXPECT_EQ(canvas.Pixel(4, 0), CLR_INVALID);
}

TEST(Canvas, CopyRectMovesAnAreaWithTheCopyMode) {
    TBitmap source = FromPicture({"rb", "g#"}, kLegend);
    TBitmap target = Filled(3, 3, clWhite);
    // Source and target areas are both 2 by 2, so nothing is stretched. CopyMode is left at its
    // default, which copies the pixels unchanged.
    target.Canvas().CopyRect({1, 1, 3, 3}, source.Canvas(), {0, 0, 2, 2});
    EXPECT_EQ(Picture(target, kLegend), (Rows{"...", ".rb", ".g#"}));
}

TEST(Canvas, TextOutWithSolidBrushFillsItsBoxAndMovesThePen) {
    // Blue surroundings, white paper and black ink let the loop tell pixels outside the text box
    // from its background and its letters.
    TBitmap bitmap = Filled(60, 30, clBlue);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font.Color = clBlack;
    canvas.Brush.Color = clWhite;
    const int w = canvas.TextWidth("Hi");
    const int h = canvas.TextHeight("Hi");
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    canvas.TextOut(3, 2, "Hi");
    // The pen moves right by the measured width and keeps its height, so a further text could
    // continue from there.
    EXPECT_EQ(canvas.PenPos, (TPoint{3 + w, 2}));
    int ink = 0, paper = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const bool inBox = Bounds(3, 2, w, h).Contains({x, y});
            const TColor c = bitmap.Pixel(x, y);
            if (!inBox) {
                ASSERT_EQ(c, clBlue) << x << "," << y;
                continue;
            }
            ASSERT_TRUE(c == clBlack || c == clWhite) << "no antialiasing expected at " << x << "," << y;
            (c == clBlack ? ink : paper)++;
        }
    // The counts are loose on purpose, since the letter shapes depend on the font: some ink must
    // be there, and more of the box must be paper than ink.
    EXPECT_GT(ink, 4);
    EXPECT_GT(paper, ink);
}

TEST(Canvas, TextOutWithClearBrushLeavesTheBackground) {
    TBitmap bitmap = Filled(40, 20, clBlue);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = clRed;
    canvas.TextOut(1, 1, "W");
    int red = 0, other = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const TColor c = bitmap.Pixel(x, y);
            if (c == clRed) ++red;
            else if (c != clBlue) ++other;
        }
    EXPECT_GT(red, 4);
    // Any colour besides red and blue would mean a filled background or smoothed edges, so one
    // such pixel is enough to fail.
    EXPECT_EQ(other, 0);
}

TEST(Canvas, TextIsCutByTheClip) {
    QImage buffer(40, 20, QImage::Format_RGB32);
    buffer.fill(0xffffffffu);
    TCanvas canvas;
    canvas.Attach(&buffer, {0, 0}, Rect(0, 0, 3, 20));
    canvas.Font.Color = clBlack;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(0, 0, "MMMM");
    // Reads the buffer directly, because the canvas would answer CLR_INVALID for places outside
    // its clip and hide a stray pixel.
    for (int y = 0; y < 20; ++y)
        for (int x = 3; x < 40; ++x) ASSERT_EQ(buffer.pixel(x, y), 0xffffffffu) << x << "," << y;
}

TEST(Canvas, BoldTextIsWiderThanRegular) {
    // This canvas has no bitmap or buffer attached; measuring text has to work without one. The
    // style set afterwards must take effect at the very next measurement.
    TCanvas canvas;
    const int regular = canvas.TextWidth("Installer");
    canvas.Font.Style = fsBold;
    EXPECT_GT(canvas.TextWidth("Installer"), regular);
}

}  // namespace
}  // namespace qor
