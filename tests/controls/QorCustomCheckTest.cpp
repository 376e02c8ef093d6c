// The skinned check box: its look table and toggling through a real form,
// which writes repaint, and where picture and caption stand.

#include <gtest/gtest.h>

#include "controls/QorCustomCheck.h"
#include "tests/controls/ControlScene.h"
#include "tests/support/Pixels.h"

namespace qor {
namespace {

using test::At;
using test::ControlScene;
using test::Filled;

constexpr TColor kBack = clGreen;

// Counts the calls and still forwards each one to the base class, so a test can tell how many
// repaints a setter asks for while the form goes on painting as usual.
class ProbeCheck : public TQorCustomCheck {
public:
    using TQorCustomCheck::TQorCustomCheck;
    void Invalidate() override {
        ++invalidations;
        TQorCustomCheck::Invalidate();
    }
    int invalidations = 0;
};

// Each of the six pictures has its own colour, so a single pixel tells both the checked state and
// the look being drawn. The pixel read is (15, 15), which lies inside the 13 by 13 picture of a
// box placed at (10, 10).
struct CheckScene {
    CheckScene() : scene(120, 40, kBack) {
        box = scene.Place<ProbeCheck>(10, 10, 100, 20);
        box->SetNCN(Filled(13, 13, clNavy));
        box->SetNCO(Filled(13, 13, clTeal));
        box->SetNCD(Filled(13, 13, clPurple));
        box->SetCN(Filled(13, 13, clMaroon));
        box->SetCO(Filled(13, 13, clOlive));
        box->SetCD(Filled(13, 13, clRed));
        // The handler captures this, so a CheckScene has to stay where it was constructed; the
        // tests keep it as a plain local and never copy or move it.
        box->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, box);
            ++changes;
        };
        scene.Show();
    }
    TColor Shown() { return At(scene.Shot(), 15, 15); }
    ControlScene scene;
    ProbeCheck* box;
    int changes = 0;
};

TEST(QorCustomCheck, FollowsTheLookTableAndTogglesOnEveryRelease) {
    CheckScene s;
    EXPECT_EQ(s.Shown(), clNavy);
    s.scene.MoveTo({15, 15});
    EXPECT_EQ(s.box->Look(), clkHover);
    EXPECT_EQ(s.Shown(), clTeal);
    s.scene.Press({15, 15});
    EXPECT_EQ(s.Shown(), clPurple);
    s.scene.MoveTo({2, 2}, Qt::LeftButton);  // a held box stays down outside
    EXPECT_EQ(s.box->Look(), clkDown);
    // The release leaves the look at hover although the pointer is outside, so the picture drawn
    // next is the checked hover one (olive) and not the checked normal one.
    s.scene.Release({2, 2});  // released outside: still a toggle
    EXPECT_TRUE(s.box->Checked());
    EXPECT_EQ(s.changes, 1);
    EXPECT_EQ(s.box->Look(), clkHover);
    EXPECT_EQ(s.Shown(), clOlive);
    // The box still counts as hovered after the outside release. Entering and leaving again is
    // what takes it back to the normal look, shown by maroon.
    s.scene.MoveTo({15, 15});
    s.scene.MoveTo({2, 2});
    EXPECT_EQ(s.Shown(), clMaroon);
    s.scene.Click({15, 15});
    EXPECT_FALSE(s.box->Checked());
    EXPECT_EQ(s.changes, 2);
}

TEST(QorCustomCheck, ARightClickTogglesToo) {
    CheckScene s;
    s.scene.Click({15, 15}, Qt::RightButton);
    EXPECT_TRUE(s.box->Checked());
    EXPECT_EQ(s.changes, 1);
    // The click before has checked the box, so a press now shows the checked down picture, red,
    // where an unchecked box would show purple.
    s.scene.Press({15, 15}, Qt::RightButton);
    EXPECT_EQ(s.Shown(), clRed);
}

TEST(QorCustomCheck, CheckedInCodeRepaintsWithoutOnChange) {
    CheckScene s;
    // Building and showing the scene may already have counted repaints, so the count starts afresh
    // here.
    s.box->invalidations = 0;
    s.box->SetChecked(true);
    EXPECT_EQ(s.box->invalidations, 1);
    EXPECT_EQ(s.changes, 0);
    EXPECT_EQ(s.Shown(), clMaroon);
}

