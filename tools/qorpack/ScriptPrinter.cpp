/*
 * Renders an install script's model as labelled lines, and decides whether a file on its own is
 * such a script. The rendering collects its text in one printer, which escapes control characters
 * in the values it is given, so the functions that feed it pass raw texts. The recognition works
 * by a round trip: it reads the file into a model, writes the model out again and compares both
 * texts after levelling their line ends.
 */
#include "tools/qorpack/ScriptPrinter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/win/CodePage.h"

namespace qor {
namespace {

// Padding after the colon, less the label's length: "Archive" gets 10 blanks and "Application" 6,
// so both values start in the same column.
constexpr int kLabelWidth = 17;
// Scripts are small; a bigger file is something else.
constexpr std::streamoff kMaxScriptSize = 1 << 20;

// Takes an unsigned char because bytes from 0x80 up would be negative in a signed char and count
// as controls, which would escape all non-ASCII text. Line breaks and tabs are controls here too.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The text with its C0 and C1 control characters (C1 as UTF-8, C2 80 to C2
// 9F) written as \xNN, byte by byte.
std::string Printable(const std::string& text) {
    std::string printable;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (!IsControl(c) && !c1) {
            printable += text[i];
            continue;
        }
        for (std::size_t k = 0; k < (c1 ? 2u : 1u); ++k) {
            // Room for the backslash, the x, two hex digits and the closing NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i + k]));
            printable += escaped;
        }
        // Both bytes of a C1 character are written by now, so its second one is skipped.
        i += c1 ? 1 : 0;
    }
    return printable;
}

// The text as a script's reader sees it: without CR bytes and with no line
// break at its end.
std::string Normalised(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Gathers the description. Values, list lines and raw lines are escaped, while labels go in as
// they are and must come from the code, not from a script.
class TPrinter {
public:
    void Field(const std::string& label, const std::string& value) {
        // At least one blank stays between label and value, however long the label.
        text_ += label + ":" + std::string(std::size_t(std::max(1, kLabelWidth - int(label.size()))), ' ') +
                 Printable(value) + "\n";
    }
    void Lines(const std::string& label, const std::vector<std::string>& lines) {
        Field(label, lines.empty() ? "(none)" : std::to_string(lines.size()) + " lines");
        for (const std::string& line : lines) text_ += "  | " + Printable(line) + "\n";
    }
    void List(const std::string& label, const std::vector<std::string>& names) {
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
        Field(label, names.empty() ? "(none)" : joined);
    }
    // The whole line is escaped, so a line break passed in would appear as \x0A; this adds the
    // break itself.
    void Raw(const std::string& line) { text_ += Printable(line) + "\n"; }
    // Callable on an expiring printer alone, as it moves the text out and leaves the printer
    // without it.
    std::string Text() && { return std::move(text_); }

private:
    std::string text_;
};

std::string PictureText(const std::optional<std::string>& picture) {
    return picture ? *picture : "(the form's own)";
}

void Features(TPrinter& out, const std::vector<TFeature>& features) {
    out.Field("Features", std::to_string(features.size()));
    for (const TFeature& feature : features) {
        out.Raw("  " + feature.Name);
        out.Raw("    files (" + std::to_string(feature.Files.size()) + "):");
        for (const std::string& file : feature.Files) out.Raw("      " + file);
        out.Raw("    shortcuts (" + std::to_string(feature.Shortcuts.size()) + "):");
        for (const TShortcut& s : feature.Shortcuts)
            out.Raw("      \"" + s.Name + "\" -> " + s.Target + (s.Description.empty() ? "" : "  (" + s.Description + ")"));
    }
}

}  // namespace

std::string DescribeInstallScript(const TInstallScript& script) {
    TPrinter out;
    out.Field("Application", script.AppName);
    out.Field("Caption", script.Caption ? *script.Caption : "(the form's own)");
    out.Lines("Info", script.InfoLines);
    out.Lines("Welcome", script.WelcomeLines);
    out.Field("Side picture", PictureText(script.SidePicture));
    out.Field("Banner picture", PictureText(script.BannerPicture));
    out.Field("Icon picture", PictureText(script.IconPicture));
    if (const auto& skin = script.ButtonSkin)
        out.Field("Buttons", skin->Back + ", " + skin->Next + ", pressed " + skin->BackPressed + ", " +
                                 skin->NextPressed + "; \"" + skin->BackCaption + "\", \"" + skin->NextCaption + "\"");
    else
        out.Field("Buttons", "(the form's own)");
    out.Field("Archive", script.ArchiveName);
    out.Field("Setup types", SetupTypesName(script.SetupTypes));
    out.Field("Shortcut group", script.ShortcutGroup);
    out.Field("Install folder", script.InstallFolder ? "<Program Files>\\" + *script.InstallFolder : "(none)");
    Features(out, script.Features);
    out.List("Normal", script.NormalFeatures);
    // The feature lists for Minimal and Custom are shown just where the script's setup types offer
    // them. Normal is shown regardless.
    if (OffersMinimal(script.SetupTypes)) out.List("Minimal", script.MinimalFeatures);
    if (OffersCustom(script.SetupTypes)) {
        out.List("Custom defaults", script.CustomDefaults);
        out.List("Mandatory", script.MandatoryFeatures);
    }
    if (script.HasLicense)
        out.Lines("Licence", script.LicenseLines);
    else
        out.Field("Licence", "(none)");
    return std::move(out).Text();
}

std::optional<TInstallScript> ReadScriptFile(const std::string& hostPath) {
    // Opened at its end, so that the position tells the size before anything is read; the seek
    // below goes back to the start.
    std::ifstream in(hostPath, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() > kMaxScriptSize) return std::nullopt;
    in.seekg(0);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Text that the conversion would alter is turned away before the script reader sees it.
    if (TextToUtf8(text) != text) return std::nullopt;
    // Stands outside the try block, so an error of the reader reaches the caller instead of
    // counting as "no script".
    TInstallScript script = ReadInstallScript(hostPath);
    try {
        // Reading without an error is not proof enough; the model must give back the file's text.
        // CR LF against LF, or extra line breaks at the end, do not count as a difference.
        if (Normalised(InstallScriptText(script)) != Normalised(text)) return std::nullopt;
    } catch (const EScriptNotWritable&) {
        // A model that has no written form cannot match the file either.
        return std::nullopt;
    }
    return script;
}

}  // namespace qor
