#pragma once
// Windowless controls for assistive technology. They have no window, so Qt's
// accessibility knows nothing of them by itself: the accessible object of a
// host lists its windowless children next to its child widgets, and each such
// child answers with its role, its caption as name, its state and, for
// buttons, the press action.

namespace qor {

class TControl;

// Lets Qt build the host's accessible object; called once per program, before
// anything asks for one.
void InstallAccessibility();
// The accessible object of a windowless control goes with the control, or
// when it moves to another parent.
void ForgetAccessible(const TControl* control);
// Tells assistive technology that a windowless child took the keyboard focus.
void NotifyAccessibleFocus(TControl* control);

}  // namespace qor
