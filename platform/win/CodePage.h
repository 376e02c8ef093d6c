#pragma once
// Text in the code pages the suite meets: UTF-8 (the system code page here),
// Windows-1251 (older packages and the ANSI parts of shell links) and UTF-16.

#include <string>
#include <string_view>

namespace qor {

// Valid UTF-8 comes back as it is; anything else is taken for Windows-1251,
// the code page of older packages, and converted. The one byte that code
// page leaves undefined, 0x98, becomes U+0098, as Windows converts it.
std::string TextToUtf8(std::string_view bytes);

// UTF-8 to Windows-1251; characters it cannot hold become '?', and so do
// malformed sequences.
std::string Utf8ToWindows1251(std::string_view utf8);

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace qor
