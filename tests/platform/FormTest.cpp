// A small form drawn headless: the windowless controls and a panel's bevel
// land on the pixels the old library put them on. The picture is also saved
// next to the test binary (ui_form.png) for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <memory>
#include <string>

#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/Pixels.h"

#ifndef QOR_UI_PICTURE_DIR
#define QOR_UI_PICTURE_DIR "."
#endif

namespace qor {
namespace {

// The grey expected on both the panel and the bare form around it.
constexpr TColor kFace = RGB(212, 208, 200);
constexpr TColor kShadow = RGB(128, 128, 128);

// Layout, in form coordinates.
const TRect kPanel = Bounds(8, 8, 110, 80);
// Relative to the panel, so the picture starts at (18,18) on the form: 8 + 10 each way.
const TPoint kImageInPanel = {10, 10};
constexpr int kImageSize = 24;
// Right and bottom lie just outside, so the square is 12 by 12 pixels. On the form it covers 24 to
// 35 in both directions.
const TRect kImageRed = Rect(6, 6, 18, 18);  // inside the picture; the rest is the key colour
const TRect kBevel = Bounds(130, 40, 60, 30);
const TRect kShape = Bounds(130, 80, 40, 30);
const TPoint kLabelAt = {130, 10};

class FormPictureTest : public ::testing::Test {
protected:
    // Builds the whole form, shows it once and keeps a picture of it. The tests then read that
    // picture and don't touch the live window, apart from asking the label for its bounds.
    void SetUp() override {
        SetDialogs(std::make_unique<TScriptedDialogs>());
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(220, 120);

        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(kPanel.Left, kPanel.Top, kPanel.Width(), kPanel.Height());

        // Fuchsia everywhere but a red square; the bottom-left pixel is the key.
        TBitmap picture = test::Filled(kImageSize, kImageSize, clFuchsia);
        picture.Canvas().Brush.Color = clRed;
        picture.Canvas().FillRect(kImageRed);
        // Owner and parent differ here: the form owns the image, while the panel is what it is
        // placed in and drawn over.
        image = new TImage(form.get());
        image->SetParent(panel);
        image->SetBounds(kImageInPanel.X, kImageInPanel.Y, kImageSize, kImageSize);
        image->SetTransparent(true);
        image->SetPicture(picture);

        label = new TLabel(form.get());
        label->SetParent(form.get());
        // Just the position is set. The size is left to the label, and LabelTextLiesInTheLabelsBox
        // checks that it is not empty.
        label->SetLeft(kLabelAt.X);
        label->SetTop(kLabelAt.Y);
        label->SetCaption("Qor 1.0");

        auto* bevel = new TBevel(form.get());
        bevel->SetParent(form.get());
        bevel->SetBounds(kBevel.Left, kBevel.Top, kBevel.Width(), kBevel.Height());
        bevel->SetShape(bsBox);
        bevel->SetStyle(bsLowered);

        auto* shape = new TShape(form.get());
        shape->SetParent(form.get());
        shape->SetBounds(kShape.Left, kShape.Top, kShape.Width(), kShape.Height());
        shape->Pen.Color = clBlack;
        shape->Brush.Color = clYellow;

        form->Show();
        // The window has to be exposed and its pending events handled before the grab. A failed
        // ASSERT in SetUp also keeps the test body from running on an empty picture.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
        QApplication::processEvents();
        shot = form->Widget()->grab().toImage();
    }

    // Takes form coordinates and converts Qt's pixel to a TColor, so that it can be compared with
    // the colour constants directly.
    TColor At(int x, int y) const { return PixelToColor(shot.pixel(x, y)); }

