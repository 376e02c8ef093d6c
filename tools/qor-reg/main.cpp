// qor-reg: the registry of a prefix as regedit's text. Exports keys, merges
// such text back (key and value deletions included) and deletes keys.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Exceptions.h"
#include "platform/win/Registry.h"

namespace qor {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Bom = "\xFF\xFE";
constexpr HKEY kAllRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};

constexpr const char* kHelp =
    "Usage: qor-reg export [KEY]\n"
    "       qor-reg import FILE\n"
    "       qor-reg delete KEY\n"
    "       qor-reg --help\n"
    "\n"
    "Works on the registry of the prefix named by $QOR_PREFIX\n"
    "(default $XDG_DATA_HOME/qor, or ~/.local/share/qor).\n"
    "\n"
    "  export  print KEY and everything below it, or the whole registry,\n"
    "          as \"Windows Registry Editor Version 5.00\" text\n"
    "  import  merge such text (UTF-8) into the registry; [-KEY] deletes a key,\n"
    "          \"name\"=- deletes a value; nothing is changed if a line is bad\n"
    "  delete  delete KEY with all its sub-keys and values\n"
    "\n"
    "KEY is a full path, e.g. \"HKEY_CLASSES_ROOT\\Qor Installer\\Installed Apps\".\n"
    "Roots: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,\n"
    "or HKCR, HKCU, HKLM, HKU. Values are strings and dwords.\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 bad usage.\n";

// A failure to report with exit status 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int UsageError(const std::string& message) {
    std::cerr << "qor-reg: " << message << "\nTry 'qor-reg --help'.\n";
    return kUsage;
}

int Failed(const std::string& message) {
    std::cerr << "qor-reg: " << message << '\n';
    return kFailed;
}

struct KeyName {
    HKEY root = HKEY_CLASSES_ROOT;
    std::string path;  // below the root
};

std::optional<KeyName> ParseKeyName(std::string_view text) {
    const std::size_t slash = text.find('\\');
    KeyName key;
    if (!RootKeyFromName(std::string(text.substr(0, slash)), key.root)) return std::nullopt;
    if (slash != std::string_view::npos) key.path = text.substr(slash + 1);
    return key;
}

bool IsRoot(const KeyName& key) { return key.path.find_first_not_of('\\') == std::string::npos; }

std::string FullName(HKEY root, const std::string& path) {
    return path.empty() ? RootKeyName(root) : RootKeyName(root) + '\\' + path;
}

// --- export ---------------------------------------------------------------

std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

std::string ValueLine(const TRegValue& value) {
    const std::string name = value.Name.empty() ? "@" : Quote(value.Name);
    if (value.Type == rdString) return name + '=' + Quote(value.String);
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<std::uint32_t>(value.Integer));
    return name + "=dword:" + digits;
}

// The text has one entry per line and no way to escape a line break.
void CheckExportable(const std::string& text, const std::string& key) {
    if (text.find_first_of("\r\n") != std::string::npos)
        throw Failure("cannot export [" + key + "]: a name or string there holds a line break");
}

void ExportKey(TRegistry& registry, HKEY root, const std::string& path, std::ostream& out) {
    registry.SetRootKey(root);
    if (!registry.OpenKeyReadOnly(path)) return;  // deleted meanwhile
    const std::string base = registry.CurrentPath();
    const std::string name = FullName(root, base);
    const std::vector<std::string> subKeys = registry.SubKeys();
    CheckExportable(name, name);
    out << '[' << name << "]\n";
    for (const TRegValue& value : registry.Values()) {
        CheckExportable(value.Name + value.String, name);
        out << ValueLine(value) << '\n';
    }
    out << '\n';
    for (const std::string& sub : subKeys)
        ExportKey(registry, root, base.empty() ? sub : base + '\\' + sub, out);
}

bool HasContent(TRegistry& registry, HKEY root) {
    registry.SetRootKey(root);
    return registry.OpenKeyReadOnly("") && (!registry.SubKeys().empty() || !registry.Values().empty());
}

int Export(const std::optional<std::string>& keyText) {
    const std::optional<KeyName> key = keyText ? ParseKeyName(*keyText) : std::nullopt;
    if (keyText && !key) return UsageError("unknown root key in '" + *keyText + "'");
    TRegistry registry;
    if (key) {
        registry.SetRootKey(key->root);
        if (!registry.KeyExists(key->path)) return Failed("no such key: " + *keyText);
    }
    // Built whole first, so a failure prints no half export.
    std::ostringstream text;
    text << kHeader << "\n\n";
    try {
        if (key)
            ExportKey(registry, key->root, key->path, text);
        else
            for (HKEY root : kAllRoots)
                if (HasContent(registry, root)) ExportKey(registry, root, "", text);
    } catch (const Failure& failure) {
        return Failed(failure.what());
    }
    std::cout << text.str() << std::flush;
    return std::cout ? kOk : Failed("cannot write the export");
}

// --- import ---------------------------------------------------------------

struct Operation {
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind = Kind::CreateKey;
    int line = 0;
    KeyName key;      // CreateKey, DeleteKey
    TRegValue value;  // SetValue; DeleteValue uses only the name
};

// A bad line, with what is wrong with it.
struct ParseError {
    std::string message;
};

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
        if (line[pos] == '\\' && (++pos == line.size() || (line[pos] != '\\' && line[pos] != '"')))
            throw ParseError{"unknown escape in a quoted string (only \\\\ and \\\" are allowed)"};
        text += line[pos];
    }
    throw ParseError{"missing closing quote"};
}

std::int32_t ParseDword(std::string_view digits) {
    constexpr std::string_view hex = "0123456789abcdefABCDEF";
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of(hex) != std::string_view::npos)
        throw ParseError{"bad dword: 1 to 8 hexadecimal digits expected"};
    return static_cast<std::int32_t>(std::stoul(std::string(digits), nullptr, 16));
}

