/*
 * Runs FindFirst, FindNext and FindClose against a temporary drive and checks names, order,
 * attributes, masks, error codes and the lifetime of the listing. Most tests go through RunSearch,
 * which drives one search from start to end and keeps a copy of each hit. Those about the record
 * itself call the three functions directly, since they need to look at it between the steps. A
 * search record is filled by FindFirst, moved on by FindNext until that returns a code other than
 * 0, and released by FindClose.
 */
#include "platform/win/FindFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

// Win32 error codes: 2 and 3 come from FindFirst, 18 from a FindNext that has run out of entries.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoMoreFiles = 18;

// A copy of what the search record held at one hit, since the next FindNext overwrites the record.
struct Found {
    std::string name;
    int attr;
    std::int64_t size;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* os) {
    *os << f.name << " attr=" << f.attr << " size=" << f.size;
}

// Runs a whole search; the codes of FindFirst and of the FindNext that ended it.
struct Search {
    // When FindFirst itself fails, both codes are the same and found stays empty.
    int first = 0;
    int last = 0;
    std::vector<Found> found;
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Found& f : found) names.push_back(f.name);
        return names;
    }
};

Search RunSearch(const std::string& pattern, int attr) {
    Search search;
    qor::TSearchRec rec;
    search.first = qor::FindFirst(pattern, attr, rec);
    int code = search.first;
    // FindFirst already delivers the first hit, so the record is stored before FindNext moves on.
    while (code == 0) {
        search.found.push_back({rec.Name, rec.Attr, rec.Size});
        code = qor::FindNext(rec);
    }
    search.last = code;
    // Called after a failed FindFirst too, so closing a record without a listing has to work.
    qor::FindClose(rec);
    return search;
}

using Names = std::vector<std::string>;

// C:\Dir holds files and folders whose names sort differently bytewise,
// with ASCII upper-case folding and with lower-case folding.
class FindFileTest : public testing::Test {
protected:
    // README and readme are two files, which needs a host file system that tells case apart. The
    // contents matter for their length: ReportsAttributesAndSizes expects 2 bytes for b.txt and 6
    // for Locked.txt.
    void SetUp() override {
        Put("Dir/b.txt", "bb");
        Put("Dir/A.TXT", "a");
        Put("Dir/README", "readme");
        Put("Dir/readme", "lower");
        Put("Dir/_under", "");
        Put("Dir/-dash", "");
        Put("Dir/.hidden", "h");
        Put("Dir/Locked.txt", "locked");
        // Taking away the owner's write permission is what should show up as faReadOnly. It comes
        // after the write, which needs that permission.
        fs::permissions(prefix.Host("Dir/Locked.txt"), fs::perms::owner_write, fs::perm_options::remove);
        fs::create_directories(prefix.Host("Dir/Sub"));
        fs::create_directories(prefix.Host("Dir/.git"));
        fs::create_directories(prefix.Host("Empty"));
    }
    void Put(const std::string& relative, const std::string& bytes) {
        qor::test::WriteFile(prefix.Host(relative), bytes);
    }
    qor::test::TempPrefix prefix;
};

TEST_F(FindFileTest, ListsDotsFirstThenNamesInFoldedOrder) {
    const Search search = RunSearch("C:\\Dir\\*", qor::faAnyFile);
    EXPECT_EQ(search.first, 0);
    EXPECT_EQ(search.last, kNoMoreFiles);
    // The underscore (0x5F) lies between the upper-case letters and the lower-case ones, so its
    // place at the end shows folding to upper case; folding to lower case would put it before
    // A.TXT. The two dot entries lead although '-' sorts before '.'.
    EXPECT_EQ(search.Names(), (Names{".", "..", "-dash", ".git", ".hidden", "A.TXT", "b.txt", "Locked.txt",
                                     "README", "readme", "Sub", "_under"}));
}

