#include "installer/InstallScript.h"

#include <algorithm>
#include <functional>

#include "installer/ScriptReader.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"

namespace qor {

bool OffersMinimal(TSetupTypes types) { return types == TSetupTypes::NormalMinimal || types == TSetupTypes::All; }
bool OffersCustom(TSetupTypes types) { return types == TSetupTypes::NormalCustom || types == TSetupTypes::All; }

TSetupTypes SetupTypesOf(std::int32_t code) {
    return code >= 1 && code <= 3 ? TSetupTypes(code) : TSetupTypes::None;
}

const char* SetupTypesName(TSetupTypes types) {
    switch (types) {
        case TSetupTypes::NormalCustom: return "normal+custom";
        case TSetupTypes::NormalMinimal: return "normal+minimal";
        case TSetupTypes::All: return "all";
        default: return "none";
    }
}

const TFeature* TInstallScript::FindFeature(const std::string& name) const {
    const auto at = std::find_if(Features.begin(), Features.end(), [&](const TFeature& f) { return f.Name == name; });
    return at == Features.end() ? nullptr : &*at;
}

// ---- Reading ------------------------------------------------------------------

namespace {

// Raised by an item read at the end of the file: the reading stops there.
struct EndOfScript {};

// The script's items over the reader. A missing or malformed number leaves
// the last number read in force; an item asked for at the end of the file
// ends the reading, so a script cut short stops where it ends.
class ScriptItems {
public:
    explicit ScriptItems(const std::string& path) : reader_(path) {}

    std::string Text() {
        if (reader_.AtEnd()) throw EndOfScript{};
        return reader_.ReadScriptLine();
    }

    std::int32_t Number() {
        if (reader_.AtEnd()) throw EndOfScript{};
        reader_.ReadNumber(number_);
        return number_;
    }

    // A count, then up to that many texts, each handed to take as it is
    // read; fewer when the file ends first, none for a count of 0 or below.
    void Texts(const std::function<void(std::string)>& take) {
        const std::int32_t count = Number();
        for (std::int32_t i = 0; i < count && !reader_.AtEnd(); ++i) take(reader_.ReadScriptLine());
    }

