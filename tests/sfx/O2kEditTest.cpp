// The framed edit and its pointer-reporting inner edit. The pointer is moved
// through the offscreen platform's cursor, so Qt itself produces the enter,
// leave and move events that reach the controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "sfx/O2kEdit.h"

namespace qor {
namespace {

// Checks a panel that wraps a borderless inner edit and a bevel used as its frame. The first tests
// build the controls and compare ownership, bounds and anchoring without moving the pointer. The
// fixture then shows a form at a fixed screen position and steps the cursor over it, processing
// events after each move so that the handlers have run before anything is compared. The geometry
// rests on the two pixels the inner edit leaves free on each side, while the bevel fills the whole
// panel.
constexpr TPoint kFormAt = {100, 80};
// Right and Bottom lie just outside the panel: it covers x 20 to 169 and y 15 to 35, which is why
// the edge samples below use Right - 1 and Bottom - 1.
constexpr TRect kPanelBounds = {20, 15, 20 + 150, 15 + 21};
// A screen point far from the form.
constexpr QPoint kAway = {5, 5};

TColor At(const QImage& image, int x, int y) { return PixelToColor(image.pixel(x, y)); }

void ExpectBounds(const TControl& control, TRect bounds) { EXPECT_EQ(control.BoundsRect(), bounds); }

TEST(O2kEdit, ConstructsAFramelessEditInsideAHiddenFrame) {
    TO2kEdit panel(nullptr);
    EXPECT_EQ(panel.Width(), 100);
    EXPECT_EQ(panel.Height(), 21);
    EXPECT_EQ(panel.Caption(), "");

    TMouseInOutEdit* edit = panel.Edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Owner(), &panel);
    EXPECT_EQ(edit->Parent(), &panel);
    // Two pixels of margin on each side: 100 - 4 = 96 wide and 21 - 4 = 17 high.
    ExpectBounds(*edit, Bounds(2, 2, 96, 17));
    EXPECT_FALSE(static_cast<QLineEdit*>(edit->Widget())->hasFrame());
    // The panel has already taken both events of its edit, so a handler assigned there from
    // outside would replace the panel's own.
    EXPECT_TRUE(edit->OnMouseEnter);
    EXPECT_TRUE(edit->OnMouseLeave);

    TBevel* bevel = panel.Bevel();
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->Owner(), &panel);
    EXPECT_EQ(bevel->Parent(), &panel);
    ExpectBounds(*bevel, Bounds(0, 0, 100, 21));
    EXPECT_FALSE(bevel->Visible());
}

TEST(O2kEdit, ResizeSizesEditAndFrameButKeepsTheirPlaces) {
    TO2kEdit panel(nullptr);
    panel.SetBounds(5, 6, 200, 30);
    ExpectBounds(*panel.Edit(), Bounds(2, 2, 196, 26));
    ExpectBounds(*panel.Bevel(), Bounds(0, 0, 200, 30));

    // Moved children tell apart what a resize sets: their new Left and Top survive, while the
    // sizes are again taken from the panel, 120 - 4 = 116 by 25 - 4 = 21 for the edit.
    panel.Edit()->SetBounds(3, 4, 10, 10);
    panel.Bevel()->SetBounds(1, 1, 10, 10);
    panel.SetBounds(5, 6, 120, 25);
    ExpectBounds(*panel.Edit(), Bounds(3, 4, 116, 21));
    ExpectBounds(*panel.Bevel(), Bounds(1, 1, 120, 25));
}

TEST(O2kEdit, AnchoredRightItsEditFollowsTheFormsWidth) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 60);
    auto* panel = new TO2kEdit(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 200, 21);
    panel->SetAnchors(akLeft | akTop | akRight);
    // The form grows by 50, so the panel anchored on both sides goes from 200 to 250 and its edit
    // to 246.
    form.SetBounds(0, 0, 350, 60);
    ExpectBounds(*panel, Bounds(10, 10, 250, 21));
    ExpectBounds(*panel->Edit(), Bounds(2, 2, 246, 17));
    ExpectBounds(*panel->Bevel(), Bounds(0, 0, 250, 21));
}

