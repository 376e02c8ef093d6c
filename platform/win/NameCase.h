#pragma once
// The one case-insensitive comparison of names, as Windows compares file,
// folder and registry names: letters of ASCII, Latin-1 and Cyrillic match
// their other case. Registry names, path components and package entry names
// are all matched through it.

#include <string>
#include <string_view>

namespace qor {

// The name with every letter of those scripts in lower case. Folded letters
// keep their UTF-8 length, so positions in the name stay where they were;
// any other byte is kept as it is.
std::string FoldedName(std::string_view name);

// Whether two names are the same but for case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace qor
