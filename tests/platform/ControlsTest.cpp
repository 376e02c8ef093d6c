// The wrapped controls and the label: check list, memo lines, tree view, the
// line splitting they share, and the label's automatic size.

#include <gtest/gtest.h>

#include <QListWidget>
#include <functional>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CheckLst.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

namespace qor {
namespace {

using Lines = std::vector<std::string>;

// Gives a test its own form with a 300 by 200 client area. The scripted dialogs are installed
// first, before any control exists. Fixtures that override SetUp have to call this one before Add,
// which needs the form.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDialogs(std::make_unique<TScriptedDialogs>());
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(300, 200);
    }
    // The form is both the constructor argument and the parent. The tests do not delete the
    // returned pointer, so use it only while the form lives.
    template <class T>
    T* Add() {
        auto* control = new T(form.get());
        control->SetParent(form.get());
        return control;
    }
    std::unique_ptr<TForm> form;
};

// Check list -----------------------------------------------------------------

class CheckListTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        list = Add<TCheckListBox>();
        for (const char* item : {"Program files", "Shortcuts", "Registry"}) list->Add(item);
        // The handler is attached after the three items are in, so clickChecks counts from that
        // point on. It also checks that the sender is the list itself and not some inner widget.
        list->OnClickCheck = [this](TObject* sender) {
            EXPECT_EQ(sender, list);
            ++clickChecks;
        };
    }
    TCheckListBox* list = nullptr;
    int clickChecks = 0;
};

TEST_F(CheckListTest, ItemsComeUncheckedWithoutEvents) {
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Item(1), "Shortcuts");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(list->Checked(i));
    EXPECT_EQ(clickChecks, 0);
}

// SetChecked is the program's way to change a tick and stays silent in both directions;
// ToggleByUser is the path that reports. Code that fills a list from stored settings can therefore
// do so without setting off its own handler.
TEST_F(CheckListTest, ProgramChangesFireNoClickCheck) {
    list->SetChecked(1, true);
    list->SetChecked(2, true);
    list->SetChecked(2, false);
    EXPECT_FALSE(list->Checked(0));
    EXPECT_TRUE(list->Checked(1));
    EXPECT_FALSE(list->Checked(2));
    EXPECT_EQ(clickChecks, 0);
}

// One toggle flips the state and fires once, whether it sets or clears the tick: item 0 goes on,
// then off, and the count goes 1, 2. The program then ticks item 2 silently, so the next user
// toggle clears it and brings the count to 3.
TEST_F(CheckListTest, UserTogglesFireClickCheckEachTime) {
    list->ToggleByUser(0);
    EXPECT_TRUE(list->Checked(0));
    EXPECT_EQ(clickChecks, 1);
    list->ToggleByUser(0);
    EXPECT_FALSE(list->Checked(0));
    EXPECT_EQ(clickChecks, 2);
    // A program change between user toggles stays silent.
    list->SetChecked(2, true);
    EXPECT_EQ(clickChecks, 2);
    list->ToggleByUser(2);
    EXPECT_FALSE(list->Checked(2));
    EXPECT_EQ(clickChecks, 3);
}

// Sends a real key through Qt instead of calling ToggleByUser, which shows that the widget's own
// handling ends in the same event. The key acts on the current row, so the row is chosen and the
// widget focused first, and the form has to be on screen before focus can be relied on.
TEST_F(CheckListTest, SpaceOnTheCurrentItemIsAUserToggle) {
    auto* widget = static_cast<QListWidget*>(list->Widget());
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    widget->setFocus();
    widget->setCurrentRow(1);
    QTest::keyClick(widget, Qt::Key_Space);
    EXPECT_TRUE(list->Checked(1));
    EXPECT_EQ(clickChecks, 1);
}

// Clicks on wrapped controls ---------------------------------------------------

struct ClickCase {
    // Becomes the end of the test's name, so it has to be unique within the suite and made of
    // letters and digits.
    const char* name;
    // Builds the control on the given form and returns it as the common base, which lets one test
    // body serve different classes.
    std::function<TWinControl*(TForm*)> make;
};

