// Splitters between aligned controls, dragged with real mouse events on a
// form: the resized side follows the pointer, the far side takes the rest,
// and neither side goes below MinSize.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Splitter.h"

namespace qor {
namespace {

// A top area of two boxes split left/right above a bottom box, the layout of
// a two-picture viewer.
class SplitterTest : public ::testing::Test {
protected:
    // Also called again inside a test to start from a fresh layout: it replaces the form and
    // points the control members at the new controls.
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(400, 300);
        bottom = Add<TPaintBox>(alBottom, 100);
        across = Add<TSplitter>(alBottom, 3);
        left = Add<TPaintBox>(alLeft, 150);
        between = Add<TSplitter>(alLeft, 3);
        right = Add<TPaintBox>(alClient, 0);
        form->Show();
    }

    // The size means the width for alLeft and the height for alBottom, and is ignored for
    // alClient, which takes what is left. It is set before the parent, so the control has it when
    // it joins the form.
    template <class T>
    T* Add(TAlign align, int size) {
        auto* c = new T(form.get());
        if (align == alLeft) c->SetWidth(size);
        if (align == alBottom) c->SetHeight(size);
        c->SetAlign(align);
        c->SetParent(form.get());
        return c;
    }

    // The point is in the form widget's coordinates, and the event goes to that widget, not to the
    // splitter. Qt wants NoButton as the cause of a move, with the held buttons given apart.
    // sendEvent returns after handling, so results can be checked at once.
    void Send(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, form->Widget()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(form->Widget(), &event);
    }
    void Drag(QPoint from, QPoint to) {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Send(QEvent::MouseMove, to, Qt::LeftButton);
        // The released button no longer counts as held.
        Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    std::unique_ptr<TForm> form;
    TPaintBox *bottom = nullptr, *left = nullptr, *right = nullptr;
    TSplitter *across = nullptr, *between = nullptr;
};

TEST_F(SplitterTest, AlignsBetweenItsNeighbours) {
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 200, 400, 300));
    EXPECT_EQ(across->BoundsRect(), Rect(0, 197, 400, 200));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 0, 150, 197));
    EXPECT_EQ(between->BoundsRect(), Rect(150, 0, 153, 197));
    EXPECT_EQ(right->BoundsRect(), Rect(153, 0, 400, 197));
}

TEST_F(SplitterTest, DraggingAVerticalSplitterSharesTheWidth) {
    int moved = 0;
    between->OnMoved = [&](TObject*) { ++moved; };
    // The press lands one pixel inside the splitter at 150 to 153. Moving 50 right gives 150 + 50
    // = 200 for the left box and leaves 400 - 200 - 3 = 197 for the right; the 10 pixels down
    // change nothing.
    Drag({151, 50}, {201, 60});
    EXPECT_EQ(left->Width(), 200);
    EXPECT_EQ(between->Left(), 200);
    EXPECT_EQ(right->BoundsRect(), Rect(203, 0, 400, 197));
    EXPECT_EQ(moved, 1);
}

TEST_F(SplitterTest, DraggingAHorizontalSplitterSharesTheHeight) {
    // Dragging up by 50 grows the bottom box from 100 to 150, so the splitter's top goes from 197
    // to 147.
    Drag({10, 198}, {10, 148});
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 150, 400, 300));
    EXPECT_EQ(across->Top(), 147);
    EXPECT_EQ(left->Height(), 147);
    EXPECT_EQ(right->Height(), 147);
}

TEST_F(SplitterTest, NeitherSideShrinksBelowMinSize) {
    struct Case {
        QPoint from, to;
        int leftWidth;
    };
    const Case cases[] = {
        {{151, 50}, {-500, 50}, 30},           // the resized side stops at MinSize
        {{151, 50}, {5000, 50}, 400 - 3 - 30},  // so does the far side
    };
    for (const Case& c : cases) {
        // The previous drag left the splitter elsewhere, at 30 after the first case, where a press
        // at 151 would miss it.
        SetUp();
        Drag(c.from, c.to);
        EXPECT_EQ(left->Width(), c.leftWidth);
        EXPECT_EQ(right->Width(), 400 - 3 - c.leftWidth);
    }
}

TEST_F(SplitterTest, AClickWithoutMovingReportsNothing) {
    int moved = 0;
    between->OnMoved = [&](TObject*) { ++moved; };
    Drag({151, 50}, {151, 50});
    EXPECT_EQ(left->Width(), 150);
    EXPECT_EQ(moved, 0);
}

}  // namespace
}  // namespace qor
