#pragma once
// TQorCustomProgress: a progress bar whose filled part is a two-colour linear
// gradient spanning the whole control, horizontal or vertical, with an
// optional raised or lowered 3-D frame.

#include <cstdint>

#include "platform/ui/Control.h"

namespace qor {

enum TGradientType : std::uint8_t { gtHorizontal, gtVertical };
enum TQorBorderType : std::uint8_t { qbNone, qbRaised, qbLowered };

// The colour at position k of a gradient over positions 0..n: each channel
// moves by (difference * k) div n, truncated toward zero, kept to 8 bits.
// n = 0 gives the start colour.
TColor GradientColor(TColor from, TColor to, int k, int n);

class TQorCustomProgress : public TGraphicControl {
public:
    explicit TQorCustomProgress(TComponent* owner);
    ~TQorCustomProgress() override;

    TColor Color1() const { return FColor1; }
    void SetColor1(TColor value);
    TColor Color2() const { return FColor2; }
    void SetColor2(TColor value);
    TGradientType GradientType() const { return FGradientType; }
    void SetGradientType(TGradientType value);
    TQorBorderType BevelType() const { return FBevelType; }
    void SetBevel(TQorBorderType value);
    int Progress() const { return FProgress; }
    // Taken only within 0..Max (the Max in force now); else ignored.
    void SetPr(int value);
    int Max() const { return FMax; }
    // Taken only above 0; Progress is left as it is.
    void SetMax(int value);

    void Paint() override;

private:
    void PaintBar(TCanvas& canvas, int filled);
    void PaintFrame(TCanvas& canvas);

    TColor FColor1 = clActiveCaption;
    TColor FColor2 = clGradientActiveCaption;
    TGradientType FGradientType = gtHorizontal;
    TQorBorderType FBevelType = qbNone;
    int FProgress = 0;
    int FMax = 100;
};

}  // namespace qor
