#pragma once
// TQorAlphaImage: a windowless control that shows one P32 alpha picture at
// its top-left corner, blended on every paint over whatever its parent and
// the controls beneath it have just painted. Nothing is cached, so the
// picture follows any change of the background at the next paint. The
// control does not size itself: its bounds clip the picture.

#include "controls/qor_p32.h"
#include "platform/ui/Control.h"

namespace qor {

class TQorAlphaImage : public TGraphicControl {
public:
    explicit TQorAlphaImage(TComponent* owner);

    // The picture shown. After loading into a control already on screen, ask
    // for a repaint (Invalidate).
    T32BitBMP Bmp32;

    void Paint() override;
};

}  // namespace qor
