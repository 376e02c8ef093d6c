#pragma once
// T32BitBMP: one P32 alpha picture in memory, as the pair of a colour picture
// and a grey alpha picture, read from a .p32 file and composited onto any
// canvas by the format's rule.

#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Control.h"

namespace qor {

class T32BitBMP : public TObject {
public:
    // Both pictures start empty (0 × 0).
    T32BitBMP() = default;

    // Replaces the whole picture with the file's. A file that cannot be
    // opened (EFOpenError) or is not a P32 picture (EP32Error) leaves the old
    // picture in place. Repaints nothing: the owner does when it needs to.
    void LoadFromFile(const std::string& fileName);
    // Composites the picture with its top-left corner at (x, y) over what the
    // canvas shows at this moment. Empty pictures draw nothing.
    void Draw(TCanvas& canvas, int x, int y) const;

    const TBitmap& Colour() const { return colour_; }
    const TBitmap& Alpha() const { return alpha_; }

private:
    TBitmap colour_;
    TBitmap alpha_;
};

}  // namespace qor