TEST_F(FindFileTest, ReportsAttributesAndSizes) {
    const Search search = RunSearch("C:\\Dir\\*", qor::faAnyFile);
    const auto find = [&](const std::string& name) {
        for (const Found& f : search.found)
            if (f.name == name) return f;
        // A name that was not listed gives a record that can't equal the expected one, and the
        // failure message then says which was missing.
        return Found{"(missing) " + name, 0, 0};
    };
    EXPECT_EQ(find("."), (Found{".", qor::faDirectory, 0}));
    EXPECT_EQ(find(".."), (Found{"..", qor::faDirectory, 0}));
    EXPECT_EQ(find("b.txt"), (Found{"b.txt", qor::faArchive, 2}));
    // Attributes add up: a file without write permission keeps faArchive and gains faReadOnly. A
    // leading dot gives faHidden, and folders have size 0.
    EXPECT_EQ(find("Locked.txt"), (Found{"Locked.txt", qor::faArchive | qor::faReadOnly, 6}));
    EXPECT_EQ(find(".hidden"), (Found{".hidden", qor::faArchive | qor::faHidden, 1}));
    EXPECT_EQ(find(".git"), (Found{".git", qor::faDirectory | qor::faHidden, 0}));
    EXPECT_EQ(find("Sub"), (Found{"Sub", qor::faDirectory, 0}));
}

// The attribute mask passed to FindFirst and the names it should let through, in listing order.
struct AttrCase {
    int attr;
    Names names;
};
void PrintTo(const AttrCase& c, std::ostream* os) { *os << "attr " << c.attr; }

class AttrFilterTest : public FindFileTest, public testing::WithParamInterface<AttrCase> {};

TEST_P(AttrFilterTest, ReportsOnlyWhatIsAskedFor) {
    EXPECT_EQ(RunSearch("C:\\Dir\\*.*", GetParam().attr).Names(), GetParam().names);
}

// Plain files are listed whatever the mask, and Locked.txt appears even for 0, so faReadOnly and
// faArchive filter nothing. Folders need faDirectory and hidden entries need faHidden; .git is
// both and shows up only when both bits are given.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttrFilterTest,
    testing::Values(
        AttrCase{0, {"-dash", "A.TXT", "b.txt", "Locked.txt", "README", "readme", "_under"}},
        AttrCase{qor::faReadOnly | qor::faArchive,
                 {"-dash", "A.TXT", "b.txt", "Locked.txt", "README", "readme", "_under"}},
        AttrCase{qor::faDirectory,
                 {".", "..", "-dash", "A.TXT", "b.txt", "Locked.txt", "README", "readme", "Sub", "_under"}},
        AttrCase{qor::faHidden,
                 {"-dash", ".hidden", "A.TXT", "b.txt", "Locked.txt", "README", "readme", "_under"}},
        AttrCase{qor::faDirectory | qor::faHidden,
                 {".", "..", "-dash", ".git", ".hidden", "A.TXT", "b.txt", "Locked.txt", "README", "readme",
                  "Sub", "_under"}}));

struct MaskCase {
    const char* mask;
    Names names;
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.mask; }

// Files only, so the table is about names alone.
class MaskTest : public testing::TestWithParam<MaskCase> {
protected:
    // Each file is empty, and the names cover no dot, one dot, two dots and a letter outside
    // ASCII.
    void SetUp() override {
        for (const char* name : {"a", "ab", "a.txt", "B.TXT", "noext", "x.tar.gz", "Ж.txt", "txt"})
            qor::test::WriteFile(prefix.Host(std::string("M/") + name), "");
    }
    qor::test::TempPrefix prefix;
};

TEST_P(MaskTest, Matches) {
    EXPECT_EQ(RunSearch(std::string("C:\\M\\") + GetParam().mask, 0).Names(), GetParam().names);
}

