/*
 * Turns an expander script into text and back. Building and parsing work on strings alone, and the
 * two file functions wrap them. The parser finds values by line position, so no value may hold a
 * line break: it would shift every line after it.
 */
#include "installer/ExpanderScript.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/win/FileStream.h"
#include "platform/win/Paths.h"

namespace qor {
namespace {

constexpr const char* kLineEnd = "\r\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline splits at LF and leaves the CR of a CR LF ending in place; dropping it makes
        // both endings give the same line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::size_t ParseCount(const std::string& text) {
    std::size_t count = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    // The number has to fill the whole line: "12 " and "3x" stop before the end, and "-1" fails
    // because the type is unsigned.
    if (text.empty() || error != std::errc() || stop != end)
        throw EExpanderScriptError("line 5 of the script must be the number of files, not '" + text + "'");
    return count;
}

}  // namespace

std::string ExpanderScriptText(const TExpanderScript& script) {
    std::string text;
    auto line = [&text](const std::string& item) { (text += item) += kLineEnd; };
    line(kExpanderScriptCaption);
    line(script.InstallFolder);
    line(script.Archive);
    line(script.ListedOnly ? "1" : "0");
    if (!script.ListedOnly) return text;
    line(std::to_string(script.Files.size()));
    for (const std::string& file : script.Files) line(file);
    return text;
}

void WriteExpanderScript(const std::string& path, const TExpanderScript& script) {
    const std::string text = ExpanderScriptText(script);
    TFileStream stream(path, fmCreate);
    stream.WriteBuffer(text.data(), text.size());
}

TExpanderScript ParseExpanderScript(const std::string& text, const std::string& name) {
    const std::vector<std::string> lines = Lines(text);
    // The caption in the first line is required to be there, but its text is not compared.
    if (lines.size() < 4) throw EExpanderScriptError("the script '" + name + "' ends before its fourth line");
    TExpanderScript script{lines[1], lines[2], false, {}};
    if (lines[3] == "0") return script;
    if (lines[3] != "1") throw EExpanderScriptError("line 4 of the script must be 0 or 1, not '" + lines[3] + "'");
    script.ListedOnly = true;
    // With only four lines an empty string goes in and ParseCount throws, so past this point there
    // are at least five lines and the subtraction below cannot wrap.
    const std::size_t count = ParseCount(lines.size() > 4 ? lines[4] : std::string());
    // Eight lines leave room for three names, so a count of 4 is refused. Subtracting from the
    // line count, instead of adding 5 to the count, keeps a huge count from overflowing. Lines
    // beyond the counted names are ignored.
    if (lines.size() - 5 < count) throw EExpanderScriptError("the script lists fewer files than its count says");
    script.Files.assign(lines.begin() + 5, lines.begin() + 5 + static_cast<std::ptrdiff_t>(count));
    return script;
}

TExpanderScript ReadExpanderScript(const std::string& path) {
    std::ifstream in(ToHostPath(path), std::ios::binary);
    if (!in) throw EExpanderScriptError("cannot read the script '" + path + "'");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw EExpanderScriptError("cannot read the script '" + path + "'");
    return ParseExpanderScript(text, path);
}

}  // namespace qor
