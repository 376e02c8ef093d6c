#pragma once
// The two ways the packer runs: on its own, without a window, or in a console
// window of kompa's own that shows the packer's output as it comes and its
// exit status when it ends. Closing that window while the packer runs ends the
// packer, as closing its console would.

#include <memory>
#include <string>

#include "platform/ui/Form.h"

class QProcess;

namespace qor {

class TMemo;
struct TPackerLaunch;

// Starts the packer on its own; false when it could not be started.
bool StartWithoutWindow(const TPackerLaunch& launch);

class TPackerConsole : public TForm {
public:
    explicit TPackerConsole(TComponent* owner);
    ~TPackerConsole() override;

    // Starts the packer; false when it could not be started.
    bool Start(const TPackerLaunch& launch);

    bool Running() const;
    // The lines shown so far.
    std::string Text() const;

    TMemo* Memo1;

private:
    void ShowOutput();
    void ShowEnd(int exitCode, bool crashed);
    void AddLine(const std::string& line);

    std::unique_ptr<QProcess> process_;
    std::string pending_;  // output after the last line end
};

}  // namespace qor
