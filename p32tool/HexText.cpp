#include "p32tool/HexText.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/win/OutputFile.h"
#include "platform/win/Paths.h"

namespace qor {

namespace {

// A cursor over the text with the few pieces of formatted input the
// converter's patterns use.
class TScanner {
public:
    explicit TScanner(std::string_view text) : text_(text) {}

    void SkipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool Literal(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // "%d": white space, an optional sign, decimal digits. False when there
    // are no digits or the number does not fit an int.
    bool Decimal(int& value) {
        SkipSpace();
        bool negative = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) negative = text_[pos_++] == '-';
        const std::size_t start = pos_;
        long long v = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            v = v * 10 + (text_[pos_++] - '0');
            if (v > INT_MAX) return false;
        }
        value = int(negative ? -v : v);
        return pos_ > start;
    }
    // The run of characters up to the next white space.
    std::string_view Word() {
        SkipSpace();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    bool AtEnd() const { return pos_ >= text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

TBitmap ParseHexText(std::string_view text, const std::string& name) {
    TScanner in(text);
    int width = 0, height = 0;
    const bool header = in.Decimal(width) && (in.SkipSpace(), in.Literal('x')) && in.Decimal(height);
    if (!header) throw EHexTextError(name + ": the first line is not a size such as \"3 x 2\"");
    if (width < 0 || height < 0)
        throw EHexTextError(name + ": the size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is negative");
    const std::string values = std::to_string(std::int64_t(width) * height) + " values";
    // Every value takes at least one character: a size the text cannot fill
    // is refused before any picture is made.
    if (std::int64_t(width) * height > std::int64_t(text.size()))
        throw EHexTextError(name + ": holds fewer than the " + values + " its header promises");
    if (width == 0 || height == 0) return TBitmap();  // nothing to read: no rows to walk
    TBitmap picture(width, height);
    const std::int64_t count = std::int64_t(width) * height;
    // Value number `index` (from 0) as the messages count: per row, from 1.
    const auto where = [&](std::int64_t index) {
        return "value " + std::to_string(index % width + 1) + " of row " + std::to_string(index / width + 1);
    };
    std::int64_t index = 0;
    while (index < count) {
        // "%2x" reads two digits at most: a word such as "00ff7f" holds
        // several values, each pair one of them.
        const std::string_view word = in.Word();
        if (word.empty()) throw EHexTextError(name + ": holds fewer than the " + values + " its header promises");
        const std::size_t bad = word.find_first_not_of("0123456789abcdefABCDEF");
        if (bad != std::string_view::npos)
            throw EHexTextError(name + ": " + where(index + std::int64_t(bad / 2)) + " is not a hexadecimal number");
        // An odd count of digits beyond two is one value above ff, not pairs.
        if (word.size() > 2 && word.size() % 2 == 1)
            throw EHexTextError(name + ": " + where(index) + ", " + std::string(word) + ", is above ff");
        for (std::size_t at = 0; at < word.size() && index < count; at += 2, ++index) {
            const auto v = std::uint32_t(std::stoul(std::string(word.substr(at, 2)), nullptr, 16));
            picture.ScanLine(int(index / width))[index % width] = 0xff000000u | v * 0x010101u;
        }
    }
    return picture;
}

TBitmap ReadHexText(const std::string& fileName) {
    RequireRegularInputFile(fileName);
    std::ifstream file(ToHostPath(fileName), std::ios::binary);
    if (!file) throw EFOpenError(fileName);
    std::ostringstream text;
    text << file.rdbuf();
    return ParseHexText(text.str(), fileName);
}

}  // namespace qor
