/*
 * Turns shapes into per-pixel shares by testing sample points, and composes pictures from those
 * shares. Each shape function hands Coverage an inside test; Bead and Paint visit the pixels and
 * pass a colour and a share to Lay, which updates colour_ and cover_, two arrays with the same
 * indexing. ClearCorners and Fade change only cover_, so they belong after the drawing and before
 * the conversion to a bitmap.
 */
#include "skin/Art.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Canvas.h"

namespace qor::art {

namespace {

constexpr int kSamples = 4;  // per axis, for the coverage of edge pixels

// Clamps the point to the rectangle of the corner centres and compares the distance with the
// radius; along the straight sides that distance stays within it. In a box 0..10 with radius 3,
// (1, 1) clamps to (3, 3) and 8 <= 9 is inside, while (0.5, 0.5) gives 12.5 and is outside. The
// radius is cut to half the shorter side, which keeps the clamp limits in order.
bool InRoundBox(const TBox& box, double radius, double x, double y) {
    if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) return false;
    const double r = std::min({radius, (box.Right - box.Left) / 2, (box.Bottom - box.Top) / 2});
    const double cx = std::clamp(x, box.Left + r, box.Right - r);
    const double cy = std::clamp(y, box.Top + r, box.Bottom - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    // The nearest point of the line, held between the two ends. The ends must differ, or this
    // divides by zero.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// Whether the point lies on one side of every edge.
bool InConvex(const TPath& polygon, double px, double py) {
    // The cross product's sign tells the side of an edge. Both sides are tracked because the
    // corners may run either way round; zero, a point on the edge line, suits both.
    bool left = true, right = true;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const auto& [ax, ay] = polygon[i];
        const auto& [bx, by] = polygon[(i + 1) % polygon.size()];
        const double side = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        left = left && side >= 0;
        right = right && side <= 0;
    }
    return left || right;
}

}  // namespace

TRgb Mix(const TRgb& a, const TRgb& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

TColor ToColor(const TRgb& c) {
    // Clamped before rounding, so each channel fits a byte; 233.5 becomes 234.
    auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    return RGB(channel(c.R), channel(c.G), channel(c.B));
}

// Tests 16 points at the centres of a 4 by 4 grid in the pixel, so shares come in sixteenths: 6
// hits give 0.375.
double Coverage(int x, int y, const std::function<bool(double, double)>& inside) {
    int hits = 0;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
            if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
    return double(hits) / (kSamples * kSamples);
}

double RoundBoxCoverage(const TBox& box, double radius, int x, int y) {
    return Coverage(x, y, [&](double px, double py) { return InRoundBox(box, radius, px, py); });
}

double StrokeCoverage(const TPath& path, double width, int x, int y) {
    // A point near two segments counts once, so joints are not doubled, and the ends come out
    // round. A path of fewer than two points covers nothing.
    return Coverage(x, y, [&](double px, double py) {
        for (std::size_t i = 1; i < path.size(); ++i)
            if (DistanceToSegment(px, py, path[i - 1].first, path[i - 1].second, path[i].first, path[i].second) <=
                width / 2)
                return true;
        return false;
    });
}

double TriangleCoverage(const TPath& triangle, int x, int y) { return PolygonCoverage(triangle, x, y); }

double PolygonCoverage(const TPath& polygon, int x, int y) {
    return Coverage(x, y, [&](double px, double py) { return InConvex(polygon, px, py); });
}

double DiscCoverage(double cx, double cy, double radius, int x, int y) {
    return Coverage(x, y, [&](double px, double py) { return std::hypot(px - cx, py - cy) <= radius; });
}

// Every pixel starts black with no cover. cover_ takes its size from colour_, which must therefore
// stay declared before it.
TArt::TArt(int width, int height)
    : width_(width), height_(height), colour_(std::size_t(width * height)), cover_(colour_.size()) {}

void TArt::Lay(int x, int y, const TRgb& colour, double share) {
    if (share <= 0) return;
    const std::size_t i = Index(x, y);
    // The first colour on a bare pixel is taken whole, so the initial black never shows through.
    // White at 0.25 followed by red at 0.5 gives an even mix of the two with cover 0.5: the larger
    // share is kept, not the sum.
    colour_[i] = Mix(colour_[i], colour, cover_[i] > 0 ? share : 1.0);
    cover_[i] = std::max(cover_[i], share);
}

void TArt::Bead(const TBox& box, double radius, const TShade& shade, bool across) {
    const TBox inner = box.Inset(1);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const double outer = RoundBoxCoverage(box, radius, x, y);
            // Also keeps the division by outer below from meeting zero.
            if (outer <= 0) continue;
            const double inside = RoundBoxCoverage(inner, radius - 1, x, y);
            // Measured at the pixel's centre; values beyond the inner box are clamped by Mix.
            const double t = across ? (x + 0.5 - inner.Left) / (inner.Right - inner.Left)
                                    : (y + 0.5 - inner.Top) / (inner.Bottom - inner.Top);
            TRgb fill = Mix(shade.Top, shade.Bottom, t);
            const double middle = across ? (inner.Left + inner.Right) / 2 : (inner.Top + inner.Bottom) / 2;
            const bool glossed = across ? x + 0.5 < middle : y + 0.5 < middle;
            if (glossed) fill = Mix(fill, kWhite, 0.18);
            // The part of the covered area inside the inner box takes the fill, the rest the
            // border: outer 1 and inside 0.25 give three quarters border.
            Lay(x, y, Mix(shade.Border, fill, inside / outer), outer);
        }
}

void TArt::Paint(const TRgb& colour, const std::function<double(int, int)>& coverage) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) Lay(x, y, colour, coverage(x, y));
}

TBitmap TArt::ToBitmap(TColor background, const TRgb& ground) const {
    TBitmap bitmap(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = Index(x, y);
            // A bare pixel gets the exact background, as a key colour needs, while a partly
            // covered one blends with the ground, so no key colour tints the edges.
            const TColor c = cover_[i] <= 0 ? background : ToColor(Mix(ground, colour_[i], cover_[i]));
            bitmap.Canvas().SetPixel(x, y, c);
        }
    return bitmap;
}

TBitmap TArt::CoverageBitmap() const {
    TBitmap bitmap(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Half cover, 127.5, rounds to 128.
            const int a = int(std::lround(cover_[Index(x, y)] * 255));
            bitmap.Canvas().SetPixel(x, y, RGB(a, a, a));
        }
    return bitmap;
}

// Colours come out as laid, not multiplied by their share; pixels never laid on are black.
TBitmap TArt::ColourBitmap() const {
    TBitmap bitmap(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) bitmap.Canvas().SetPixel(x, y, ToColor(colour_[Index(x, y)]));
    return bitmap;
}

void TArt::ClearCorners() {
    for (int y : {0, height_ - 1})
        for (int x : {0, width_ - 1}) cover_[Index(x, y)] = 0;
}

// The factor depends on the column only, and repeated calls multiply. It should stay within 0..1,
// since CoverageBitmap does not clamp.
void TArt::Fade(const std::function<double(int x)>& share) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) cover_[Index(x, y)] *= share(x);
}

}  // namespace qor::art