class WrappedClickTest : public ControlsTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(WrappedClickTest, OneUserClickIsOneOnClick) {
    TWinControl* control = GetParam().make(form.get());
    // The click point (8, 12) is relative to the control, so with these bounds it falls halfway
    // down its 24 pixels and close to the left edge.
    control->SetBounds(10, 10, 120, 24);
    int clicks = 0;
    control->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    // Mouse events are sent once the window is really exposed; a failure here ends the test before
    // a click could give a misleading count.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    QTest::mouseClick(control->Widget(), Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(clicks, 1);
    // A right click must not count, so the total stays at the 1 left by the left click.
    QTest::mouseClick(control->Widget(), Qt::RightButton, {}, QPoint(8, 12));
    EXPECT_EQ(clicks, 1);
}

// All instantiations share one signature, so Make<TButton> and its siblings can be stored directly
// in ClickCase::make.
template <class T>
TWinControl* Make(TForm* form) {
    auto* control = new T(form);
    control->SetParent(form);
    control->SetCaption("Go");
    return control;
}

// The lambda names the cases after their control, giving for example
// OneUserClickIsOneOnClick/Button in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Controls, WrappedClickTest,
                         ::testing::Values(ClickCase{"Button", Make<TButton>}, ClickCase{"CheckBox", Make<TCheckBox>},
                                           ClickCase{"Edit", Make<TEdit>}),
                         [](const auto& info) { return std::string(info.param.name); });

// A check box differs here from the check list: SetChecked from the program does fire OnClick, but
// on a real change of state. The first call goes from off to on and counts 1; the repeat finds the
// box already on and leaves the count alone. A handler that calls SetChecked with the current
// value thus causes no further click.
TEST_F(ControlsTest, CheckBoxChangedByTheProgramClicksAsTheUserWould) {
    auto* box = Add<TCheckBox>();
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);
    box->SetChecked(true);  // no change, no click
    EXPECT_EQ(clicks, 1);
}

// Memo lines -------------------------------------------------------------------

QString Shown(TMemo* memo) { return static_cast<QPlainTextEdit*>(memo->Widget())->toPlainText(); }

class MemoTest : public ControlsTest, public ::testing::WithParamInterface<Lines> {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        memo = Add<TMemo>();
    }
    TMemo* memo = nullptr;
};

