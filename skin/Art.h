#pragma once
// Pictures drawn from code with smooth edges: shapes give each pixel the share
// of it they cover, and a picture keeps a colour and a share per pixel until
// it is made into a bitmap. The skin generator and the installer's own
// pictures draw with it.

#include <functional>
#include <utility>
#include <vector>

#include "platform/gfx/Bitmap.h"

namespace qor::art {

struct TRgb {
    double R = 0, G = 0, B = 0;
};

constexpr TRgb kWhite{255, 255, 255};
// The button face that pictures stand on, and that their edge pixels blend with.
constexpr TRgb kFace{212, 208, 200};

TRgb Mix(const TRgb& a, const TRgb& b, double t);
TColor ToColor(const TRgb& c);

// The two ends of a gradient and the outline of a shape.
struct TShade {
    TRgb Top, Bottom, Border;
};

struct TBox {
    double Left, Top, Right, Bottom;
    TBox Inset(double d) const { return {Left + d, Top + d, Right - d, Bottom - d}; }
};

using TPath = std::vector<std::pair<double, double>>;

// The share of pixel (x, y), 0..1, that a shape covers.
double Coverage(int x, int y, const std::function<bool(double, double)>& inside);
double RoundBoxCoverage(const TBox& box, double radius, int x, int y);
// A polyline of the given thickness.
double StrokeCoverage(const TPath& path, double width, int x, int y);
double TriangleCoverage(const TPath& triangle, int x, int y);
// A convex polygon, its corners in either order around it.
double PolygonCoverage(const TPath& polygon, int x, int y);
double DiscCoverage(double cx, double cy, double radius, int x, int y);

// A picture under construction: colours with the share of the shape that
// covers each pixel, made into a bitmap at the end.
class TArt {
public:
    TArt(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Lays colour over pixel (x, y) with the given share.
    void Lay(int x, int y, const TRgb& colour, double share);

    // A rounded body: outline, gradient from top to bottom (or, across, from
    // left to right), a gloss on the upper half.
    void Bead(const TBox& box, double radius, const TShade& shade, bool across = false);

    // Lays colour wherever coverage(x, y) says.
    void Paint(const TRgb& colour, const std::function<double(int, int)>& coverage);

    // Uncovered pixels take the background (the key colour for a picture the
    // control draws transparently); edge pixels are blended with the ground
    // the picture is shown on.
    TBitmap ToBitmap(TColor background, const TRgb& ground = kFace) const;
    // The share of each pixel as the alpha picture of a P32.
    TBitmap CoverageBitmap() const;
    TBitmap ColourBitmap() const;

    // Leaves the four corner pixels uncovered, so that a picture keyed by its
    // top-left pixel has the key there even where the rounding is small.
    void ClearCorners();
    void Fade(const std::function<double(int x)>& share);

private:
    std::size_t Index(int x, int y) const { return std::size_t(y * width_ + x); }

    int width_, height_;
    std::vector<TRgb> colour_;
    std::vector<double> cover_;
};

}  // namespace qor::art
