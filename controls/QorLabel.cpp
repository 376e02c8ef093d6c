#include "controls/QorLabel.h"

namespace qor {

namespace {

// The text's margin on the left and top, and the gap below each line.
constexpr int kMargin = 2;
constexpr int kLineGap = 4;

}  // namespace

TQorLabel::TQorLabel(TComponent* owner) : TGraphicControl(owner) {}

TQorLabel::~TQorLabel() = default;

void TQorLabel::SetLines(const TStringList& value) {
    FLines = value;
    FScrollPos = 0;
    Invalidate();
}

void TQorLabel::SetPos(int value) {
    FScrollPos = value;
    Invalidate();
}

void TQorLabel::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Font = Font();
    canvas.Brush.Style = bsClear;
    const int pitch = canvas.TextHeight("TEXT") + kLineGap;
    // Wide enough for any scroll position a caller may write.
    long long y = kMargin - (long long)pitch * FScrollPos;
    for (const std::string& line : FLines) {
        if (y > -pitch && y < Height()) canvas.TextOut(kMargin, int(y), line);
        y += canvas.TextHeight(line) + kLineGap;
    }
    // Only a paint from the top knows how far the text overflows.
    if (FScrollPos == 0 && y > Height()) {
        FScrollMax = int((y - Height()) / pitch);
        if (OnChangeScrollMax) OnChangeScrollMax(this);
    }
}

}  // namespace qor
