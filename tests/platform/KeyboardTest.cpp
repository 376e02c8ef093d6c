// The keyboard on windowless controls: Tab among the tab-stop children of a
// host and on to the widgets, Space and Return on the focused control, keys
// nobody used going up to the form, and the focus mark drawn over the focused
// control without touching its own pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/Keys.h"
#include "tests/support/Pixels.h"

namespace qor {
namespace {

using test::Key;

// A windowless control filled with one colour that counts its clicks.
class Pad : public TGraphicControl {
public:
    Pad(TWinControl* parent, const TRect& bounds, TColor color) : TGraphicControl(parent), color_(color) {
        SetParent(parent);
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        SetTabStop(true);
        OnClick = [this](TObject*) { ++clicks; };
    }
    void Paint() override {
        Canvas().Brush.Style = bsSolid;
        Canvas().Brush.Color = color_;
        Canvas().FillRect(ClientRect());
    }
    int clicks = 0;

private:
    TColor color_;
};

// A form with a panel of three pads, A and C tab stops, B not, and an edit
// after the panel:
//   A (10,10) 40x20   B (60,10) 40x20   C (110,10) 40x20   edit (10,60) 100x20
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDialogs(std::make_unique<TScriptedDialogs>());
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(200, 100);
        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBevelOuter(bvNone);
        panel->SetBounds(0, 0, 200, 50);
        a = new Pad(panel, Bounds(10, 10, 40, 20), clRed);
        b = new Pad(panel, Bounds(60, 10, 40, 20), clGreen);
        b->SetTabStop(false);
        c = new Pad(panel, Bounds(110, 10, 40, 20), clBlue);
        edit = new TEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 60, 100, 20);
        form->OnKeyDown = [this](TObject*, unsigned& key, TShiftState shift) { formKeys.push_back({key, shift}); };
        form->Show();
        ASSERT_TRUE(test::Activate(form->Widget()));
    }

    // Which of A, C, the edit has the keyboard: "A", "C", "edit" or "".
    std::string FocusName() const {
        if (a->Focused()) return "A";
        if (b->Focused()) return "B";
        if (c->Focused()) return "C";
        if (edit->Focused()) return "edit";
        return "";
    }

    struct SeenKey {
        unsigned Key;
        TShiftState Shift;
        bool operator==(const SeenKey&) const = default;
    };

    std::unique_ptr<TForm> form;
    TPanel* panel = nullptr;
    Pad* a = nullptr;
    Pad* b = nullptr;
    Pad* c = nullptr;
    TEdit* edit = nullptr;
    std::vector<SeenKey> formKeys;
};

TEST_F(KeyboardTest, TheFirstTabStopHasTheFocusWhenTheWindowOpens) { EXPECT_EQ(FocusName(), "A"); }

TEST_F(KeyboardTest, TabWalksTheTabStopsThenTheWidgetsAndComesRound) {
    std::vector<std::string> walk{FocusName()};
    for (int i = 0; i < 4; ++i) {
        Key(Qt::Key_Tab);
        walk.push_back(FocusName());
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"A", "C", "edit", "A", "C"}));
    std::vector<std::string> back;
    for (int i = 0; i < 4; ++i) {
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        back.push_back(FocusName());
    }
    EXPECT_EQ(back, (std::vector<std::string>{"A", "edit", "C", "A"}));
}

TEST_F(KeyboardTest, TabSkipsDisabledAndHiddenControls) {
    c->SetEnabled(false);
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "edit");
    c->SetEnabled(true);
    a->SetVisible(false);
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "C");
}

struct PressCase {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    int Clicks;          // of the focused control
    bool ReachesForm;    // the key goes on to the form's OnKeyDown
};

