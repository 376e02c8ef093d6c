#include "skin/SkinArt.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "p32/P32.h"
#include "platform/gfx/Canvas.h"

namespace qor::skin {

namespace {

// The palette ------------------------------------------------------------------

struct TRgb {
    double R = 0, G = 0, B = 0;
};

constexpr TRgb kFace{212, 208, 200};  // the button face the pictures stand on
constexpr TRgb kInk{22, 46, 102};     // outlines and marks
constexpr TRgb kWhite{255, 255, 255};
constexpr TRgb kTrackLight{226, 232, 242};
constexpr TRgb kTrackDark{176, 188, 210};

// The two ends of a vertical gradient and the outline of a shape.
struct TShade {
    TRgb Top, Bottom, Border;
};

// Strong blues for the scrollbar's parts, which carry no text.
TShade PartShade(TLook look) {
    switch (look) {
        case lkHover: return {{150, 192, 245}, {74, 124, 206}, {34, 66, 140}};
        case lkPressed: return {{46, 82, 156}, {88, 130, 200}, kInk};
        default: return {{122, 164, 226}, {52, 94, 174}, {30, 58, 128}};
    }
}

// Pale blues for faces that carry a caption in window-text black.
TShade FaceShade(TLook look) {
    switch (look) {
        case lkHover: return {{248, 251, 255}, {196, 220, 250}, {70, 120, 200}};
        case lkPressed: return {{168, 190, 226}, {214, 226, 244}, {40, 70, 140}};
        default: return {{236, 242, 250}, {184, 204, 236}, {60, 96, 160}};
    }
}

TRgb Mix(const TRgb& a, const TRgb& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

TColor ToColor(const TRgb& c) {
    auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    return RGB(channel(c.R), channel(c.G), channel(c.B));
}

// Shapes -----------------------------------------------------------------------

struct TBox {
    double Left, Top, Right, Bottom;
    TBox Inset(double d) const { return {Left + d, Top + d, Right - d, Bottom - d}; }
};

bool InRoundBox(const TBox& box, double radius, double x, double y) {
    if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) return false;
    const double r = std::min({radius, (box.Right - box.Left) / 2, (box.Bottom - box.Top) / 2});
    const double cx = std::clamp(x, box.Left + r, box.Right - r);
    const double cy = std::clamp(y, box.Top + r, box.Bottom - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

constexpr int kSamples = 4;  // per axis, for the coverage of edge pixels

// The share of pixel (x, y) that a shape covers, 0..1.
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

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// A polyline of the given thickness.
using TPath = std::vector<std::pair<double, double>>;
double StrokeCoverage(const TPath& path, double width, int x, int y) {
    return Coverage(x, y, [&](double px, double py) {
        for (std::size_t i = 1; i < path.size(); ++i)
            if (DistanceToSegment(px, py, path[i - 1].first, path[i - 1].second, path[i].first, path[i].second) <=
                width / 2)
                return true;
        return false;
    });
}

// A filled triangle.
double TriangleCoverage(const TPath& t, int x, int y) {
    return Coverage(x, y, [&](double px, double py) {
        auto side = [&](int a, int b) {
            return (t[b].first - t[a].first) * (py - t[a].second) - (t[b].second - t[a].second) * (px - t[a].first);
        };
        const double s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
        return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    });
}

// Pictures ---------------------------------------------------------------------

// A picture under construction: colours with the share of the shape that
// covers each pixel, made into a bitmap at the end.
class TArt {
public:
    TArt(int width, int height) : width_(width), height_(height), colour_(std::size_t(width * height)), cover_(colour_.size()) {}

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Lays colour over pixel (x, y) with the given share.
    void Lay(int x, int y, const TRgb& colour, double share) {
        if (share <= 0) return;
        const std::size_t i = std::size_t(y * width_ + x);
        colour_[i] = Mix(colour_[i], colour, cover_[i] > 0 ? share : 1.0);
        cover_[i] = std::max(cover_[i], share);
    }

    // A rounded body: outline, gradient from top to bottom (or, across, from
    // left to right), a gloss on the upper half.
    void Bead(const TBox& box, double radius, const TShade& shade, bool across = false) {
        const TBox inner = box.Inset(1);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const double outer = RoundBoxCoverage(box, radius, x, y);
                if (outer <= 0) continue;
                const double inside = RoundBoxCoverage(inner, radius - 1, x, y);
                const double t = across ? (x + 0.5 - inner.Left) / (inner.Right - inner.Left)
                                        : (y + 0.5 - inner.Top) / (inner.Bottom - inner.Top);
                TRgb fill = Mix(shade.Top, shade.Bottom, t);
                const double middle = across ? (inner.Left + inner.Right) / 2 : (inner.Top + inner.Bottom) / 2;
                const bool glossed = across ? x + 0.5 < middle : y + 0.5 < middle;
                if (glossed) fill = Mix(fill, kWhite, 0.18);
                const TRgb colour = Mix(shade.Border, fill, outer > 0 ? inside / outer : 0);
                Lay(x, y, colour, outer);
            }
    }

    template <class CoverageOf>
    void Paint(const TRgb& colour, CoverageOf coverage) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) Lay(x, y, colour, coverage(x, y));
    }

