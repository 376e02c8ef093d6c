// The host layer: mouse routing to windowless children, the back buffer and
// its two ways of painting, and the placement of aligned and anchored children.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/HostWidget.h"
#include "tests/support/Pixels.h"

namespace qor {
namespace {

using Log = std::vector<std::string>;

// The default branch stands for the middle button, the remaining one these tests press.
const char* ButtonName(TMouseButton button) {
    switch (button) {
        case mbLeft: return "L";
        case mbRight: return "R";
        default: return "M";
    }
}

// A control of any kind that writes every mouse hook and pointer notification
// it gets into a shared log, as "<name> <what> [button] [x,y]".
template <class Base>
class Logged : public Base {
public:
    // The log is held by reference and shared by several controls, which puts their entries in one
    // order. It has to outlive them all.
    Logged(TComponent* owner, std::string name, Log& log) : Base(owner), name_(std::move(name)), log_(log) {}

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        // Noted before the base class runs, so anything the base call sets off is logged after its
        // cause. The coordinates are the control's own.
        Note("down " + std::string(ButtonName(button)) + " " + At(x, y));
        Base::MouseDown(button, shift, x, y);
    }
    void MouseMove(TShiftState shift, int x, int y) override {
        Note("move " + At(x, y));
        Base::MouseMove(shift, x, y);
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
        Note("up " + std::string(ButtonName(button)) + " " + At(x, y));
        Base::MouseUp(button, shift, x, y);
    }
    void Click() override {
        Note("click");
        Base::Click();
    }
    // Entering and leaving arrive as messages, so they are picked out here. The message still goes
    // on to the base class, which the control's own handling depends on.
    void Dispatch(TMessage& message) override {
        if (message.Msg == CM_MOUSEENTER) Note("enter");
        if (message.Msg == CM_MOUSELEAVE) Note("leave");
        Base::Dispatch(message);
    }

private:
    static std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    void Note(const std::string& what) { log_.push_back(name_ + " " + what); }

    std::string name_;
    Log& log_;
};

using Probe = Logged<TGraphicControl>;
using ProbeForm = Logged<TForm>;

// Entries of the log whose text contains any of the words.
Log Only(const Log& log, std::initializer_list<const char*> words) {
    // Words are matched anywhere in an entry, the control's name included, so "B " selects what B
    // logged.
    Log kept;
    for (const auto& entry : log)
        for (const char* word : words)
            if (entry.find(word) != std::string::npos) {
                kept.push_back(entry);
                // An entry that contains two of the words is kept once.
                break;
            }
    return kept;
}

// A shown form, 200x150, with two overlapping windowless children:
//   A at (10,10)-(70,50), B at (40,30)-(100,70), B created last so on top.
// Points: kOnlyA (15,15), kBoth (50,35), kOnlyB (90,60), kBare (150,120).
class HostMouseTest : public ::testing::Test {
protected:
    // The bounds exclude right and bottom. (50,35) is inside A, 10 to 70 across, and inside B,
    // which starts at 40; (15,15) and (90,60) each lie in one child.
    static constexpr QPoint kOnlyA{15, 15};
    static constexpr QPoint kBoth{50, 35};
    static constexpr QPoint kOnlyB{90, 60};
    static constexpr QPoint kBare{150, 120};

    void SetUp() override {
        SetDialogs(std::make_unique<TScriptedDialogs>());
        // The form logs too, as "F", so a test can tell an event that went to the form from one
        // that was lost.
        form = std::make_unique<ProbeForm>(nullptr, "F", log);
        form->SetClientSize(200, 150);
        a = Add("A", Bounds(10, 10, 60, 40));
        b = Add("B", Bounds(40, 30, 60, 40));
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
        // This makes the form the control under the pointer, which is why the first move onto a
        // child logs "F leave". The log is emptied afterwards so these entries don't count.
        Move(kBare);  // every test starts with the pointer on the bare form
        log.clear();
    }

    Probe* Add(const std::string& name, const TRect& r) {
        auto* probe = new Probe(form.get(), name, log);
        probe->SetParent(form.get());
        probe->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        return probe;
    }

