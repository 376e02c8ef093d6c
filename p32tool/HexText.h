#pragma once
// "Hex->b/w": a text whose header reads "W x H" (the pattern "%d x %d\n")
// followed by W × H grey values, each one or two hexadecimal digits in
// either case (the pattern "%2x"), row by row from the top. White space may
// separate values and line breaks may fall anywhere; "00ff7f" is three
// values. The result is a 24-bit grey picture with all 256 levels. A word
// (the characters between white space) holding anything but hexadecimal
// digits is refused, and so is one of an odd number of digits beyond two
// ("1ff"): a value above ff, not pairs.

#include <string>
#include <string_view>

#include "platform/gfx/Bitmap.h"
#include "platform/win/Exceptions.h"

namespace qor {

// A text that is no hex picture: a header that does not parse, fewer values
// than the header promises, or a value that does not parse or is above ff.
class EHexTextError : public Exception {
    using Exception::Exception;
};

// Reads the text file (Windows or host path); EFOpenError when it cannot be
// opened, EInputRefused when it is no regular file.
TBitmap ReadHexText(const std::string& fileName);
// The same from text in memory; name only goes into the messages.
TBitmap ParseHexText(std::string_view text, const std::string& name = "text");

}  // namespace qor
