/*
 * Loads the whole script into memory, normalises it once and then hands out items from a single
 * position that moves forward. Text and number reads share that position, so the caller must ask
 * for the items in the order the script holds them.
 */
#include "installer/ScriptReader.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/win/CodePage.h"
#include "platform/win/FileStream.h"

namespace qor {
namespace {

std::string ReadAllBytes(const std::string& fileName) {
    TFileStream stream(fileName, fmOpenRead);
    std::string bytes;
    std::array<char, 64 * 1024> chunk;
    for (std::size_t n; (n = stream.Read(chunk.data(), chunk.size())) > 0;) bytes.append(chunk.data(), n);
    return bytes;
}

std::string TextMode(std::string bytes) {
    // Without a 0x1A byte find gives npos, which min turns into the size, so nothing is erased.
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

TScriptReader::TScriptReader(const std::string& fileName) : text_(TextMode(ReadAllBytes(fileName))) {}

std::string TScriptReader::ReadScriptLine() {
    // The explicit length keeps the NUL in the set.
    constexpr std::string_view kEndMarks("\n\0", 2);
    const std::size_t end = std::min(text_.find_first_of(kEndMarks, position_), text_.size());
    std::string line = TextToUtf8(std::string_view(text_).substr(position_, end - position_));
    // A last line without an end mark would put the position one past the size, where substr
    // throws.
    position_ = std::min(end + 1, text_.size());
    return line;
}

bool TScriptReader::ReadNumber(std::int32_t& value) {
    SkipWhiteSpace();
    std::size_t p = position_;
    const bool negative = p < text_.size() && text_[p] == '-';
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) ++p;
    // The sign was passed only in p, so a failed read leaves it for the next item.
    if (p >= text_.size() || !IsDigit(text_[p])) return false;

    // The magnitude saturates just past the largest one an int32 can take, so
    // any run of digits ends clamped to the range.
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    // The cap leaves room for -2147483648: 99999999999 stops at 2147483648 and is clamped to
    // 2147483647, or with a minus to -2147483648.
    for (; p < text_.size() && IsDigit(text_[p]); ++p)
        magnitude = std::min(magnitude * 10 + (text_[p] - '0'), kMax + 1);
    value = static_cast<std::int32_t>(std::clamp(negative ? -magnitude : magnitude, kMin, kMax));
    position_ = p;
    // This takes line feeds too, so empty lines after a number never reach ReadScriptLine.
    SkipWhiteSpace();
    return true;
}

void TScriptReader::SkipWhiteSpace() {
    while (position_ < text_.size() && IsWhiteSpace(text_[position_])) ++position_;
}

}  // namespace qor
