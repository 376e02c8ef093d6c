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
#include "tools/qor-reg/RegFile.h"

namespace qor {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr HKEY kAllRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};

constexpr const char* kHelp =
    "Usage: qor-reg export [KEY]\n"
    "       qor-reg import FILE\n"
    "       qor-reg delete KEY\n"
    "       qor-reg --help | --version\n"
    "\n"
    "Works on the registry of the prefix named by $QOR_PREFIX\n"
    "(default $XDG_DATA_HOME/qor, or ~/.local/share/qor).\n"
    "\n"
    "  export  print KEY and everything below it, or the whole registry,\n"
    "          as \"Windows Registry Editor Version 5.00\" text\n"
    "  import  merge such text (UTF-8) into the registry; [-KEY] deletes a key,\n"
    "          \"name\"=- deletes a value; the whole file is applied in one\n"
    "          transaction: nothing is changed if a line is bad or it stops\n"
    "  delete  delete KEY with all its sub-keys and values\n"
    "\n"
    "KEY is a full path, e.g. \"HKEY_CLASSES_ROOT\\Qor Installer\\Installed Apps\".\n"
    "Roots: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,\n"
    "or HKCR, HKCU, HKLM, HKU. Values are strings and dwords.\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 bad usage.\n";

constexpr const char* kVersion = "qor-reg (QOR) 1.0.0\n";

// A failure to report with exit status 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Prints and hands back the exit status, so that callers can end with one return statement; it
// does not leave the program itself.
int UsageError(const std::string& message) {
    std::cerr << "qor-reg: " << message << "\nTry 'qor-reg --help'.\n";
    return kUsage;
}

// Messages go to standard error, which keeps standard output free for the text of an export.
int Failed(const std::string& message) {
    std::cerr << "qor-reg: " << message << '\n';
    return kFailed;
}

// The text has one entry per line and no way to escape a line break.
void CheckExportable(const std::string& text, const std::string& key) {
    // Thrown rather than returned because ExportTree calls this from inside VisitTree's callback;
    // Export turns it into exit status 1.
    if (text.find_first_of("\r\n") != std::string::npos)
        throw Failure("cannot export [" + key + "]: a name or string there holds a line break");
}

// False when the key is missing.
bool ExportTree(TRegistry& registry, HKEY root, const std::string& path, std::ostream& out) {
    registry.SetRootKey(root);
    // The callback writes a section for the key it is given: the [name] line, the values, then a
    // blank line. The name is checked before any of the section is written.
    return registry.VisitTree(path, [&](const std::string& at, const std::vector<TRegValue>& values) {
        const std::string name = FullName(root, at);
        CheckExportable(name, name);
        out << '[' << name << "]\n";
        for (const TRegValue& value : values) {
            CheckExportable(value.Name + value.String, name);
            out << ValueLine(value) << '\n';
        }
        out << '\n';
    });
}

// Leaves registry set to this root with its top key open, so ExportTree sets the root again for
// itself.
bool HasContent(TRegistry& registry, HKEY root) {
    registry.SetRootKey(root);
    return registry.OpenKeyReadOnly("") && (!registry.SubKeys().empty() || !registry.Values().empty());
}

int Export(const std::optional<std::string>& keyText) {
    // Two cases leave key empty: no KEY was given, which means the whole registry, or the root of
    // the KEY is unknown. The next line turns away the second, so below it an empty key can only
    // mean the whole registry.
    const std::optional<KeyName> key = keyText ? ParseKeyName(*keyText) : std::nullopt;
    if (keyText && !key) return UsageError("unknown root key in '" + *keyText + "'");
    TRegistry registry;
    // Built whole first, so a failure prints no half export.
    std::ostringstream text;
    text << kRegFileHeader << "\n\n";
    try {
        // A missing KEY is an error. For a whole export the result of ExportTree is not looked at,
        // since HasContent has just opened that root.
        if (key && !ExportTree(registry, key->root, key->path, text)) return Failed("no such key: " + *keyText);
        if (!key)
            for (HKEY root : kAllRoots)
                if (HasContent(registry, root)) ExportTree(registry, root, "", text);
    } catch (const Failure& failure) {
        return Failed(failure.what());
    }
    std::cout << text.str() << std::flush;
    // The flush above brings a write error such as a full disk to light, so the state of the
    // stream can decide the exit status.
    return std::cout ? kOk : Failed("cannot write the export");
}

