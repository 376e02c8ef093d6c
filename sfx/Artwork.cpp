#include "sfx/Artwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/gfx/Canvas.h"
#include "skin/Art.h"

namespace qor::artwork {

namespace {

using namespace art;

constexpr TColor kKey = clFuchsia;
constexpr TColor kDeepBlue = RGB(10, 36, 106);
constexpr TColor kSky = RGB(166, 202, 240);

// The pictures' palette: a cardboard crate stands for the package; badges
// in signal colours say what is done with it.
struct TCrateColours {
    TRgb Top, Left, Right, Tape, Outline;
};
constexpr TCrateColours kCardboard{{236, 204, 150}, {212, 166, 102}, {178, 132, 76}, {248, 236, 210}, {108, 72, 34}};
constexpr TRgb kGhost{150, 160, 180};
constexpr TRgb kInk{22, 46, 102};
constexpr TRgb kArrowBlue{46, 110, 210};
constexpr TRgb kGreen{40, 150, 60};
constexpr TRgb kRed{200, 40, 36};
constexpr TRgb kSteel{96, 112, 140};
constexpr TRgb kDeepBlueRgb{10, 36, 106};
constexpr TRgb kSkyRgb{166, 202, 240};

constexpr int kIconSize = 60;
constexpr int kSetupTypeSize = 32;
constexpr int kMaintenanceSize = 48;
constexpr int kSideWidth = 164;
constexpr int kSideHeight = 314;

int Mix(int a, int b, int i, int n) { return a + (b - a) * i / (n > 0 ? n : 1); }

TColor Blend(TColor from, TColor to, int i, int n) {
    return RGB(Mix(GetRValue(from), GetRValue(to), i, n), Mix(GetGValue(from), GetGValue(to), i, n),
               Mix(GetBValue(from), GetBValue(to), i, n));
}

// Horizontal bands from one colour to another, top to bottom.
void VerticalGradient(TBitmap& bitmap, TColor top, TColor bottom) {
    TCanvas& canvas = bitmap.Canvas();
    for (int y = 0; y < bitmap.Height(); ++y) {
        canvas.Pen.Color = Blend(top, bottom, y, bitmap.Height() - 1);
        canvas.MoveTo(0, y);
        canvas.LineTo(bitmap.Width(), y);
    }
}

TBitmap Blank(int width, int height, TColor color) {
    TBitmap bitmap(width, height);
    bitmap.Canvas().Brush.Color = color;
    bitmap.Canvas().FillRect({0, 0, width, height});
    return bitmap;
}

using TPoint2 = std::pair<double, double>;

TPoint2 Midpoint(TPoint2 a, TPoint2 b) { return {(a.first + b.first) / 2, (a.second + b.second) / 2}; }

// A crate seen from above and a little to the side: a rhombus for the lid,
// two faces below it. CentreX and Top are the lid's back corner; the lid is
// 2 * HalfWidth across and HalfWidth deep, the faces Height high.
struct TCrate {
    double CentreX, Top, HalfWidth, Height;

