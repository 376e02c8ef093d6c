#pragma once
// Every modal question goes through one replaceable service: Qt dialogs for
// people, a scripted answerer for tests and unattended runs.

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/win/MessageBoxFlags.h"

namespace qor {

struct TFileDialogOptions {
    std::string Title;
    std::string Filter;  // "Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*"
    std::string InitialDir;
    std::string FileName;
    std::string DefaultExt;
};

class TDialogService {
public:
    virtual ~TDialogService() = default;
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // A folder chosen by the user, as a Windows path inside a drive when it lies
    // in one; nothing when cancelled.
    virtual std::optional<std::string> BrowseForFolder(const std::string& title) = 0;
    virtual std::optional<std::string> OpenFile(const TFileDialogOptions& options) = 0;
    virtual std::optional<std::string> SaveFile(const TFileDialogOptions& options) = 0;
    virtual std::optional<TColor> ChooseColor(TColor initial) = 0;
};

// The service in use; Qt dialogs unless another was set.
TDialogService& Dialogs();
// Replaces the service (nullptr: back to the Qt dialogs).
void SetDialogs(std::unique_ptr<TDialogService> service);

// Answers from a queue and keeps a log of every question. With no answer
// queued a message box gets its default (OK, Yes) and a file or folder
// dialog is cancelled. With an echo stream each message box is also written
// there as one line "caption: text".
class TScriptedDialogs : public TDialogService {
public:
    struct Question {
        std::string Kind;  // "message", "folder", "open", "save", "color"
        std::string Text;
        std::string Caption;
        unsigned Flags = 0;
    };

    explicit TScriptedDialogs(std::ostream* echo = nullptr) : echo_(echo) {}

    void AnswerMessage(int result) { messageAnswers_.push_back(result); }
    void AnswerPath(std::optional<std::string> path) { pathAnswers_.push_back(std::move(path)); }
    void AnswerColor(std::optional<TColor> color) { colorAnswers_.push_back(color); }
    const std::vector<Question>& Asked() const { return asked_; }

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    std::optional<std::string> BrowseForFolder(const std::string& title) override;
    std::optional<std::string> OpenFile(const TFileDialogOptions& options) override;
    std::optional<std::string> SaveFile(const TFileDialogOptions& options) override;
    std::optional<TColor> ChooseColor(TColor initial) override;

private:
    std::optional<std::string> NextPath(const std::string& kind, const std::string& title);

    std::ostream* echo_;
    std::deque<int> messageAnswers_;
    std::deque<std::optional<std::string>> pathAnswers_;
    std::deque<std::optional<TColor>> colorAnswers_;
    std::vector<Question> asked_;
};

}  // namespace qor