    // Real Qt mouse events, straight to the form's window.
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        // Qt wants the local and the global position, the button that changed and the set of
        // buttons down after the change. A move changes none, so it passes NoButton and the held
        // set.
        QMouseEvent event(type, p, form->Widget()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(form->Widget(), &event);
    }
    void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        // Updated before sending, because Qt's button set for a press already includes the new
        // button.
        held_ |= button;
        Send(QEvent::MouseButtonPress, p, button, held_);
    }
    void Move(QPoint p) { Send(QEvent::MouseMove, p, Qt::NoButton, held_); }
    void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        // Likewise taken out first: the set sent with a release no longer holds the released
        // button.
        held_ &= ~Qt::MouseButtons(button);
        Send(QEvent::MouseButtonRelease, p, button, held_);
    }

    Log log;  // before the form: the form's children write to it while it goes
    std::unique_ptr<ProbeForm> form;
    // Owned by the form. A test that deletes one sets the pointer to null, and the form no longer
    // destroys it.
    Probe* a = nullptr;
    Probe* b = nullptr;

private:
    // The buttons pressed so far, carried from one event to the next so that a move during a drag
    // says a button is down.
    Qt::MouseButtons held_;
};

struct PressCase {
    const char* name;
    QPoint at;
    bool aEnabled, bEnabled, bVisible;
    const char* expected;  // the one "down" entry of the log
};

class HostPressTest : public HostMouseTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(HostPressTest, PressGoesToTopmostEnabledVisibleControlInItsOwnCoordinates) {
    const PressCase& c = GetParam();
    a->SetEnabled(c.aEnabled);
    b->SetEnabled(c.bEnabled);
    b->SetVisible(c.bVisible);
    Press(c.at);
    // Compares the complete list, so a second control that also saw the press would fail the row.
    EXPECT_EQ(Only(log, {"down"}), Log{c.expected});
}

// Coordinates are those of the control that is hit: (50,35) is 50-40, 35-30 = 10,5 in B and 40,25
// in A. A disabled or hidden child is passed over and the search goes on beneath it, down to the
// form. The lambda turns the case's name into the test's name, so it may hold letters, digits and
// underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Routing, HostPressTest,
    ::testing::Values(PressCase{"OnlyA", {15, 15}, true, true, true, "A down L 5,5"},
                      PressCase{"OverlapGoesToLastCreated", {50, 35}, true, true, true, "B down L 10,5"},
                      PressCase{"OnlyB", {90, 60}, true, true, true, "B down L 50,30"},
                      PressCase{"BareArea", {150, 120}, true, true, true, "F down L 150,120"},
                      PressCase{"DisabledTopPassesToChildBeneath", {50, 35}, true, false, true, "A down L 40,25"},
                      PressCase{"DisabledPassesToHost", {90, 60}, true, false, true, "F down L 90,60"},
                      PressCase{"BothDisabledPassToHost", {50, 35}, false, false, true, "F down L 50,35"},
                      PressCase{"InvisibleTopIsSkipped", {50, 35}, true, true, false, "A down L 40,25"},
                      PressCase{"InvisibleAloneIsSkipped", {90, 60}, true, true, false, "F down L 90,60"}),
    [](const auto& info) { return std::string(info.param.name); });

// The press ties the pointer to A. (90,60) is then reported as 80,50 in A's coordinates although
// it lies over B, and the release on the bare form gives no click. The next move goes to B as
// 50,30.
TEST_F(HostMouseTest, CaptureKeepsMovesAndReleaseOnThePressedControl) {
    Press(kOnlyA);
    Move(kOnlyB);  // over B, outside A
    Move(kBare);
    Release(kBare);
    Move(kOnlyB);  // after the release the pointer is free again
    EXPECT_EQ(Only(log, {"down", "move", "up", "click"}),
              (Log{"A down L 5,5", "A move 80,50", "A move 140,110", "A up L 140,110", "B move 50,30"}));
}

TEST_F(HostMouseTest, InvisibleChildGetsNothing) {
    b->Hide();
    // The pointer visits B's area alone and the overlap, before and after other spots, to catch
    // any enter, move or leave B might get.
    for (QPoint p : {kOnlyA, kBoth, kOnlyB, kBare, kBoth}) Move(p);
    Press(kOnlyB);
    Release(kOnlyB);
    Press(kBoth);
    Release(kBoth);
    EXPECT_EQ(Only(log, {"B "}), Log{});
    // With B hidden, (90,60) belongs to the form and (50,35) to A.
    EXPECT_EQ(Only(log, {"click"}), (Log{"F click", "A click"}));
}

