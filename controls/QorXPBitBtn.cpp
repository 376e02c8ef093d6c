#include "controls/QorXPBitBtn.h"

#include <algorithm>

#include "controls/ButtonLayout.h"

namespace qor {

namespace {

// The glyph stands this far left of its centred place and the caption this
// far right of its own, so the two are 4 pixels apart (3 for an odd glyph).
constexpr int kGlyphGap = 2;
constexpr int kCaptionGap = 2;

// Keyed by its own top-left pixel, as the glyph and a transparent face are.
void KeyByTopLeft(TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    bitmap.Transparent = true;
    bitmap.SetTransparentColor(bitmap.Pixel(0, 0));
}

}  // namespace

TBitmap NineSlice(const TBitmap& source, int width, int height, int border) {
    const int sw = source.Width(), sh = source.Height(), b = border;
    const int smallest = std::min({sw, sh, width, height});
    if (b < 0 || 2 * b >= smallest) return source;

    TBitmap src(source);
    src.Transparent = false;
    // Rows first: top band, bottom band, the middle rows stretched down.
    TBitmap rows(sw, height);
    TCanvas& a = rows.Canvas();
    a.CopyRect({0, 0, sw, b}, src.Canvas(), {0, 0, sw, b});
    a.CopyRect({0, height - b, sw, height}, src.Canvas(), {0, sh - b, sw, sh});
    a.CopyRect({0, b, sw, height - b}, src.Canvas(), {0, b, sw, sh - b});
    // Then columns of that: left band, right band, the middle stretched across.
    TBitmap face(width, height);
    TCanvas& c = face.Canvas();
    c.CopyRect({0, 0, b, height}, a, {0, 0, b, height});
    c.CopyRect({width - b, 0, width, height}, a, {sw - b, 0, sw, height});
    c.CopyRect({b, 0, width - b, height}, a, {b, 0, sw - b, height});
    return face;
}

TQorXPBitBtn::TQorXPBitBtn(TComponent* owner) : TQorStateBtn(owner) {}

TQorXPBitBtn::~TQorXPBitBtn() = default;

void TQorXPBitBtn::SetGlyph(const TBitmap& value) {
    FGlyph.Assign(value);
    KeyByTopLeft(FGlyph);
    Invalidate();
}

void TQorXPBitBtn::SetDisGlyph(const TBitmap& value) {
    FDisabledGlyph.Assign(value);
    KeyByTopLeft(FDisabledGlyph);
    Invalidate();
}

void TQorXPBitBtn::FaceSourceChanged(TBtnFace face) { FCaches[face].Stale = true; }

const TBitmap& TQorXPBitBtn::CachedFace(TBtnFace face) {
    TFaceCache& cache = FCaches[face];
    if (cache.Stale || cache.Width != Width() || cache.Height != Height()) {
        cache.Face = NineSlice(FacePicture(face), Width(), Height(), BorderHeight);
        cache.Face.Transparent = false;
        if (Transparent()) KeyByTopLeft(cache.Face);
        cache.Width = Width();
        cache.Height = Height();
        cache.Stale = false;
        ++FFaceBuilds;
    }
    return cache.Face;
}

void TQorXPBitBtn::PaintFace(TCanvas& canvas, TBtnFace face) {
    if (FacePicture(face).Empty()) return;
    canvas.Draw(0, 0, CachedFace(face));
}

void TQorXPBitBtn::PaintContent(TCanvas& canvas) {
    const TBitmap& glyph = Enabled() ? FGlyph : FDisabledGlyph;
    const std::string& caption = Caption();
    const TExtent text{canvas.TextWidth(caption), canvas.TextHeight(caption)};
    const TExtent glyphSize{glyph.Width(), glyph.Height()};
    const TGlyphCaption place =
        GlyphLeftOfCaption({Width(), Height()}, text, glyphSize, kGlyphGap, kCaptionGap, PressShift());
    // A glyph that would touch or cross the left edge is left out; the
    // caption keeps its place beside where it would be.
    if (!glyph.Empty() && place.Glyph.X > 0) canvas.Draw(place.Glyph.X, std::max(0, place.Glyph.Y), glyph);
    canvas.TextOut(place.Caption.X, place.Caption.Y, caption);
}

}  // namespace qor
