#pragma once
// TQorLabel: a multi-line label shown from a scroll position in whole lines.
// A paint at position 0 tells how far the text overflows (ScrollMax, announced
// through OnChangeScrollMax), so that an outside scrollbar can drive it.

#include <string>

#include "platform/ui/Control.h"
#include "platform/win/StringList.h"

namespace qor {

class TQorLabel : public TGraphicControl {
public:
    explicit TQorLabel(TComponent* owner);
    ~TQorLabel() override;

    const TStringList& Lines() const { return FLines; }
    // Copies the lines, goes back to position 0 and repaints.
    void SetLines(const TStringList& value);
    // Largest useful scroll position, known after a paint at position 0.
    int ScrollMax() const { return FScrollMax; }
    int ScrollPos() const { return FScrollPos; }
    // Any value is taken, also past the text: the lines just move.
    void SetPos(int value);
    // Called by every paint at position 0 whose text overflows.
    TNotifyEvent OnChangeScrollMax;

    void Paint() override;

private:
    TStringList FLines;
    int FScrollMax = 0;
    int FScrollPos = 0;
};

}  // namespace qor