struct ClickCase {
    const char* name;
    Qt::MouseButton button;
    QPoint press, release;
    Log expected;  // presses, releases and clicks, in order
};

class HostClickTest : public HostMouseTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(HostClickTest, ClickComesOnLeftReleaseOverThePressedControlBeforeMouseUp) {
    const ClickCase& c = GetParam();
    Press(c.press, c.button);
    // The pointer travels to the release point first, as a real one would, so the release is never
    // the first event at its place.
    Move(c.release);
    Release(c.release, c.button);
    EXPECT_EQ(Only(log, {"down", "up", "click"}), c.expected);
}

// A click needs the left button and a release within the pressed control's rectangle, whatever
// covers it there. Captured coordinates may turn negative: (15,15) is -25,-15 for B. Where there
// is a click, it comes between the press and the release.
INSTANTIATE_TEST_SUITE_P(
    Clicks, HostClickTest,
    ::testing::Values(
        ClickCase{"LeftInside", Qt::LeftButton, {15, 15}, {20, 18}, {"A down L 5,5", "A click", "A up L 10,8"}},
        // Still over A's own rectangle, though B covers that spot.
        ClickCase{"LeftInsideUnderOverlap", Qt::LeftButton, {15, 15}, {50, 35}, {"A down L 5,5", "A click", "A up L 40,25"}},
        ClickCase{"LeftReleasedOutside", Qt::LeftButton, {15, 15}, {150, 120}, {"A down L 5,5", "A up L 140,110"}},
        ClickCase{"LeftReleasedOnAnotherControl", Qt::LeftButton, {90, 60}, {15, 15}, {"B down L 50,30", "B up L -25,-15"}},
        ClickCase{"RightGivesNoClick", Qt::RightButton, {15, 15}, {15, 15}, {"A down R 5,5", "A up R 5,5"}},
        ClickCase{"MiddleGivesNoClick", Qt::MiddleButton, {15, 15}, {15, 15}, {"A down M 5,5", "A up M 5,5"}},
        ClickCase{"LeftOnHost", Qt::LeftButton, {150, 120}, {160, 130}, {"F down L 150,120", "F click", "F up L 160,130"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The right press at (90,60) lies over B but goes to A, as 80,50, since A holds the capture. The
// right release doesn't end it, so the left release still reaches A and clicks.
TEST_F(HostMouseTest, RightPressDuringLeftDragDoesNotStealTheCaptureOrTheClick) {
    Press(kOnlyA);
    Press(kOnlyB, Qt::RightButton);
    Release(kOnlyB, Qt::RightButton);
    Release(kOnlyA);
    EXPECT_EQ(Only(log, {"down", "up", "click"}),
              (Log{"A down L 5,5", "A down R 80,50", "A up R 80,50", "A click", "A up L 5,5"}));
}

// The form counts as a control too: it is left when a child is entered and entered again on bare
// ground. At the overlap B is entered directly from A, as the topmost child there.
TEST_F(HostMouseTest, LeaveComesBeforeEnterAsThePointerCrossesChildren) {
    for (QPoint p : {kOnlyA, kBoth, kOnlyB, kBare, kOnlyA}) Move(p);
    EXPECT_EQ(Only(log, {"enter", "leave"}),
              (Log{"F leave", "A enter", "A leave", "B enter", "B leave", "F enter", "F leave", "A enter"}));
}

// Unlike a press, entering does not skip a disabled child: at (50,35) B is entered although A is
// enabled beneath it.
TEST_F(HostMouseTest, DisabledChildStillGetsEnterAndLeave) {
    b->SetEnabled(false);
    for (QPoint p : {kOnlyA, kBoth, kBare}) Move(p);
    EXPECT_EQ(Only(log, {"enter", "leave"}),
              (Log{"F leave", "A enter", "A leave", "B enter", "B leave", "F enter"}));
}

TEST_F(HostMouseTest, EnterAndLeaveFollowThePointerWhileAButtonIsHeld) {
    Move(kOnlyA);
    Press(kOnlyA);
    // The enter that brought the pointer to A is dropped; from here on the drag alone is logged.
    log.clear();
    Move(kBare);   // dragged out of the pressed control
    Move(kOnlyA);  // and back in
    Move(kOnlyB);  // over a neighbour: it is entered, the capture stays
    // The two trackings end apart: B was the last one entered, yet the release goes to A, as
    // 80,50.
    Release(kOnlyB);
    EXPECT_EQ(Only(log, {"enter", "leave", "up"}),
              (Log{"A leave", "F enter", "F leave", "A enter", "A leave", "B enter", "A up L 80,50"}));
}

TEST_F(HostMouseTest, PointerTakesTheShapeTheControlUnderItAsksFor) {
    b->SetCursor(crHandPoint);
    Move(kOnlyB);
    EXPECT_EQ(form->Widget()->cursor().shape(), Qt::PointingHandCursor);
    // A set no cursor, so moving over it must bring the arrow back and not keep B's hand.
    Move(kOnlyA);
    EXPECT_EQ(form->Widget()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(HostMouseTest, PointerLeavingTheWindowLeavesTheChildUnderIt) {
    Move(kBoth);
    log.clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->Widget(), &leave);
    // No "F enter" follows, because the pointer has left the form as well.
    EXPECT_EQ(Only(log, {"enter", "leave"}), Log{"B leave"});
    EXPECT_EQ(MouseControl(), nullptr);
}

TEST_F(HostMouseTest, DraggingBeyondTheWindowEntersNothing) {
    Move(kOnlyA);
    Press(kOnlyA);
    log.clear();
    // Captured moves go on outside the window, in A's coordinates: 250-10 and 200-10. Nothing lies
    // under the pointer there, so A is left, no control is entered and MouseControl gives null.
    Move({250, 200});  // past the form's right and bottom edges
    EXPECT_EQ(Only(log, {"enter", "leave", "move"}), (Log{"A move 240,190", "A leave"}));
    EXPECT_EQ(MouseControl(), nullptr);
    Release({250, 200});
}

TEST_F(HostMouseTest, ControlGoneWhilePressedGetsNoRelease) {
    Press(kOnlyA);
    // Deleting the control in mid-press has to drop the capture, or the release would go to a dead
    // object. The form gets the release in its own coordinates but no click, since the press was
    // not its own.
    delete a;
    a = nullptr;
    Release(kOnlyA);
    EXPECT_EQ(Only(log, {"up", "click"}), Log{"F up L 15,15"});
}

TEST_F(HostMouseTest, ControlDestroyedUnderThePointerGetsNoLeave) {
    int leaves = 0;
    // Counts through the handler and not the log, because the handler is what could run while the
    // control is going away.
    a->OnMouseLeave = [&](TObject*) { ++leaves; };
    Move(kOnlyA);
    ASSERT_EQ(MouseControl(), a);
    delete a;
    a = nullptr;
    EXPECT_EQ(leaves, 0) << "its handlers may reach what is being destroyed with it";
    // The record of the control under the pointer must be cleared as well, or it would dangle.
    EXPECT_EQ(MouseControl(), nullptr);
}

// Painting ----------------------------------------------------------------

// Fills an area of its own coordinates (which may reach past its bounds).
class Swatch : public TGraphicControl {
public:
    // The parent is the owner as well, so the form or panel deletes the swatch.
    Swatch(TWinControl* parent, TRect bounds, TColor color) : TGraphicControl(parent), color(color) {
        SetParent(parent);
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        // Read after SetBounds, so that by default the whole control is filled.
        area = ClientRect();
    }
    void Paint() override {
        ++paints;
        Canvas().Brush.Color = color;
        Canvas().FillRect(area);
    }
    TColor color;
    TRect area;
    // Counts the calls of Paint, which tells a repaint that has happened from one that is merely
    // due.
    int paints = 0;
};

// Names each colour by a letter, so that a picture can be compared as one string per row.
const test::Legend kLegend = {{clWhite, '.'}, {clRed, 'r'}, {clBlue, 'b'}, {clLime, 'g'}, {clBlack, 'k'}};

class HostPaintTest : public ::testing::Test {
protected:
    // Leaves the form hidden, so each test can add its children before the first paint.
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetColor(clWhite);
        form->SetClientSize(10, 4);
    }
    void ShowForm() {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
        QApplication::processEvents();
    }
    std::vector<std::string> Screen() { return test::Picture(form->Widget()->grab().toImage(), kLegend); }

    std::unique_ptr<TForm> form;
};

TEST_F(HostPaintTest, InvalidateRedrawsTheAreaFromTheBackgroundUp) {
    auto* swatch = new Swatch(form.get(), Bounds(2, 1, 6, 2), clRed);
    ShowForm();
    ASSERT_EQ(Screen(), (std::vector<std::string>{"..........", "..rrrrrr..", "..rrrrrr..", ".........."}));
    swatch->color = clBlue;
    swatch->area = Bounds(0, 0, 3, 2);  // only the left half now
    // Invalidate has the background drawn again before the control. The swatch spans columns 2 to
    // 7; the new area covers 2 to 4, and 5 to 7 turn white instead of staying red.
    swatch->Invalidate();
    EXPECT_EQ(Screen(), (std::vector<std::string>{"..........", "..bbb.....", "..bbb.....", ".........."}));
}

TEST_F(HostPaintTest, RepaintDrawsAtOnceOverWhatIsThere) {
    auto* swatch = new Swatch(form.get(), Bounds(2, 1, 6, 2), clRed);
    ShowForm();
    ASSERT_EQ(Screen(), (std::vector<std::string>{"..........", "..rrrrrr..", "..rrrrrr..", ".........."}));
    swatch->color = clBlue;
    swatch->area = Bounds(0, 0, 3, 2);
    // Taken after the grab above, which may paint as well, so that the difference counts Repaint
    // alone.
    const int before = swatch->paints;
    swatch->Repaint();
    EXPECT_EQ(swatch->paints, before + 1);  // at once, not at the next paint
    // The background is not cleared first: columns 5 to 7 keep the red of the earlier paint, where
    // Invalidate would have left white.
    EXPECT_EQ(Screen(), (std::vector<std::string>{"..........", "..bbbrrr..", "..bbbrrr..", ".........."}));
}

TEST_F(HostPaintTest, LaterChildrenPaintOverEarlierOnesAndInvisibleOnesNotAtAll) {
    new Swatch(form.get(), Bounds(0, 0, 5, 3), clRed);
    new Swatch(form.get(), Bounds(3, 1, 5, 3), clBlue);
    // Created last and nearly as wide as the form, so it would cover both others if it were
    // painted.
    auto* hidden = new Swatch(form.get(), Bounds(1, 0, 8, 4), clLime);
    hidden->Hide();
    ShowForm();
    EXPECT_EQ(Screen(), (std::vector<std::string>{"rrrrr.....", "rrrbbbbb..", "rrrbbbbb..", "...bbbbb.."}));
    EXPECT_EQ(hidden->paints, 0);
}

TEST_F(HostPaintTest, ChildrenAreClippedToTheirBounds) {
    new Swatch(form.get(), Bounds(0, 0, 2, 4), clRed);
    auto* wild = new Swatch(form.get(), Bounds(3, 1, 4, 2), clBlue);
    // Reaches beyond the swatch's 4 by 2 pixels on all sides. The neighbours left and right, and
    // the white gaps, show that nothing spills out.
    wild->area = Rect(-10, -10, 20, 20);
    new Swatch(form.get(), Bounds(8, 0, 2, 4), clLime);
    ShowForm();
    EXPECT_EQ(Screen(), (std::vector<std::string>{"rr......gg", "rr.bbbb.gg", "rr.bbbb.gg", "rr......gg"}));
    // Painting at once keeps the same bounds.
    wild->color = clBlack;
    wild->Repaint();
    EXPECT_EQ(Screen(), (std::vector<std::string>{"rr......gg", "rr.kkkk.gg", "rr.kkkk.gg", "rr......gg"}));
}

// The two overlap in columns 4 and 5 of the middle rows. Repainting the lower one draws the upper
// one again there, in its new green, while columns 6 and 7 keep the old blue, since they lie
// outside the repainted area.
TEST_F(HostPaintTest, RepaintOfALowerChildKeepsTheOnesAboveOnTopWithinItsArea) {
    auto* below = new Swatch(form.get(), Bounds(0, 0, 6, 4), clRed);
    auto* above = new Swatch(form.get(), Bounds(4, 1, 4, 2), clBlue);
    ShowForm();
    ASSERT_EQ(Screen(), (std::vector<std::string>{"rrrrrr....", "rrrrbbbb..", "rrrrbbbb..", "rrrrrr...."}));
    below->color = clBlack;
    above->color = clLime;  // not asked to repaint: shows only where it is painted again
    below->Repaint();
    EXPECT_EQ(Screen(), (std::vector<std::string>{"kkkkkk....", "kkkkggbb..", "kkkkggbb..", "kkkkkk...."}));
}

TEST_F(HostPaintTest, RepaintOfAnInvisibleChildDrawsNothing) {
    auto* swatch = new Swatch(form.get(), Bounds(2, 1, 6, 2), clRed);
    swatch->Hide();
    ShowForm();
    // Compared as a difference, whatever the count was after showing the form.
    const int before = swatch->paints;
    swatch->Repaint();
    EXPECT_EQ(swatch->paints, before);
    EXPECT_EQ(Screen(), (std::vector<std::string>{"..........", "..........", "..........", ".........."}));
}

TEST_F(HostPaintTest, ChildrenOfANestedHostPaintInItsBuffer) {
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    // Without a bevel the panel is plain lime up to its edge, so the picture shows its colour and
    // the swatch alone.
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clLime);
    panel->SetBounds(2, 0, 6, 4);
    // Placed relative to the panel: column 1 there is column 3 on the form.
    new Swatch(panel, Bounds(1, 1, 2, 2), clRed);
    ShowForm();
    EXPECT_EQ(Screen(), (std::vector<std::string>{"..gggggg..", "..grrggg..", "..grrggg..", "..gggggg.."}));
}

// Align and anchors -------------------------------------------------------

TPanel* NewPanel(TWinControl* parent, TRect r) {
    auto* panel = new TPanel(parent);
    panel->SetParent(parent);
    panel->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    return panel;
}

class HostAlignTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(200, 100);
    }
    std::unique_ptr<TForm> form;
};

TEST_F(HostAlignTest, AlignedChildrenTakeTheirSidesInPassOrderTopBottomLeftRightClient) {
    // Created in the reverse of the pass order, so the order of creation
    // cannot be what places them.
    TPanel* client = NewPanel(form.get(), Bounds(0, 0, 5, 5));
    TPanel* right = NewPanel(form.get(), Bounds(0, 0, 30, 5));
    TPanel* left = NewPanel(form.get(), Bounds(0, 0, 20, 5));
    TPanel* bottom = NewPanel(form.get(), Bounds(0, 0, 5, 15));
    TPanel* top = NewPanel(form.get(), Bounds(0, 0, 5, 10));
    // Aligned one by one in creation order, so each call has to place the earlier ones anew. The
    // bounds below are checked when all five are set.
    client->SetAlign(alClient);
    right->SetAlign(alRight);
    left->SetAlign(alLeft);
    bottom->SetAlign(alBottom);
    top->SetAlign(alTop);

    // Each side keeps its own thickness and stretches the other way. Top and bottom take the full
    // width; left and right share what remains between them, from 10 to 100-15 = 85; the client
    // gets the rest, 20 to 200-30 = 170.
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 200, 10));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 85, 200, 100));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 10, 20, 85));
    EXPECT_EQ(right->BoundsRect(), Rect(170, 10, 200, 85));
    EXPECT_EQ(client->BoundsRect(), Rect(20, 10, 170, 85));

    // A resize runs the same passes again: the bottom starts at 160-15 = 145 and the right at
    // 300-30 = 270.
    form->SetClientSize(300, 160);
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 10));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 145, 300, 160));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 10, 20, 145));
    EXPECT_EQ(right->BoundsRect(), Rect(270, 10, 300, 145));
    EXPECT_EQ(client->BoundsRect(), Rect(20, 10, 270, 145));
    // The windows follow.
    EXPECT_EQ(client->Widget()->geometry(), QRect(20, 10, 250, 135));
}

