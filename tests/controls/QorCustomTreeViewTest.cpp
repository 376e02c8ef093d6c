// The skinned tree view: its node tables, the tree file reader (also with
// hostile files), the rows it paints and what presses and moves do on a real
// form.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/QorCustomTreeView.h"
#include "tests/controls/ControlScene.h"
#include "tests/support/Pixels.h"

namespace qor {
namespace {

using test::At;
using test::ControlScene;
using Rows = std::vector<std::string>;

// A tree file read from memory, as the program reads it from disk.
class MemoryFile {
public:
    // The stream reads bytes_ in place, so the object keeps its own copy of the text and has to
    // outlive every read. fmemopen may refuse a buffer of size zero, so an empty file is made with
    // tmpfile instead.
    explicit MemoryFile(const std::string& bytes) : bytes_(bytes) {
        file_ = bytes_.empty() ? std::tmpfile() : fmemopen(bytes_.data(), bytes_.size(), "r");
    }
    // This body runs before bytes_ is destroyed, so the stream is closed while its buffer still
    // exists. It relies on the tree leaving the stream open, since a stream must not be closed
    // twice.
    ~MemoryFile() {
        if (file_) std::fclose(file_);
    }
    std::FILE* get() const { return file_; }

private:
    std::string bytes_;
    std::FILE* file_;
};

TTreeFileReport Load(TQorCustomTreeView& tree, const std::string& bytes) {
    MemoryFile file(bytes);
    return tree.LoadFromFILE(file.get());
}

// The tree in preorder: one entry per node, indented by depth, "[x]" when checked.
void Outline(const TmTreeItem* item, int depth, Rows& out) {
    out.push_back(std::string(2 * depth, ' ') + item->Text + (item->Checked ? " [x]" : ""));
    for (int i = 0; i < item->Count(); ++i) Outline(item->Items(i), depth + 1, out);
}
Rows Outline(const TQorCustomTreeView& tree) {
    Rows out;
    for (int i = 0; i < tree.Count(); ++i) Outline(tree.Items(i), 0, out);
    return out;
}

// A file is the number of roots followed by the nodes in preorder. Each node is its text, its
// number of children and its check flag, then the children themselves: here Fruit has 2 children
// and flag 0, and Apple has 0 children and flag 1.
const std::string kExample = "2\nFruit\n2\n0\nApple\n0\n1\nPear\n0\n0\nVegetables\n0\n0\n";
const Rows kExampleOutline = {"Fruit", "  Apple [x]", "  Pear", "Vegetables"};

// ---------------------------------------------------------------------------
// Building by calls

TEST(TmTreeItem, AddChildAppendsUpTo1024Children) {
    TmTreeItem parent;
    for (int i = 0; i < TmTreeItem::kMaxItems; ++i) ASSERT_NE(parent.AddChild("c"), nullptr);
    EXPECT_EQ(parent.AddChild("one too many"), nullptr);
    EXPECT_EQ(parent.Count(), 1024);
    EXPECT_EQ(parent.Items(5)->Parent, &parent);
}

TEST(QorCustomTreeView, The1025thRootIsRefused) {
    TQorCustomTreeView tree(nullptr);
    for (int i = 0; i < 1024; ++i) ASSERT_NE(tree.Add(std::to_string(i)), nullptr);
    EXPECT_EQ(tree.Add("1025th"), nullptr);
    EXPECT_EQ(tree.Count(), 1024);
    EXPECT_EQ(tree.Items(1023)->Text, "1023");
    EXPECT_EQ(tree.Items(0)->Parent, nullptr);
}

TEST(QorCustomTreeView, DeleteFindsANodeAnywhereAndClosesTheGap) {
    TQorCustomTreeView tree(nullptr);
    TmTreeItem* a = tree.Add("a");
    TmTreeItem* b = tree.Add("b");
    a->AddChild("a1");
    TmTreeItem* a2 = a->AddChild("a2");
    a2->AddChild("a2x");
    a->AddChild("a3");
    tree.Add("c");

    // Deleting a2 takes its child a2x along, and a3 moves into its place.
    EXPECT_TRUE(tree.Delete(a2));
    EXPECT_EQ(Outline(tree), (Rows{"a", "  a1", "  a3", "b", "c"}));
    EXPECT_TRUE(tree.Delete(b));
    EXPECT_EQ(Outline(tree), (Rows{"a", "  a1", "  a3", "c"}));
    // The stranger lives on the stack, so Delete must find a node in its own tree before
    // destroying it; one that is not found gives false and leaves the tree as it was.
    TmTreeItem stranger;
    EXPECT_FALSE(tree.Delete(&stranger));
    EXPECT_FALSE(tree.Delete(nullptr));
    EXPECT_EQ(Outline(tree), (Rows{"a", "  a1", "  a3", "c"}));
}

TEST(QorCustomTreeView, DelSubEmptiesANodeAndClearEmptiesTheTree) {
    TQorCustomTreeView tree(nullptr);
    TmTreeItem* a = tree.Add("a");
    a->AddChild("a1")->AddChild("a11");
    tree.Add("b");
    tree.DelSub(a);
    EXPECT_EQ(Outline(tree), (Rows{"a", "b"}));
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
}

// ---------------------------------------------------------------------------
// Tree files

struct FileCase {
    const char* name;
    std::string bytes;
    Rows outline;
};

class TreeFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(TreeFileTest, ReadsWhatTheFileHoldsAndStopsAtTheFirstBadValue) {
    TQorCustomTreeView tree(nullptr);
    // The old root shows that a load replaces what was there: it is missing from every expected
    // outline, even from the empty ones of files whose root count is refused.
    tree.Add("old");
    Load(tree, GetParam().bytes);
    EXPECT_EQ(Outline(tree), GetParam().outline);
}

// The first bad value ends the reading of the whole tree, but the node being read stays. In
// child_count_above_1024 the text A makes a node, 5000 is refused and B is never reached; in
// flag_missing the letter B stands where A's flag should be, so A stays unchecked. The NUL case
// passes its length of 10, because a string built from the plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    QorCustomTreeView, TreeFileTest,
    testing::Values(
        FileCase{"example", kExample, kExampleOutline},
        FileCase{"crlf", "2\r\nFruit\r\n2\r\n0\r\nApple\r\n0\r\n1\r\nPear\r\n0\r\n0\r\nVegetables\r\n0\r\n0\r\n",
                 kExampleOutline},
        FileCase{"blanks_before_texts", "1\n\n   \tRoot text\n1 7\n\n  child\n0 0", {"Root text [x]", "  child"}},
        FileCase{"nonzero_flag_is_checked", "1\nA\n0\n-3\n", {"A [x]"}},
        FileCase{"nul_ends_a_text", std::string("1\nA\0B\n0\n0\n", 10), {"A"}},
        FileCase{"windows_1251_text", "1\n\xcf\xf0\xe8\xe2\xe5\xf2\n0\n0\n", {"Привет"}},
        FileCase{"utf8_text", "1\nПривет\n0\n0\n", {"Привет"}},
        FileCase{"empty_file", "", {}},
        FileCase{"zero_roots", "0\n", {}},
        FileCase{"root_count_not_a_number", "x\nA\n0\n0\n", {}},
        FileCase{"root_count_above_1024", "1025\nA\n0\n0\n", {}},
        FileCase{"root_count_negative", "-1\nA\n0\n0\n", {}},
        FileCase{"root_count_past_int", "99999999999999999999\nA\n0\n0\n", {}},
        FileCase{"child_count_above_1024", "2\nA\n5000\n0\nB\n0\n0\n", {"A"}},
        FileCase{"child_count_negative", "2\nA\n-2\n0\nB\n0\n0\n", {"A"}},
        FileCase{"flag_missing", "2\nA\n0\nB\n0\n0\n", {"A"}},
        FileCase{"fewer_roots_than_counted", "3\nA\n0\n0\nB\n1\n0\n", {"A", "B"}},
        FileCase{"fewer_children_than_counted", "1\nA\n3\n1\nB\n0\n0\n", {"A [x]", "  B"}},
        FileCase{"text_without_line_end", "1\nA", {"A"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a load says it left out: why and where it stopped, and what it kept.
struct ReportCase {
    const char* name;
    std::string bytes;
    TTreeFileReport::TStop stop;
    int line;
    // Filled only for a number out of range, without the blanks before it: "  -1" gives "-1". It
    // is kept as text because such a number may not fit an int.
    std::string badValue;
    int nodes;
};

class TreeFileReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(TreeFileReportTest, SaysWhyAndWhereReadingStopped) {
    const ReportCase& c = GetParam();
    TQorCustomTreeView tree(nullptr);
    const TTreeFileReport report = Load(tree, c.bytes);
    EXPECT_EQ(report.Stop, c.stop);
    EXPECT_EQ(report.Complete(), c.stop == TTreeFileReport::tsNone);
    EXPECT_EQ(report.StopLine, c.line);
    EXPECT_EQ(report.BadValue, c.badValue);
    EXPECT_EQ(report.Nodes, c.nodes);
    EXPECT_EQ(int(Outline(tree).size()), c.nodes) << "the report counts the nodes kept";
    EXPECT_EQ(report.CutTexts, 0);
}

// Each root is a leaf of three lines: text, 0 and 0. Roots(1500) is refused at its first line, so
// none of its nodes is made.
std::string Roots(int count) {
    std::string file = std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) file += "node " + std::to_string(i) + "\n0\n0\n";
    return file;
}

using TS = TTreeFileReport;
INSTANTIATE_TEST_SUITE_P(
    QorCustomTreeView, TreeFileReportTest,
    testing::Values(
        ReportCase{"whole_file", kExample, TS::tsNone, 0, "", 4},
        ReportCase{"1024_roots", Roots(1024), TS::tsNone, 0, "", 1024},
        ReportCase{"1500_roots", Roots(1500), TS::tsOutOfRange, 1, "1500", 0},
        ReportCase{"child_count_above_1024", "2\nA\n5000\n0\nB\n0\n0\n", TS::tsOutOfRange, 3, "5000", 1},
        ReportCase{"root_count_negative", "  -1\nA\n0\n0\n", TS::tsOutOfRange, 1, "-1", 0},
        ReportCase{"root_count_past_int", "99999999999999999999\n", TS::tsOutOfRange, 1, "99999999999999999999", 0},
        ReportCase{"root_count_not_a_number", "x\nA\n0\n0\n", TS::tsNotNumber, 1, "", 0},
        ReportCase{"flag_missing", "2\nA\n0\nB\n0\n0\n", TS::tsNotNumber, 4, "", 1},
        ReportCase{"blank_lines_count", "1\n\n\nA\n\n1\n0\n\nB\n?", TS::tsNotNumber, 10, "", 2},
        ReportCase{"crlf_lines", "1\r\nA\r\nx\r\n", TS::tsNotNumber, 3, "", 1},
        ReportCase{"cr_lines", "1\rA\r0\rx\r", TS::tsNotNumber, 4, "", 1},
        ReportCase{"fewer_roots_than_counted", "3\nA\n0\n0\nB\n1\n0\n", TS::tsEarlyEnd, 8, "", 2},
        ReportCase{"ends_inside_a_count", "1\nA\n", TS::tsEarlyEnd, 3, "", 1},
        ReportCase{"empty_file", "", TS::tsEarlyEnd, 1, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QorCustomTreeView, ALongTextKeepsItsBeginningAndTheRestOfTheFileLoads) {
    const std::string longLine(10'000'000, 'x');
    TQorCustomTreeView tree(nullptr);
    const TTreeFileReport report = Load(tree, "2\nshort\n0\n0\n" + longLine + "\n0\n1\n");
    ASSERT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree.Items(0)->Text, "short");
    EXPECT_EQ(tree.Items(1)->Text, longLine.substr(0, TQorCustomTreeView::kMaxTextLength));
    EXPECT_TRUE(tree.Items(1)->Checked) << "the numbers after the long line are read";
    EXPECT_EQ(report.Stop, TTreeFileReport::tsNone);
    EXPECT_EQ(report.CutTexts, 1);
    EXPECT_EQ(report.FirstCutLine, 5);
    EXPECT_FALSE(report.Complete());
    EXPECT_EQ(report.Nodes, 2);
}

TEST(QorCustomTreeView, ALongTextIsCutBetweenCharacters) {
    // The limit counts bytes of the line as it stands in the file. ya holds max letters and thus 2
    // * max bytes of UTF-8.
    const int max = TQorCustomTreeView::kMaxTextLength;
    std::string ya;
    for (int i = 0; i < max; ++i) ya += "я";
    struct Case {
        const char* name;
        std::string line;
        std::string kept;
    };
    // In utf8_odd the a and the whole letters fill max - 1 bytes, and the last byte within the
    // limit is the first half of a letter, so it is dropped. In cp1251 the cut comes before the
    // conversion: max bytes become max letters, which take 2 * max bytes in the tree.
    const Case cases[] = {
        // Two bytes a letter: the cut falls between two letters.
        {"utf8_even", ya, ya.substr(0, max)},
        // One byte more in front: the cut splits a letter, which goes.
        {"utf8_odd", "a" + ya, "a" + ya.substr(0, max - 2)},
        // Windows-1251, one byte a letter: max letters, converted.
        {"cp1251", std::string(max + 100, '\xff'), ya},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQorCustomTreeView tree(nullptr);
        const TTreeFileReport report = Load(tree, "1\n" + c.line + "\n0\n0\n");
        ASSERT_EQ(tree.Count(), 1);
        EXPECT_EQ(tree.Items(0)->Text, c.kept);
        EXPECT_EQ(report.CutTexts, 1);
    }
}

TEST(QorCustomTreeView, ATextOfExactlyTheLimitIsWhole) {
    const std::string line(TQorCustomTreeView::kMaxTextLength, 'x');
    TQorCustomTreeView tree(nullptr);
    const TTreeFileReport report = Load(tree, "1\n" + line + "\n0\n0\n");
    ASSERT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Items(0)->Text, line);
    EXPECT_TRUE(report.Complete());
}

TEST(QorCustomTreeView, EveryTruncationOfAFileLoadsAPrefixOfItsTree) {
    const std::string file = "2\nFruit\n2\n1\nApple\n1\n1\nSeed\n0\n0\nPear\n0\n0\nVegetables\n0\n0\n";
    TQorCustomTreeView full(nullptr);
    Load(full, file);
    const Rows whole = Outline(full);
    ASSERT_EQ(whole, (Rows{"Fruit [x]", "  Apple [x]", "    Seed", "  Pear", "Vegetables"}));
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        TQorCustomTreeView tree(nullptr);
        Load(tree, file.substr(0, cut));
        const Rows got = Outline(tree);
        ASSERT_LE(got.size(), whole.size()) << cut;
        // Every node read stands where it stands in the whole tree; the last
        // one may have lost the end of its text or its flag.
        for (std::size_t i = 0; i < got.size(); ++i) {
            const std::string bare = got[i].substr(0, got[i].find(" [x]"));
            // Calling rfind with position 0 asks whether the whole tree's line begins with this
            // one. The indent is part of both, so the depth is compared as well. A cut after four
            // bytes leaves the single root Fr, a beginning of Fruit.
            EXPECT_EQ(whole[i].rfind(bare, 0), 0u) << "cut at " << cut << ": " << got[i];
        }
    }
}

TEST(QorCustomTreeView, NestingPastTheDepthLimitStopsLoading) {
    std::string file = "1\n";
    const int depth = TQorCustomTreeView::kMaxDepth + 50;
    // Each turn writes a node with one child, so the nodes form a single chain with the leaf at
    // depth kMaxDepth + 50.
    for (int i = 0; i < depth; ++i) file += "n\n1\n0\n";
    file += "leaf\n0\n0\n";
    TQorCustomTreeView tree(nullptr);
    const TTreeFileReport report = Load(tree, file);
    EXPECT_EQ(report.Stop, TTreeFileReport::tsTooDeep);
    EXPECT_EQ(report.StopLine, 2 + 3 * (TQorCustomTreeView::kMaxDepth + 1));
    int levels = 0;
    for (const TmTreeItem* item = tree.Count() ? tree.Items(0) : nullptr; item;
         item = item->Count() ? item->Items(0) : nullptr)
        ++levels;
    EXPECT_EQ(levels, TQorCustomTreeView::kMaxDepth + 1);
}

TEST(QorCustomTreeView, NoStreamKeepsTheOldTree) {
    TQorCustomTreeView tree(nullptr);
    tree.Add("kept");
    // A null stream leaves the old tree alone, unlike an empty file, after which no nodes are
    // left.
    tree.LoadFromFILE(nullptr);
    EXPECT_EQ(Outline(tree), (Rows{"kept"}));
}

TEST(QorCustomTreeView, LoadingReadsFromTheCurrentPositionAndLeavesTheStreamOpen) {
    MemoryFile file("garbage\n" + kExample + "rest");
    std::FILE* f = file.get();
    // Nine chars hold the eight of "garbage" with its line end and the terminating zero, so the
    // stream then stands exactly at the example's first count.
    char skip[9];
    ASSERT_NE(std::fgets(skip, sizeof skip, f), nullptr);
    TQorCustomTreeView tree(nullptr);
    tree.LoadFromFILE(f);
    EXPECT_EQ(Outline(tree), kExampleOutline);
    char rest[8] = {};
    // The reader must take the last flag's line end and nothing after it; otherwise "rest" would
    // come out shortened or behind an empty line.
    ASSERT_NE(std::fgets(rest, sizeof rest, f), nullptr);
    EXPECT_STREQ(rest, "rest");
}

TEST(QorCustomTreeView, LoadedNodesStartCollapsedWithoutParentAndOnlyRootsShow) {
    ControlScene scene(200, 200, clWhite);
    auto* tree = scene.Place<TQorCustomTreeView>(0, 0, 200, 200);
    scene.Show();
    TmTreeItem* old = tree->Add("old");
    old->Expanded = true;
    Load(*tree, kExample);
    const TmTreeItem* fruit = tree->Items(0);
    EXPECT_FALSE(fruit->Expanded);
    EXPECT_FALSE(fruit->Hover);
    // The reader leaves Parent null for children as well, unlike AddChild, so a null Parent does
    // not prove that a node is a root.
    EXPECT_EQ(fruit->Items(0)->Parent, nullptr);
    // Painted at once: two rows of 16 from y = 4 fit, nothing to scroll.
    EXPECT_EQ(tree->ScrollMax(), -1);
}

// ---------------------------------------------------------------------------
// Rows and scrolling

constexpr int kRowHeight = 13;  // "B" in the default font

struct TreeScene {
    // The handler is set before the form is shown, so the first announcement is counted too.
    explicit TreeScene(int height, int width = 200) : scene(width, height, clSilver) {
        tree = scene.Place<TQorCustomTreeView>(0, 0, width, height);
        tree->OnChangeScrollMax = [this](TObject*) { ++maxChanges; };
    }
    void Show() {
        scene.Show();
        scene.Shot();
    }
    ControlScene scene;
    TQorCustomTreeView* tree;
    int maxChanges = 0;
};

TEST(QorCustomTreeViewRows, TheDefaultFontGivesRowsOf13Pixels) {
    TCanvas canvas;
    canvas.Font = TFont();
    // Rows stand 16 pixels apart, 3 more than this text height. The coordinates in the tests below
    // are written for this font, so they no longer fit when this check fails.
    ASSERT_EQ(canvas.TextHeight("B"), kRowHeight);
}

TEST(QorCustomTreeViewRows, EmptyTreePaintsOnlyTheBackgroundAndAnnouncesMinusOne) {
    TreeScene s(100);
    s.Show();
    EXPECT_EQ(s.tree->ScrollMax(), -1);
    EXPECT_EQ(s.maxChanges, 1);
    const QImage shot = s.scene.Area(*s.tree);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ASSERT_EQ(At(shot, x, y), ColorToRGB(clWindow)) << x << "," << y;
}

TEST(QorCustomTreeViewRows, ThirtyRowsIn376PixelsScrollBySix) {
    TreeScene s(376);
    for (int i = 0; i < 30; ++i) s.tree->Add("row " + std::to_string(i));
    s.Show();
    // 484 is the height of the content: 4 pixels above the first row and 30 rows of 16. That is
    // 108 pixels too many, and 108 / 16 is cut to 6.
    EXPECT_EQ(s.tree->ScrollMax(), (484 - 376) / 16);
    EXPECT_EQ(s.tree->ScrollMax(), 6);
    EXPECT_EQ(s.maxChanges, 1);
    // The same value again announces nothing.
    s.tree->SetScrollPos(2);
    EXPECT_EQ(s.maxChanges, 1);
}

TEST(QorCustomTreeViewRows, ScrollPosPastTheEndIsKeptAndANegativeOneIgnored) {
    TreeScene s(376);
    for (int i = 0; i < 30; ++i) s.tree->Add("row");
    s.Show();
    s.tree->SetScrollPos(9);
    EXPECT_EQ(s.tree->ScrollPos(), 9);
    EXPECT_EQ(s.tree->ScrollMax(), 6);
    s.tree->SetScrollPos(-1);
    EXPECT_EQ(s.tree->ScrollPos(), 9);
    // However far: every row is off the top, and the range stays what it is.
    s.tree->SetScrollPos(2147483647);
    EXPECT_EQ(s.tree->ScrollPos(), 2147483647);
    EXPECT_EQ(s.tree->ScrollMax(), 6);
    const QImage shot = s.scene.Area(*s.tree);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ASSERT_EQ(At(shot, x, y), ColorToRGB(clWindow)) << x << "," << y;
}

TEST(QorCustomTreeViewRows, WhenEverythingFitsThePaintScrollsBackToTheTop) {
    TreeScene s(376);
    for (int i = 0; i < 3; ++i) s.tree->Add("row");
    s.Show();
    // Three rows need 4 + 3 * 16 = 52 of the 376 pixels. The paint that SetScrollPos causes sets
    // the position back, so the 2 does not outlast the call.
    s.tree->SetScrollPos(2);
    EXPECT_EQ(s.tree->ScrollPos(), 0);
    EXPECT_EQ(s.tree->ScrollMax(), -1);
}

TEST(QorCustomTreeViewRows, ScrollingMovesTheRowsUpByWholeRows) {
    TreeScene s(120);
    s.tree->SetFont([] {
        TFont f;
        f.Color = clRed;
        return f;
    }());
    // Twenty rows need 324 pixels and 120 are there, so position 1 is within the range of 12 and
    // the paint does not set it back.
    for (int i = 0; i < 20; ++i) s.tree->Add("MMMM");
    s.Show();
    const QImage top = s.scene.Area(*s.tree);
    s.tree->SetScrollPos(1);
    const QImage scrolled = s.scene.Area(*s.tree);
    // Row 1 now stands where row 0 stood.
    EXPECT_EQ(scrolled.copy(0, 4, 120, 16), top.copy(0, 20, 120, 16));
}

const test::Legend kLines = {{ColorToRGB(clWindow), '.'}, {clBlack, '#'}};

TEST(QorCustomTreeViewRows, BoxesMarksAndConnectorsStandWhereTheRowGeometryPutsThem) {
    TreeScene s(60);
    // The root's expand box takes x 4 to 12 and its check box 17 to 28. The child starts 19
    // further right, at 23, and has its check box right there because it has no expand box. The
    // connector runs down from the middle of the root's box at x = 8 and turns right at y = 26.
    s.tree->SetChecks(true);
    TmTreeItem* root = s.tree->Add("Root");
    root->AddChild("Child")->Checked = true;
    root->Checked = true;
    root->Expanded = true;
    s.Show();
    // Left of the texts (which start at x = 32 and 38) only lines are drawn.
    const Rows expected = {
        "................................",
        "................................",
        "................................",
        "................................",
        ".................############...",
        "....#########....#..........#...",
        "....#.......#....#........#.#...",
        "....#.......#....#.......##.#...",
        "....#.......#....#......##..#...",
        "....#.#####.#....#.#...##...#...",
        "....#.......#....#.##.##....#...",
        "....#.......#....#..###.....#...",
        "....#.......#....#...#......#...",
        "....#########....#..........#...",
        "........#........#..........#...",
        "........#........############...",
        "........#.......................",
        "........#.......................",
        "........#.......................",
        "........#.......................",
        "........#..............#########",
        "........#..............#........",
        "........#..............#........",
        "........#..............#.......#",
        "........#..............#......##",
        "........#..............#.#...##.",
        "........#############..#.##.##..",
        ".......................#..###...",
        ".......................#...#....",
        ".......................#........",
        ".......................#........",
        ".......................#########",
        "................................",
        "................................",
    };
    EXPECT_EQ(test::Picture(s.scene.Shot().copy(0, 0, 32, 34), kLines), expected);
}

TEST(QorCustomTreeViewRows, CollapsedNodeShowsAPlusAndNoChildren) {
    TreeScene s(60);
    TmTreeItem* root = s.tree->Add("Root");
    root->AddChild("Child");
    s.Show();
    const Rows expected = {
        "....#########",  // y = 5
        "....#.......#", "....#...#...#", "....#...#...#", "....#.#####.#",
        "....#...#...#", "....#...#...#", "....#.......#", "....#########",
        ".............",
    };
    EXPECT_EQ(test::Picture(s.scene.Shot().copy(0, 5, 13, 10), kLines), expected);
    // The second row holds nothing.
    EXPECT_EQ(test::Picture(s.scene.Shot().copy(0, 20, 60, 16), kLines), Rows(16, std::string(60, '.')));
}

TEST(QorCustomTreeViewRows, LinesColorDrawsTheLinesAndColorTheBackground) {
    TreeScene s(60);
    s.tree->SetLC(clRed);
    s.tree->SetColor(clYellow);
    s.tree->Add("Root")->AddChild("Child");
    s.Show();
    const QImage shot = s.scene.Shot();
    EXPECT_EQ(At(shot, 4, 5), clRed);      // expand box corner
    EXPECT_EQ(At(shot, 5, 6), clYellow);   // inside of the box
    EXPECT_EQ(At(shot, 100, 50), clYellow);
}

// ---------------------------------------------------------------------------
// Pointer

struct PointerTree : TreeScene {
    // At the start only two rows show, Root at y = 4 and Other at y = 20, since the nodes with
    // children are collapsed. The handler captures this, so the object must stay where it was
    // built.
    PointerTree() : TreeScene(200) {
        tree->SetChecks(true);
        root = tree->Add("Root");
        child = root->AddChild("Child");
        grandchild = child->AddChild("Grand");
        other = tree->Add("Other");
        tree->OnClickItem = [this](TObject* sender, TmTreeItem* item) {
            EXPECT_EQ(sender, tree);
            clicked.push_back(item);
        };
        Show();
    }
    // Row tops: 4, 20, 36, ... ; text left of a node at indent x with
    // children: x + 28, without: x + 15.
    void Click(int x, int y) { scene.Click({x, y}); }
    TmTreeItem *root, *child, *grandchild, *other;
    std::vector<TmTreeItem*> clicked;
};

TEST(QorCustomTreeViewPointer, PressOnTheExpandBoxExpandsAndCollapses) {
    PointerTree t;
    t.Click(8, 10);
    EXPECT_TRUE(t.root->Expanded);
    EXPECT_TRUE(t.clicked.empty());
    // The child's row appeared under the root, 19 pixels further right.
    EXPECT_EQ(test::At(t.scene.Shot(), 23, 21), clBlack);
    t.Click(8, 10);
    EXPECT_FALSE(t.root->Expanded);
}

TEST(QorCustomTreeViewPointer, PressOnATextReportsThatNodeAndBesideItNothing) {
    PointerTree t;
    t.Click(4 + 28 + 2, 10);
    ASSERT_EQ(t.clicked, std::vector<TmTreeItem*>{t.root});
    TCanvas measure;
    measure.Font = t.tree->Font();
    // Other has no children, so its text starts at 4 + 15 = 19 and ends after its width in the
    // tree's own font. The two presses lie one pixel to either side of that edge.
    const int end = 4 + 15 + measure.TextWidth("Other");
    t.Click(end - 1, 26);
    t.Click(end + 1, 26);
    EXPECT_EQ(t.clicked, (std::vector<TmTreeItem*>{t.root, t.other}));
    EXPECT_FALSE(t.root->Expanded);
}

TEST(QorCustomTreeViewPointer, ACheckBoxGivesItsStateToTheSubtreeButNeverToTheParent) {
    PointerTree t;
    // The nodes are opened directly instead of by presses, so a Repaint has to lay out the new
    // rows before they are pressed.
    t.root->Expanded = t.child->Expanded = true;
    t.tree->Repaint();
    t.Click(4 + 13 + 5, 10);  // the root's check box
    EXPECT_TRUE(t.root->Checked);
    EXPECT_TRUE(t.child->Checked);
    EXPECT_TRUE(t.grandchild->Checked);
    EXPECT_FALSE(t.other->Checked);
    // The child has an expand box too, so its check box starts 13 to the right of its indent of
    // 23. The press turns true into false for it and the grandchild and leaves the root checked.
    t.Click(23 + 13 + 5, 26);  // the child's check box
    EXPECT_TRUE(t.root->Checked);
    EXPECT_FALSE(t.child->Checked);
    EXPECT_FALSE(t.grandchild->Checked);
    EXPECT_TRUE(t.clicked.empty());
}

TEST(QorCustomTreeViewPointer, PressesFollowTheScrollPosition) {
    PointerTree t;
    // Root, Other and these twenty make 22 rows and 356 pixels, so ScrollMax becomes 156 / 16 = 9.
    for (int i = 0; i < 20; ++i) t.tree->Add("more");
    t.tree->Repaint();
    ASSERT_GT(t.tree->ScrollMax(), 0);
    t.tree->SetScrollPos(1);
    t.Click(4 + 15 + 2, 10);  // the top row is now "Other"
    EXPECT_EQ(t.clicked, std::vector<TmTreeItem*>{t.other});
}

TEST(QorCustomTreeViewPointer, AHoveredTextMovesOnePixelUpAndLeftUntilAnotherMove) {
    PointerTree t;
    const QImage before = t.scene.Shot();
    t.scene.MoveTo({4 + 15 + 2, 26});
    EXPECT_TRUE(t.other->Hover);
    const QImage hovered = t.scene.Shot();
    // The text of Other stands at x = 19, y = 20. Copying from 18, 19 in the hovered shot lines
    // the moved text up with the old one.
    EXPECT_EQ(hovered.copy(18, 19, 40, 14), before.copy(19, 20, 40, 14));
    // Moving off the text but over the control clears it.
    t.scene.MoveTo({150, 150});
    EXPECT_FALSE(t.other->Hover);
    EXPECT_EQ(t.scene.Shot(), before);
}

TEST(QorCustomTreeViewPointer, ClickHandlerMayDeleteTheNodeItWasGiven) {
    PointerTree t;
    // The handler destroys the node and its subtree while the press is still being handled, so the
    // tree must not use the item after OnClickItem returns. The scene's root, child and grandchild
    // pointers dangle from then on, which is why only the outline is checked.
    t.tree->OnClickItem = [&](TObject*, TmTreeItem* item) { t.tree->Delete(item); };
    t.Click(4 + 28 + 2, 10);
    EXPECT_EQ(Outline(*t.tree), Rows{"Other"});
}

}  // namespace
}  // namespace qor
