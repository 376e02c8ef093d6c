#pragma once
// Unattended runs: the wizard's steps without its pages and without any
// window. The same page transitions as the wizard's (WizardFlow) take the
// choices given on the command line, the engine carries them out, and the
// message boxes the wizard would show become lines on stderr.

#include <optional>
#include <string>
#include <vector>

namespace qor {

struct TUnattendedOptions {
    bool Silent = false;
    std::string Type;  // "normal", "minimal", "custom" or empty for normal
    std::optional<std::vector<std::string>> Components;
    std::string Dir;
    std::optional<std::string> ShortcutGroup;
    bool AcceptLicense = false;
    bool Remove = false;
    std::optional<std::vector<std::string>> Modify;
    // Cleared by --no-space-check, which the wizard takes too (parsed beside --lang).
    bool SpaceCheck = true;
    bool Quiet = false;  // no progress line, even on a terminal
};

class TInstallLog;

// Takes the option at args[i] (and its value, "--dir X" or "--dir=X") into
// options, moving i past what it used. False when args[i] is no unattended
// option; error is set when its value is missing or bad.
bool ParseUnattendedOption(const std::vector<std::string>& args, std::size_t& i, TUnattendedOptions& options,
                           std::string& error);

// Unpacks the installer's package (exePath's appended one, and packageFile
// when given), then installs, modifies or removes as the options say. The
// exit code: 0 when that went through, 1 otherwise, with the reason on stderr.
// log, when given, hears of every step, the stderr lines and the exit code.
// With stderr a terminal, the files' unpacking or removal shows a progress
// line there unless options.Quiet.
int RunUnattended(const TUnattendedOptions& options, const std::string& exePath, const std::string& packageFile,
                  TInstallLog* log = nullptr);

}  // namespace qor