    TPoint2 Back() const { return {CentreX, Top}; }
    TPoint2 Right() const { return {CentreX + HalfWidth, Top + HalfWidth / 2}; }
    TPoint2 Front() const { return {CentreX, Top + HalfWidth}; }
    TPoint2 Left() const { return {CentreX - HalfWidth, Top + HalfWidth / 2}; }
    static TPoint2 Below(TPoint2 p, double by) { return {p.first, p.second + by}; }
    TPath Lid() const { return {Back(), Right(), Front(), Left()}; }
    TPath LeftFace() const { return {Left(), Front(), Below(Front(), Height), Below(Left(), Height)}; }
    TPath RightFace() const { return {Front(), Right(), Below(Right(), Height), Below(Front(), Height)}; }
    TPath Outline() const {
        return {Back(), Right(), Below(Right(), Height), Below(Front(), Height), Below(Left(), Height), Left(), Back()};
    }
    // The seam between the lid's flaps, taped, and the tape's end down the right face.
    TPath Tape() const {
        const TPoint2 seamEnd = Midpoint(Front(), Right());
        return {Midpoint(Back(), Left()), seamEnd, Below(seamEnd, Height * 0.4)};
    }
    double Line() const { return std::max(1.0, HalfWidth / 12); }
};

void DrawCrate(TArt& art, const TCrate& crate, const TCrateColours& colours = kCardboard) {
    art.Paint(colours.Left, [&](int x, int y) { return PolygonCoverage(crate.LeftFace(), x, y); });
    art.Paint(colours.Right, [&](int x, int y) { return PolygonCoverage(crate.RightFace(), x, y); });
    art.Paint(colours.Top, [&](int x, int y) { return PolygonCoverage(crate.Lid(), x, y); });
    // The tape's round ends stay on the crate.
    art.Paint(colours.Tape, [&](int x, int y) {
        const double onCrate = std::max(PolygonCoverage(crate.Lid(), x, y), PolygonCoverage(crate.RightFace(), x, y));
        return std::min(onCrate, StrokeCoverage(crate.Tape(), crate.HalfWidth * 0.22, x, y));
    });
    const TPath edges = {crate.Left(), crate.Front(), crate.Right()};
    const TPath middle = {crate.Front(), TCrate::Below(crate.Front(), crate.Height)};
    const double line = crate.Line();
    art.Paint(colours.Outline, [&](int x, int y) {
        return std::max({StrokeCoverage(crate.Outline(), line, x, y), StrokeCoverage(edges, line * 0.8, x, y),
                         StrokeCoverage(middle, line * 0.8, x, y)});
    });
}

// The same crate as a faint outline: where a full one would stand.
void DrawGhostCrate(TArt& art, const TCrate& crate) {
    const TPath edges = {crate.Left(), crate.Front(), crate.Right()};
    const TPath middle = {crate.Front(), TCrate::Below(crate.Front(), crate.Height)};
    art.Paint(kGhost, [&](int x, int y) {
        return 0.8 * std::max({StrokeCoverage(crate.Outline(), 1, x, y), StrokeCoverage(edges, 1, x, y),
                               StrokeCoverage(middle, 1, x, y)});
    });
}

// A round badge in a signal colour with a white rim; its mark is drawn on it in white.
struct TBadge {
    double X, Y, Radius;
    double Mark() const { return Radius * 0.55; }   // half the mark's extent
    double Stroke() const { return Radius * 0.36; }  // the mark's thickness
};

void DrawBadge(TArt& art, const TBadge& badge, const TRgb& fill) {
    art.Paint(kWhite, [&](int x, int y) { return DiscCoverage(badge.X, badge.Y, badge.Radius, x, y); });
    art.Paint(fill, [&](int x, int y) { return DiscCoverage(badge.X, badge.Y, badge.Radius - 1.2, x, y); });
}

void DrawMark(TArt& art, const TBadge& badge, const std::vector<TPath>& strokes) {
    art.Paint(kWhite, [&](int x, int y) {
        double share = 0;
        for (const TPath& stroke : strokes) share = std::max(share, StrokeCoverage(stroke, badge.Stroke(), x, y));
        return share;
    });
}

TPath Tick(const TBadge& b) {
    const double m = b.Mark();
    return {{b.X - m, b.Y}, {b.X - m * 0.25, b.Y + m * 0.7}, {b.X + m, b.Y - m * 0.65}};
}
TPath Bar(const TBadge& b) { return {{b.X - b.Mark(), b.Y}, {b.X + b.Mark(), b.Y}}; }
TPath Upright(const TBadge& b) { return {{b.X, b.Y - b.Mark()}, {b.X, b.Y + b.Mark()}}; }
std::vector<TPath> Cross(const TBadge& b) {
    const double m = b.Mark() * 0.85;
    return {{{b.X - m, b.Y - m}, {b.X + m, b.Y + m}}, {{b.X - m, b.Y + m}, {b.X + m, b.Y - m}}};
}

// A circular arrow: most of a ring, and a head at its end pointing onward.
void DrawTurnArrow(TArt& art, const TBadge& badge) {
    constexpr double kFrom = -0.35 * std::numbers::pi, kTo = 1.2 * std::numbers::pi;
    constexpr int kSteps = 24;
    const double r = badge.Mark();
    TPath ring;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = kFrom + (kTo - kFrom) * i / kSteps;
        ring.push_back({badge.X + r * std::cos(a), badge.Y + r * std::sin(a)});
    }
    const double end = kTo, headLength = badge.Radius * 0.5, headWidth = badge.Radius * 0.42;
    const TPoint2 at = ring.back();
    const TPoint2 radial = {std::cos(end), std::sin(end)}, onward = {-std::sin(end), std::cos(end)};
    const TPath head = {{at.first + onward.first * headLength, at.second + onward.second * headLength},
                        {at.first + radial.first * headWidth, at.second + radial.second * headWidth},
                        {at.first - radial.first * headWidth, at.second - radial.second * headWidth}};
    art.Paint(kWhite, [&](int x, int y) {
        return std::max(StrokeCoverage(ring, badge.Stroke() * 0.8, x, y), TriangleCoverage(head, x, y));
    });
}

// A cog: teeth round a wheel with a hole in the middle.
void DrawCog(TArt& art, double cx, double cy, double outer, const TRgb& colour) {
    constexpr int kTeeth = 8;
    const double wheel = outer * 0.74, hole = outer * 0.32;
    art.Paint(colour, [&](int x, int y) {
        return Coverage(x, y, [&](double px, double py) {
            const double d = std::hypot(px - cx, py - cy);
            const double turn = (std::atan2(py - cy, px - cx) + std::numbers::pi) / (2 * std::numbers::pi) * kTeeth;
            const bool tooth = turn - std::floor(turn) < 0.5;
            return d >= hole && (d <= wheel || (tooth && d <= outer));
        });
    });
}

// An arrow pointing down into what lies below its tip.
void DrawDownArrow(TArt& art, double cx, double top, double length, double width, const TRgb& colour) {
    const double headLength = length * 0.5;
    const TPath shaft = {{cx, top}, {cx, top + length - headLength}};
    const TPath head = {{cx - width, top + length - headLength}, {cx + width, top + length - headLength}, {cx, top + length}};
    art.Paint(colour, [&](int x, int y) {
        return std::max(StrokeCoverage(shaft, width * 0.9, x, y), TriangleCoverage(head, x, y));
    });
}

// The icons' layout: one crate and one badge at its lower right.
constexpr TCrate kSetupCrate{15, 4, 12, 14};
constexpr TBadge kSetupBadge{24.5, 23.5, 7};
constexpr TCrate kMinimalCrate{13, 15, 7, 8};
constexpr TCrate kMaintenanceCrate{21, 6, 17, 21};
constexpr TBadge kMaintenanceBadge{36, 35, 10.5};
// "Add or remove": two small badges, the plus above the minus.
constexpr TBadge kAddBadge{38, 14, 8};
constexpr TBadge kTakeBadge{38, 36, 8};
constexpr TCrate kIconCrate{30, 21, 19, 18};
constexpr double kIconArrowTop = 1, kIconArrowLength = 27, kIconArrowWidth = 7;

TBitmap DrawNavigationButton(ButtonFace face) {
    constexpr int kWidth = 200, kHeight = 30;
    TColor top = RGB(250, 250, 245), bottom = RGB(205, 205, 190);
    if (face == ButtonFace::Hover) top = RGB(255, 255, 255), bottom = kSky;
    if (face == ButtonFace::Pressed) top = RGB(190, 190, 175), bottom = RGB(240, 240, 235);
    if (face == ButtonFace::Disabled) top = bottom = RGB(225, 225, 220);
    TBitmap bitmap(kWidth, kHeight);
    VerticalGradient(bitmap, top, bottom);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = face == ButtonFace::Disabled ? clGray : kDeepBlue;
    canvas.Polyline({{2, 0}, {kWidth - 3, 0}, {kWidth - 1, 2}, {kWidth - 1, kHeight - 3}, {kWidth - 3, kHeight - 1},
                     {2, kHeight - 1}, {0, kHeight - 3}, {0, 2}, {2, 0}});
    for (TPoint corner : {TPoint{0, 0}, TPoint{kWidth - 1, 0}, TPoint{0, kHeight - 1}, TPoint{kWidth - 1, kHeight - 1}})
        canvas.SetPixel(corner.X, corner.Y, kKey);
    for (TPoint corner : {TPoint{1, 0}, TPoint{0, 1}, TPoint{kWidth - 2, 0}, TPoint{kWidth - 1, 1},
                          TPoint{0, kHeight - 2}, TPoint{1, kHeight - 1}, TPoint{kWidth - 1, kHeight - 2},
                          TPoint{kWidth - 2, kHeight - 1}})
        canvas.SetPixel(corner.X, corner.Y, kKey);
    return bitmap;
}

TBitmap DrawSidePicture() {
    // A night-blue field with a few soft lights, and the crate coming in
    // under an arrow; the name below.
    struct TLight {
        double X, Y, Radius, Share;
    };
    constexpr TLight kLights[] = {{130, 40, 46, 0.10}, {28, 118, 30, 0.08}, {140, 200, 22, 0.07}, {60, 300, 60, 0.06}};
    constexpr TCrate kCrate{82, 112, 46, 42};
    constexpr double kArrowTop = 30, kArrowLength = 72, kArrowWidth = 15;
    constexpr double kShadowY = 204, kShadowRadius = 50;
    constexpr TPoint kNameAt{16, 240}, kSubtitleAt{18, 274};

    TArt art(kSideWidth, kSideHeight);
    for (int y = 0; y < kSideHeight; ++y)
        for (int x = 0; x < kSideWidth; ++x) art.Lay(x, y, Mix(kDeepBlueRgb, kSkyRgb, double(y) / (kSideHeight - 1)), 1);
    for (const TLight& light : kLights)
        art.Paint(kWhite, [&](int x, int y) { return light.Share * DiscCoverage(light.X, light.Y, light.Radius, x, y); });
    art.Paint(kInk, [&](int x, int y) {
        return 0.35 * Coverage(x, y, [&](double px, double py) {
                   const double dx = (px - kCrate.CentreX) / kShadowRadius, dy = (py - kShadowY) / (kShadowRadius / 4);
                   return dx * dx + dy * dy <= 1;
               });
    });
    DrawCrate(art, kCrate);
    DrawDownArrow(art, kCrate.CentreX, kArrowTop, kArrowLength, kArrowWidth, kWhite);
    TBitmap bitmap = art.ToBitmap(clWhite);

    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Style = bsClear;
    // Wine's Tahoma is bold only in its small strikes: this size takes DejaVu.
    canvas.Font.Name = "DejaVu Sans";
    canvas.Font.Height = -30;
    canvas.Font.Style = fsBold;
    canvas.Font.Color = clWhite;
    canvas.TextOut(kNameAt.X, kNameAt.Y, "QOR");
    canvas.Font.Height = -14;
    canvas.TextOut(kSubtitleAt.X, kSubtitleAt.Y, "Installer");
    return bitmap;
}

TBitmap DrawBannerPicture() {
    TBitmap bitmap(180, 75);
    TCanvas& canvas = bitmap.Canvas();
    for (int x = 0; x < bitmap.Width(); ++x) {
        canvas.Pen.Color = Blend(clWhite, kSky, x, bitmap.Width() - 1);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, bitmap.Height());
    }
    return bitmap;
}