    std::unique_ptr<TForm> form;
    TPanel* panel = nullptr;
    TImage* image = nullptr;
    TLabel* label = nullptr;
    QImage shot;
};

TEST_F(FormPictureTest, IsTheClientAreaAndIsSavedWhenAskedFor) {
    // The size is asserted first, so a picture of the wrong size is not saved. It must equal the
    // client size, without any window frame.
    ASSERT_EQ(shot.size(), QSize(220, 120));
    test::SaveTestPicture(shot, "ui_form");
}

TEST_F(FormPictureTest, RaisedPanelHasAWhiteTopLeftAndAGreyBottomRight) {
    // TRect's right and bottom are exclusive, so the last pixels are one less: r is 8 + 110 - 1 =
    // 117 and b is 87.
    const int l = kPanel.Left, t = kPanel.Top, r = kPanel.Right - 1, b = kPanel.Bottom - 1;
    // The white line stops before r and the grey one on the right starts at t, so the top-right
    // corner belongs to the shadow.
    for (int x = l; x < r; ++x) EXPECT_EQ(At(x, t), clWhite) << "top, x " << x;
    for (int y = t; y < b; ++y) EXPECT_EQ(At(l, y), clWhite) << "left, y " << y;
    for (int y = t; y <= b; ++y) EXPECT_EQ(At(r, y), kShadow) << "right, y " << y;
    for (int x = l + 1; x <= r; ++x) EXPECT_EQ(At(x, b), kShadow) << "bottom, x " << x;
    // One pixel in from either corner is plain face again, so the bevel is a single pixel wide.
    EXPECT_EQ(At(l + 1, t + 1), kFace);
    EXPECT_EQ(At(r - 1, b - 1), kFace);
    EXPECT_EQ(At(l - 1, t - 1), kFace);  // the form around it
}

TEST_F(FormPictureTest, TransparentImageShowsThePanelThroughItsKeyColour) {
    const int ox = kPanel.Left + kImageInPanel.X, oy = kPanel.Top + kImageInPanel.Y;
    // Counting both kinds makes sure the loop met red and see-through pixels; if kImageRed missed
    // the picture, comparing colours alone would not show it.
    int red = 0, face = 0;
    for (int y = 0; y < kImageSize; ++y)
        for (int x = 0; x < kImageSize; ++x) {
            const bool inRed = kImageRed.Contains({x, y});
            EXPECT_EQ(At(ox + x, oy + y), inRed ? clRed : kFace) << x << "," << y;
            (inRed ? red : face) += 1;
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(face, 0);
    // The key colour must not turn up anywhere on the form, not just inside the image.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ASSERT_NE(At(x, y), clFuchsia) << x << "," << y;
}

TEST_F(FormPictureTest, LoweredBoxBevelIsGreyTopLeftAndWhiteBottomRight) {
    // The lines are as for the panel with the colours swapped. The top-right and bottom-left
    // corners, where the two colours meet, are in none of the loops.
    const int l = kBevel.Left, t = kBevel.Top, r = kBevel.Right - 1, b = kBevel.Bottom - 1;
    for (int x = l; x < r; ++x) EXPECT_EQ(At(x, t), kShadow) << "top, x " << x;
    for (int y = t; y < b; ++y) EXPECT_EQ(At(l, y), kShadow) << "left, y " << y;
    for (int y = t + 1; y <= b; ++y) EXPECT_EQ(At(r, y), clWhite) << "right, y " << y;
    for (int x = l + 1; x <= r; ++x) EXPECT_EQ(At(x, b), clWhite) << "bottom, x " << x;
    // A bevel draws only its lines: inside shows the form.
    for (int y = t + 1; y < b; ++y)
        for (int x = l + 1; x < r; ++x) ASSERT_EQ(At(x, y), kFace) << x << "," << y;
}

TEST_F(FormPictureTest, ShapeIsFramedByItsPenAndFilledWithItsBrush) {
    for (int y = kShape.Top; y < kShape.Bottom; ++y)
        for (int x = kShape.Left; x < kShape.Right; ++x) {
            // The pen's frame lies inside the bounds and is one pixel wide, so the fill is 38 by
            // 28 of the 40 by 30.
            const bool edge = x == kShape.Left || y == kShape.Top || x == kShape.Right - 1 || y == kShape.Bottom - 1;
            ASSERT_EQ(At(x, y), edge ? clBlack : clYellow) << x << "," << y;
        }
    // Right is exclusive, so this is the first pixel beyond the shape.
    EXPECT_EQ(At(kShape.Right, kShape.Top), kFace);
}

TEST_F(FormPictureTest, LabelTextLiesInTheLabelsBox) {
    const TRect box = label->BoundsRect();
    ASSERT_FALSE(box.IsEmpty());
    ASSERT_EQ(box.Left, kLabelAt.X);
    ASSERT_EQ(box.Top, kLabelAt.Y);
    int text = 0;
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x) {
            const TColor c = At(x, y);
            ASSERT_TRUE(c == clBlack || c == kFace) << x << "," << y;  // no smoothing
            // The comparison adds 1 for a black pixel and 0 for any other.
            text += c == clBlack;
        }
    // Without a minimum, a label that drew nothing would pass, as a box full of kFace satisfies
    // the loop.
    EXPECT_GT(text, 10);
    // Nothing of it past its right edge.
    for (int y = box.Top; y < box.Bottom; ++y) EXPECT_EQ(At(box.Right, y), kFace);
}

}  // namespace
}  // namespace qor