// The mask must cover the whole name, so *.tx finds nothing. A final .* also accepts a name
// without a dot: a.* takes "a" and "a.txt" but not "ab". A question mark stands for one character
// and not one byte, as ?.txt finds Ж.txt, whose first letter takes two bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskTest,
    testing::Values(MaskCase{"*", {"a", "a.txt", "ab", "B.TXT", "noext", "txt", "x.tar.gz", "Ж.txt"}},
                    MaskCase{"*.*", {"a", "a.txt", "ab", "B.TXT", "noext", "txt", "x.tar.gz", "Ж.txt"}},
                    MaskCase{"*.TXT", {"a.txt", "B.TXT", "Ж.txt"}},
                    MaskCase{"*txt", {"a.txt", "B.TXT", "txt", "Ж.txt"}},
                    MaskCase{"?", {"a"}},
                    MaskCase{"??", {"ab"}},
                    MaskCase{"?.txt", {"a.txt", "B.TXT", "Ж.txt"}},
                    MaskCase{"A*", {"a", "a.txt", "ab"}},
                    MaskCase{"a.*", {"a", "a.txt"}},
                    MaskCase{"noext.*", {"noext"}},
                    MaskCase{"x.*", {"x.tar.gz"}},
                    MaskCase{"*.tar.*", {"x.tar.gz"}},
                    MaskCase{"*.gz", {"x.tar.gz"}},
                    MaskCase{"n*e*t", {"noext"}},
                    MaskCase{"*a*b*", {"ab"}},
                    MaskCase{"b.txt", {"B.TXT"}},
                    MaskCase{"ж.txt", {"Ж.txt"}},  // Cyrillic folds as ASCII does
                    MaskCase{"*.tx", {}},
                    MaskCase{"???", {"txt"}}));

TEST_F(FindFileTest, ADriveRootHasNoDots) {
    // A second prefix without the fixture's Dir and Empty folders. C: has to resolve to this newer
    // one while it lives, or those two would be in the listing.
    const qor::test::TempPrefix fresh;
    EXPECT_EQ(RunSearch("C:\\*", qor::faAnyFile).Names(),
              (Names{"Documents and Settings", "Program Files", "TEMP", "WINDOWS"}));
    EXPECT_EQ(RunSearch(fresh.Dir() + "/drive_c/*", qor::faDirectory).Names(),
              (Names{"Documents and Settings", "Program Files", "TEMP", "WINDOWS"}));
}

TEST_F(FindFileTest, AnEmptyFolderStillHasItsDots) {
    EXPECT_EQ(RunSearch("C:\\Empty\\*.*", qor::faDirectory).Names(), (Names{".", ".."}));
    // The dots count as folders, so without faDirectory nothing matches and the search fails at
    // its first call.
    EXPECT_EQ(RunSearch("C:\\Empty\\*.*", 0).first, kFileNotFound);
}

// Created out of order, so the listing order cannot pass for the sorted one.
TEST_F(FindFileTest, BreaksCaseTiesBytewise) {
    for (const char* name : {"Ab", "ab", "AB", "aB"}) Put(std::string("Ties/") + name, "");
    // All four names fold to AB, so plain byte order decides. Upper-case letters have the lower
    // codes, which puts AB before Ab and aB before ab.
    EXPECT_EQ(RunSearch("C:\\Ties\\*", 0).Names(), (Names{"AB", "Ab", "aB", "ab"}));
}

TEST_F(FindFileTest, FindsTheFolderPartWithoutRegardToCase) {
    EXPECT_EQ(RunSearch("c:\\dir\\readme", 0).Names(), (Names{"README", "readme"}));
    // The name reported is the one on disk, Sub, and not the spelling in the pattern.
    EXPECT_EQ(RunSearch("C:\\DIR\\SUB", qor::faDirectory).Names(), (Names{"Sub"}));
}

TEST_F(FindFileTest, HostPatternsWork) {
    EXPECT_EQ(RunSearch(prefix.Host("Dir/*.txt"), 0).Names(), (Names{"A.TXT", "b.txt", "Locked.txt"}));
}

struct ErrorCase {
    const char* pattern;
    int code;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.pattern; }