    // Uncovered pixels take the background (the key colour for a picture the
    // control draws transparently); edge pixels are blended with the face.
    TBitmap ToBitmap(TColor background) const {
        TBitmap bitmap(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const std::size_t i = std::size_t(y * width_ + x);
                const TColor c = cover_[i] <= 0 ? background : ToColor(Mix(kFace, colour_[i], cover_[i]));
                bitmap.Canvas().SetPixel(x, y, c);
            }
        return bitmap;
    }

    // The share of each pixel as the alpha picture of a P32.
    TBitmap CoverageBitmap() const {
        TBitmap bitmap(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const int a = int(std::lround(cover_[std::size_t(y * width_ + x)] * 255));
                bitmap.Canvas().SetPixel(x, y, RGB(a, a, a));
            }
        return bitmap;
    }

    TBitmap ColourBitmap() const {
        TBitmap bitmap(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) bitmap.Canvas().SetPixel(x, y, ToColor(colour_[std::size_t(y * width_ + x)]));
        return bitmap;
    }

    // Leaves the four corner pixels uncovered, so that a picture keyed by its
    // top-left pixel has the key there even where the rounding is small.
    void ClearCorners() {
        for (int y : {0, height_ - 1})
            for (int x : {0, width_ - 1}) cover_[std::size_t(y * width_ + x)] = 0;
    }

    void Fade(const std::function<double(int x)>& share) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) cover_[std::size_t(y * width_ + x)] *= share(x);
    }

private:
    int width_, height_;
    std::vector<TRgb> colour_;
    std::vector<double> cover_;
};

constexpr int kScrollWidth = 11;
constexpr int kScrollHeight = 21;
constexpr int kCheckSize = 16;
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 36;
constexpr int kXPFaceSize = 25;
constexpr int kGlyphSize = 16;
constexpr int kAboutSize = 96;
constexpr int kBarWidth = 688;
constexpr int kBarHeight = 21;

TRgb MarkColour(TLook look) { return look == lkPressed ? TRgb{206, 222, 248} : TRgb{250, 252, 255}; }

}  // namespace

TBitmap ScrollArrow(bool up, TLook look) {
    TArt art(kScrollWidth, kScrollHeight);
    art.Bead({0, 0, kScrollWidth, kScrollHeight}, 3.5, PartShade(look));
    // The arrow head, centred; pressed it sits one pixel lower, as a pressed
    // face does.
    const double cx = kScrollWidth / 2.0, cy = kScrollHeight / 2.0 + (look == lkPressed ? 1 : 0);
    const double tip = up ? cy - 2.5 : cy + 2.5, base = up ? cy + 2 : cy - 2;
    const TPath head = {{cx, tip}, {cx + 3.5, base}, {cx - 3.5, base}};
    art.Paint(MarkColour(look), [&](int x, int y) { return TriangleCoverage(head, x, y); });
    return art.ToBitmap(kKey);
}

TBitmap ScrollThumb(int capHeight, TLook look) {
    TArt art(kScrollWidth, kScrollHeight);
    // Shaded across, so the stretched middle looks the same at every length.
    art.Bead({0, 0, kScrollWidth, kScrollHeight}, std::min(3.5, double(capHeight)), PartShade(look), true);
    art.ClearCorners();
    return art.ToBitmap(kKey);
}

TBitmap ScrollShaft(int height) {
    TBitmap shaft(kScrollWidth, height);
    for (int x = 0; x < kScrollWidth; ++x) {
        const double t = std::abs(x - (kScrollWidth - 1) / 2.0) / ((kScrollWidth - 1) / 2.0);
        const TColor c = x == 0 || x == kScrollWidth - 1 ? ToColor(kTrackDark) : ToColor(Mix(kTrackLight, kTrackDark, t * t));
        for (int y = 0; y < height; ++y) shaft.Canvas().SetPixel(x, y, c);
    }
    return shaft;
}

