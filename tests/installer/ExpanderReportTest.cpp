// The expander's report as the installer reads it, in whatever pieces the
// pipe delivers, and the progress line's text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/ExpanderReport.h"
#include "installer/ProgressLine.h"

namespace qor {
namespace {

// Feeds the report reader text cut into pieces and collects each file it hands on as a Read, whose
// defaulted equality lets whole lists be compared. One table expects the same files wherever the
// cuts fall, and a further test sends a line made by ExpanderReportLine through the reader. The
// last table checks the text of the progress line on its own.
struct Read {
    std::int64_t ArchiveBytes, Size;
    std::string Name;
    bool operator==(const Read&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup and uses it in failure messages.
void PrintTo(const Read& read, std::ostream* out) {
    *out << read.ArchiveBytes << " " << read.Size << " " << read.Name;
}

// What the reader hands on when the bytes come in pieces of piece bytes.
std::vector<Read> ReadInPieces(const std::string& bytes, std::size_t piece) {
    std::vector<Read> files;
    TExpanderReportReader reader(
        [&](const TExpandedFile& file) { files.push_back({file.ArchiveBytes, file.Size, file.Name}); });
    // substr shortens the last piece to what is left: 10 bytes in pieces of 3 arrive as 3, 3, 3
    // and 1. Empty input feeds nothing.
    for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(std::string_view(bytes).substr(at, piece));
    return files;
}

struct ReportCase {
    const char* label;
    std::string bytes;
    std::vector<Read> files;
};

class ExpanderReportTable : public testing::TestWithParam<ReportCase> {};

TEST_P(ExpanderReportTable, ReadsTheSameInAnyPieces) {
    // Pieces of 1 cut between every two bytes; 4096 takes a short report whole but still cuts the
    // overlong line into 18 pieces.
    for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(4096)})
        EXPECT_EQ(ReadInPieces(GetParam().bytes, piece), GetParam().files) << "pieces of " << piece;
}

const std::string kLong(70 * 1024, 'x');

// In the skipped lines a negative count, a count that is no number, an empty name, missing fields
// or a doubled space each costs the whole line, and the good line after them is still read.
INSTANTIATE_TEST_SUITE_P(
    Report, ExpanderReportTable,
    testing::Values(
        ReportCase{"Lines", "file 100 12 a/one.txt\nfile 250 0 b/link\n", {{100, 12, "a/one.txt"}, {250, 0, "b/link"}}},
        ReportCase{"SpacesStayInTheName", "file 1 2 My Docs/read me.txt\n", {{1, 2, "My Docs/read me.txt"}}},
        ReportCase{"AnUnendedLastLineIsNoLine", "file 1 2 a\nfile 3 4 b", {{1, 2, "a"}}},
        ReportCase{"OtherTalkIsSkipped",
                   "unpacking...\nfile -1 2 neg\nfile 1 x bad\nfile 1 2 \nfile 12\nfile  1 2 gap\nfile 5 6 ok\n",
                   {{5, 6, "ok"}}},
        ReportCase{"AnOverlongLineIsSkippedWhole", "file 1 2 " + kLong + "\nfile 3 4 after\n", {{3, 4, "after"}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ExpanderReport, TheWritersLineIsTheReadersFile) {
    // The writer turns the line feed into \x0A and the backslash into \x5C. Escaping the backslash
    // too keeps a name that really contains the characters \x0A distinct. The reader hands the
    // escapes on as they are.
    const std::string name = "dir/na\nme\\x.txt";
    const std::vector<Read> files = ReadInPieces(ExpanderReportLine(4096, 17, name), 5);
    ASSERT_EQ(files.size(), 1u) << "a line break in a name cannot split the line";
    EXPECT_EQ(files[0], (Read{4096, 17, "dir/na\\x0Ame\\x5Cx.txt"}));
}

struct ProgressCase {
    std::int64_t files, totalFiles, bytes, totalBytes;
    std::string text;
};

class ProgressTextTable : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTextTable, FilesBytesAndShare) {
    const ProgressCase& c = GetParam();
    EXPECT_EQ(ProgressText(c.files, c.totalFiles, c.bytes, c.totalBytes), c.text);
}

// A megabyte is 1048576 bytes here, so 5242880 of 10485760 reads 5.0/10.0. The share follows the
// bytes when a total is known: 12 of 40 files would be 30%, yet the text says 50%.
INSTANTIATE_TEST_SUITE_P(Progress, ProgressTextTable,
                         testing::Values(ProgressCase{0, 40, 0, 10485760, "0/40 files, 0.0/10.0 MB, 0%"},
                                         ProgressCase{12, 40, 5242880, 10485760, "12/40 files, 5.0/10.0 MB, 50%"},
                                         // Without bytes the files tell the share.
                                         ProgressCase{1, 4, 0, 0, "1/4 files, 0.0/0.0 MB, 25%"},
                                         ProgressCase{0, 0, 0, 0, "0/0 files, 0.0/0.0 MB, 100%"},
                                         // More done than announced never goes past all.
                                         ProgressCase{5, 4, 200, 100, "5/4 files, 0.0/0.0 MB, 100%"}));

}  // namespace
}  // namespace qor
