#pragma once
// TQorXPBitBtn: the resizable state-picture button. Each state picture is
// stretched to the control's size with a border of BorderHeight pixels kept
// unscaled (nine-slice), and the stretched faces are cached per state. A glyph
// (or, while disabled, the disabled glyph) stands left of the caption.

#include <cstdint>

#include "controls/QorStateBtn.h"

namespace qor {

enum TXBState : std::uint8_t { xbFlat = cbFlat, xbHover = cbHover, xbDown = cbDown };

// The source stretched to width x height: the four border x border corners
// copied as they are, the top and bottom bands stretched only across, the
// left and right bands only down, and the middle both ways. Where twice the
// border is not less than a side of the source or of the target the slices
// would have no size: the source comes back unscaled.
TBitmap NineSlice(const TBitmap& source, int width, int height, int border);

class TQorXPBitBtn : public TQorStateBtn {
public:
    explicit TQorXPBitBtn(TComponent* owner);
    ~TQorXPBitBtn() override;

    TXBState State() const { return TXBState(ButtonState()); }

    const TBitmap& Glyph() const { return FGlyph; }
    const TBitmap& DisabledGlyph() const { return FDisabledGlyph; }
    void SetGlyph(const TBitmap& value);
    void SetDisGlyph(const TBitmap& value);

    // Width of the unscaled border on each side; a plain store.
    int BorderHeight = 4;

protected:
    bool HitTest(int, int) const override { return true; }
    void PaintFace(TCanvas& canvas, TBtnFace face) override;
    void PaintContent(TCanvas& canvas) override;
    void FaceSourceChanged(TBtnFace face) override;

    // How many faces have been scaled so far: a repaint at the same size
    // must not add to it.
    int FaceBuilds() const { return FFaceBuilds; }

private:
    struct TFaceCache {
        TBitmap Face;
        int Width = -1;
        int Height = -1;
        bool Stale = true;
    };
    const TBitmap& CachedFace(TBtnFace face);

    TBitmap FGlyph;
    TBitmap FDisabledGlyph;
    TFaceCache FCaches[kBtnFaceCount];
    int FFaceBuilds = 0;
};

}  // namespace qor
