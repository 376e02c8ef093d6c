#pragma once
// Forms designed by their outer size (frame and caption included): the
// client area is what is left inside the classic Windows frame of the
// form's border style.

namespace qor {

class TForm;

// Sets the client size so that the outer size is width by height.
void SetOuterSize(TForm& form, int width, int height);

}  // namespace qor