class KeyboardPressTest : public KeyboardTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(KeyboardPressTest, FocusedControlUsesSpaceAndReturnOnly) {
    const PressCase& p = GetParam();
    Key(p.Key, p.Modifiers);
    EXPECT_EQ(a->clicks, p.Clicks);
    EXPECT_EQ(b->clicks + c->clicks, 0);
    EXPECT_EQ(!formKeys.empty(), p.ReachesForm);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardPressTest,
                         ::testing::Values(PressCase{"Space", Qt::Key_Space, Qt::NoModifier, 1, false},
                                           PressCase{"Return", Qt::Key_Return, Qt::NoModifier, 1, false},
                                           PressCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 1, false},
                                           PressCase{"AltSpace", Qt::Key_Space, Qt::AltModifier, 0, true},
                                           PressCase{"CtrlReturn", Qt::Key_Return, Qt::ControlModifier, 0, true},
                                           PressCase{"Escape", Qt::Key_Escape, Qt::NoModifier, 0, true},
                                           PressCase{"Letter", Qt::Key_X, Qt::NoModifier, 0, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KeyboardTest, KeysNobodyUsedReachTheFormWithTheirShiftState) {
    Key(Qt::Key_Escape);
    Key(Qt::Key_Right, Qt::AltModifier);
    Key(Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(formKeys, (std::vector<SeenKey>{{VK_ESCAPE, 0}, {VK_RIGHT, ssAlt}, {VK_F1 + 4, ssShift | ssCtrl}}));
}

TEST_F(KeyboardTest, AnEditKeepsWhatItTypesAndPassesReturnOn) {
    edit->SetFocus();
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    Key(Qt::Key_Return);
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_EQ(formKeys, (std::vector<SeenKey>{{VK_RETURN, 0}}));
    EXPECT_EQ(a->clicks, 0);
}

TEST_F(KeyboardTest, AHeldKeyActsOnce) {
    Key(Qt::Key_Space);
    Key(Qt::Key_Space, Qt::NoModifier, true);
    Key(Qt::Key_Space, Qt::NoModifier, true);
    Key(Qt::Key_Escape, Qt::NoModifier, true);
    EXPECT_EQ(a->clicks, 1);
    EXPECT_TRUE(formKeys.empty());
}

TEST_F(KeyboardTest, AFocusedControlThatGoesAwayHandsTheFocusOn) {
    // As a Back button that disables itself when pressed.
    a->OnClick = [this](TObject*) { a->SetEnabled(false); };
    Key(Qt::Key_Space);
    EXPECT_EQ(FocusName(), "C");
    c->SetVisible(false);  // the last tab stop of the panel: the focus leaves it
    EXPECT_EQ(FocusName(), "edit");
}

TEST_F(KeyboardTest, SetFocusAndTheMouse) {
    c->SetFocus();
    EXPECT_EQ(FocusName(), "C");
    b->SetFocus();  // not a tab stop
    EXPECT_EQ(FocusName(), "C");
    // A click presses a control but leaves the keyboard where it is.
    QTest::mouseClick(panel->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(a->clicks, 1);
    EXPECT_EQ(FocusName(), "C");
}

TEST_F(KeyboardTest, TabLeavesAMemo) {
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(120, 55, 70, 40);
    memo->Lines().Add("text");
    memo->SetFocus();
    ASSERT_TRUE(memo->Focused());
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "A");
    ASSERT_EQ(memo->Lines().Count(), 1);
    EXPECT_EQ(memo->Lines()[0], "text") << "no tab typed into it";
}

// A 16x12 panel with one white pad at (1,1) 14x10: the mark is the pad's
// bounds 3 pixels in, every other pixel of its outline inverted.
class FocusMarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDialogs(std::make_unique<TScriptedDialogs>());
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(16, 40);
        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBevelOuter(bvNone);
        panel->SetBounds(0, 0, 16, 12);
        pad = new Pad(panel, Bounds(1, 1, 14, 10), clWhite);
        edit = new TEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(0, 16, 16, 20);
        form->Show();
        ASSERT_TRUE(test::Activate(form->Widget()));
    }

    std::vector<std::string> Panel() const {
        return test::Picture(panel->Widget()->grab().toImage(), {{PixelToColor(ColorToPixel(clBtnFace)), '.'}, {clWhite, 'w'}, {clBlack, '#'}});
    }

    std::unique_ptr<TForm> form;
    TPanel* panel = nullptr;
    Pad* pad = nullptr;
    TEdit* edit = nullptr;
};

const std::vector<std::string> kPlain = {
    "................", ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.",
    ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.",
    ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.", "................",
};

const std::vector<std::string> kMarked = {
    "................", ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.",
    ".www#w#w#w#wwww.", ".wwwwwwwwww#www.", ".www#wwwwwwwwww.", ".wwww#w#w#w#www.",
    ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.", ".wwwwwwwwwwwwww.", "................",
};

TEST_F(FocusMarkTest, NoMarkBeforeTheKeyboardIsUsed) {
    ASSERT_TRUE(pad->Focused());
    EXPECT_EQ(Panel(), kPlain);
}

TEST_F(FocusMarkTest, TheMarkComesWithTheKeyboardAndGoesWithTheFocus) {
    Key(Qt::Key_Tab);  // to the edit
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(Panel(), kPlain);
    Key(Qt::Key_Tab);  // back to the pad
    ASSERT_TRUE(pad->Focused());
    EXPECT_EQ(Panel(), kMarked);
    edit->SetFocus();
    EXPECT_EQ(Panel(), kPlain);
}

TEST_F(FocusMarkTest, TheMarkStaysOverARepaintAndLeavesTheBufferAlone) {
    Key(Qt::Key_Space);  // any key shows the marks
    pad->Repaint();
    EXPECT_EQ(Panel(), kMarked);
    // The back buffer, which controls read beneath them, carries no mark.
    EXPECT_EQ(panel->Canvas().Pixel(4, 4), clWhite);
}

TEST_F(FocusMarkTest, ADisabledFocusedControlShowsNoMark) {
    Key(Qt::Key_Space);
    pad->SetEnabled(false);
    EXPECT_EQ(Panel(), kPlain);
}

}  // namespace
}  // namespace qor