// SetAlign on a control without a parent has nothing to align against, so the setting must be kept
// until SetParent. The bevel keeps its height of 12 and the client starts below it.
TEST_F(HostAlignTest, AlignSetBeforeTheParentTakesEffectWhenParented) {
    auto* client = new TPanel(form.get());
    client->SetAlign(alClient);
    auto* bevel = new TBevel(form.get());
    bevel->SetAlign(alTop);
    bevel->SetHeight(12);
    bevel->SetParent(form.get());
    client->SetParent(form.get());
    EXPECT_EQ(bevel->BoundsRect(), Rect(0, 0, 200, 12));
    EXPECT_EQ(client->BoundsRect(), Rect(0, 12, 200, 100));
}

TEST_F(HostAlignTest, WindowlessChildrenAlignToo) {
    auto* bevel = new TBevel(form.get());
    bevel->SetParent(form.get());
    // The height is what alBottom keeps, so the top edge lands at 100-7 = 93.
    bevel->SetHeight(7);
    bevel->SetAlign(alBottom);
    EXPECT_EQ(bevel->BoundsRect(), Rect(0, 93, 200, 100));
}

TEST_F(HostAlignTest, InvisibleAlignedChildTakesNoRoom) {
    TPanel* top = NewPanel(form.get(), Bounds(0, 0, 5, 10));
    TPanel* client = NewPanel(form.get(), Bounds(0, 0, 5, 5));
    // Hidden before it is aligned, so it never takes its 10 rows and the client fills the form
    // from 0.
    top->Hide();
    top->SetAlign(alTop);
    client->SetAlign(alClient);
    EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 200, 100));
}

