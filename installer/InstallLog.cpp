/*
 * Turns installation events into lines appended to a log file. Each event method only words its
 * text; Line stamps it, escapes it and hands it straight to the descriptor, which is open for the
 * object's whole life. Begin and End keep their empty defaults and leave no line.
 */
#include "installer/InstallLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/win/Exceptions.h"

namespace qor {

namespace {

// "2026-12-18T00:49:39.123Z": UTC, to the millisecond.
std::string TimeStamp() {
    // Seconds and milliseconds come from one clock reading; two readings could straddle a second
    // and give a stamp almost a second off.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // Goes on where strftime stopped: 19 characters, then five such as ".123Z", and the closing
    // zero fit in the 32.
    std::snprintf(text + length, sizeof text - length, ".%03dZ", int(millis));
    return text;
}

// Control characters as \xNN: a name cannot break a line or move a terminal's cursor.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would fail the test
        // below, so Cyrillic names would come out escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            line += c;
            continue;
        }
        // Four characters and the closing zero: a line feed becomes \x0A.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        line += escaped;
    }
    return line;
}

std::string Bytes(std::int64_t size) { return "(" + std::to_string(size) + " bytes)"; }

std::string ResultText(TExtractResult result, bool verified) {
    switch (result) {
    case TExtractResult::NoPackage: return "no package found";
    case TExtractResult::Damaged: return "damaged: unreadable, or its checksum does not match; nothing installed";
    case TExtractResult::Unpacked: break;
    }
    return verified ? "unpacked, checksum " + std::string(kChecksumTag) + " ok" : "unpacked, no checksum: not verified";
}

}  // namespace

// With O_APPEND each write lands at the file's current end, so the lines of earlier runs stay.
TInstallLog::TInstallLog(const std::string& path)
    : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw Exception("cannot write the log " + path + ": " + std::strerror(errno));
}

TInstallLog::~TInstallLog() { close(fd_); }

void TInstallLog::Line(const std::string& text) {
    // One write per line: nothing waits in a buffer for a run that is killed.
    const std::string line = TimeStamp() + " " + OneLine(text) + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        // write may take only part of the line; the loop goes on from the first byte not yet
        // written.
        const ssize_t n = write(fd_, line.data() + done, line.size() - done);
        // A signal that interrupts the write is no failure, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        // Gives up on the rest of this line without a word to the caller; the next line tries
        // afresh.
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

void TInstallLog::Package(const std::string& exePath, const std::string& packageFile, TExtractResult result,
                          bool verified) {
    Line("package " + (packageFile.empty() ? exePath : packageFile) + ": " + ResultText(result, verified));
}

void TInstallLog::Outcome(const TOutcome& outcome) {
    switch (outcome.Kind) {
    case TOutcome::TKind::Done: return Line("outcome done");
    case TOutcome::TKind::RecordGone: return Line("outcome stopped: the record is gone, nothing was changed");
    case TOutcome::TKind::Failed: return Line("outcome failed: " + outcome.Message);
    }
}

void TInstallLog::Exit(int status) { Line("exit " + std::to_string(status)); }

void TInstallLog::Chosen(const std::string& choices) { Line("chosen " + choices); }

// The running total is left out: a line gives only the file's own size.
void TInstallLog::FileMade(const std::string& path, std::int64_t size, std::int64_t) {
    Line("file made " + path + " " + Bytes(size));
}

void TInstallLog::FileRemoved(const std::string& path, std::int64_t size, std::int64_t) {
    Line("file removed " + path + " " + Bytes(size));
}

void TInstallLog::ShortcutMade(const std::string& path) { Line("shortcut made " + path); }

void TInstallLog::ShortcutRemoved(const std::string& path) { Line("shortcut removed " + path); }

void TInstallLog::RecordWritten(const std::string& key) { Line("record written " + key); }

void TInstallLog::RecordRemoved(const std::string& key) { Line("record removed " + key); }

}  // namespace qor
