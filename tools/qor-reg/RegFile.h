#pragma once
// The text regedit reads and writes ("Windows Registry Editor Version 5.00"):
// key names, value lines, and a reader that checks a whole file before
// anything is applied.

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Registry.h"

namespace qor {

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";

struct KeyName {
    HKEY root = HKEY_CLASSES_ROOT;
    std::string path;  // below the root
};

// "HKEY_CLASSES_ROOT\A\B" or "HKCR\A\B"; nothing for an unknown root.
std::optional<KeyName> ParseKeyName(std::string_view text);
bool IsRoot(const KeyName& key);
std::string FullName(HKEY root, const std::string& path);

// One value as a line of the text, without the line end.
std::string ValueLine(const TRegValue& value);

struct RegOperation {
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind = Kind::CreateKey;
    int line = 0;
    KeyName key;      // CreateKey, DeleteKey
    TRegValue value;  // SetValue; DeleteValue uses only the name
};

struct RegScript {
    std::vector<RegOperation> operations;
    std::vector<std::string> errors;  // "line N: what is wrong"; none when good
};

// Reads the whole text (UTF-8, an optional byte-order mark); values belong
// to the key line above them.
RegScript ParseRegFile(std::istream& in);

}  // namespace qor
