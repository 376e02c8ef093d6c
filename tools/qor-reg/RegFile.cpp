/*
 * Turns registry text into a list of operations, and keys and values back into such text.
 * ParseRegFile goes line by line and hands key lines to ParseKeyLine and value lines to
 * ParseValueLine, which throw ParseError when a line is bad. The error is stored with its line
 * number and reading goes on; only a bad first line ends it. No registry is touched here: the
 * caller applies the operations, in the order they were read.
 */
#include "tools/qor-reg/RegFile.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace qor {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Bom = "\xFF\xFE";

// Escapes just the two characters that ReadQuoted accepts after a backslash, so the two undo each
// other: C:\A is written as "C:\\A" and read back as C:\A.
std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// A bad line, with what is wrong with it.
struct ParseError {
    std::string message;
};

// The carriage return counts as a blank because getline leaves it at the end of a CRLF line. The
// result is a view into the caller's text.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// pos is at the opening quote and ends after the closing one. regedit
// escapes only the backslash and the quote.
std::string ReadQuoted(std::string_view line, std::size_t& pos) {
    std::string text;
    for (++pos; pos < line.size(); ++pos) {
        if (line[pos] == '"') {
            ++pos;
            return text;
        }
        // Steps over the backslash first, so the line below adds the character after it and an
        // escaped quote does not end the string. A backslash at the very end is refused before
        // line[pos] is read.
        if (line[pos] == '\\' && (++pos == line.size() || (line[pos] != '\\' && line[pos] != '"')))
            throw ParseError{"unknown escape in a quoted string (only \\\\ and \\\" are allowed)"};
        text += line[pos];
    }
    throw ParseError{"missing closing quote"};
}

std::int32_t ParseDword(std::string_view digits) {
    constexpr std::string_view hex = "0123456789abcdefABCDEF";
    // Eight digits at most keep the number within 32 bits. Checking the digits also keeps out the
    // sign, blanks and 0x that stoul would take.
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of(hex) != std::string_view::npos)
        throw ParseError{"bad dword: 1 to 8 hexadecimal digits expected"};
    // Values from 80000000 up become negative: ffffffff gives -1, which ValueLine writes as
    // ffffffff again.
    return static_cast<std::int32_t>(std::stoul(std::string(digits), nullptr, 16));
}

RegOperation ParseKeyLine(std::string_view line) {
    // The caller has seen '[' at the front, so a line that passes this test has at least two
    // characters and size() - 2 cannot wrap.
    if (line.back() != ']') throw ParseError{"missing ']' at the end of the key"};
    std::string_view inner = line.substr(1, line.size() - 2);
    const bool deletion = !inner.empty() && inner[0] == '-';
    if (deletion) inner.remove_prefix(1);
    const std::optional<KeyName> key = ParseKeyName(inner);
    if (!key) throw ParseError{"unknown root key in '" + std::string(inner) + "'"};
    if (deletion && IsRoot(*key)) throw ParseError{"a root key cannot be deleted"};
    RegOperation operation;
    operation.kind = deletion ? RegOperation::Kind::DeleteKey : RegOperation::Kind::CreateKey;
    operation.key = *key;
    return operation;
}

// data is what follows the '=', taken as it stands: a blank after the '=' matches none of the
// forms and is refused.
void ParseData(std::string_view data, RegOperation& operation) {
    constexpr std::string_view dword = "dword:";
    operation.kind = RegOperation::Kind::SetValue;
    if (data == "-") {
        operation.kind = RegOperation::Kind::DeleteValue;
    } else if (data.starts_with('"')) {
        std::size_t pos = 0;
        operation.value.String = ReadQuoted(data, pos);
        if (pos != data.size()) throw ParseError{"unexpected text after the closing quote"};
    } else if (data.starts_with(dword)) {
        operation.value.Type = rdInteger;
        operation.value.Integer = ParseDword(data.substr(dword.size()));
    } else {
        throw ParseError{"unsupported value: only \"strings\", dword:hex and - are known"};
    }
}

RegOperation ParseValueLine(std::string_view line) {
    RegOperation operation;
    std::size_t pos = 1;
    // Without a quote the line starts with '@', the key's default value: Name stays empty and the
    // '=' must be at position 1.
    if (line[0] == '"') {
        pos = 0;
        operation.value.Name = ReadQuoted(line, pos);
    }
    if (pos >= line.size() || line[pos] != '=') throw ParseError{"'=' expected after the value name"};
    ParseData(line.substr(pos + 1), operation);
    return operation;
}

void CheckRegFileHeader(std::string_view first) {
    if (first.starts_with(kUtf16Bom)) throw ParseError{"UTF-16 text; save the file as UTF-8"};
    // The mark has to go before Trim, which would leave it in front of the header.
    if (first.starts_with(kUtf8Bom)) first.remove_prefix(kUtf8Bom.size());
    if (Trim(first) != kRegFileHeader)
        throw ParseError{"not a registry file: the first line must be \"" + std::string(kRegFileHeader) + "\""};
}

}  // namespace

std::optional<KeyName> ParseKeyName(std::string_view text) {
    const std::size_t slash = text.find('\\');
    KeyName key;
    // Without a backslash, slash is npos: the whole text is taken as the root's name and path
    // stays empty.
    if (!RootKeyFromName(std::string(text.substr(0, slash)), key.root)) return std::nullopt;
    if (slash != std::string_view::npos) key.path = text.substr(slash + 1);
    return key;
}

bool IsRoot(const KeyName& key) { return key.path.find_first_not_of('\\') == std::string::npos; }

std::string FullName(HKEY root, const std::string& path) {
    return path.empty() ? RootKeyName(root) : RootKeyName(root) + '\\' + path;
}

std::string ValueLine(const TRegValue& value) {
    const std::string name = value.Name.empty() ? "@" : Quote(value.Name);
    if (value.Type == rdString) return name + '=' + Quote(value.String);
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<std::uint32_t>(value.Integer));
    return name + "=dword:" + digits;
}

// Parses everything before anything is applied, so a bad file changes nothing.
RegScript ParseRegFile(std::istream& in) {
    RegScript script;
    std::string raw;
    int number = 0;
    bool inKey = false;
    auto fail = [&](const std::string& message) {
        script.errors.push_back("line " + std::to_string(number) + ": " + message);
    };
    while (std::getline(in, raw)) {
        ++number;
        const std::string_view line = Trim(raw);
        try {
            if (number == 1) {
                CheckRegFileHeader(raw);
                continue;
            }
            if (line.empty() || line[0] == ';') continue;
            if (line[0] == '[') {
                // A bad key line still opens a section, so its values add no errors.
                inKey = true;
                script.operations.push_back(ParseKeyLine(line));
                // After [-KEY] no key is open, so a value line below it is an error.
                inKey = script.operations.back().kind == RegOperation::Kind::CreateKey;
            } else if (line[0] == '"' || line[0] == '@') {
                if (!inKey) throw ParseError{"value outside a key"};
                script.operations.push_back(ParseValueLine(line));
            } else {
                throw ParseError{"neither a [key] nor a \"value\" line"};
            }
            // Reached only when an operation has just been added; the header, blank lines and
            // comments leave by continue.
            script.operations.back().line = number;
        } catch (const ParseError& error) {
            fail(error.message);
            // A wrong header ends the reading, so a file of some other kind gives one error and
            // not one for line after line.
            if (number == 1) return script;
        }
    }
    if (number == 0) script.errors.push_back("empty file, not a registry file");
    return script;
}

}  // namespace qor
