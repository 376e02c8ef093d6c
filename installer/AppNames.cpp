/*
 * Judges names from an install script by their text alone, without looking at the disk or the
 * registry. Each public check tests its rules in turn and returns the first reason that applies,
 * or nothing when the name passes.
 */
#include "installer/AppNames.h"

#include <string_view>

namespace qor {
namespace {

constexpr std::size_t kMaxKeyNameLength = 255;

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Characters, not bytes: a UTF-8 continuation byte adds none.
std::size_t CharacterCount(std::string_view text) {
    // "é" is the bytes C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not, so the
    // result is 1.
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// True when any part between separators is "..".
bool Climbs(std::string_view path) {
    while (!path.empty()) {
        const std::size_t end = path.find_first_of("\\/");
        // Only a whole part counts: "a\..\b" climbs, "a..b" does not. Without a further separator
        // substr takes the rest, so the last part is compared before the loop ends.
        if (path.substr(0, end) == "..") return true;
        if (end == std::string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    return false;
}

// True when every part is empty or ".".
bool NamesNothing(std::string_view path) {
    return path.find_first_not_of("\\/.") == std::string_view::npos && !Climbs(path);
}

}  // namespace

std::optional<std::string> WhyNotOneKeyName(const std::string& name) {
    if (name.empty()) return "it is empty";
    if (name.find('\\') != std::string::npos)
        return "it holds a backslash, which would make its record a sub-key of another application's";
    for (const char c : name)
        if (IsControl(static_cast<unsigned char>(c))) return "it holds a control character";
    if (CharacterCount(name) > kMaxKeyNameLength)
        return "it is longer than the " + std::to_string(kMaxKeyNameLength) + " characters of a registry key name";
    return std::nullopt;
}

std::optional<std::string> WhyNotBelowFolder(const std::string& path) {
    // Has to stay first: it also catches the empty path, on which front() below would be
    // undefined.
    if (NamesNothing(path)) return "it names no folder below its root, but the root itself";
    if (path.front() == '\\' || path.front() == '/') return "it starts at a drive's root";
    if (path.find(':') != std::string::npos) return "it names a drive (it holds a colon)";
    if (Climbs(path)) return "a \"..\" in it climbs out of the folder it belongs in";
    return std::nullopt;
}

}  // namespace qor
