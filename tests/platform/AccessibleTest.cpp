// Windowless controls as assistive technology sees them through QAccessible:
// the host lists them before its child widgets, each with role, name, state
// and the press action.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <memory>

#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

namespace qor {
namespace {

// A button that latches: it tells its state through PressState.
class Latch : public TGraphicControl {
public:
    explicit Latch(TComponent* owner) : TGraphicControl(owner) {}
    // Both flags are read afresh at each call, so a test can flip held or down directly and the
    // next state query picks the change up without any notification.
    TPressState PressState() const override { return {true, held, true, down}; }
    bool held = false;
    bool down = false;
};

// A button that clicks from its own mouse release, as the state-picture
// buttons do: the library's click is off, the press fires OnClick.
class ReleaseClicker : public TGraphicControl {
public:
    explicit ReleaseClicker(TComponent* owner) : TGraphicControl(owner) {}
    // Click is emptied and Press alone calls OnClick in this class, so a rising click count shows
    // that the accessible action reached Press and did not stop at Click.
    void Click() override {}
    void Press() override {
        if (OnClick) OnClick(this);
    }
};

// On a panel: "OK" (a tab-stop button), a label "Name:", a picture that does
// nothing, a latch, then an edit widget.
class AccessibleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripted dialogs go in before the form exists, so a message box raised during set-up
        // or a test is recorded and does not wait for a user.
        SetDialogs(std::make_unique<TScriptedDialogs>());
        form = std::make_unique<TForm>(nullptr);
        form->SetCaption("Dialog");
        form->SetClientSize(300, 100);
        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(0, 0, 300, 100);
        // The order of these Place calls fixes the indices the tests use: ok is 0, label 1,
        // picture 2, latch 3. The edit has a widget of its own and so comes after them as 4.
        // Inserting a control here shifts those numbers.
        ok = Place(new ReleaseClicker(panel), Bounds(10, 10, 80, 25));
        ok->SetCaption("OK");
        ok->SetTabStop(true);
        ok->OnClick = [this](TObject*) { ++clicks; };
        label = Place(new TLabel(panel), Bounds(100, 10, 50, 13));
        label->SetCaption("Name:");
        picture = Place(new TPaintBox(panel), Bounds(160, 10, 20, 20));
        latch = Place(new Latch(panel), Bounds(190, 10, 40, 20));
        latch->SetCaption("Bold");
        edit = new TEdit(panel);
        edit->SetParent(panel);
        edit->SetBounds(10, 50, 100, 20);
        form->Show();
        form->Widget()->activateWindow();
        // The focus checks need an active window. If it never becomes active, the fatal assertion
        // ends SetUp and GoogleTest skips the test body, so host is not used while null.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        host = QAccessible::queryAccessibleInterface(panel->Widget());
        ASSERT_NE(host, nullptr);
    }

    template <class C>
    C* Place(C* control, const TRect& r) {
        control->SetParent(panel);
        control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        return control;
    }

    QAccessibleInterface* Child(int index) const { return host->child(index); }
    // Child's result is used without a check, so the index must be one the host really has. The
    // returned action interface itself may be null, which OnlyButtonsOfferThePress allows for.
    QAccessibleActionInterface* Actions(int index) const { return Child(index)->actionInterface(); }

    std::unique_ptr<TForm> form;
    TPanel* panel = nullptr;
    ReleaseClicker* ok = nullptr;
    TLabel* label = nullptr;
    TPaintBox* picture = nullptr;
    Latch* latch = nullptr;
    TEdit* edit = nullptr;
    QAccessibleInterface* host = nullptr;
    int clicks = 0;
};

TEST_F(AccessibleTest, TheHostListsItsWindowlessChildrenThenItsWidgets) {
    ASSERT_EQ(host->childCount(), 5);
    // A null Name means the name is not compared, as for the edit. An empty string is a real
    // expectation: the picture must report an empty name.
    struct Expected {
        QAccessible::Role Role;
        const char* Name;
    };
    const Expected expected[] = {{QAccessible::Button, "OK"},
                                 {QAccessible::StaticText, "Name:"},
                                 {QAccessible::Graphic, ""},
                                 {QAccessible::Button, "Bold"},
                                 {QAccessible::EditableText, nullptr}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* child = Child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->role(), expected[i].Role);
        if (expected[i].Name) {
            EXPECT_EQ(child->text(QAccessible::Name), QString::fromUtf8(expected[i].Name));
        }
        // The lookup has to work both ways, from index to child and from child back to the same
        // index. Asking for the child twice must also give the same pointer, since other tests
        // compare interfaces by address.
        EXPECT_EQ(host->indexOfChild(child), i);
        EXPECT_EQ(child->parent(), host);
        EXPECT_EQ(Child(i), child) << "one object per control";
    }
}

