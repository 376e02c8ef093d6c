// The install script on the form: the model is read whole, then applied in
// the script's order, so a picture that fails to load leaves everything
// before it in place and nothing after it.

#include <string>
#include <string_view>

#include "platform/win/Files.h"
#include "sfx/smain.h"

namespace qor {
namespace {

// Info and welcome lines are each followed by LF and CR, in that order.
constexpr std::string_view kLineBreak = "\n\r";

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of("\\/:") + 1);
}

std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) (text += line) += kLineBreak;
    return text;
}

void LoadPicture(TImage* image, const std::string& folder, const std::optional<std::string>& name) {
    if (name) image->LoadFromFile(folder + *name);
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
void ApplyButtonSkin(TSfxForm& form, const std::optional<TButtonSkin>& skin) {
    if (!skin) return;
    SetSkin(form.BackBtn, LoadBitmap(form.ScriptDir + skin->Back));
    SetSkin(form.NextBtn, LoadBitmap(form.ScriptDir + skin->Next));
    form.BackBtn->SetPrImage(LoadBitmap(form.ScriptDir + skin->BackPressed));
    form.NextBtn->SetPrImage(LoadBitmap(form.ScriptDir + skin->NextPressed));
    form.BackBtn->SetCaption(skin->BackCaption);
    form.NextBtn->SetCaption(skin->NextCaption);
}

}  // namespace

void TSfxForm::LoadScript(const std::string& path) {
    if (!FileExists(path)) return;
    ScriptDir = FolderOf(path);
    ApplyScript(ReadInstallScript(path));
}

void TSfxForm::ApplyScript(TInstallScript script) {
    Script.AppName = script.AppName;
    HelloInfoL->SetCaption(JoinedLines(script.InfoLines));
    if (script.Caption) SetCaption(*script.Caption);
    LoadPicture(Image3, ScriptDir, script.SidePicture);
    LoadPicture(Image1, ScriptDir, script.BannerPicture);
    LoadPicture(Image2, ScriptDir, script.IconPicture);
    ApplyButtonSkin(*this, script.ButtonSkin);
    WindowText1L->SetCaption(JoinedLines(script.WelcomeLines));
    State = StartState(script, false);
    Script = std::move(script);
    Render();
}

}  // namespace qor
