/*
 * Keeps one dialog service for the whole program and implements the scripted one. Dialogs()
 * creates the Qt service on first use if none is set. TScriptedDialogs logs each question, then
 * takes the next queued answer or falls back to a default.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/QtDialogs.h"

namespace qor {

namespace {

std::unique_ptr<TDialogService>& Service() {
    static std::unique_ptr<TDialogService> service;
    return service;
}

}  // namespace

TDialogService& Dialogs() {
    auto& service = Service();
    if (!service) service = std::make_unique<TQtDialogs>();
    return *service;
}

// The previous service is destroyed here, so a reference obtained earlier from Dialogs() must not
// be used afterwards.
void SetDialogs(std::unique_ptr<TDialogService> service) { Service() = std::move(service); }

int TScriptedDialogs::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    asked_.push_back({"message", text, caption, flags});
    if (echo_) *echo_ << caption << ": " << text << '\n';
    if (!messageAnswers_.empty()) {
        int answer = messageAnswers_.front();
        messageAnswers_.pop_front();
        return answer;
    }
    // The low four bits select the buttons, so icon flags above them do not disturb the test.
    // Button sets other than Yes/No get IDOK.
    return (flags & 0x0f) == MB_YESNO ? IDYES : IDOK;
}

// Folder, open and save questions share one queue, so answers must be queued in the order the
// dialogs appear. A queued nullopt also means cancelled.
std::optional<std::string> TScriptedDialogs::NextPath(const std::string& kind, const std::string& title) {
    asked_.push_back({kind, title, {}, 0});
    if (pathAnswers_.empty()) return std::nullopt;
    auto answer = pathAnswers_.front();
    pathAnswers_.pop_front();
    return answer;
}

std::optional<std::string> TScriptedDialogs::BrowseForFolder(const std::string& title) {
    return NextPath("folder", title);
}

std::optional<std::string> TScriptedDialogs::OpenFile(const TFileDialogOptions& options) {
    return NextPath("open", options.Title);
}

std::optional<std::string> TScriptedDialogs::SaveFile(const TFileDialogOptions& options) {
    return NextPath("save", options.Title);
}

std::optional<TColor> TScriptedDialogs::ChooseColor(TColor) {
    asked_.push_back({"color", {}, {}, 0});
    if (colorAnswers_.empty()) return std::nullopt;
    auto answer = colorAnswers_.front();
    colorAnswers_.pop_front();
    return answer;
}

}  // namespace qor
