/*
 * Draws on a QImage it does not own by writing the 32-bit pixels directly; only text goes through
 * QPainter. Coordinates from callers are shifted by origin_ into the buffer and then limited by
 * clip_, which Attach cuts down to the image. Lines and frames go through Plot, which tests each
 * pixel, while FillRect and Blit clip the whole rectangle once before their loops. Draw,
 * StretchDraw and CopyRect all end in Blit, which does the scaling, the colour key and the copy
 * mode.
 */
#include "platform/gfx/Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>
#include <vector>

#include "platform/gfx/Bitmap.h"

namespace qor {

namespace {

// Leaves the alpha byte out of colour comparisons.
constexpr std::uint32_t kRgbMask = 0x00ffffff;

// Works on the whole word, alpha included: inverting 0xffffffff with itself gives 0, which is why
// Blit sets the alpha again on targets without an alpha channel.
std::uint32_t Combine(std::uint32_t dst, std::uint32_t src, TCopyMode mode) {
    switch (mode) {
        case cmSrcAnd: return dst & src;
        case cmSrcPaint: return dst | src;
        case cmSrcInvert: return dst ^ src;
        default: return src;
    }
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

void TCanvas::Attach(QImage* target) {
    Attach(target, {0, 0}, {0, 0, target->width(), target->height()});
}

void TCanvas::Attach(QImage* target, TPoint origin, TRect clip) {
    target_ = target;
    origin_ = origin;
    // Direct row writes rely on this cut: a clip 500 wide on an image 300 wide becomes 300. The
    // target is read here, so it must not be null.
    clip_ = clip.Intersect({0, 0, target->width(), target->height()});
}

TColor TCanvas::Pixel(int x, int y) const {
    int bx = x + origin_.X, by = y + origin_.Y;
    if (!target_ || !Inside(bx, by)) return CLR_INVALID;
    return PixelToColor(reinterpret_cast<const std::uint32_t*>(target_->constScanLine(by))[bx]);
}

void TCanvas::SetPixel(int x, int y, TColor color) { Plot(x, y, ColorToPixel(color)); }

void TCanvas::Plot(int x, int y, std::uint32_t pixel) {
    int bx = x + origin_.X, by = y + origin_.Y;
    if (!target_ || !Inside(bx, by)) return;
    reinterpret_cast<std::uint32_t*>(target_->scanLine(by))[bx] = pixel;
}

void TCanvas::LineTo(int x, int y) {
    // Steps along the major axis; the minor coordinate is the exact one rounded
    // half away from the start. The end point is not drawn.
    const std::uint32_t pixel = ColorToPixel(Pen.Color);
    const int x0 = PenPos.X, y0 = PenPos.Y;
    const int dx = x - x0, dy = y - y0;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    if (adx >= ady) {
        // From (0,0) to (4,2) the minor steps are 4/8, 8/8, 12/8 and 16/8 in whole numbers, so
        // (0,0), (1,1), (2,1) and (3,2) are drawn. A line of no length also comes here, and its
        // loop never runs, so nothing is divided by zero.
        for (int i = 0; i < adx; ++i) Plot(x0 + sx * i, y0 + sy * ((2 * i * ady + adx) / (2 * adx)), pixel);
    } else {
        for (int i = 0; i < ady; ++i) Plot(x0 + sx * ((2 * i * adx + ady) / (2 * ady)), y0 + sy * i, pixel);
    }
    // The pen moves even where pixels were clipped; a following LineTo starts on the end point
    // this one left out.
    PenPos = {x, y};
}

void TCanvas::Polyline(std::initializer_list<TPoint> points) {
    if (points.size() == 0) return;
    const TPoint saved = PenPos;
    auto it = points.begin();
    // The first point only places the pen, so a single point draws nothing.
    MoveTo(it->X, it->Y);
    for (++it; it != points.end(); ++it) LineTo(it->X, it->Y);
    PenPos = saved;  // Polyline leaves the pen where it was
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1) return;
    // Right and bottom are exclusive: for 0, 0, 10, 10 the brush fills 1 to 8 and the pen outlines
    // 0 and 9.
    FillRect({left + 1, top + 1, right - 1, bottom - 1});
    const std::uint32_t pen = ColorToPixel(Pen.Color);
    for (int x = left; x < right; ++x) {
        Plot(x, top, pen);
        Plot(x, bottom - 1, pen);
    }
    for (int y = top; y < bottom; ++y) {
        Plot(left, y, pen);
        Plot(right - 1, y, pen);
    }
}

void TCanvas::FillRect(const TRect& r) {
    if (!target_ || Brush.Style == bsClear) return;
    const std::uint32_t pixel = ColorToPixel(Brush.Color);
    const TRect area = r.Offset(origin_.X, origin_.Y).Intersect(clip_);
    for (int by = area.Top; by < area.Bottom; ++by) {
        auto* row = reinterpret_cast<std::uint32_t*>(target_->scanLine(by));
        std::fill(row + area.Left, row + area.Right, pixel);
    }
}

// The one-pixel frame takes the brush's colour, not the pen's, and the inside is left untouched.
void TCanvas::FrameRect(const TRect& r) {
    if (r.IsEmpty()) return;
    const std::uint32_t pixel = ColorToPixel(Brush.Color);
    for (int x = r.Left; x < r.Right; ++x) {
        Plot(x, r.Top, pixel);
        Plot(x, r.Bottom - 1, pixel);
    }
    for (int y = r.Top; y < r.Bottom; ++y) {
        Plot(r.Left, y, pixel);
        Plot(r.Right - 1, y, pixel);
    }
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
    // 4-connected fill with the brush, inside the clip: up to pixels of the
    // border colour (fsBorder), or over pixels of the surface colour (fsSurface).
    const int sx = x + origin_.X, sy = y + origin_.Y;
    if (!target_ || Brush.Style == bsClear || !Inside(sx, sy)) return;
    const std::uint32_t key = ColorToPixel(color) & kRgbMask;
    const std::uint32_t fill = ColorToPixel(Brush.Color);
    auto at = [this](int bx, int by) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(target_->scanLine(by))[bx];
    };
    auto fillable = [&](int bx, int by) {
        bool same = (at(bx, by) & kRgbMask) == key;
        return style == fsBorder ? !same : same;
    };
    const int w = clip_.Width();
    // One mark for each pixel of the clip. Without it a fill whose new colour still counts as
    // fillable, such as a surface fill with the surface's own colour, would go on for ever.
    std::vector<bool> seen(std::size_t(w) * clip_.Height());
    auto visit = [&](int bx, int by) {
        // Indexes count from the clip's corner: with Left 10, Top 5 and width 100, pixel (12,7) is
        // 2 * 100 + 2 = 202.
        std::size_t i = std::size_t(by - clip_.Top) * w + (bx - clip_.Left);
        if (seen[i]) return false;
        seen[i] = true;
        return true;
    };
    std::vector<TPoint> stack{{sx, sy}};
    if (!fillable(sx, sy)) return;
    while (!stack.empty()) {
        TPoint p = stack.back();
        stack.pop_back();
        // The order matters: Inside must pass before the pixel or its mark is looked up, because
        // neighbours are pushed unchecked, some of them beyond the clip.
        if (!Inside(p.X, p.Y) || !fillable(p.X, p.Y) || !visit(p.X, p.Y)) continue;
        at(p.X, p.Y) = fill;
        stack.push_back({p.X + 1, p.Y});
        stack.push_back({p.X - 1, p.Y});
        stack.push_back({p.X, p.Y + 1});
        stack.push_back({p.X, p.Y - 1});
    }
}

void TCanvas::Blit(const TRect& dest, const QImage& source, const TRect& sourceRect, bool keyed,
                   std::uint32_t key) {
    if (!target_ || dest.IsEmpty() || sourceRect.IsEmpty()) return;
    // The unclipped rectangle is kept for the scaling below, so that a partly hidden picture is
    // cropped and not squeezed into the visible part.
    const TRect deviceDest = dest.Offset(origin_.X, origin_.Y);
    const TRect area = deviceDest.Intersect(clip_);
    const bool opaqueTarget = !target_->hasAlphaChannel();
    const int dw = dest.Width(), dh = dest.Height();
    const int sw = sourceRect.Width(), sh = sourceRect.Height();
    for (int by = area.Top; by < area.Bottom; ++by) {
        // Takes the nearest source row, rounding down: 2 rows stretched to 4 are read as 0, 0, 1,
        // 1. The product is formed in 64 bits so that large sizes do not overflow.
        const int sy = sourceRect.Top + int((long long)(by - deviceDest.Top) * sh / dh);
        if (sy < 0 || sy >= source.height()) continue;
        const auto* src = reinterpret_cast<const std::uint32_t*>(source.constScanLine(sy));
        auto* dst = reinterpret_cast<std::uint32_t*>(target_->scanLine(by));
        for (int bx = area.Left; bx < area.Right; ++bx) {
            const int sx = sourceRect.Left + int((long long)(bx - deviceDest.Left) * sw / dw);
            // Places that map outside the source image keep what the target had.
            if (sx < 0 || sx >= source.width()) continue;
            const std::uint32_t s = src[sx];
            if (keyed) {
                // The key must arrive with its alpha byte cleared, as StretchDraw passes it. Keyed
                // drawing copies the other pixels plainly and ignores CopyMode.
                if ((s & kRgbMask) == key) continue;
                dst[bx] = opaqueTarget ? (s | 0xff000000u) : s;
                continue;
            }
            std::uint32_t d = Combine(dst[bx], s, CopyMode);
            dst[bx] = opaqueTarget ? (d | 0xff000000u) : d;
        }
    }
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    StretchDraw(Bounds(x, y, bitmap.Width(), bitmap.Height()), bitmap);
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    const std::uint32_t key = ColorToPixel(bitmap.TransparentColor()) & kRgbMask;
    Blit(dest, bitmap.Image(), {0, 0, bitmap.Width(), bitmap.Height()}, bitmap.Transparent, key);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    if (!source.target_) return;
    // The source image may be our own buffer: read from a snapshot.
    const QImage snapshot = source.target_->copy();
    // sourceRect is in the source canvas's coordinates and is moved by that canvas's origin into
    // its buffer. No key is used, so this canvas's CopyMode applies to each pixel.
    Blit(dest, snapshot, sourceRect.Offset(source.origin_.X, source.origin_.Y), false, 0);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    const int width = TextWidth(text);
    if (target_) {
        // A solid brush paints the box behind the text first; with other styles the old pixels
        // show between the letters.
        if (Brush.Style == bsSolid) FillRect(Bounds(x, y, width, TextHeight(text)));
        const QFont font = Font.ToQFont();
        QPainter painter(target_);
        painter.setClipRect(ToQRect(clip_));
        painter.setFont(font);
        painter.setPen(QColor(QRgb(ColorToPixel(Font.Color))));
        const QFontMetrics metrics(font, target_);
        // y is the top of the text, but drawText expects the baseline, so the ascent is added: y
        // 10 with an ascent of 12 and origin 0 draws at 22.
        painter.drawText(QPoint(x + origin_.X, y + origin_.Y + metrics.ascent()),
                         QString::fromStdString(text));
    }
    // The pen advances past the text even without a target, so the next text can follow on.
    PenPos = {x + width, y};
}

int TCanvas::TextWidth(const std::string& text) const {
    return QFontMetrics(Font.ToQFont()).horizontalAdvance(QString::fromStdString(text));
}

// The font's line height, the same for every text, the empty one included.
int TCanvas::TextHeight(const std::string&) const {
    return QFontMetrics(Font.ToQFont()).height();
}

}  // namespace qor