// Holds three views of the same lines together: the indexed lines, the joined text and what the
// widget displays. The joined text ends every line with CR LF, while the widget puts a bare LF
// between lines and none after the last. For {"one", ""} the text is "one\r\n\r\n" and the widget
// shows "one\n".
TEST_P(MemoTest, AddedLinesAreCountedShownAndJoinedWithCrLf) {
    const Lines& lines = GetParam();
    for (const auto& line : lines) memo->Lines().Add(line);
    // Lines{} and Lines{""} leave the widget with the same empty text, yet the counts must be 0
    // and 1. The count can therefore not be worked out from the displayed text alone. This is an
    // ASSERT because the loop below indexes up to that count.
    ASSERT_EQ(memo->Lines().Count(), int(lines.size()));
    std::string text;
    QStringList shown;
    for (int i = 0; i < int(lines.size()); ++i) {
        EXPECT_EQ(memo->Lines()[i], lines[std::size_t(i)]) << i;
        text += lines[std::size_t(i)] + "\r\n";
        shown << QString::fromStdString(lines[std::size_t(i)]);
    }
    EXPECT_EQ(memo->Lines().Text(), text);
    EXPECT_EQ(Shown(memo), shown.join('\n'));

    // Clearing has to reset the lines and the widget together. The second round of adding shows
    // that nothing is left over, such as a stray break before the first new line.
    memo->Lines().Clear();
    EXPECT_EQ(memo->Lines().Count(), 0);
    EXPECT_EQ(memo->Lines().Text(), "");
    EXPECT_EQ(Shown(memo), "");

    // And again after the clear, the same.
    for (const auto& line : lines) memo->Lines().Add(line);
    EXPECT_EQ(memo->Lines().Count(), int(lines.size()));
    EXPECT_EQ(memo->Lines().Text(), text);
    EXPECT_EQ(Shown(memo), shown.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Contents, MemoTest,
                         ::testing::Values(Lines{}, Lines{"one"}, Lines{""}, Lines{"", ""}, Lines{"", "two"},
                                           Lines{"one", ""}, Lines{"one", "", "three"},
                                           Lines{"C:\\Program Files\\Qor", "  indented  ", "tab\there"}));

// Append adds a batch and then keeps the last lines up to a limit. With {"a", "b"}, {"c"} and a
// limit of 2, the three lines lose "a". The limit can cut into the batch as well: {"a", "b"} plus
// {"c", "d", "e"} with 2 leaves {"d", "e"}. Empty lines count like any other.
TEST_F(ControlsTest, AppendKeepsTheLastLinesAskedFor) {
    struct Case {
        Lines before, appended;
        // The most lines to keep after appending; 0 means no limit, and a limit above the total
        // drops nothing.
        int keep;
        Lines after;
    };
    const Case cases[] = {
        {{}, {"a", "b"}, 0, {"a", "b"}},
        {{"a"}, {"b", "c"}, 0, {"a", "b", "c"}},
        {{"a", "b"}, {"c"}, 2, {"b", "c"}},
        {{"a", "b", "c"}, {"d"}, 3, {"b", "c", "d"}},
        {{"a", "b"}, {"c", "d", "e"}, 2, {"d", "e"}},
        {{"a", ""}, {"", "b"}, 3, {"", "", "b"}},
        {{""}, {"x"}, 5, {"", "x"}},
        {{"a"}, {}, 1, {"a"}},
    };
    for (const Case& c : cases) {
        // A new memo for every case keeps lines from an earlier case out of the next; the old ones
        // stay on the form until it goes.
        auto* memo = Add<TMemo>();
        for (const auto& line : c.before) memo->Lines().Add(line);
        memo->Lines().Append(c.appended, c.keep);
        Lines kept;
        QStringList shown;
        for (int i = 0; i < memo->Lines().Count(); ++i) {
            kept.push_back(memo->Lines()[i]);
            shown << QString::fromStdString(memo->Lines()[i]);
        }
        EXPECT_EQ(kept, c.after);
        EXPECT_EQ(Shown(memo), shown.join('\n')) << "the widget shows the same lines";
    }
}

// The keys go to the Qt widget, so the memo must take its lines from there and not from what Add
// was given. Typing "ta" completes "be" to "beta", Return starts a third line and "gamma" fills
// it. The joined text still ends with CR LF although the user typed no final break.
TEST_F(ControlsTest, UserTypingIsReadBackIntoTheLines) {
    auto* memo = Add<TMemo>();
    memo->Lines().Add("alpha");
    memo->Lines().Add("be");
    auto* edit = static_cast<QPlainTextEdit*>(memo->Widget());
    // Without this the typed text would go wherever the cursor happened to be after the two Add
    // calls.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "ta");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "gamma");
    EXPECT_EQ(memo->Lines().Count(), 3);
    EXPECT_EQ(memo->Lines().Text(), "alpha\r\nbeta\r\ngamma\r\n");
}

// An empty widget the user has cleared means no lines at all, whereas Add("") on an empty memo
// gives one empty line. Both look the same on screen, so a change to how lines are read back has
// to keep the two apart.
TEST_F(ControlsTest, MemoTheUserEmptiedHasNoLines) {
    auto* memo = Add<TMemo>();
    memo->Lines().Add("alpha");
    auto* edit = static_cast<QPlainTextEdit*>(memo->Widget());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Makes sure the deletion itself worked; otherwise the counts below would say nothing about an
    // empty widget.
    ASSERT_EQ(edit->toPlainText(), "");
    EXPECT_EQ(memo->Lines().Count(), 0);
    EXPECT_EQ(memo->Lines().Text(), "");
}

// Line splitting ---------------------------------------------------------------

struct SplitCase {
    const char* name;
    std::string text;
    Lines lines;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

// CR LF and LF CR are taken as one break, and a lone CR or LF also counts as one; the same
// character twice is two breaks. Pairs are formed from the left: in "one\n\r\ntwo" LF CR ends
// "one" and the remaining LF ends an empty line, giving {"one", "", "two"}. A break ends a line
// rather than starting one, so a trailing break adds nothing.
TEST_P(SplitLinesTest, EachBreakEndsOneLine) { EXPECT_EQ(SplitLines(GetParam().text), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitLinesTest,
    ::testing::Values(SplitCase{"NoBreak", "one", {"one"}},
                      SplitCase{"CrLf", "one\r\ntwo", {"one", "two"}},
                      SplitCase{"LfCr", "one\n\rtwo", {"one", "two"}},
                      SplitCase{"Lf", "one\ntwo", {"one", "two"}},
                      SplitCase{"Cr", "one\rtwo", {"one", "two"}},
                      SplitCase{"TrailingBreakAddsNoLine", "one\r\n", {"one"}},
                      SplitCase{"CrLfCrLfIsTwoBreaks", "one\r\n\r\ntwo", {"one", "", "two"}},
                      SplitCase{"LfLfIsTwoBreaks", "one\n\ntwo", {"one", "", "two"}},
                      SplitCase{"CrCrIsTwoBreaks", "one\r\rtwo", {"one", "", "two"}},
                      SplitCase{"CrLfThenCr", "one\r\n\rtwo", {"one", "", "two"}},
                      SplitCase{"LfCrThenLf", "one\n\r\ntwo", {"one", "", "two"}},
                      SplitCase{"MixedBreaks", "a\rb\nc\r\nd\n\re", {"a", "b", "c", "d", "e"}},
                      SplitCase{"LeadingBreak", "\ntwo", {"", "two"}},
                      SplitCase{"OnlyBreaks", "\r\n\r\n", {"", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Tree view ---------------------------------------------------------------------

std::vector<std::string> Texts(const std::vector<TTreeNode*>& nodes) {
    std::vector<std::string> texts;
    for (const TTreeNode* node : nodes) texts.push_back(node->Text());
    return texts;
}

// The nodes are added in a different order from the one they are listed in. "readme.txt" comes
// last, after "Extras", but belongs to "docs", so AllNodes must walk depth first, parent before
// children, and place it ahead of "Extras".
TEST_F(ControlsTest, TreeViewAddChildBuildsTheHierarchyInOrder) {
    auto* tree = Add<TTreeView>();
    TTreeNode* program = tree->AddChild(nullptr, "Program");
    TTreeNode* bin = tree->AddChild(program, "bin");
    TTreeNode* docs = tree->AddChild(program, "docs");
    TTreeNode* tool = tree->AddChild(bin, "tool.exe");
    TTreeNode* extras = tree->AddChild(nullptr, "Extras");
    TTreeNode* readme = tree->AddChild(docs, "readme.txt");

    ASSERT_EQ(tree->TopCount(), 2);
    EXPECT_EQ(tree->TopItem(0), program);
    EXPECT_EQ(tree->TopItem(1), extras);
    ASSERT_EQ(program->Count(), 2);
    EXPECT_EQ(program->Item(0), bin);
    EXPECT_EQ(program->Item(1), docs);
    EXPECT_EQ(bin->Item(0), tool);
    EXPECT_EQ(docs->Item(0), readme);
    EXPECT_EQ(extras->Count(), 0);
    EXPECT_EQ(program->Parent(), nullptr);
    EXPECT_EQ(tool->Parent(), bin);
    EXPECT_EQ(readme->Parent(), docs);
    EXPECT_EQ(Texts(tree->AllNodes()),
              (std::vector<std::string>{"Program", "bin", "tool.exe", "docs", "readme.txt", "Extras"}));

    // The widget shows the same tree.
    auto* widget = static_cast<QTreeWidget*>(tree->Widget());
    ASSERT_EQ(widget->topLevelItemCount(), 2);
    // Item() without an index is the node's own QTreeWidgetItem; Item(i) used above is its i-th
    // child node.
    EXPECT_EQ(widget->topLevelItem(0), program->Item());
    EXPECT_EQ(widget->topLevelItem(1), extras->Item());
    ASSERT_EQ(program->Item()->childCount(), 2);
    EXPECT_EQ(program->Item()->child(1), docs->Item());
    EXPECT_EQ(docs->Item()->child(0)->text(0), "readme.txt");
}

// Adding nodes selects nothing, and SetSelected(nullptr) clears a selection. Selected has to
// follow the widget's current item, because a user's choice arrives there without passing through
// SetSelected.
TEST_F(ControlsTest, TreeViewSelection) {
    auto* tree = Add<TTreeView>();
    TTreeNode* root = tree->AddChild(nullptr, "Root");
    TTreeNode* leaf = tree->AddChild(root, "Leaf");
    EXPECT_EQ(tree->Selected(), nullptr);
    tree->SetSelected(leaf);
    EXPECT_EQ(tree->Selected(), leaf);
    tree->SetSelected(root);
    EXPECT_EQ(tree->Selected(), root);
    tree->SetSelected(nullptr);
    EXPECT_EQ(tree->Selected(), nullptr);
    // A choice made in the widget is the view's selection too.
    static_cast<QTreeWidget*>(tree->Widget())->setCurrentItem(leaf->Item());
    EXPECT_EQ(tree->Selected(), leaf);
    // Runs while leaf is still selected, so Selected must fall back to nullptr and not return a
    // node that has left the tree.
    tree->Clear();
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(tree->TopCount(), 0);
}

// Label --------------------------------------------------------------------------

class LabelTest : public ControlsTest {
protected:
    // The tests below rely on a new label sizing itself: none of them turns that on, and the last
    // one turns it off.
    void SetUp() override {
        ControlsTest::SetUp();
        label = Add<TLabel>();
    }
    TLabel* label = nullptr;
};

// A longer caption on one line widens the label but leaves its height; a line break doubles the
// height. Going back to "Go" must give exactly the first rectangle, so the size depends on the
// current caption and not on earlier ones.
TEST_F(LabelTest, AutoSizeGrowsWithTheCaption) {
    label->SetCaption("Go");
    const TRect shortOne = label->BoundsRect();
    label->SetCaption("Go further");
    const TRect longOne = label->BoundsRect();
    EXPECT_GT(shortOne.Width(), 0);
    EXPECT_GT(longOne.Width(), shortOne.Width());
    EXPECT_EQ(longOne.Height(), shortOne.Height());
    label->SetCaption("Go\nfurther");
    EXPECT_EQ(label->Height(), 2 * shortOne.Height());
    label->SetCaption("Go");
    EXPECT_EQ(label->BoundsRect(), shortOne);
}

TEST_F(LabelTest, AutoSizeGrowsWithTheFont) {
    label->SetCaption("Size");
    const TRect small = label->BoundsRect();
    // A copy is changed and handed back, since it is SetFont that makes the label measure itself
    // again.
    TFont big = label->Font();
    big.Height = -24;
    label->SetFont(big);
    EXPECT_GT(label->Width(), small.Width());
    EXPECT_GT(label->Height(), small.Height());
}

// The label is given no font of its own here; a change on the form has to reach it and resize it
// without a call on the label.
TEST_F(LabelTest, AutoSizeFollowsTheParentsFont) {
    label->SetCaption("Size");
    const TRect small = label->BoundsRect();
    TFont big = form->Font();
    big.Height = -24;
    form->SetFont(big);
    EXPECT_GT(label->Height(), small.Height());
}

TEST_F(LabelTest, EmptyCaptionKeepsOneLinesHeight) {
    label->SetCaption("Text");
    const int lineHeight = label->Height();
    label->SetCaption("");
    EXPECT_EQ(label->Height(), lineHeight);
    EXPECT_GT(label->Width(), 0);
    EXPECT_LT(label->Width(), lineHeight);  // about a blank's width
}

// Counts exact colours inside the label's box. White plus black must fill the whole area, so the
// text has to be drawn without blended edge pixels. Turning transparency on swaps every white
// pixel for the form's blue and leaves the number of black ones unchanged.
TEST_F(LabelTest, OpaqueLabelFillsItsBoxATransparentOneLetsTheParentShow) {
    form->SetColor(clBlue);
    label->SetColor(clWhite);
    label->SetCaption("Ab");
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    // Takes a new picture of the form on every call, so it sees changes made in between. Label
    // coordinates index the image directly, which requires one image pixel per form unit.
    auto count = [&](TColor color) {
        const QImage shot = form->Widget()->grab().toImage();
        int n = 0;
        for (int y = label->Top(); y < label->Top() + label->Height(); ++y)
            for (int x = label->Left(); x < label->Left() + label->Width(); ++x)
                n += PixelToColor(shot.pixel(x, y)) == color;
        return n;
    };
    const int area = label->Width() * label->Height();
    const int text = count(clBlack);
    EXPECT_GT(text, 0);
    EXPECT_EQ(count(clWhite), area - text);
    label->SetTransparent(true);
    EXPECT_EQ(count(clBlack), text);
    EXPECT_EQ(count(clBlue), area - text);
}

// Automatic size is switched off before the bounds are set; a caption too long for 40 pixels must
// then leave position and size alone.
TEST_F(LabelTest, WithoutAutoSizeTheBoundsStay) {
    label->SetAutoSize(false);
    label->SetBounds(5, 6, 40, 30);
    label->SetCaption("A much longer caption than forty pixels");
    EXPECT_EQ(label->BoundsRect(), Bounds(5, 6, 40, 30));
}

}  // namespace
}  // namespace qor
