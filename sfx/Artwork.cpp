#include "sfx/Artwork.h"

#include "platform/gfx/Canvas.h"

namespace qor::artwork {

namespace {

constexpr TColor kKey = clFuchsia;
constexpr TColor kDeepBlue = RGB(10, 36, 106);
constexpr TColor kSky = RGB(166, 202, 240);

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

// A framed square with a mark in the middle, in the given colours.
TBitmap Badge(int size, TColor background, TColor face, TColor mark, int shape) {
    TBitmap bitmap = Blank(size, size, background);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = kDeepBlue;
    canvas.Brush.Color = face;
    canvas.Rectangle(1, 1, size - 1, size - 1);
    canvas.Brush.Color = mark;
    const int m = size / 4;
    switch (shape) {
        case 0: canvas.FillRect({m, m, size - m, size - m}); break;
        case 1: canvas.FillRect({m, size / 2 - 2, size - m, size / 2 + 2}); break;
        default:
            for (int i = 0; i < size - 2 * m; ++i) canvas.FillRect({m + i, m + i, m + i + 3, m + i + 3});
            break;
    }
    return bitmap;
}

}  // namespace

TBitmap NavigationButton(ButtonFace face) {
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

TBitmap SidePicture() {
    TBitmap bitmap(164, 314);
    VerticalGradient(bitmap, kDeepBlue, kSky);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Style = bsClear;
    canvas.Font.Name = "MS Sans Serif";
    canvas.Font.Height = 28;
    canvas.Font.Style = fsBold;
    canvas.Font.Color = clWhite;
    canvas.TextOut(16, 250, "QOR");
    return bitmap;
}

TBitmap BannerPicture() {
    TBitmap bitmap(180, 75);
    TCanvas& canvas = bitmap.Canvas();
    for (int x = 0; x < bitmap.Width(); ++x) {
        canvas.Pen.Color = Blend(clWhite, kSky, x, bitmap.Width() - 1);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, bitmap.Height());
    }
    return bitmap;
}

TBitmap IconPicture() { return Badge(60, clWhite, kSky, kDeepBlue, 2); }

TBitmap SetupTypeIcon(int type) { return Badge(32, kKey, RGB(255, 255, 225), kDeepBlue, type); }

TBitmap MaintenanceIcon(int action) {
    return Badge(48, kKey, RGB(255, 255, 225), action == 2 ? clMaroon : kDeepBlue, action);
}

TBitmap FolderPicture() {
    TBitmap bitmap = Blank(16, 16, kKey);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = RGB(128, 128, 0);
    canvas.Brush.Color = RGB(255, 220, 110);
    canvas.Rectangle(1, 4, 15, 14);
    canvas.Rectangle(1, 2, 7, 5);
    return bitmap;
}

}  // namespace qor::artwork
