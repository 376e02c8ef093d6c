#pragma once
// Whether a form's texts fit the controls that show them, in the fonts in
// use: each caption within its control (beside the control's own picture or
// glyph), each control within every parent up to the form, each tab within
// its tab bar and each menu item within the menu bar.

#include <string>
#include <vector>

namespace qor {
class TWinControl;
}

namespace qor::test {

// One line for each text that does not fit: where it is and by how much.
// Qt widgets are measured as laid out: show the form first.
std::vector<std::string> ClippedTexts(const TWinControl& form);

}  // namespace qor::test
