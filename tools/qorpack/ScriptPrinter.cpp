#include "tools/qorpack/ScriptPrinter.h"

namespace qor {
namespace {

constexpr int kLabelWidth = 17;

class TPrinter {
public:
    void Field(const std::string& label, const std::string& value) {
        text_ += label + ":" + std::string(std::size_t(std::max(1, kLabelWidth - int(label.size()))), ' ') + value + "\n";
    }
    void Lines(const std::string& label, const std::vector<std::string>& lines) {
        Field(label, lines.empty() ? "(none)" : std::to_string(lines.size()) + " lines");
        for (const std::string& line : lines) text_ += "  | " + line + "\n";
    }
    void List(const std::string& label, const std::vector<std::string>& names) {
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
        Field(label, names.empty() ? "(none)" : joined);
    }
    void Raw(const std::string& line) { text_ += line + "\n"; }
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

}  // namespace qor
