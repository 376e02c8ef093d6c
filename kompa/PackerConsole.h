#pragma once
// The packer's console: a window of kompa's own that shows the packer's
// output as it comes and its exit status when it ends. Closing it while the
// packer runs ends the packer, as closing its console would. Like a console
// it keeps only the last lines (kScrollBackLines), so no amount of output
// can fill kompa's memory.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Form.h"

class QProcess;

namespace qor {

class TMemo;
struct TPackerLaunch;

class TPackerConsole : public TForm {
public:
    // The lines kept.
    static constexpr int kScrollBackLines = 10000;
    // A longer line goes on in the next, as a console wraps it.
    static constexpr std::size_t kMaxLineLength = 4096;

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
    void TakeOutput();
    void Take(char c);
    void EndLine();
    void ShowEnd(int exitCode, bool crashed);
    // Shows the lines ended since the last time, all in one go.
    void ShowLines();

    std::unique_ptr<QProcess> process_;
    // The line being written, and whether a carriage return sent the cursor
    // back to its start: what comes next writes it anew.
    std::string pending_;
    bool returned_ = false;
    std::vector<std::string> ended_;
};

}  // namespace qor
