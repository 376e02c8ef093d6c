#pragma once
// Whether the wizard will find a screen: the platform the toolkit is told to
// use (QT_QPA_PLATFORM), else an X display that accepts us: its socket
// answers and the X server takes our connection with the cookie of our
// authority file, as the toolkit's own connection would.

#include <string>

namespace qor {

// Empty when the wizard can open its window; otherwise why not.
std::string DisplayProblem();

// The X11 connection set-up of display (":0", "unix:1.0", "localhost:10")
// with the authority file at xauthority (none when empty): empty when the
// server accepts it, else the reason.
std::string XDisplayProblem(const std::string& display, const std::string& xauthority);

}  // namespace qor