// --- import ---------------------------------------------------------------

void ApplyOne(TRegistry& registry, const RegOperation& operation) {
    // Empty for value operations: the parser fills in key only for key lines.
    const std::string& path = operation.key.path;
    switch (operation.kind) {
    case RegOperation::Kind::CreateKey:
        registry.SetRootKey(operation.key.root);
        // Leaves the key open in registry, and that open key is the one the value operations after
        // it work on. The operations must therefore be applied in the order of the file and on one
        // registry object.
        if (!registry.OpenKey(path, true))
            throw Failure("cannot create key " + FullName(operation.key.root, path));
        return;
    case RegOperation::Kind::DeleteKey:
        registry.SetRootKey(operation.key.root);
        // A key that is not there already meets the request, so a deletion that was imported
        // before does not fail the second time.
        if (registry.KeyExists(path) && !registry.DeleteKey(path))
            throw Failure("cannot delete key " + FullName(operation.key.root, path));
        return;
    case RegOperation::Kind::SetValue:
        if (operation.value.Type == rdInteger)
            registry.WriteInteger(operation.value.Name, operation.value.Integer);
        else
            registry.WriteString(operation.value.Name, operation.value.String);
        return;
    case RegOperation::Kind::DeleteValue:
        // As with keys, a value that is not there is no failure.
        if (registry.ValueExists(operation.value.Name) && !registry.DeleteValue(operation.value.Name))
            throw Failure("cannot delete value '" + operation.value.Name + "'");
        return;
    }
}

int Import(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Failed("cannot read " + file);
    const RegScript script = ParseRegFile(in);
    for (const std::string& error : script.errors) std::cerr << "qor-reg: " << file << ": " << error << '\n';
    // The registry has not been opened yet, so a file with errors ends here with its messages and
    // without a change.
    if (!script.errors.empty()) return kFailed;
    TRegistry registry;
    // All or nothing: a failure, a kill or a crash half-way leaves the
    // registry as it was.
    TRegistryTransaction transaction(registry);
    for (const RegOperation& operation : script.operations) {
        // What ApplyOne throws carries no place in the file, so the operation's line is added
        // here. The return skips Commit, which gives up the operations already applied.
        try {
            ApplyOne(registry, operation);
        } catch (const std::exception& error) {
            return Failed(file + ": line " + std::to_string(operation.line) + ": " + error.what());
        }
    }
    // Must come after the last operation: only here do the changes become lasting.
    transaction.Commit();
    return kOk;
}

// --- delete ---------------------------------------------------------------

int Delete(const std::string& keyText) {
    const std::optional<KeyName> key = ParseKeyName(keyText);
    if (!key) return UsageError("unknown root key in '" + keyText + "'");
    // Both tests on the KEY come before the registry is opened, so bad usage ends with status 2
    // without touching it.
    if (IsRoot(*key)) return UsageError("a root key cannot be deleted");
    TRegistry registry;
    registry.SetRootKey(key->root);
    // Unlike [-KEY] in an import, a missing key is a failure here.
    if (!registry.KeyExists(key->path)) return Failed("no such key: " + keyText);
    if (!registry.DeleteKey(key->path)) return Failed("cannot delete " + keyText);
    return kOk;
}

int RunCommand(const std::vector<std::string>& args) {
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        std::cout << kHelp;
        return kOk;
    }
    if (command == "--version") {
        std::cout << kVersion;
        return kOk;
    }
    if (command == "export" && args.size() <= 2)
        return Export(args.size() == 2 ? std::optional(args[1]) : std::nullopt);
    if (command == "import" && args.size() == 2) return Import(args[1]);
    if (command == "delete" && args.size() == 2) return Delete(args[1]);
    // The three known commands get this far only when the tests above turned down the number of
    // arguments, as for "delete" without a KEY.
    if (command == "export" || command == "import" || command == "delete")
        return UsageError("wrong number of arguments for '" + command + "'");
    return UsageError("unknown command '" + command + "'");
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError("a command is needed");
    try {
        return RunCommand(args);
    } catch (const ERegistryException& error) {
        // A store that cannot be read or written.
        return Failed(error.Message());
    }
}

}  // namespace
}  // namespace qor

int main(int argc, char** argv) { return qor::Run(std::vector<std::string>(argv + 1, argv + argc)); }
