#include "installer/ProgressLine.h"

#include <unistd.h>

#include <algorithm>

namespace qor {

namespace {

std::string Megabytes(std::int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

bool IsTerminal(std::FILE* out) { return isatty(fileno(out)) == 1; }

std::string ProgressText(std::int64_t files, std::int64_t totalFiles, std::int64_t bytes, std::int64_t totalBytes) {
    // The bytes measure the work best; without any, the files do.
    const double share = totalBytes > 0 ? double(bytes) / double(totalBytes)
                         : totalFiles > 0 ? double(files) / double(totalFiles)
                                          : 1.0;
    const int percent = std::clamp(int(share * 100.0), 0, 100);
    return std::to_string(files) + "/" + std::to_string(totalFiles) + " files, " + Megabytes(bytes) + "/" +
           Megabytes(totalBytes) + " MB, " + std::to_string(percent) + "%";
}

void TProgressLine::Begin(std::int64_t files, std::int64_t bytes) {
    running_ = true;
    files_ = bytes_ = 0;
    totalFiles_ = files;
    totalBytes_ = bytes;
    Draw();
}

void TProgressLine::FileMade(const std::string&, std::int64_t, std::int64_t bytesDone) { Advance(bytesDone); }

void TProgressLine::FileRemoved(const std::string&, std::int64_t, std::int64_t bytesDone) { Advance(bytesDone); }

void TProgressLine::End() {
    if (!running_) return;
    running_ = false;
    // With every file done, so is the rest of the archive (its end marks).
    if (files_ >= totalFiles_) bytes_ = totalBytes_;
    Draw();
    std::fputc('\n', out_);
    std::fflush(out_);
}

void TProgressLine::Advance(std::int64_t bytesDone) {
    if (!running_) return;
    ++files_;
    bytes_ = std::min(std::max(bytes_, bytesDone), totalBytes_);
    Draw();
}

void TProgressLine::Draw() {
    // Back to the line's start, and the rest of an older, longer text cleared.
    std::fprintf(out_, "\r%s\033[K", ProgressText(files_, totalFiles_, bytes_, totalBytes_).c_str());
    std::fflush(out_);
}

}  // namespace qor