    void List(std::vector<std::string>& list) {
        Texts([&](std::string text) { list.push_back(std::move(text)); });
    }

private:
    TScriptReader reader_;
    std::int32_t number_ = 0;
};

// A flag, and when it is not 0 a picture file name.
void ReadPicture(ScriptItems& items, std::optional<std::string>& picture) {
    if (items.Number() != 0) picture = items.Text();
}

// A skin cut short by the end of the file is dropped.
void ReadButtonSkin(ScriptItems& items, std::optional<TButtonSkin>& skin) {
    if (items.Number() == 0) return;
    TButtonSkin read;
    for (std::string* text : {&read.Back, &read.Next, &read.BackPressed, &read.NextPressed, &read.BackCaption,
                              &read.NextCaption})
        *text = items.Text();
    skin = std::move(read);
}

// A file count and the files, a shortcut count and three texts per shortcut;
// a shortcut is added only once all three of its texts are read.
void ReadFeatureContents(ScriptItems& items, TFeature& feature) {
    items.List(feature.Files);
    const std::int32_t shortcuts = items.Number();
    for (std::int32_t i = 0; i < shortcuts; ++i) {
        TShortcut shortcut;
        shortcut.Name = items.Text();
        shortcut.Target = items.Text();
        shortcut.Description = items.Text();
        feature.Shortcuts.push_back(std::move(shortcut));
    }
}

void ReadFeatures(ScriptItems& items, std::vector<TFeature>& features) {
    std::int32_t count = 0;
    items.Texts([&](std::string name) {
        ++count;
        if (int(features.size()) < kMaxFeatures) features.push_back({std::move(name), {}, {}});
    });
    // A count beyond the lines left has brought the names to the file's end,
    // and the first item below ends the reading: the loop runs at most once
    // per line of the file.
    for (std::int32_t i = 0; i < count; ++i) {
        TFeature dropped;
        ReadFeatureContents(items, std::size_t(i) < features.size() ? features[std::size_t(i)] : dropped);
    }
}

void ReadSetupTypeLists(ScriptItems& items, TInstallScript& script) {
    items.List(script.NormalFeatures);
    if (OffersMinimal(script.SetupTypes)) items.List(script.MinimalFeatures);
    if (OffersCustom(script.SetupTypes)) {
        items.List(script.CustomDefaults);
        items.List(script.MandatoryFeatures);
    }
}

// Only a flag of exactly 1 carries a licence text.
void ReadLicense(ScriptItems& items, TInstallScript& script) {
    if (items.Number() != 1) return;
    script.HasLicense = true;
    items.List(script.LicenseLines);
}

void ReadItems(ScriptItems& items, TInstallScript& script) {
    script.AppName = items.Text();
    items.List(script.InfoLines);
    script.Caption = items.Text();
    ReadPicture(items, script.SidePicture);
    ReadPicture(items, script.BannerPicture);
    ReadPicture(items, script.IconPicture);
    ReadButtonSkin(items, script.ButtonSkin);
    items.List(script.WelcomeLines);
    script.ArchiveName = items.Text();
    script.SetupTypes = SetupTypesOf(items.Number());
    script.ShortcutGroup = items.Text();
    ReadFeatures(items, script.Features);
    ReadSetupTypeLists(items, script);
    ReadLicense(items, script);
    script.InstallFolder = items.Text();
}

}  // namespace

TInstallScript ReadInstallScript(const std::string& path) {
    ScriptItems items(path);
    TInstallScript script;
    try {
        ReadItems(items, script);
    } catch (const EndOfScript&) {
        // A script cut short keeps what it held up to its end.
    }
    return script;
}

// ---- Writing ------------------------------------------------------------------

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Writes items, checking each text against what the reader would make of it.
class ScriptWriter {
public:
    void Number(std::int64_t value) {
        (text_ += std::to_string(value)) += "\r\n";
        afterNumber_ = true;
    }

    void Text(const std::string& what, const std::string& value) {
        const auto refuse = [&](const std::string& why) {
            throw EScriptNotWritable("the " + what + " \"" + value + "\" " + why);
        };
        if (value.find_first_of(std::string("\n\r\0\x1A", 4)) != std::string::npos)
            refuse("holds a line break, NUL or 0x1A, which the script cannot carry");
        if (TextToUtf8(value) != value) refuse("is no UTF-8 text");
        if (afterNumber_ && value.empty())
            throw EScriptNotWritable("the " + what + " cannot be empty: it follows a number, whose reading would "
                                     "swallow the empty line");
        if (afterNumber_ && IsWhiteSpace(value.front()))
            refuse("cannot begin with white space: it follows a number, whose reading would swallow it");
        (text_ += value) += "\r\n";
        afterNumber_ = false;
    }

    void Lines(const std::string& what, const std::vector<std::string>& lines) {
        Number(std::int64_t(lines.size()));
        for (const std::string& line : lines) Text(what, line);
    }

    void Picture(const std::string& what, const std::optional<std::string>& picture) {
        Number(picture ? 1 : 0);
        if (picture) Text(what, *picture);
    }

