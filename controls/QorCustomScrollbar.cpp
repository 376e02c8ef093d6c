/*
 * Draws a vertical scrollbar from pictures and turns mouse input into position changes. The thumb
 * covers one step out of FMax, and the heights of the normal arrow pictures fix both the track and
 * the hit areas. Mouse handlers change the part states, then repaint if the states differ from a
 * copy taken at the start. Position changes by mouse go through SetPos, which limits the value,
 * repaints and fires OnChangePos.
 */
#include "controls/QorCustomScrollbar.h"

#include <algorithm>

namespace qor {

namespace {

// Keyed by its own top-left pixel; the marking stays on the picture.
void KeyByTopLeft(TBitmap& picture) {
    picture.Transparent = true;
    picture.SetTransparentColor(picture.Pixel(0, 0));
}

TBitmap& ByState(TPartState state, TBitmap& normal, TBitmap& hover, TBitmap& pressed) {
    switch (state) {
        case psHover: return hover;
        case psPressed: return pressed;
        default: return normal;
    }
}

// The pointer changed what it is over: parts not held go back to normal.
void Relax(TPartState& state) {
    if (state != psPressed) state = psNormal;
}

}  // namespace

TQorCustomScrollbar::TQorCustomScrollbar(TComponent* owner) : TGraphicControl(owner) {}

TQorCustomScrollbar::~TQorCustomScrollbar() = default;

void TQorCustomScrollbar::SetUN(const TBitmap& value) {
    FUpNormal.Assign(value);
    Repaint();
}
void TQorCustomScrollbar::SetB(const TBitmap& value) {
    FShaft.Assign(value);
    Repaint();
}
void TQorCustomScrollbar::SetDN(const TBitmap& value) {
    FDownNormal.Assign(value);
    Repaint();
}
void TQorCustomScrollbar::SetGN(const TBitmap& value) {
    FThumbNormal.Assign(value);
    Repaint();
}
// The hover and pressed pictures are stored without a repaint; the next paint picks them up.
void TQorCustomScrollbar::SetUO(const TBitmap& value) { FUpHover.Assign(value); }
void TQorCustomScrollbar::SetUP(const TBitmap& value) { FUpDown.Assign(value); }
void TQorCustomScrollbar::SetDO(const TBitmap& value) { FDownHover.Assign(value); }
void TQorCustomScrollbar::SetDP(const TBitmap& value) { FDownDown.Assign(value); }
void TQorCustomScrollbar::SetGO(const TBitmap& value) { FThumbHover.Assign(value); }
void TQorCustomScrollbar::SetGP(const TBitmap& value) { FThumbDown.Assign(value); }

void TQorCustomScrollbar::SetMax(int value) {
    if (value <= 0) return;
    FMax = value;
    // The position is pulled in without firing OnChangePos: lowering Max from 10 to 4 at position
    // 7 leaves position 3.
    if (FPos >= value) FPos = value - 1;
    Repaint();
}

void TQorCustomScrollbar::SetPos(int value) {
    // Below zero is ignored while past the end is cut to FMax - 1, so a step up from 0 changes
    // nothing and fires nothing.
    if (value < 0) return;
    if (value >= FMax) value = FMax - 1;
    if (value == FPos) return;
    FPos = value;
    Repaint();
    // Fired last, so a handler reads the new position; setting that same position again from the
    // handler ends at the check above.
    if (OnChangePos) OnChangePos(this);
}

// Can be zero or negative in a short control, so check it before dividing by it.
int TQorCustomScrollbar::Track() const { return Height() - FUpNormal.Height() - FDownNormal.Height(); }

// Products in 64 bits: Max may be far larger than the track.
int TQorCustomScrollbar::TrackShare(long long part) const { return int(part * Track() / FMax); }

int TQorCustomScrollbar::ThumbTop() const { return FUpNormal.Height() + TrackShare(FPos); }

TRect TQorCustomScrollbar::UpArea() const { return {0, 0, FUpNormal.Width(), FUpNormal.Height()}; }

TRect TQorCustomScrollbar::DownArea() const {
    return {0, Height() - FDownNormal.Height(), FDownNormal.Width(), Height()};
}

TRect TQorCustomScrollbar::ThumbArea() const {
    // No room between the arrows: no thumb to hit.
    if (Track() <= 0) return {};
    // The bottom is where the next position's thumb would start, so neighbouring areas meet
    // whatever the rounding. With an up arrow of 20, a track of 100 and FMax 3, position 1 spans
    // 53 to 86 and position 2 starts at 86.
    return {0, ThumbTop(), FThumbNormal.Width(), FUpNormal.Height() + TrackShare(FPos + 1LL)};
}

bool TQorCustomScrollbar::AllPictures() const {
    for (const TBitmap* p : {&FUpNormal, &FUpHover, &FUpDown, &FDownNormal, &FDownDown, &FDownHover,
                             &FThumbNormal, &FThumbDown, &FThumbHover, &FShaft})
        if (p->Empty()) return false;
    return true;
}

void TQorCustomScrollbar::Paint() {
    // Nothing is drawn until all ten pictures are set. An empty shaft, for one, would give the
    // loop in PaintShaft a step of zero.
    if (!AllPictures()) return;
    TCanvas& canvas = Canvas();
    canvas.CopyMode = cmSrcCopy;

    TBitmap& up = ByState(FUpState, FUpNormal, FUpHover, FUpDown);
    KeyByTopLeft(up);
    canvas.Draw(0, 0, up);
    TBitmap& down = ByState(FDownState, FDownNormal, FDownHover, FDownDown);
    KeyByTopLeft(down);
    canvas.Draw(0, Height() - down.Height(), down);

    // Shorter than its arrows: nothing fits between them.
    if (Track() <= 0) return;
    // The shaft goes first because the thumb is drawn over it and lets it show through at
    // key-coloured pixels.
    PaintShaft(canvas);
    PaintThumb(canvas);
}

void TQorCustomScrollbar::PaintShaft(TCanvas& canvas) {
    // Height 200, a down arrow of 20 and a shaft picture of 50 give last = 130: from an up arrow
    // of 20, tiles land at 20, 70 and 120, and the final one at 130 overlaps its neighbour.
    const int last = Height() - FDownNormal.Height() - FShaft.Height();
    for (int y = FUpNormal.Height(); y < last; y += FShaft.Height()) canvas.Draw(0, y, FShaft);
    // The last tile ends exactly on the down arrow.
    canvas.Draw(0, last, FShaft);
}

void TQorCustomScrollbar::PaintThumb(TCanvas& canvas) {
    TBitmap& picture = ByState(FThumbState, FThumbNormal, FThumbHover, FThumbDown);
    const int w = picture.Width(), hp = picture.Height();
    const TColor key = picture.Pixel(0, 0);
    const int top = ThumbTop(), b = BorderHeight;
    // Only one cap is taken off the length. With length 30 and b = 4, middle is 26: the strip
    // fills rows top + 4 to top + 29 and the lower cap covers top + 27 to top + 30, so that cap
    // must be drawn after the strip.
    const int length = Track() / FMax, middle = length - b;
    if (middle <= 0) {
        // Too short for the caps: the whole picture squeezed, keyed.
        KeyByTopLeft(picture);
        // The height comes to length + b, so a length of 0 under a very large Max still leaves b
        // rows to see.
        canvas.StretchDraw({0, top, w, top + middle + 2 * b}, picture);
        return;
    }
    // The caps keep their shape: only pixels other than the key colour land.
    auto cap = [&](int firstRow, int destTop) {
        for (int i = 0; i < b; ++i) {
            const int row = firstRow + i;
            // A picture with fewer rows than a cap has rows missing: 3 rows with b = 4 start the
            // lower cap at row -1, which is skipped.
            if (row < 0 || row >= hp) continue;
            for (int u = 0; u < w; ++u) {
                const TColor c = picture.Pixel(u, row);
                if (c != key) canvas.SetPixel(u, destTop + i, c);
            }
        }
    };
    cap(0, top);
    if (hp - 2 * b > 0) {
        // Just the rows between the caps are stretched: rows 4 and 5 of a 10-row picture with b =
        // 4.
        TBitmap strip(w, hp - 2 * b);
        strip.Canvas().CopyRect({0, 0, w, hp - 2 * b}, picture.Canvas(), {0, b, w, hp - b});
        canvas.StretchDraw({0, top + b, w, top + b + middle}, strip);
    }
    // Ends on the thumb's last row, over the middle's last rows.
    cap(hp - b, top + middle + 1);
}

// Reverses ThumbTop and needs Track() above zero. With an up arrow of 20, a track of 100 and FMax
// 10, y = 57 gives 37 * 10 / 100 = 3.
int TQorCustomScrollbar::PosAt(int y) const {
    const long long pos = (long long)(y - FUpNormal.Height()) * FMax / Track();
    // Far past either end: SetPos cuts or ignores it all the same.
    return int(std::clamp<long long>(pos, -1, FMax));
}

void TQorCustomScrollbar::RepaintIfChanged(const TParts& before) {
    if (Parts() != before) Repaint();
}

void TQorCustomScrollbar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    const TParts before = Parts();
    const TPoint p{x, y};
    if (UpArea().Contains(p)) {
        FUpState = psPressed;
        SetPos(FPos - 1);
    } else if (DownArea().Contains(p)) {
        FDownState = psPressed;
        SetPos(FPos + 1);
    } else if (ThumbArea().Contains(p)) {
        FThumbState = psPressed;  // dragging begins
    }
    // At either end of the range SetPos returns without a repaint, so the pressed look needs this
    // one.
    RepaintIfChanged(before);
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TQorCustomScrollbar::MouseMove(TShiftState shift, int x, int y) {
    TrackPointer(x, y);
    TGraphicControl::MouseMove(shift, x, y);
}

void TQorCustomScrollbar::TrackPointer(int x, int y) {
    const TParts before = Parts();
    Relax(FUpState);
    Relax(FDownState);
    Relax(FThumbState);
    // A held thumb follows the pointer even outside its own area, and the arrows get no hover
    // meanwhile.
    if (FThumbState == psPressed) {
        // The thumb's top follows the pointer; SetPos cuts what lies past the end.
        if (Track() > 0) SetPos(PosAt(y));
        return;
    }
    const TPoint p{x, y};
    if (UpArea().Contains(p)) {
        if (FUpState != psPressed) FUpState = psHover;
    } else if (DownArea().Contains(p)) {
        if (FDownState != psPressed) FDownState = psHover;
    } else if (ThumbArea().Contains(p)) {
        // No check for pressed is needed here, since a held thumb has already returned above.
        FThumbState = psHover;
    }
    RepaintIfChanged(before);
}

// The held part turns to hover wherever the pointer is; the next move or leave puts that right.
void TQorCustomScrollbar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const TParts before = Parts();
    if (FUpState == psPressed)
        FUpState = psHover;
    else if (FDownState == psPressed)
        FDownState = psHover;
    else if (FThumbState == psPressed)
        FThumbState = psHover;
    RepaintIfChanged(before);
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TQorCustomScrollbar::Dispatch(TMessage& message) {
    // Handled here and still passed on, so the base class gets the leave message too.
    if (message.Msg == CM_MOUSELEAVE) CMMouseLeave(message);
    TGraphicControl::Dispatch(message);
}

void TQorCustomScrollbar::CMMouseLeave(TMessage&) {
    const TParts before = Parts();
    // Held parts stay pressed, so a drag goes on after the pointer leaves the control.
    Relax(FUpState);
    Relax(FDownState);
    Relax(FThumbState);
    RepaintIfChanged(before);
}

}  // namespace qor