TEST_F(AccessibleTest, TheHostsAreInTheWindowsTree) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form->Widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), "Dialog");
    // The window has the panel as its one child. The button, label, picture, latch and edit hang
    // below the panel and must not show up a second time at window level.
    ASSERT_EQ(window->childCount(), 1);
    EXPECT_EQ(window->child(0), host);
}

TEST_F(AccessibleTest, TheButtonIsPressedThroughItsAction) {
    QAccessibleActionInterface* actions = Actions(0);
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()), QStringList{"Space"});
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
    // The action interface fetched while the button was enabled is used again after disabling it,
    // so the refusal has to be decided when doAction runs and not when the interface is handed
    // out.
    ok->SetEnabled(false);
    EXPECT_TRUE(Child(0)->state().disabled);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1) << "a disabled button is not pressed";
}

TEST_F(AccessibleTest, OnlyButtonsOfferThePress) {
    // A control without a press may have no action interface at all or one with an empty list. The
    // null test stands first so that the second half is not evaluated on a null pointer.
    EXPECT_TRUE(Actions(1) == nullptr || Actions(1)->actionNames().isEmpty());
    EXPECT_TRUE(Actions(2) == nullptr || Actions(2)->actionNames().isEmpty());
}

TEST_F(AccessibleTest, StateFollowsTheControl) {
    QAccessible::State state = Child(0)->state();
    EXPECT_TRUE(state.focusable);
    EXPECT_TRUE(state.focused) << "the first tab stop has the keyboard";
    EXPECT_FALSE(state.disabled);
    EXPECT_FALSE(state.invisible);
    EXPECT_FALSE(Child(1)->state().focusable);
    // The button has no widget that could hold the keyboard, so the panel's interface has to name
    // it as the focused child.
    EXPECT_EQ(host->focusChild(), Child(0));

    // Hiding keeps the control in the list at index 0, marked invisible, but takes the focus from
    // it. The state is a value copied at the call, so it is fetched again here.
    ok->SetVisible(false);
    EXPECT_TRUE(Child(0)->state().invisible);
    EXPECT_FALSE(Child(0)->state().focused);
}

TEST_F(AccessibleTest, PressedAndCheckedComeFromTheControl) {
    QAccessible::State state = Child(3)->state();
    EXPECT_TRUE(state.checkable);
    EXPECT_FALSE(state.checked);
    EXPECT_FALSE(state.pressed);
    latch->held = true;
    latch->down = true;
    // The earlier copy does not change when the latch does. Only a new call to state() goes back
    // to the control.
    state = Child(3)->state();
    EXPECT_TRUE(state.pressed);
    EXPECT_TRUE(state.checked);
}

TEST_F(AccessibleTest, ChildAtFindsTheTopmostWindowlessChild) {
    // childAt and rect work in screen coordinates, hence the mapping. Point (20, 20) lies in the
    // button, which spans 10 to 90 across and 10 to 35 down; (20, 60) further on lies in the edit.
    const QPoint inOk = panel->Widget()->mapToGlobal(QPoint(20, 20));
    EXPECT_EQ(host->childAt(inOk.x(), inOk.y()), Child(0));
    const QRect rect = Child(0)->rect();
    EXPECT_EQ(rect, QRect(panel->Widget()->mapToGlobal(QPoint(10, 10)), QSize(80, 25)));
    const QPoint inEdit = panel->Widget()->mapToGlobal(QPoint(20, 60));
    EXPECT_EQ(host->childAt(inEdit.x(), inEdit.y()), Child(4));
}

TEST_F(AccessibleTest, AControlThatGoesTakesItsObjectAlong) {
    // Once the picture is gone the latch moves up from index 3 to 2, and four children remain.
    // After the latch leaves too, the button, the label and the edit are left.
    delete picture;
    ASSERT_EQ(host->childCount(), 4);
    EXPECT_EQ(Child(2)->text(QAccessible::Name), "Bold");
    // Moved to another parent: the old host no longer lists it.
    latch->SetParent(form.get());
    EXPECT_EQ(host->childCount(), 3);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form->Widget());
    // The latch joined the form after the panel did, yet it comes first, because windowless
    // children are listed ahead of widgets.
    EXPECT_EQ(window->child(0)->text(QAccessible::Name), "Bold");
}

}  // namespace
}  // namespace qor
