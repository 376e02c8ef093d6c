#pragma once
// TApplication: the program's one application object. Owns the forms it
// creates, runs the message loop until the main form closes or Terminate is
// asked for, and shows every exception that escapes an event handler in the
// standard exception box while the loop goes on.

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class TForm;

class TApplication {
public:
    // Uses the running QApplication, or makes one from the arguments.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

    // Creates a form owned by the application; the first becomes the main form.
    template <class T, class... Args>
    T* CreateForm(Args&&... args) {
        auto form = std::make_unique<T>(nullptr, std::forward<Args>(args)...);
        T* raw = form.get();
        AdoptForm(std::move(form));
        return raw;
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and runs the loop; returns when it ends.
    void Run();
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The standard exception box: the message (ending with a full stop), the
    // title as caption, an error icon.
    void ShowException(const std::exception& error);

private:
    void AdoptForm(std::unique_ptr<TForm> form);

    std::unique_ptr<QApplication> ownQt_;
    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The running application object, or nullptr.
extern TApplication* Application;

// Runs an event handler; an exception it lets out goes to the exception box.
void GuardedCall(const std::function<void()>& handler);

}  // namespace qor
