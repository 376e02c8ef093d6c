#pragma once
// TCanvas: drawing on a pixel buffer with the old GDI rules.
//  - A line from a to b leaves b out; a polyline is its segments in turn.
//  - Rectangles hold left/top and leave right/bottom out.
//  - Draw and StretchDraw honour a bitmap's transparent colour; otherwise the
//    pixels are combined by CopyMode (SRCCOPY, SRCAND, SRCPAINT, SRCINVERT).
//  - Stretching takes the nearest source pixel and drops the rest, as
//    STRETCH_DELETESCANS does.
// Coordinates are logical: Origin is added before drawing, and nothing lands
// outside ClipRect (in buffer coordinates). Text comes from Qt, on the same
// pixels, without antialiasing.

#include <QImage>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

namespace qor {

class TBitmap;

enum TBrushStyle { bsSolid, bsClear };
enum TFillStyle { fsSurface, fsBorder };

using TCopyMode = std::uint32_t;
constexpr TCopyMode cmSrcCopy = 0x00CC0020;
constexpr TCopyMode cmSrcAnd = 0x008800C6;
constexpr TCopyMode cmSrcPaint = 0x00EE0086;
constexpr TCopyMode cmSrcInvert = 0x00660046;
constexpr TCopyMode SRCCOPY = cmSrcCopy;
constexpr TCopyMode SRCAND = cmSrcAnd;
constexpr TCopyMode SRCPAINT = cmSrcPaint;
constexpr TCopyMode SRCINVERT = cmSrcInvert;

// Returned by Pixel for a point outside the buffer or the clip.
constexpr TColor CLR_INVALID = -1;

struct TPen {
    TColor Color = clBlack;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

class TCanvas {
public:
    TCanvas() = default;
    explicit TCanvas(QImage* target) { Attach(target); }

    // Points the canvas at a buffer, the whole of it.
    void Attach(QImage* target);
    // Points the canvas at an area of a buffer: logical (0,0) is origin, and
    // drawing is cut to clip (buffer coordinates; cut again to the buffer).
    void Attach(QImage* target, TPoint origin, TRect clip);
    void Detach() { target_ = nullptr; }
    bool Attached() const { return target_ != nullptr; }

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TCopyMode CopyMode = cmSrcCopy;
    TPoint PenPos;

    TPoint Origin() const { return origin_; }
    // The drawable area in logical coordinates.
    TRect ClipRect() const { return clip_.Offset(-origin_.X, -origin_.Y); }

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    void MoveTo(int x, int y) { PenPos = {x, y}; }
    void LineTo(int x, int y);
    void Polyline(std::initializer_list<TPoint> points);

    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void FloodFill(int x, int y, TColor color, TFillStyle style);

    void Draw(int x, int y, const TBitmap& bitmap);
    void StretchDraw(const TRect& dest, const TBitmap& bitmap);
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;

private:
    bool Inside(int bx, int by) const { return clip_.Contains({bx, by}); }
    void Plot(int x, int y, std::uint32_t pixel);
    void Blit(const TRect& dest, const QImage& source, const TRect& sourceRect, bool keyed,
              std::uint32_t key);

    QImage* target_ = nullptr;
    TPoint origin_;
    TRect clip_;
};

}  // namespace qor