// Anchors to set and the bounds they lead to once the form has grown from 200x100 to 240x130.
struct AnchorCase {
    const char* name;
    TAnchors anchors;
    TRect after;  // of Bounds(20, 10, 50, 30) once the parent grew by 40 x 30
};

class HostAnchorTest : public HostAlignTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(HostAnchorTest, AnchoredChildFollowsTheParentsResize) {
    const AnchorCase& c = GetParam();
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "panel" : "bevel");
        // The cast gives both branches a common type; TPanel* and TBevel* would not convert to
        // each other.
        TControl* child = windowed ? static_cast<TControl*>(new TPanel(form.get())) : new TBevel(form.get());
        child->SetParent(form.get());
        // Bounds and anchors are set while the form is 200x100, so the distances to its right and
        // bottom edges are those of that size.
        child->SetBounds(20, 10, 50, 30);
        child->SetAnchors(c.anchors);
        form->SetClientSize(240, 130);
        EXPECT_EQ(child->BoundsRect(), c.after);
        form->SetClientSize(200, 100);  // and back
        // Going back must give the exact starting bounds, so no resize may leave an offset behind.
        EXPECT_EQ(child->BoundsRect(), Bounds(20, 10, 50, 30));
        // Removed before the second round, so the bevel is tested on a form without the panel.
        delete child;
    }
}

// An edge that is anchored keeps its distance to the parent's edge. With the right alone the child
// moves, 20+40 = 60; with left and right it widens, 50+40 = 90. The same holds downwards with 30:
// the top moves to 40 or the height grows to 60.
INSTANTIATE_TEST_SUITE_P(
    Anchors, HostAnchorTest,
    ::testing::Values(AnchorCase{"LeftTopStays", akLeft | akTop, Bounds(20, 10, 50, 30)},
                      AnchorCase{"RightMoves", akRight | akTop, Bounds(60, 10, 50, 30)},
                      AnchorCase{"LeftRightStretches", akLeft | akRight | akTop, Bounds(20, 10, 90, 30)},
                      AnchorCase{"BottomMoves", akLeft | akBottom, Bounds(20, 40, 50, 30)},
                      AnchorCase{"TopBottomStretches", akLeft | akTop | akBottom, Bounds(20, 10, 50, 60)},
                      AnchorCase{"RightBottomMoves", akRight | akBottom, Bounds(60, 40, 50, 30)},
                      AnchorCase{"AllStretch", akLeft | akTop | akRight | akBottom, Bounds(20, 10, 90, 60)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor
