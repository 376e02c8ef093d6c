#pragma once
// TScriptReader: the install script's two kinds of item, text and number,
// read from the whole file in text mode: every CR byte is dropped wherever it
// stands and a 0x1A byte ends the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class TScriptReader {
public:
    // Reads the whole file; EFOpenError when it cannot be opened.
    explicit TScriptReader(const std::string& fileName);

    // One text item: up to a line feed, a NUL byte or the end of the file.
    // The end mark is consumed and not part of the text. At the end of the
    // file: an empty text.
    std::string ReadScriptLine();

    // Formatted input "%d\n": leading white space, an optional sign, decimal
    // digits, then every white-space character that follows. A value beyond
    // the signed 32-bit range is clamped to its nearest end (all its digits
    // are consumed). Without a number (a sign alone counts as none) only the
    // leading white space is consumed, value is left as it was and the
    // result is false.
    bool ReadNumber(std::int32_t& value);

    bool AtEnd() const { return position_ >= text_.size(); }

private:
    void SkipWhiteSpace();

    std::string text_;
    std::size_t position_ = 0;
};

}  // namespace qor
