#pragma once
// The install script "install.qis" as a plain model, its reader and its
// writer. The file is a fixed sequence of text and number items without
// keywords (see ScriptReader for how items are read); the model names them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Exceptions.h"

namespace qor {

// The most features a script can hold; the reader reads past further ones.
constexpr int kMaxFeatures = 1024;

// The setup types an installer offers, as the script's code gives them.
enum class TSetupTypes : std::uint8_t {
    None = 0,           // no setup-type page: every feature is installed
    NormalCustom = 1,
    NormalMinimal = 2,
    All = 3,            // normal, minimal and custom
};

bool OffersMinimal(TSetupTypes types);
bool OffersCustom(TSetupTypes types);
// Any code other than 1, 2 or 3 means None.
TSetupTypes SetupTypesOf(std::int32_t code);
// "none", "normal+custom", "normal+minimal", "all".
const char* SetupTypesName(TSetupTypes types);

struct TShortcut {
    std::string Name;         // without ".lnk"
    std::string Target;       // relative to the install folder
    std::string Description;
    bool operator==(const TShortcut&) const = default;
};

struct TFeature {
    std::string Name;
    std::vector<std::string> Files;  // relative to the install folder, backslashes
    std::vector<TShortcut> Shortcuts;
    bool operator==(const TFeature&) const = default;
};

// Pictures and captions replacing the navigation buttons' own.
struct TButtonSkin {
    std::string Back, Next, BackPressed, NextPressed;  // bitmap file names
    std::string BackCaption, NextCaption;
    bool operator==(const TButtonSkin&) const = default;
};

struct TInstallScript {
    std::string AppName;                      // names the installed-application record
    std::vector<std::string> InfoLines;       // the header's text
    std::optional<std::string> Caption;       // the window's; none when the script ends before it
    // Picture file names relative to the script's folder; none keeps the form's own.
    std::optional<std::string> SidePicture, BannerPicture, IconPicture;
    std::optional<TButtonSkin> ButtonSkin;
    std::vector<std::string> WelcomeLines;
    std::string ArchiveName;                  // the archive the expander unpacks
    TSetupTypes SetupTypes = TSetupTypes::None;
    std::string ShortcutGroup;                // below the Programs folder
    std::vector<TFeature> Features;           // at most kMaxFeatures
    std::vector<std::string> NormalFeatures;
    std::vector<std::string> MinimalFeatures;    // only with a minimal type offered
    std::vector<std::string> CustomDefaults;     // only with a custom type offered
    std::vector<std::string> MandatoryFeatures;  // only with a custom type offered
    bool HasLicense = false;
    std::vector<std::string> LicenseLines;
    // The install folder below the programs root; none when the script ends before it.
    std::optional<std::string> InstallFolder;

    // The feature of that exact name, or nullptr.
    const TFeature* FindFeature(const std::string& name) const;
    bool operator==(const TInstallScript&) const = default;
};

// What the script format cannot carry; the text names the item and why.
class EScriptNotWritable : public Exception {
    using Exception::Exception;
};

// Reads a script file as the installer reads it: text mode, "%d\n" numbers,
// a malformed number keeps the one before it, a count of 0 or below reads
// nothing, features beyond kMaxFeatures are read past and dropped, a
// shortcut or button skin cut short is dropped, and the reading stops at
// the end of the file keeping what it read. EFOpenError when the file
// cannot be opened.
TInstallScript ReadInstallScript(const std::string& path);

// The script's text (UTF-8, CR LF line ends), which reads back to the same
// model. EScriptNotWritable for what the format cannot carry: a text holding
// a line break, NUL or 0x1A, or that is no UTF-8; an empty text, or one
// beginning with white space, where it follows a number (the number's
// reading would swallow it); more than kMaxFeatures features; lists or a
// licence text the setup types or the licence flag do not carry; no window
// caption while anything but the application name and info lines is set.
// Without an install folder the text ends before it.
std::string InstallScriptText(const TInstallScript& script);

// Where install folders go by default: the drive root of the Windows folder
// followed by "Program Files\\"; the script's install folder is below it.
std::string DefaultProgramsRoot();

}  // namespace qor