class PointerTest : public testing::Test {
protected:
    void SetUp() override {
        // Parks the pointer before the form appears, so that a test's first move onto a control is
        // a true entry.
        PointAtScreen(kAway);
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetBounds(kFormAt.X, kFormAt.Y, 200, 60);
        form->SetColor(clWhite);
        form->Show();
        QApplication::processEvents();
    }
    void TearDown() override { PointAtScreen(kAway); }

    // Moves the pointer to a point of the form.
    void PointAt(QPoint p) { PointAtScreen(form->Widget()->mapToGlobal(p)); }
    void PointAtScreen(QPoint p) {
        QCursor::setPos(p);
        QApplication::processEvents();
    }

    std::unique_ptr<TForm> form;
};

TEST_F(PointerTest, InnerEditReportsEachEnterAndLeaveOnce) {
    auto* edit = new TMouseInOutEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(20, 20, 100, 21);
    std::vector<std::string> events;
    edit->OnMouseEnter = [&](TObject* sender) { events.push_back(sender == edit ? "enter" : "enter from another"); };
    edit->OnMouseLeave = [&](TObject* sender) { events.push_back(sender == edit ? "leave" : "leave from another"); };

    PointAt({50, 30});
    // A move within the edit must add no event; only crossing its border does.
    PointAt({60, 31});
    PointAt({5, 5});
    PointAt({50, 30});
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave", "enter"}));

    // Unassigned events are skipped; the notifications reach nothing else.
    edit->OnMouseEnter = nullptr;
    // The handlers hold a reference to the local events vector, but the form outlives the test
    // body and TearDown moves the pointer off the edit. Clearing them keeps that last leave from
    // reaching a destroyed vector.
    edit->OnMouseLeave = nullptr;
    edit->Perform(CM_MOUSELEAVE);
    edit->Perform(CM_MOUSEENTER);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(PointerTest, FrameShowsOnlyWhileThePointerIsOverTheInnerEdit) {
    auto* panel = new TO2kEdit(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(kPanelBounds.Left, kPanelBounds.Top, kPanelBounds.Width(), kPanelBounds.Height());
    const int w = panel->Width(), h = panel->Height();
    auto inPanel = [&](int x, int y) { return QPoint(kPanelBounds.Left + x, kPanelBounds.Top + y); };

    struct Move {
        const char* where;
        QPoint to;
        bool framed;
    };
    // With w = 150 and h = 21 the edit covers x 2 to 147 and y 2 to 18 of the panel. So (w - 3, h
    // - 3) = (147, 18) is its last pixel and x = w - 2 = 148 is already margin. Framed and
    // unframed steps alternate, so each step after the first needs a change.
    const std::vector<Move> moves = {
        {"on the form beside the panel", QPoint(5, 5), false},
        {"on the edit", inPanel(w / 2, h / 2), true},
        {"on the panel's top-left margin", inPanel(1, 1), false},
        {"back on the edit", inPanel(3, 3), true},
        {"on the panel's right margin", inPanel(w - 2, h / 2), false},
        {"on the edit's last pixel", inPanel(w - 3, h - 3), true},
        {"on the panel's bottom margin", inPanel(w / 2, h - 1), false},
        {"on the edit once more", inPanel(w / 2, h / 2), true},
        {"off the form", QPoint(-20, -20), false},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.where);
        PointAt(move.to);
        EXPECT_EQ(panel->Bevel()->Visible(), move.framed);

        // A lowered box: shadow on the top and left edges, highlight on the
        // bottom and right; without it the panel shows its own colour there.
        const QImage shown = form->Widget()->grab().toImage();
        const TColor topLeft = move.framed ? ColorToRGB(clBtnShadow) : ColorToRGB(clBtnFace);
        const TColor bottomRight = move.framed ? ColorToRGB(clBtnHighlight) : ColorToRGB(clBtnFace);
        // Each edge is sampled at its middle, away from the corners where shadow and highlight
        // meet.
        EXPECT_EQ(At(shown, kPanelBounds.Left, kPanelBounds.Top + h / 2), topLeft);
        EXPECT_EQ(At(shown, kPanelBounds.Left + w / 2, kPanelBounds.Top), topLeft);
        EXPECT_EQ(At(shown, kPanelBounds.Right - 1, kPanelBounds.Top + h / 2), bottomRight);
        EXPECT_EQ(At(shown, kPanelBounds.Left + w / 2, kPanelBounds.Bottom - 1), bottomRight);
    }
}

}  // namespace
}  // namespace qor