TBitmap CheckPicture(bool checked, TLook look) {
    TArt art(kCheckSize, kCheckSize);
    TShade shade = FaceShade(look);
    shade.Top = Mix(shade.Top, kWhite, 0.6);
    art.Bead({1.5, 1.5, 14.5, 14.5}, 3, shade);
    if (look == lkHover) art.Paint({150, 190, 245}, [](int x, int y) {
        return RoundBoxCoverage({2.5, 2.5, 13.5, 13.5}, 2, x, y) - RoundBoxCoverage({3.5, 3.5, 12.5, 12.5}, 1.5, x, y);
    });
    if (checked) {
        const double d = look == lkPressed ? 0.5 : 0;
        const TPath tick = {{4.5 + d, 8 + d}, {7 + d, 10.5 + d}, {11.5 + d, 5 + d}};
        art.Paint(kInk, [&](int x, int y) { return StrokeCoverage(tick, 2.1, x, y); });
    }
    return art.ToBitmap(ToColor(kFace));
}

TBitmap ButtonFace(TLook look) {
    TArt art(kButtonWidth, kButtonHeight);
    art.Bead({0.5, 0.5, kButtonWidth - 0.5, kButtonHeight - 0.5}, 9, FaceShade(look));
    return art.ToBitmap(kKey);
}

TBitmap XPButtonFace(TLook look) {
    TArt art(kXPFaceSize, kXPFaceSize);
    // The rounding stays inside the 4-pixel border that is never stretched.
    art.Bead({0, 0, kXPFaceSize, kXPFaceSize}, 3.5, FaceShade(look));
    return art.ToBitmap(kKey);
}

TBitmap PackGlyph(bool pack) {
    TArt art(kGlyphSize, kGlyphSize);
    // A file between two arrows: pressed together, or let out.
    art.Bead({5.5, 2, 10.5, 14}, 1, {{255, 255, 255}, {206, 220, 244}, kInk});
    const double inner = pack ? 5 : 1, outer = pack ? 1 : 5;
    const TPath left = {{inner, 8}, {outer, 5}, {outer, 11}};
    const TPath right = {{16 - inner, 8}, {16 - outer, 5}, {16 - outer, 11}};
    art.Paint({40, 120, 60}, [&](int x, int y) { return TriangleCoverage(left, x, y) + TriangleCoverage(right, x, y); });
    return art.ToBitmap(kKey);
}

TBitmap AboutPicture() {
    TArt art(kAboutSize, kAboutSize);
    art.Bead({4, 4, 92, 92}, 16, PartShade(lkNormal));
    // A file squeezed between two arrows, the program's work in one picture.
    art.Bead({36, 26, 60, 70}, 3, {{255, 255, 255}, {214, 226, 246}, kInk});
    for (int row : {36, 44, 52, 60})
        art.Paint({120, 150, 200}, [&](int x, int y) { return StrokeCoverage({{41, double(row)}, {55, double(row)}}, 2, x, y); });
    const TPath top = {{48, 22}, {38, 10}, {58, 10}};
    const TPath bottom = {{48, 74}, {38, 86}, {58, 86}};
    art.Paint({250, 252, 255}, [&](int x, int y) { return TriangleCoverage(top, x, y) + TriangleCoverage(bottom, x, y); });
    return art.ToBitmap(kKey);
}

TAlphaPicture LabelBar() {
    TArt art(kBarWidth, kBarHeight);
    art.Bead({0.5, 0.5, kBarWidth - 0.5, kBarHeight - 0.5}, 10, PartShade(lkNormal));
    // The last third fades out, so the form shows through more and more.
    constexpr int kFadeStart = kBarWidth * 2 / 3;
    art.Fade([](int x) { return x < kFadeStart ? 1.0 : 1.0 - double(x - kFadeStart) / (kBarWidth - kFadeStart); });
    return {art.ColourBitmap(), art.CoverageBitmap()};
}

void WriteSkin(const std::string& folder) {
    const std::filesystem::path skinFolder = std::filesystem::path(folder) / kSkinFolder;
    std::filesystem::create_directories(skinFolder);
    auto save = [&](const TBitmap& picture, const std::string& name) { picture.SaveToFile((skinFolder / name).string()); };
    for (TLook look : {lkNormal, lkHover, lkPressed}) {
        save(ScrollArrow(true, look), ArrowFile(true, look));
        save(ScrollArrow(false, look), ArrowFile(false, look));
        for (int cap : {2, 5}) save(ScrollThumb(cap, look), ThumbFile(cap, look));
        save(CheckPicture(false, look), CheckFile(false, look));
        save(CheckPicture(true, look), CheckFile(true, look));
        save(ButtonFace(look), ButtonFile(look));
        save(XPButtonFace(look), XPButtonFile(look));
    }
    for (int height : {2, 3}) save(ScrollShaft(height), ShaftFile(height));
    save(PackGlyph(true), GlyphFile(true));
    save(PackGlyph(false), GlyphFile(false));
    save(AboutPicture(), kAboutFile);
    const TAlphaPicture bar = LabelBar();
    WriteP32((std::filesystem::path(folder) / kLabelBarFile).string(), bar.Colour, bar.Alpha);
}

}  // namespace qor::skin
