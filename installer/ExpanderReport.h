#pragma once
// The expander's report to the installer: a line on its standard output for
// each file or link it has put in place,
//   file <archive bytes read> <size> <name>
// with the bytes of the archive read so far, the file's size in bytes (0 for
// a link) and its name below the install folder, parts separated by '/',
// written as PrintableName writes names. Lines end with LF. One model, one
// writer (the expander) and one reader (the installer), which skips what it
// does not understand: an expander of another make may say nothing at all.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qor {

struct TExpandedFile {
    std::int64_t ArchiveBytes = 0;
    std::int64_t Size = 0;
    std::string Name;
};

// The report's line for file, LF included; name is the file's own name.
std::string ExpanderReportLine(std::int64_t archiveBytes, std::int64_t size, std::string_view name);

// Reads the report in the pieces it arrives in and hands each well-formed
// line on; malformed and overlong lines are skipped.
class TExpanderReportReader {
public:
    using TFileHandler = std::function<void(const TExpandedFile&)>;
    explicit TExpanderReportReader(TFileHandler onFile);
    void Feed(std::string_view bytes);

private:
    void TakeLine(std::string_view line);

    TFileHandler onFile_;
    std::string pending_;
    bool skipping_ = false;  // inside an overlong line, until its end
};

}  // namespace qor
