#pragma once
// The progress of an unattended unpacking or removal on a terminal: one line
// rewritten in place, "12/40 files, 3.1/10.0 MB, 31%". For an unpacking the
// bytes are the archive's as the expander reads it, the one total known
// before the files are out; for a removal the files' own.

#include <cstdint>
#include <cstdio>
#include <string>

#include "installer/InstallEvents.h"

namespace qor {

// Whether out is a terminal that a progress line can be drawn on: the one
// place that decides it.
bool IsTerminal(std::FILE* out);

// The line's text for so much done of the totals.
std::string ProgressText(std::int64_t files, std::int64_t totalFiles, std::int64_t bytes, std::int64_t totalBytes);

class TProgressLine : public TInstallEvents {
public:
    explicit TProgressLine(std::FILE* out) : out_(out) {}

    void Begin(std::int64_t files, std::int64_t bytes) override;
    void FileMade(const std::string& path, std::int64_t size, std::int64_t bytesDone) override;
    void FileRemoved(const std::string& path, std::int64_t size, std::int64_t bytesDone) override;
    // Ends the line, so that what follows starts on a line of its own.
    void End() override;

private:
    void Advance(std::int64_t bytesDone);
    void Draw();

    std::FILE* out_;
    bool running_ = false;
    std::int64_t files_ = 0, totalFiles_ = 0, bytes_ = 0, totalBytes_ = 0;
};

}  // namespace qor