// Uses the filled drive, so that a pattern can fail for its last part alone.
class FindErrorTest : public FindFileTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(FindErrorTest, ReturnsTheWin32Code) {
    qor::TSearchRec rec;
    EXPECT_EQ(qor::FindFirst(GetParam().pattern, qor::faAnyFile, rec), GetParam().code);
    // A failed search leaves no listing behind in the record.
    EXPECT_FALSE(rec.State);
}

// Code 2 means the folder exists but holds no match. Code 3 means the folder part is no folder: it
// is missing, it is a file such as b.txt, or its drive does not exist.
INSTANTIATE_TEST_SUITE_P(Cases, FindErrorTest,
                         testing::Values(ErrorCase{"C:\\Dir\\*.exe", kFileNotFound},
                                         ErrorCase{"C:\\Dir\\nothing", kFileNotFound},
                                         ErrorCase{"C:\\Missing\\*", kPathNotFound},
                                         ErrorCase{"C:\\Dir\\b.txt\\*", kPathNotFound},
                                         ErrorCase{"Q:\\*", kPathNotFound}));

TEST_F(FindFileTest, FindNextKeepsSayingNoMoreFiles) {
    qor::TSearchRec rec;
    ASSERT_EQ(qor::FindFirst("C:\\Dir\\b.txt", 0, rec), 0);
    EXPECT_EQ(qor::FindNext(rec), kNoMoreFiles);
    EXPECT_EQ(qor::FindNext(rec), kNoMoreFiles);
    // Running out leaves the last hit in the record.
    EXPECT_EQ(rec.Name, "b.txt");
    qor::FindClose(rec);
    // Even a closed record may be asked again; it gives the same code.
    EXPECT_EQ(qor::FindNext(rec), kNoMoreFiles);
}

TEST_F(FindFileTest, TheListingIsASnapshot) {
    qor::TSearchRec rec;
    ASSERT_EQ(qor::FindFirst("C:\\Dir\\*.txt", 0, rec), 0);
    EXPECT_EQ(rec.Name, "A.TXT");
    // Both changes fall between two steps of one search. The removed b.txt is still reported, and
    // c.txt, which would sort right after it, is not.
    fs::remove(prefix.Host("Dir/b.txt"));
    Put("Dir/c.txt", "");
    ASSERT_EQ(qor::FindNext(rec), 0);
    EXPECT_EQ(rec.Name, "b.txt");
    ASSERT_EQ(qor::FindNext(rec), 0);
    EXPECT_EQ(rec.Name, "Locked.txt");
    EXPECT_EQ(qor::FindNext(rec), kNoMoreFiles);
    qor::FindClose(rec);
}

TEST_F(FindFileTest, FindCloseReleasesTheListing) {
    qor::TSearchRec rec;
    ASSERT_EQ(qor::FindFirst("C:\\Dir\\*", qor::faAnyFile, rec), 0);
    // A weak pointer watches the listing without keeping it alive, so expired() shows that the
    // record held the last reference.
    const std::weak_ptr<qor::FindState> state = rec.State;
    qor::FindClose(rec);
    EXPECT_TRUE(state.expired());
}

TEST_F(FindFileTest, ANewFindFirstReplacesTheOldListing) {
    qor::TSearchRec rec;
    ASSERT_EQ(qor::FindFirst("C:\\Dir\\*", qor::faAnyFile, rec), 0);
    const std::weak_ptr<qor::FindState> old = rec.State;
    // The new search fails, and still the old listing is let go. Otherwise the FindNext below
    // would carry on with the entries of C:\Dir.
    EXPECT_EQ(qor::FindFirst("C:\\Missing\\*", qor::faAnyFile, rec), kPathNotFound);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(qor::FindNext(rec), kNoMoreFiles);
}

TEST_F(FindFileTest, ADanglingLinkShowsAsAFile) {
    // The target Dir/gone is never created. The link must be listed all the same, and as a file,
    // since the search passes no attribute bits.
    fs::create_symlink(prefix.Host("Dir/gone"), prefix.Host("Empty/link"));
    EXPECT_EQ(RunSearch("C:\\Empty\\*", 0).Names(), (Names{"link"}));
}

}  // namespace