    std::string Result() && { return std::move(text_); }

private:
    std::string text_;
    bool afterNumber_ = false;
};

void CheckListsCarried(const TInstallScript& script) {
    const auto refuse = [&](const char* list, const char* offered) {
        throw EScriptNotWritable(std::string("the ") + list + " list is not empty, but setup types \"" +
                                 SetupTypesName(script.SetupTypes) + "\" carry " + offered);
    };
    if (!OffersMinimal(script.SetupTypes) && !script.MinimalFeatures.empty()) refuse("minimal", "no minimal list");
    if (!OffersCustom(script.SetupTypes) && !script.CustomDefaults.empty()) refuse("custom defaults", "no custom lists");
    if (!OffersCustom(script.SetupTypes) && !script.MandatoryFeatures.empty()) refuse("mandatory", "no custom lists");
    if (!script.HasLicense && !script.LicenseLines.empty())
        throw EScriptNotWritable("licence lines are given, but the script carries no licence");
    if (script.Features.size() > std::size_t(kMaxFeatures))
        throw EScriptNotWritable(std::to_string(script.Features.size()) + " features: a script holds at most " +
                                 std::to_string(kMaxFeatures));
}

void WriteFeatures(ScriptWriter& out, const std::vector<TFeature>& features) {
    out.Number(std::int64_t(features.size()));
    for (const TFeature& feature : features) out.Text("feature name", feature.Name);
    for (const TFeature& feature : features) {
        out.Lines("file of feature \"" + feature.Name + "\"", feature.Files);
        out.Number(std::int64_t(feature.Shortcuts.size()));
        for (const TShortcut& shortcut : feature.Shortcuts) {
            out.Text("shortcut name", shortcut.Name);
            out.Text("target of shortcut \"" + shortcut.Name + "\"", shortcut.Target);
            out.Text("description of shortcut \"" + shortcut.Name + "\"", shortcut.Description);
        }
    }
}

}  // namespace

std::string InstallScriptText(const TInstallScript& script) {
    CheckListsCarried(script);
    ScriptWriter out;
    out.Text("application name", script.AppName);
    out.Lines("info line", script.InfoLines);
    // No caption and no install folder are scripts that end before them.
    if (!script.Caption) {
        TInstallScript shortScript;
        shortScript.AppName = script.AppName;
        shortScript.InfoLines = script.InfoLines;
        if (!(script == shortScript))
            throw EScriptNotWritable("a script without a window caption ends before it and holds nothing more");
        return std::move(out).Result();
    }
    out.Text("window caption", *script.Caption);
    out.Picture("side picture", script.SidePicture);
    out.Picture("banner picture", script.BannerPicture);
    out.Picture("icon picture", script.IconPicture);
    out.Number(script.ButtonSkin ? 1 : 0);
    if (const auto& skin = script.ButtonSkin) {
        out.Text("Back button picture", skin->Back);
        out.Text("Next button picture", skin->Next);
        out.Text("pressed Back button picture", skin->BackPressed);
        out.Text("pressed Next button picture", skin->NextPressed);
        out.Text("Back button caption", skin->BackCaption);
        out.Text("Next button caption", skin->NextCaption);
    }
    out.Lines("welcome line", script.WelcomeLines);
    out.Text("archive name", script.ArchiveName);
    out.Number(std::int64_t(script.SetupTypes));
    out.Text("shortcut group", script.ShortcutGroup);
    WriteFeatures(out, script.Features);
    out.Lines("normal feature", script.NormalFeatures);
    if (OffersMinimal(script.SetupTypes)) out.Lines("minimal feature", script.MinimalFeatures);
    if (OffersCustom(script.SetupTypes)) {
        out.Lines("custom default feature", script.CustomDefaults);
        out.Lines("mandatory feature", script.MandatoryFeatures);
    }
    out.Number(script.HasLicense ? 1 : 0);
    if (script.HasLicense) out.Lines("licence line", script.LicenseLines);
    if (script.InstallFolder) out.Text("install folder", *script.InstallFolder);
    return std::move(out).Result();
}

// ---- Default folder -----------------------------------------------------------

namespace {

// GetWindowsDirectory's buffer.
constexpr std::size_t kMaxPath = 260;

// Cuts the path at a backslash standing last or next to last, at the
// earlier one when both do.
std::string CutAtTrailingBackslash(std::string path) {
    const std::size_t n = path.size();
    if (n >= 2 && path[n - 2] == '\\')
        path.resize(n - 2);
    else if (n >= 1 && path[n - 1] == '\\')
        path.resize(n - 1);
    return path;
}

}  // namespace

std::string DefaultProgramsRoot() {
    const std::string folder = CutAtTrailingBackslash(GetWindowsDirectory().substr(0, kMaxPath));
    const std::string root = folder.size() < 3 ? folder + "\\" : folder.substr(0, 3);
    return root + "Program Files\\";
}

}  // namespace qor
