/*
 * Turns an outer size into a client size by taking off two frame widths across, and two frame
 * widths plus one caption down. A bsSizeable form of 300 by 200 gets a client area of 292 by 173.
 */
#include "platform/ui/OuterSize.h"

#include "platform/ui/Form.h"

namespace qor {

namespace {

// Classic Windows metrics at 96 pixels per inch.
constexpr int kSizeableFrame = 4;  // SM_CXFRAME
constexpr int kFixedFrame = 3;     // SM_CXDLGFRAME
constexpr int kCaption = 19;       // SM_CYCAPTION
constexpr int kToolCaption = 16;   // SM_CYSMCAPTION

int FrameOf(TFormBorderStyle style) {
    switch (style) {
        case bsNone: return 0;
        case bsSizeable: return kSizeableFrame;
        default: return kFixedFrame;
    }
}

int CaptionOf(TFormBorderStyle style) {
    switch (style) {
        case bsNone: return 0;
        case bsToolWindow: return kToolCaption;
        default: return kCaption;
    }
}

}  // namespace

// Set the border style first: a later change does not work out the size again.
void SetOuterSize(TForm& form, int width, int height) {
    const TFormBorderStyle style = form.BorderStyle();
    form.SetClientSize(width - 2 * FrameOf(style), height - 2 * FrameOf(style) - CaptionOf(style));
}

}  // namespace qor
