#pragma once
// The keyboard for tests: keys go where a real keyboard sends them, to the
// focus widget, and Qt hands a key nobody used on to its parents.

#include <Qt>

class QWidget;

namespace qor::test {

// Press and release; fails the test when nothing has the keyboard focus.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false);

// Makes a shown window the active one, as a click on it would; false when
// the platform does not within a few seconds.
bool Activate(QWidget* window);

}  // namespace qor::test