TBitmap DrawIconPicture() {
    // The package with an arrow going into it: setting up. Shown on the white header.
    TArt art(kIconSize, kIconSize);
    DrawCrate(art, kIconCrate);
    DrawDownArrow(art, kIconCrate.CentreX, kIconArrowTop, kIconArrowLength, kIconArrowWidth, kArrowBlue);
    return art.ToBitmap(clWhite, kWhite);
}

TBitmap DrawSetupTypeIcon(int type) {
    TArt art(kSetupTypeSize, kSetupTypeSize);
    switch (type) {
        case 0:  // normal: the whole package, approved
            DrawCrate(art, kSetupCrate);
            DrawBadge(art, kSetupBadge, kGreen);
            DrawMark(art, kSetupBadge, {Tick(kSetupBadge)});
            break;
        case 1:  // minimal: a small package where the whole one would stand
            DrawGhostCrate(art, kSetupCrate);
            DrawCrate(art, kMinimalCrate);
            break;
        default:  // custom: the package, and a cog to set it up with
            DrawCrate(art, kSetupCrate);
            DrawCog(art, kSetupBadge.X, kSetupBadge.Y, kSetupBadge.Radius + 0.5, kSteel);
            break;
    }
    return art.ToBitmap(kKey);
}

TBitmap DrawMaintenanceIcon(int action) {
    TArt art(kMaintenanceSize, kMaintenanceSize);
    DrawCrate(art, kMaintenanceCrate);
    switch (action) {
        case 0:  // modify: add components, take some away
            DrawBadge(art, kAddBadge, kGreen);
            DrawMark(art, kAddBadge, {Bar(kAddBadge), Upright(kAddBadge)});
            DrawBadge(art, kTakeBadge, kRed);
            DrawMark(art, kTakeBadge, {Bar(kTakeBadge)});
            break;
        case 1:  // reinstall: round once more
            DrawBadge(art, kMaintenanceBadge, kArrowBlue);
            DrawTurnArrow(art, kMaintenanceBadge);
            break;
        default:  // remove
            DrawBadge(art, kMaintenanceBadge, kRed);
            DrawMark(art, kMaintenanceBadge, Cross(kMaintenanceBadge));
            break;
    }
    return art.ToBitmap(kKey);
}

