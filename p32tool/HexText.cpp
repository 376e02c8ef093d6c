#include "p32tool/HexText.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <fstream>
#include <sstream>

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
    // "%2x": white space, then one or two hexadecimal digits.
    bool Hex2(int& value) {
        SkipSpace();
        value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
            const char c = char(std::tolower(static_cast<unsigned char>(text_[pos_++])));
            value = value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
            ++digits;
        }
        return digits > 0;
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
    in.SkipSpace();
    TBitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            int v = 0;
            if (!in.Hex2(v)) {
                if (in.AtEnd()) throw EHexTextError(name + ": holds fewer than the " + values + " its header promises");
                throw EHexTextError(name + ": value " + std::to_string(x + 1) + " of row " +
                                    std::to_string(y + 1) + " is not a hexadecimal number");
            }
            row[x] = 0xff000000u | std::uint32_t(v) * 0x010101u;
        }
        in.SkipSpace();
    }
    return picture;
}

TBitmap ReadHexText(const std::string& fileName) {
    std::ifstream file(ToHostPath(fileName), std::ios::binary);
    if (!file) throw EFOpenError(fileName);
    std::ostringstream text;
    text << file.rdbuf();
    return ParseHexText(text.str(), fileName);
}

}  // namespace qor
