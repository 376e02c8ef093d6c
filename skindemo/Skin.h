#pragma once
// The demo's scrollbars dressed from the skin folder.

#include <string>

namespace qor {

class TQorCustomScrollbar;

// Gives a scrollbar its ten pictures: the arrows, the thumb whose caps are
// capHeight rows high, and the shaft tile of the given height.
void SkinScrollbar(TQorCustomScrollbar& bar, const std::string& skinFolder, int capHeight, int shaftHeight);

}  // namespace qor
