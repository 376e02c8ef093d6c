// The install script: a fixed sequence of text and number items, each
// applied to the form as soon as it is read, so a picture that fails to load
// leaves everything before it in place.

#include "sfx/smain.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win/Files.h"
#include "sfx/ScriptReader.h"

namespace qor {
namespace {

// GetWindowsDirectory's buffer.
constexpr std::size_t kMaxPath = 260;
// Info and welcome lines are each followed by LF and CR, in that order.
constexpr std::string_view kLineBreak = "\n\r";

enum TSetupTypeCode : std::uint8_t { stNone = 0, stNormalCustom = 1, stNormalMinimal = 2, stAll = 3 };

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

    // Up to count texts, each handed to take as it is read; fewer when the
    // file ends first, and none for a count of 0 or below.
    void Texts(std::int32_t count, const std::function<void(const std::string&)>& take) {
        for (std::int32_t i = 0; i < count && !reader_.AtEnd(); ++i) take(reader_.ReadScriptLine());
    }

private:
    TScriptReader reader_;
    std::int32_t number_ = 0;
};

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of("\\/:") + 1);
}

// A count, then that many lines, each followed by the line break.
std::string ReadJoinedLines(ScriptItems& items) {
    std::string text;
    items.Texts(items.Number(), [&](const std::string& line) { (text += line) += kLineBreak; });
    return text;
}

// A count, then that many names added to list.
void ReadList(ScriptItems& items, TStringList& list) {
    items.Texts(items.Number(), [&](const std::string& name) { list.Add(name); });
}

// A flag, and when it is not 0 a picture file name relative to folder.
void ReadPicture(ScriptItems& items, const std::string& folder, TImage* image) {
    if (items.Number() == 0) return;
    image->LoadFromFile(folder + items.Text());
}

TBitmap LoadBitmap(const std::string& fileName) {
    TBitmap bitmap;
    bitmap.LoadFromFile(fileName);
    return bitmap;
}

void SetSkin(TQorCustomBtn* button, const TBitmap& picture) {
    button->SetNormalImage(picture);
    button->SetHoverImage(picture);
}

// Replaces the navigation buttons' normal, hover and pressed pictures and
// their captions; the disabled picture stays the form's own.
void ReadButtonSkins(ScriptItems& items, TSfxForm& form) {
    if (items.Number() == 0) return;
    SetSkin(form.BackBtn, LoadBitmap(form.ScriptDir + items.Text()));
    SetSkin(form.NextBtn, LoadBitmap(form.ScriptDir + items.Text()));
    form.BackBtn->SetPrImage(LoadBitmap(form.ScriptDir + items.Text()));
    form.NextBtn->SetPrImage(LoadBitmap(form.ScriptDir + items.Text()));
    form.BackBtn->SetCaption(items.Text());
    form.NextBtn->SetCaption(items.Text());
}

std::uint8_t SetupTypeOf(std::int32_t code) {
    return code >= stNormalCustom && code <= stAll ? std::uint8_t(code) : std::uint8_t(stNone);
}

// The per-feature arrays hold kMaxFeatures entries: a feature beyond them is
// read and dropped, so that Features stays parallel to the arrays.
void AddFeature(TSfxForm& form, const std::string& name) {
    if (form.Features.Count() >= kMaxFeatures) return;
    form.Features.Add(name);
    form.FeatureFiles.emplace_back();
    form.ShortcutNames.emplace_back();
    form.ShortcutTargets.emplace_back();
    form.ShortcutDescriptions.emplace_back();
}

// Where one feature's files and shortcuts go.
struct FeatureLists {
    TStringList& Files;
    TStringList& Names;
    TStringList& Targets;
    TStringList& Descriptions;
};

// A file count and the files, a shortcut count and three texts per shortcut.
// A shortcut is added only once all three of its texts are read, so the
// three shortcut lists stay parallel even when the file ends inside one.
void ReadFeatureContents(ScriptItems& items, const FeatureLists& lists) {
    ReadList(items, lists.Files);
    const std::int32_t shortcuts = items.Number();
    for (std::int32_t i = 0; i < shortcuts; ++i) {
        std::string name = items.Text();
        std::string target = items.Text();
        std::string description = items.Text();
        lists.Names.Add(name);
        lists.Targets.Add(target);
        lists.Descriptions.Add(description);
    }
}

void ReadFeatures(ScriptItems& items, TSfxForm& form) {
    const std::int32_t count = items.Number();
    const int first = form.Features.Count();
    items.Texts(count, [&](const std::string& name) { AddFeature(form, name); });
    const int kept = form.Features.Count() - first;
    // A count beyond the lines left in the file has brought the names to its
    // end, and the first item below ends the reading: the loop runs at most
    // once per line of the file.
    for (std::int32_t i = 0; i < count; ++i) {
        if (i < kept) {
            const auto slot = std::size_t(first + i);
            ReadFeatureContents(items, {form.FeatureFiles[slot], form.ShortcutNames[slot],
                                        form.ShortcutTargets[slot], form.ShortcutDescriptions[slot]});
        } else {
            TStringList dropped;
            ReadFeatureContents(items, {dropped, dropped, dropped, dropped});
        }
    }
}

void ReadSetupTypeLists(ScriptItems& items, TSfxForm& form) {
    ReadList(items, form.NormalFeatures);
    if (form.SetupTypes == stNormalMinimal || form.SetupTypes == stAll) ReadList(items, form.MinimalFeatures);
    if (form.SetupTypes == stNormalCustom || form.SetupTypes == stAll) {
        ReadList(items, form.CustomDefaults);
        ReadList(items, form.MandatoryFeatures);
    }
}

// Only a flag of exactly 1 carries a licence text.
void ReadLicense(ScriptItems& items, TSfxForm& form) {
    if (items.Number() != 1) return;
    form.HasLicense = true;
    items.Texts(items.Number(), [&](const std::string& line) { form.LicenseMemo->Lines().Add(line); });
}

void ReadScript(ScriptItems& items, TSfxForm& form) {
    form.AppName = items.Text();
    form.HelloInfoL->SetCaption(ReadJoinedLines(items));
    form.SetCaption(items.Text());
    ReadPicture(items, form.ScriptDir, form.Image3);
    ReadPicture(items, form.ScriptDir, form.Image1);
    ReadPicture(items, form.ScriptDir, form.Image2);
    ReadButtonSkins(items, form);
    form.WindowText1L->SetCaption(ReadJoinedLines(items));
    form.ArchiveName = items.Text();
    form.SetupTypes = SetupTypeOf(items.Number());
    form.ShortcutGroup = items.Text();
    ReadFeatures(items, form);
    ReadSetupTypeLists(items, form);
    ReadLicense(items, form);
    form.O2kEdit1->Edit()->SetText(TSfxForm::DefaultProgramsRoot() + items.Text());
}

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

void TSfxForm::LoadScript(const std::string& path) {
    if (!FileExists(path)) return;
    ScriptDir = FolderOf(path);
    ScriptItems items(path);
    try {
        ReadScript(items, *this);
    } catch (const EndOfScript&) {
        // A script cut short keeps what it set up to its end.
    }
}

std::string TSfxForm::DefaultProgramsRoot() {
    const std::string folder = CutAtTrailingBackslash(GetWindowsDirectory().substr(0, kMaxPath));
    const std::string root = folder.size() < 3 ? folder + "\\" : folder.substr(0, 3);
    return root + "Program Files\\";
}

}  // namespace qor
