/*
 * Writes and reads the expander's progress lines. The writer builds one line per call. The reader
 * gathers pieces until a line feed completes a line, then parses it and passes a well-formed one
 * to the handler within the same Feed call.
 */
#include "installer/ExpanderReport.h"

#include <charconv>

#include "installer/Package.h"

namespace qor {

namespace {

constexpr std::string_view kFileWord = "file ";
// Far above any path the host can name, even escaped.
constexpr std::size_t kLongestLine = 64 * 1024;

// A decimal count at the start of text, followed by a space, which is consumed.
bool TakeCount(std::string_view& text, std::int64_t& count) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // from_chars accepts a minus sign, hence the test for negative counts; a number too large for
    // 64 bits comes back as an error.
    if (error != std::errc() || end == text.data() || count < 0) return false;
    text.remove_prefix(std::size_t(end - text.data()));
    if (!text.starts_with(' ')) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::string ExpanderReportLine(std::int64_t archiveBytes, std::int64_t size, std::string_view name) {
    return std::string(kFileWord) + std::to_string(archiveBytes) + " " + std::to_string(size) + " " +
           PrintableName(name) + "\n";
}

TExpanderReportReader::TExpanderReportReader(TFileHandler onFile) : onFile_(std::move(onFile)) {}

void TExpanderReportReader::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (!skipping_) pending_.append(piece);
        // Tested after the append, then the text is dropped and the rest of the line ignored up to
        // its line feed, so pending_ cannot grow from piece to piece.
        if (pending_.size() > kLongestLine) {
            pending_.clear();
            skipping_ = true;
        }
        // An unfinished line waits in pending_ for the next call; "file 10 2" and then "0 a" with
        // its line feed give size 20.
        if (end == std::string_view::npos) return;
        if (!skipping_) TakeLine(pending_);
        pending_.clear();
        skipping_ = false;
        bytes.remove_prefix(end + 1);
    }
}

void TExpanderReportReader::TakeLine(std::string_view line) {
    if (!line.starts_with(kFileWord)) return;
    line.remove_prefix(kFileWord.size());
    TExpandedFile file;
    if (!TakeCount(line, file.ArchiveBytes) || !TakeCount(line, file.Size) || line.empty()) return;
    // The name is all that remains, so it may hold spaces, and it stays in the form PrintableName
    // gave it.
    file.Name = std::string(line);
    onFile_(file);
}

}  // namespace qor
