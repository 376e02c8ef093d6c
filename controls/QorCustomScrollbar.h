#pragma once
// TQorCustomScrollbar: a windowless vertical scrollbar drawn from ten
// pictures (up arrow, down arrow and thumb, each normal, hover and pressed,
// and a shaft tile). It holds a position 0..Max-1, moved by the arrows and by
// dragging the thumb, and reports every change through OnChangePos. It knows
// nothing of what it scrolls.

#include <cstdint>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/Control.h"

namespace qor {

enum TPartState : std::uint8_t { psNormal, psHover, psPressed };

class TQorCustomScrollbar : public TGraphicControl {
public:
    explicit TQorCustomScrollbar(TComponent* owner);
    ~TQorCustomScrollbar() override;

    const TBitmap& Shaft() const { return FShaft; }
    const TBitmap& UpNormal() const { return FUpNormal; }
    const TBitmap& UpHover() const { return FUpHover; }
    const TBitmap& UpDown() const { return FUpDown; }
    const TBitmap& DownNormal() const { return FDownNormal; }
    const TBitmap& DownHover() const { return FDownHover; }
    const TBitmap& DownDown() const { return FDownDown; }
    const TBitmap& ThumbNormal() const { return FThumbNormal; }
    const TBitmap& ThumbHover() const { return FThumbHover; }
    const TBitmap& ThumbDown() const { return FThumbDown; }

    // The normal pictures and the shaft shape the control: writing them
    // paints at once. The hover and pressed ones wait for the next paint.
    void SetUN(const TBitmap& value);
    void SetB(const TBitmap& value);
    void SetDN(const TBitmap& value);
    void SetGN(const TBitmap& value);
    void SetUO(const TBitmap& value);
    void SetUP(const TBitmap& value);
    void SetDO(const TBitmap& value);
    void SetDP(const TBitmap& value);
    void SetGO(const TBitmap& value);
    void SetGP(const TBitmap& value);

    int Max() const { return FMax; }
    // A value <= 0 is ignored; a Pos past the new end moves to Max - 1 quietly.
    void SetMax(int value);
    int Pos() const { return FPos; }
    // Cut to Max - 1; a negative value is ignored. A change paints at once and
    // fires OnChangePos.
    void SetPos(int value);

    // Rows at the thumb picture's top and bottom that are never stretched; a
    // plain store.
    int BorderHeight = 5;

    TNotifyEvent OnChangePos;

    TPartState UpState() const { return FUpState; }
    TPartState ThumbState() const { return FThumbState; }
    TPartState DownState() const { return FDownState; }

    // Geometry, in control coordinates.
    TRect UpArea() const;
    TRect DownArea() const;
    TRect ThumbArea() const;
    // The room between the arrows; the thumb moves in it.
    int Track() const;

    void Dispatch(TMessage& message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    void CMMouseLeave(TMessage& message);

private:
    struct TParts {
        TPartState Up, Thumb, Down;
        bool operator==(const TParts&) const = default;
    };
    TParts Parts() const { return {FUpState, FThumbState, FDownState}; }
    // Paints at once when the pointer changed a part's state.
    void RepaintIfChanged(const TParts& before);
    // Hover and dragging from a pointer move.
    void TrackPointer(int x, int y);
    bool AllPictures() const;
    int ThumbTop() const;
    // part * Track div Max.
    int TrackShare(long long part) const;
    // The position whose thumb top is at y (dragging).
    int PosAt(int y) const;
    void PaintThumb(TCanvas& canvas);
    void PaintShaft(TCanvas& canvas);

    TBitmap FUpNormal;
    TBitmap FUpHover;
    TBitmap FUpDown;
    TBitmap FDownNormal;
    TBitmap FDownDown;
    TBitmap FDownHover;
    TBitmap FThumbNormal;
    TBitmap FThumbDown;
    TBitmap FThumbHover;
    TBitmap FShaft;
    int FMax = 5;
    int FPos = 0;
    TPartState FUpState = psNormal;
    TPartState FThumbState = psNormal;
    TPartState FDownState = psNormal;
};

}  // namespace qor
