/*
 * Converts text between UTF-8, Windows-1251 and UTF-16. TextToUtf8 checks the whole text first and
 * falls back to Windows-1251 if any sequence is malformed. The other two conversions decode one
 * code point at a time with NextCodePoint and carry on past malformed bytes. Validation and
 * decoding both rest on Utf8SequenceLength, so they agree on what is well-formed.
 */
#include "platform/win/CodePage.h"

#include <algorithm>
#include <array>

namespace qor {
namespace {

// Windows-1251 has no such character, so ToWindows1251 turns it into '?'; that is how malformed
// input gets its question mark.
constexpr char32_t kReplacement = 0xFFFD;

// 0x98 is undefined in Windows-1251 and stands for U+0098, as Windows maps it.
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
    // Byte 0xE0 gives 0x0410 + 0x20 = U+0430; byte 0x88 below takes table entry 8, U+20AC.
    if (byte >= 0xC0) return char16_t(0x0410 + (byte - 0xC0));
    return kWindows1251High[byte - 0x80];
}

// Every Windows-1251 character lies in the basic plane: three bytes at most.
void AppendUtf8(std::string& out, char16_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+0430 becomes D0 B0 here; U+20AC takes the branch below and becomes E2 82 AC.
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
    // Leads C0 and C1 could only encode values below 0x80, so they are left out as overlong.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 followed by less than A0 would be a value below U+0800, and ED followed by more than
        // 9F a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 followed by less than 90 would be a value below U+10000, and F4 followed by more than
        // 8F one beyond U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; the test must precede the reads of
    // the later bytes.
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

// The code point at text[i], advancing i past it. A malformed sequence gives
// U+FFFD and only its first byte is consumed.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
        // Moving on by one byte ensures progress and keeps a valid character that follows: E2 41
        // gives U+FFFD and then 'A'.
        ++i;
        return kReplacement;
    }
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // Indexed by sequence length, the mask strips the length bits from the lead. For D0 B0, D0 &
    // 1F is 10, and (10 << 6) | 30 gives U+0430.
    constexpr std::array<unsigned char, 5> kLeadMask = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = byte(i) & kLeadMask[length];
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (byte(i + k) & 0x3F);
    i += length;
    return code;
}

char ToWindows1251(char32_t code) {
    if (code < 0x80) return static_cast<char>(code);
    if (code >= 0x0410 && code <= 0x044F) return static_cast<char>(0xC0 + (code - 0x0410));
    // The comparison is made at full width, so a code point above U+FFFF cannot match by
    // truncation. U+20AC is found at index 8 and gives byte 0x88.
    const auto* found = std::find(kWindows1251High.begin(), kWindows1251High.end(), code);
    return found == kWindows1251High.end() ? '?' : static_cast<char>(0x80 + (found - kWindows1251High.begin()));
}

}  // namespace

std::string TextToUtf8(std::string_view bytes) {
    // The choice covers the whole text: one malformed byte and every byte is read as Windows-1251,
    // even those that form valid UTF-8. The bytes C4 E0 fail the check, because E0 cannot follow a
    // C4 lead.
    if (IsUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) AppendUtf8(out, Windows1251ToUnicode(static_cast<unsigned char>(byte)));
    return out;
}

std::string Utf8ToWindows1251(std::string_view utf8) {
    std::string ansi;
    for (std::size_t i = 0; i < utf8.size();) ansi += ToWindows1251(NextCodePoint(utf8, i));
    return ansi;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t code = NextCodePoint(utf8, i);
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else {
            // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D and its lower ten bits
            // 0x200 give DE00.
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return units;
}

}  // namespace qor
