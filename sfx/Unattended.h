#pragma once
// Unattended runs: the wizard driven through its own handlers, page by page,
// with the choices given on the command line. Message boxes become lines on
// stderr.

#include <optional>
#include <string>
#include <vector>

namespace qor {

class TSfxForm;
class TScriptedDialogs;

struct TUnattendedOptions {
    bool Silent = false;
    std::string Type;  // "normal", "minimal", "custom" or empty for the script's first
    std::optional<std::vector<std::string>> Components;
    std::string Dir;
    std::optional<std::string> ShortcutGroup;
    bool AcceptLicense = false;
    bool Remove = false;
    std::optional<std::vector<std::string>> Modify;
};

// Takes the option at args[i] (and its value, "--dir X" or "--dir=X") into
// options, moving i past what it used. False when args[i] is no unattended
// option; error is set when its value is missing or bad.
bool ParseUnattendedOption(const std::vector<std::string>& args, std::size_t& i, TUnattendedOptions& options,
                           std::string& error);

// Drives a wizard whose start-up has run. The exit code: 0 when the
// installation, modification or removal went through, 1 otherwise, with the
// reason on stderr.
int RunUnattended(TSfxForm& form, const TUnattendedOptions& options, const TScriptedDialogs& dialogs);

}  // namespace qor