TBitmap DrawFolderPicture() {
    TBitmap bitmap = Blank(16, 16, kKey);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = RGB(128, 128, 0);
    canvas.Brush.Color = RGB(255, 220, 110);
    canvas.Rectangle(1, 4, 15, 14);
    canvas.Rectangle(1, 2, 7, 5);
    return bitmap;
}

}  // namespace

// Each picture is drawn once a process: every form gets a copy.
TBitmap NavigationButton(ButtonFace face) {
    static const std::array<TBitmap, 4> faces = {
        DrawNavigationButton(ButtonFace::Normal), DrawNavigationButton(ButtonFace::Hover),
        DrawNavigationButton(ButtonFace::Pressed), DrawNavigationButton(ButtonFace::Disabled)};
    return faces[static_cast<std::size_t>(face)];
}

TBitmap SidePicture() {
    static const TBitmap picture = DrawSidePicture();
    return picture;
}

TBitmap BannerPicture() {
    static const TBitmap picture = DrawBannerPicture();
    return picture;
}

TBitmap IconPicture() {
    static const TBitmap picture = DrawIconPicture();
    return picture;
}

TBitmap SetupTypeIcon(int type) {
    static const std::array<TBitmap, 3> icons = {DrawSetupTypeIcon(0), DrawSetupTypeIcon(1), DrawSetupTypeIcon(2)};
    return icons[type == 0 || type == 1 ? type : 2];
}

TBitmap MaintenanceIcon(int action) {
    static const std::array<TBitmap, 3> icons = {DrawMaintenanceIcon(0), DrawMaintenanceIcon(1), DrawMaintenanceIcon(2)};
    return icons[action == 0 || action == 1 ? action : 2];
}

TBitmap FolderPicture() {
    static const TBitmap picture = DrawFolderPicture();
    return picture;
}

}  // namespace qor::artwork
