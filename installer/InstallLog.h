#pragma once
// The installation log (--log FILE): a line for each step, behind its time
// stamp, written to the file the moment it happens, so that a run that is
// killed leaves every line up to its end. The format is in the README.
//
//   2026-12-18T00:49:39.123Z file made C:\Program Files\Demo\readme.txt (1234 bytes)

#include <string>

#include "installer/InstallEvents.h"
#include "installer/Installation.h"
#include "installer/Package.h"

namespace qor {

class TInstallLog : public TInstallEvents {
public:
    // Opens the host file path for appending, making it when missing.
    // Exception naming the file and the reason when it cannot be written.
    explicit TInstallLog(const std::string& path);
    ~TInstallLog() override;
    TInstallLog(const TInstallLog&) = delete;
    TInstallLog& operator=(const TInstallLog&) = delete;

    // One line: the time stamp, a space and text, with control characters
    // written as \xNN so that every step stays one line. A write that fails
    // once the run is under way is not allowed to stop it.
    void Line(const std::string& text);

    // "package FILE: ..." with the outcome of unpacking it and whether its
    // checksum verified it: the package file when one is named, else the
    // package appended to the installer exePath.
    void Package(const std::string& exePath, const std::string& packageFile, TExtractResult result, bool verified);
    // "outcome ...": done, or failed and why.
    void Outcome(const TOutcome& outcome);
    // "exit N": the installer's exit status, the last line of a run.
    void Exit(int status);

    void Chosen(const std::string& choices) override;
    void FileMade(const std::string& path, std::int64_t size, std::int64_t bytesDone) override;
    void FileRemoved(const std::string& path, std::int64_t size, std::int64_t bytesDone) override;
    void ShortcutMade(const std::string& path) override;
    void ShortcutRemoved(const std::string& path) override;
    void RecordWritten(const std::string& key) override;
    void RecordRemoved(const std::string& key) override;

private:
    int fd_;
};

}  // namespace qor
