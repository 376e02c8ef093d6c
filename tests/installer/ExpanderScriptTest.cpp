// The expander script's one writer and one reader.

#include <gtest/gtest.h>

#include "installer/ExpanderScript.h"

namespace qor {
namespace {

TEST(ExpanderScript, WriterLinesAreCrLfAndOnlyAListedScriptCarriesItsFiles) {
    EXPECT_EQ(ExpanderScriptText({"C:\\Apps\\Tool", "C:\\TEMP\\Q.1\\app.tar", true, {"a.txt", "doc\\b.txt"}}),
              "Отмена\r\nC:\\Apps\\Tool\r\nC:\\TEMP\\Q.1\\app.tar\r\n1\r\n2\r\na.txt\r\ndoc\\b.txt\r\n");
    EXPECT_EQ(ExpanderScriptText({"C:\\Apps\\", "C:\\T\\a.tar", false, {"ignored"}}),
              "Отмена\r\nC:\\Apps\\\r\nC:\\T\\a.tar\r\n0\r\n");
    EXPECT_EQ(ExpanderScriptText({"C:\\A", "C:\\T\\a.tar", true, {}}), "Отмена\r\nC:\\A\r\nC:\\T\\a.tar\r\n1\r\n0\r\n");
}

TEST(ExpanderScript, ReaderTakesWhatTheWriterWrites) {
    const TExpanderScript script{"C:\\Program Files\\X", "C:\\TEMP\\Q.3\\payload.tar.gz", true, {"x y.txt", "d\\e"}};
    const TExpanderScript read = ParseExpanderScript(ExpanderScriptText(script), "script");
    EXPECT_EQ(read.InstallFolder, script.InstallFolder);
    EXPECT_EQ(read.Archive, script.Archive);
    EXPECT_TRUE(read.ListedOnly);
    EXPECT_EQ(read.Files, script.Files);
}

// A script written by hand, as another writer might: LF line ends, more
// lines than the count lists.
TEST(ExpanderScript, ReaderTakesLfLinesAndExactlyTheCountedFiles) {
    const TExpanderScript read = ParseExpanderScript("caption\nC:\\A\nC:\\T\\a.tar\n1\n1\nfirst\nsecond\n", "s");
    EXPECT_EQ(read.Files, std::vector<std::string>{"first"});
}

TEST(ExpanderScript, ReaderRefusesWhatIsNoScript) {
    const char* const broken[] = {
        "",                                 // no lines
        "c\nC:\\A\nC:\\T\\a.tar\n",         // no fourth line
        "c\nC:\\A\nC:\\T\\a.tar\n2\n",      // neither 0 nor 1
        "c\nC:\\A\nC:\\T\\a.tar\n1\n",      // no count
        "c\nC:\\A\nC:\\T\\a.tar\n1\nx\n",   // a count that is no number
        "c\nC:\\A\nC:\\T\\a.tar\n1\n-1\n",  // a negative count
        "c\nC:\\A\nC:\\T\\a.tar\n1\n3\na\nb\n",  // fewer files than counted
    };
    for (const char* text : broken) EXPECT_THROW(ParseExpanderScript(text, "s"), EExpanderScriptError) << text;
}

}  // namespace
}  // namespace qor
