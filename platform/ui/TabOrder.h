#pragma once
// The keyboard's Tab walk through a form's windowed controls, in the order a
// form lists them (the old library's TabOrder values, written as one list).

#include <initializer_list>

namespace qor {

class TWinControl;

// Tab moves from each control to the next in the list, Shift+Tab back.
void SetTabOrder(std::initializer_list<TWinControl*> controls);

}  // namespace qor
