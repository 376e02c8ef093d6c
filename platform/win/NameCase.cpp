/*
 * Folds a name by decoding its one- and two-byte UTF-8 characters, mapping each code point to
 * lower case and encoding it again. Comparison folds both names and tests the bytes for equality.
 * No locale or shared state is involved.
 */
#include "platform/win/NameCase.h"

namespace qor {
namespace {

// Simple case folding for the scripts names come in. Their letters take one
// or two bytes in UTF-8 and fold into the same length.
char32_t FoldCodePoint(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c == 0x4C0) return 0x4CF;
    const bool evenCapitals =
        (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F);
    if (evenCapitals && c % 2 == 0) return c + 1;
    // Capitals are odd here, since 0x4C0 pairs with 0x4CF and not its neighbour: 0x4C1 becomes
    // 0x4C2.
    if (c >= 0x4C1 && c <= 0x4CE && c % 2 == 1) return c + 1;
    return c;
}

bool IsTwoByteLead(unsigned char c) { return c >= 0xC2 && c <= 0xDF; }
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string FoldedName(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            folded += static_cast<char>(FoldCodePoint(c));
        } else if (IsTwoByteLead(c) && i + 1 < name.size() &&
                   IsContinuation(static_cast<unsigned char>(name[i + 1]))) {
            // Bytes D0 96 give 0x416, which folds to 0x436 and goes out as D0 B6.
            const char32_t f = FoldCodePoint(((c & 0x1Fu) << 6) | (name[++i] & 0x3Fu));
            folded += static_cast<char>(0xC0 | (f >> 6));
            folded += static_cast<char>(0x80 | (f & 0x3F));
        } else {
            // Longer sequences and malformed bytes pass through one byte at a time.
            folded += name[i];
        }
    }
    return folded;
}

bool SameName(std::string_view a, std::string_view b) {
    // Folding keeps the length, so unequal sizes settle it before any folding.
    return a.size() == b.size() && FoldedName(a) == FoldedName(b);
}

}  // namespace qor