// A picture setter asks for a repaint only when it replaces the normal picture of the current
// checked state. Hover and down pictures are stored without one.
TEST(QorCustomCheck, OnlyTheShownNormalPictureRepaints) {
    CheckScene s;
    s.box->invalidations = 0;
    s.box->SetCN(Filled(13, 13, clBlue));  // not shown while unchecked
    s.box->SetNCO(Filled(13, 13, clBlue));
    s.box->SetNCD(Filled(13, 13, clBlue));
    s.box->SetCO(Filled(13, 13, clBlue));
    s.box->SetCD(Filled(13, 13, clBlue));
    EXPECT_EQ(s.box->invalidations, 0);
    s.box->SetNCN(Filled(13, 13, clBlue));
    EXPECT_EQ(s.box->invalidations, 1);
    // The count goes from 1 to 2 for the change of state and to 3 for SetCN, whose picture is now
    // on show. SetNCN adds nothing because the box is checked.
    s.box->SetChecked(true);
    s.box->SetCN(Filled(13, 13, clLime));
    s.box->SetNCN(Filled(13, 13, clLime));
    EXPECT_EQ(s.box->invalidations, 3);
}

// What the placement rules draw: the picture at (0, pictureTop), the caption
// at (pictureWidth + 4, captionTop), on the form's colour.
QImage Reference(int w, int h, const TBitmap& picture, int pictureTop, const TFont& font, const std::string& caption,
                 int captionTop) {
    TBitmap area = Filled(w, h, kBack);
    area.Canvas().Draw(0, pictureTop, picture);
    // With a clear brush the text leaves the pixels between its strokes alone; a solid one would
    // fill a box behind the caption.
    area.Canvas().Brush.Style = bsClear;
    area.Canvas().Font = font;
    area.Canvas().TextOut(picture.Width() + 4, captionTop, caption);
    // Comparing two QImages takes their format into account, so the reference is brought to a
    // fixed one.
    return area.Image().convertToFormat(QImage::Format_RGB32);
}

// Measured at run time because the height depends on the fonts installed; the expected positions
// are then worked out from it.
int TextHeight(const TFont& font) {
    TCanvas c;
    c.Font = font;
    return c.TextHeight("X");
}

// The middle of a 30 pixel picture is at 15, so a caption 13 high would start at 15 - 6 = 9 while
// the picture stays at the top.
TEST(QorCustomCheckPaint, APictureTallerThanTheCaptionCentresTheCaption) {
    ControlScene scene(200, 60, kBack);
    auto* box = scene.Place<TQorCustomCheck>(0, 0, 200, 60);
    box->SetNCN(Filled(10, 30, clNavy));
    box->SetCaption("Option");
    scene.Show();
    const int th = TextHeight(box->Font());
    EXPECT_EQ(scene.Area(*box), Reference(200, 60, Filled(10, 30, clNavy), 0, box->Font(), "Option", 15 - th / 2));
}

// The 4 is half of the 9 pixel picture, rounded down. With a text height of 36 the picture would
// start at 18 - 4 = 14 and the caption at 0.
TEST(QorCustomCheckPaint, ACaptionTallerThanThePictureCentresThePicture) {
    ControlScene scene(200, 60, kBack);
    auto* box = scene.Place<TQorCustomCheck>(0, 0, 200, 60);
    TFont big;
    big.Height = -30;
    box->SetFont(big);
    box->SetNCN(Filled(9, 9, clNavy));
    box->SetCaption("Option");
    scene.Show();
    const int th = TextHeight(big);
    EXPECT_EQ(scene.Area(*box), Reference(200, 60, Filled(9, 9, clNavy), th / 2 - 4, big, "Option", 0));
}

// The checked picture is only 8 high, yet the caption is centred on 15, half the height of the
// unchecked normal picture. The caption's left edge does follow the picture drawn: 24 + 4 = 28.
TEST(QorCustomCheckPaint, PlacementFollowsNCNormalHeightAndTheShownPicturesWidth) {
    ControlScene scene(200, 60, kBack);
    auto* box = scene.Place<TQorCustomCheck>(0, 0, 200, 60);
    box->SetNCN(Filled(10, 30, clNavy));
    box->SetCN(Filled(24, 8, clMaroon));
    box->SetCaption("Option");
    box->SetChecked(true);
    scene.Show();
    const int th = TextHeight(box->Font());
    EXPECT_EQ(scene.Area(*box), Reference(200, 60, Filled(24, 8, clMaroon), 0, box->Font(), "Option", 15 - th / 2));
}

// An empty bitmap has width 0, so the 4 pixel gap alone sets where the caption starts.
TEST(QorCustomCheckPaint, WithoutPicturesOnlyTheCaptionIsDrawnFromX4) {
    ControlScene scene(200, 40, kBack);
    auto* box = scene.Place<TQorCustomCheck>(0, 0, 200, 40);
    box->SetCaption("Option");
    scene.Show();
    EXPECT_EQ(scene.Area(*box), Reference(200, 40, TBitmap(), 0, box->Font(), "Option", 0));
}

}  // namespace
}  // namespace qor