Operation ParseKeyLine(std::string_view line) {
    if (line.back() != ']') throw ParseError{"missing ']' at the end of the key"};
    std::string_view inner = line.substr(1, line.size() - 2);
    const bool deletion = !inner.empty() && inner[0] == '-';
    if (deletion) inner.remove_prefix(1);
    const std::optional<KeyName> key = ParseKeyName(inner);
    if (!key) throw ParseError{"unknown root key in '" + std::string(inner) + "'"};
    if (deletion && IsRoot(*key)) throw ParseError{"a root key cannot be deleted"};
    Operation operation;
    operation.kind = deletion ? Operation::Kind::DeleteKey : Operation::Kind::CreateKey;
    operation.key = *key;
    return operation;
}

void ParseData(std::string_view data, Operation& operation) {
    constexpr std::string_view dword = "dword:";
    operation.kind = Operation::Kind::SetValue;
    if (data == "-") {
        operation.kind = Operation::Kind::DeleteValue;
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

Operation ParseValueLine(std::string_view line) {
    Operation operation;
    std::size_t pos = 1;
    if (line[0] == '"') {
        pos = 0;
        operation.value.Name = ReadQuoted(line, pos);
    }
    if (pos >= line.size() || line[pos] != '=') throw ParseError{"'=' expected after the value name"};
    ParseData(line.substr(pos + 1), operation);
    return operation;
}

struct Script {
    std::vector<Operation> operations;
    std::vector<std::string> errors;
};

void CheckHeader(std::string_view first) {
    if (first.starts_with(kUtf16Bom)) throw ParseError{"UTF-16 text; save the file as UTF-8"};
    if (first.starts_with(kUtf8Bom)) first.remove_prefix(kUtf8Bom.size());
    if (Trim(first) != kHeader)
        throw ParseError{"not a registry file: the first line must be \"" + std::string(kHeader) + "\""};
}

// Parses everything before anything is applied, so a bad file changes nothing.
Script Parse(std::istream& in) {
    Script script;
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
                CheckHeader(raw);
                continue;
            }
            if (line.empty() || line[0] == ';') continue;
            if (line[0] == '[') {
                // A bad key line still opens a section, so its values add no errors.
                inKey = true;
                script.operations.push_back(ParseKeyLine(line));
                inKey = script.operations.back().kind == Operation::Kind::CreateKey;
            } else if (line[0] == '"' || line[0] == '@') {
                if (!inKey) throw ParseError{"value outside a key"};
                script.operations.push_back(ParseValueLine(line));
            } else {
                throw ParseError{"neither a [key] nor a \"value\" line"};
            }
            script.operations.back().line = number;
        } catch (const ParseError& error) {
            fail(error.message);
            if (number == 1) return script;
        }
    }
    if (number == 0) script.errors.push_back("empty file, not a registry file");
    return script;
}

void ApplyOne(TRegistry& registry, const Operation& operation) {
    const std::string& path = operation.key.path;
    switch (operation.kind) {
    case Operation::Kind::CreateKey:
        registry.SetRootKey(operation.key.root);
        if (!registry.OpenKey(path, true))
            throw Failure("cannot create key " + FullName(operation.key.root, path));
        return;
    case Operation::Kind::DeleteKey:
        registry.SetRootKey(operation.key.root);
        if (registry.KeyExists(path) && !registry.DeleteKey(path))
            throw Failure("cannot delete key " + FullName(operation.key.root, path));
        return;
    case Operation::Kind::SetValue:
        if (operation.value.Type == rdInteger)
            registry.WriteInteger(operation.value.Name, operation.value.Integer);
        else
            registry.WriteString(operation.value.Name, operation.value.String);
        return;
    case Operation::Kind::DeleteValue:
        if (registry.ValueExists(operation.value.Name) && !registry.DeleteValue(operation.value.Name))
            throw Failure("cannot delete value '" + operation.value.Name + "'");
        return;
    }
}

int Import(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Failed("cannot read " + file);
    const Script script = Parse(in);
    for (const std::string& error : script.errors) std::cerr << "qor-reg: " << file << ": " << error << '\n';
    if (!script.errors.empty()) return kFailed;
    TRegistry registry;
    for (const Operation& operation : script.operations) {
        try {
            ApplyOne(registry, operation);
        } catch (const std::exception& error) {
            return Failed(file + ": line " + std::to_string(operation.line) + ": " + error.what());
        }
    }
    return kOk;
}

// --- delete ---------------------------------------------------------------

int Delete(const std::string& keyText) {
    const std::optional<KeyName> key = ParseKeyName(keyText);
    if (!key) return UsageError("unknown root key in '" + keyText + "'");
    if (IsRoot(*key)) return UsageError("a root key cannot be deleted");
    TRegistry registry;
    registry.SetRootKey(key->root);
    if (!registry.KeyExists(key->path)) return Failed("no such key: " + keyText);
    if (!registry.DeleteKey(key->path)) return Failed("cannot delete " + keyText);
    return kOk;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError("a command is needed");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        std::cout << kHelp;
        return kOk;
    }
    if (command == "export" && args.size() <= 2)
        return Export(args.size() == 2 ? std::optional(args[1]) : std::nullopt);
    if (command == "import" && args.size() == 2) return Import(args[1]);
    if (command == "delete" && args.size() == 2) return Delete(args[1]);
    if (command == "export" || command == "import" || command == "delete")
        return UsageError("wrong number of arguments for '" + command + "'");
    return UsageError("unknown command '" + command + "'");
}

}  // namespace
}  // namespace qor

int main(int argc, char** argv) { return qor::Run(std::vector<std::string>(argv + 1, argv + argc)); }
