// The compositing rule, bit for bit: every (background, colour, alpha) triple
// against a plain evaluation of the rule, its worked values, and where the
// pair lands on bitmaps and canvases.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "p32/Composite.h"
#include "tests/support/Pixels.h"

namespace qor {
namespace {

using test::Filled;

// The rule as written: x = a / 255 rounded to single precision, then
// bg·(1 − x) + fg·x in double precision (exact for these operands), truncated.
int Reference(int bg, int fg, int a) {
    const float x = float(a) / 255.0f;
    return int(std::trunc(double(bg) * (1.0 - double(x)) + double(fg) * double(x)));
}

std::uint32_t Pixel(int r, int g, int b) { return 0xff000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b; }
int R(std::uint32_t p) { return (p >> 16) & 0xff; }
int G(std::uint32_t p) { return (p >> 8) & 0xff; }
int B(std::uint32_t p) { return p & 0xff; }

TEST(CompositeRule, EveryTripleMatchesThePlainRule) {
    // Each row holds every colour value; the three channels see them in
    // different orders over different backgrounds, so every channel of the
    // row kernel meets every triple.
    std::vector<std::uint32_t> colour(256), alpha(256), target(256);
    for (int i = 0; i < 256; ++i) colour[i] = Pixel(i, (i + 85) & 0xff, (i + 170) & 0xff);
    long mismatches = 0;
    for (int a = 0; a < 256; ++a) {
        std::fill(alpha.begin(), alpha.end(), Pixel(a, a, a));
        for (int bg = 0; bg < 256; ++bg) {
            const int bgG = (bg + 1) & 0xff, bgB = (bg + 2) & 0xff;
            std::fill(target.begin(), target.end(), Pixel(bg, bgG, bgB));
            CompositeRow(target.data(), colour.data(), alpha.data(), 256);
            for (int i = 0; i < 256; ++i) {
                const std::uint32_t c = colour[i], t = target[i];
                mismatches += R(t) != Reference(bg, R(c), a);
                mismatches += G(t) != Reference(bgG, G(c), a);
                mismatches += B(t) != Reference(bgB, B(c), a);
                mismatches += (t >> 24) != 0xff;
                mismatches += BlendChannel(bg, R(c), a) != Reference(bg, R(c), a);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Guards the reference itself: the tempting shortcuts differ from it for a
// little under one per cent of all triples.
TEST(CompositeRule, ShortcutsDifferForAboutOnePerCent) {
    long doubleX = 0, rounded = 0;
    for (int a = 0; a < 256; ++a)
        for (int bg = 0; bg < 256; ++bg)
            for (int fg = 0; fg < 256; ++fg) {
                const int exact = Reference(bg, fg, a);
                const double x = a / 255.0;
                doubleX += int(bg * (1 - x) + fg * x) != exact;
                rounded += int(std::lround(bg * (1 - double(float(a) / 255.0f)) + fg * double(float(a) / 255.0f))) != exact;
            }
    const double all = 256.0 * 256 * 256;
    EXPECT_GT(doubleX / all, 0.001);
    EXPECT_LT(doubleX / all, 0.01);
    EXPECT_GT(rounded / all, 0.001);
}

TEST(CompositeRule, WorkedValues) {
    struct Case {
        int bg, fg, a, out;
    };
    const Case cases[] = {
        {255, 0, 1, 253}, {255, 0, 2, 252}, {0, 255, 128, 128}, {0, 255, 0, 0},
        {77, 200, 0, 77}, {77, 200, 255, 200}, {255, 255, 128, 255}, {0, 0, 77, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(BlendChannel(c.bg, c.fg, c.a), c.out) << c.bg << " " << c.fg << " " << c.a;
}

// A 4 × 2 pair: colours in the top row, alpha 0 / 1 / 128 / 255 along the row.
struct Pair {
    TBitmap colour = Filled(4, 2, clBlack);
    TBitmap alpha = Filled(4, 2, clBlack);
    Pair() {
        const int alphas[4] = {0, 1, 128, 255};
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 2; ++y) alpha.Canvas().SetPixel(x, y, RGB(alphas[x], alphas[x], alphas[x]));
    }
};

TEST(CompositeP32, BlendsOverTheBitmapAndDropsWhatFallsOutside) {
    const Pair p;
    TBitmap target = Filled(5, 3, clWhite);
    CompositeP32(target, {-1, 2}, p.colour, p.alpha);  // only the first row, from column 1, lands
    const std::vector<TColor> row = {RGB(253, 253, 253), RGB(126, 126, 126), clBlack, clWhite, clWhite};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(target.Pixel(x, 2), row[std::size_t(x)]) << x;
        EXPECT_EQ(target.Pixel(x, 1), clWhite) << x;
    }
}

TEST(CompositeP32, AlphaSmallerThanTheColourLimitsTheArea) {
    TBitmap target = Filled(3, 3, clWhite);
    CompositeP32(target, {0, 0}, Filled(3, 3, clBlack), Filled(2, 1, clWhite));
    EXPECT_EQ(target.Pixel(1, 0), clBlack);
    EXPECT_EQ(target.Pixel(2, 0), clWhite);
    EXPECT_EQ(target.Pixel(0, 1), clWhite);
}

TEST(DrawP32, BlendsOverWhatTheCanvasShowsWithinItsClip) {
    const Pair p;
    QImage buffer(10, 6, QImage::Format_RGB32);
    buffer.fill(0xffffffffu);
    TCanvas canvas;
    canvas.Attach(&buffer, {2, 1}, Rect(2, 1, 5, 6));  // a 3-pixel-wide control at (2, 1)
    canvas.CopyMode = cmSrcAnd;                        // whatever the caller left there
    DrawP32(canvas, {0, 0}, p.colour, p.alpha);
    const auto at = [&](int x, int y) { return buffer.pixel(x, y) & 0xffffffu; };
    EXPECT_EQ(at(2, 1), 0xffffffu);  // alpha 0
    EXPECT_EQ(at(3, 1), 0xfdfdfdu);  // alpha 1 over white
    EXPECT_EQ(at(4, 1), 0x7e7e7eu);  // alpha 128: 255 − 128.000004, truncated
    EXPECT_EQ(at(5, 1), 0xffffffu);  // alpha 255, but outside the clip

    // A second draw blends over the first.
    DrawP32(canvas, {0, 0}, p.colour, p.alpha);
    EXPECT_EQ(at(3, 1), 0xfcfcfcu);  // 253 · (1 − 1/255) truncated
    EXPECT_EQ(at(4, 1), 0x3e3e3eu);
}

TEST(DrawP32, EmptyPicturesDrawNothing) {
    QImage buffer(4, 4, QImage::Format_RGB32);
    buffer.fill(0xff123456u);
    TCanvas canvas(&buffer);
    DrawP32(canvas, {0, 0}, TBitmap(), TBitmap());
    DrawP32(canvas, {0, 0}, Filled(2, 2, clBlack), TBitmap());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(buffer.pixel(x, y), 0xff123456u);
}

}  // namespace
}  // namespace qor
