/*
 * Loads a whole script file into memory the way a C text-mode stream would, then hands it out
 * piece by piece. The constructor reads the bytes, cuts them at the first 0x1A and drops the
 * carriage returns. From then on lines and numbers are taken from one shared position_, so a
 * caller must ask for them in the order the file holds them. Each line is converted to UTF-8 on
 * its own, falling back to Windows-1251 when its bytes are not well-formed UTF-8.
 */
#include "sfx/ScriptReader.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/win/FileStream.h"

namespace qor {
namespace {

// Windows-1251 bytes 0x80-0xBF; 0xC0-0xFF are А-я in Unicode order.
constexpr std::array<char16_t, 64> kWindows1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  //
};

char16_t Windows1251ToUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    // 0xE0 gives 0x0410 + 0x20 = U+0430, and 0xFF gives U+044F.
    if (byte >= 0xC0) return char16_t(0x0410 + (byte - 0xC0));
    return kWindows1251High[byte - 0x80];
}

// Every Windows-1251 character lies in the basic plane: three bytes at most.
void AppendUtf8(std::string& out, char16_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence starting at text[i], or 0. Overlong
// forms, surrogates and values beyond U+10FFFF are not well-formed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // 0xC0 and 0xC1 could start only overlong forms, so they fall through to the final 0, as do
    // stray continuation bytes 0x80-0xBF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong NUL, and ED A0 80 the surrogate U+D800; narrowing the
        // second byte's range rejects both.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Has to come before the bytes after the lead are read: a sequence cut off by the end of the
    // text is not well-formed.
    if (i + length > text.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string ReadAllBytes(const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead);
    std::string bytes;
    std::array<char, 64 * 1024> chunk;
    for (std::size_t n; (n = stream.Read(chunk.data(), chunk.size())) > 0;) bytes.append(chunk.data(), n);
    return bytes;
}

std::string TextMode(std::string bytes) {
    // Without a 0x1A find gives npos, which erase would answer with an exception; min turns it
    // into the size, and nothing is erased.
    bytes.erase(std::min(bytes.find('\x1A'), bytes.size()));
    std::erase(bytes, '\r');
    return bytes;
}

// The C library's white space: blank, tab, LF, VT, FF, CR.
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string TextToUtf8(std::string_view bytes) {
    // Plain ASCII passes here too. The choice is made for each call, so one script may mix lines
    // of both encodings.
    if (IsUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) AppendUtf8(out, Windows1251ToUnicode(static_cast<unsigned char>(byte)));
    return out;
}

TScriptReader::TScriptReader(const std::string& fileName) : text_(TextMode(ReadAllBytes(fileName))) {}

std::string TScriptReader::ReadScriptLine() {
    // The length is given because a view made from the bare literal would end at its NUL and lose
    // the second mark.
    constexpr std::string_view kEndMarks("\n\0", 2);
    const std::size_t end = std::min(text_.find_first_of(kEndMarks, position_), text_.size());
    std::string line = TextToUtf8(std::string_view(text_).substr(position_, end - position_));
    // Steps over the mark, but not beyond the text when the last line has none. At the end further
    // calls return empty lines, with nothing to tell them from blank ones.
    position_ = std::min(end + 1, text_.size());
    return line;
}

bool TScriptReader::ReadNumber(std::int32_t& value) {
    SkipWhiteSpace();
    std::size_t p = position_;
    const bool negative = p < text_.size() && text_[p] == '-';
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) ++p;
    // On failure value is untouched and a sign is not consumed, though the white space before it
    // stays skipped.
    if (p >= text_.size() || !IsDigit(text_[p])) return false;

    // The magnitude saturates just past the largest one an int32 can take, so
    // any run of digits ends clamped to the range.
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; p < text_.size() && IsDigit(text_[p]); ++p)
        magnitude = std::min(magnitude * 10 + (text_[p] - '0'), kMax + 1);
    // For -2147483648 the magnitude stops at kMax + 1, whose negative is exactly kMin; the same
    // digits without the sign clamp to 2147483647.
    value = static_cast<std::int32_t>(std::clamp(negative ? -magnitude : magnitude, kMin, kMax));
    position_ = p;
    // Takes the line end after the number as well, so a following ReadScriptLine starts at the
    // next visible text, past blank lines and indentation.
    SkipWhiteSpace();
    return true;
}

void TScriptReader::SkipWhiteSpace() {
    while (position_ < text_.size() && IsWhiteSpace(text_[position_])) ++position_;
}

}  // namespace qor
