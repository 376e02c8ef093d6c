// The alpha image control on a real form, headless: it blends its picture
// over what lies beneath at every paint, exactly by the format's rule.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>

#include "controls/QorAlphaImage.h"
#include "p32/Composite.h"
#include "p32/P32.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/win/Paths.h"
#include "tests/support/Pixels.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

using test::Filled;

// Compares screenshots of a real form with pictures computed by CompositeP32. Each test writes a
// colour and alpha pair to a P32 file, loads it into the control's Bmp32 and grabs the form with
// Shot. Expected builds the whole form from a background colour and the same pair, so pixels
// outside the control are checked too. A form that is already on screen is invalidated after a
// change, before the next shot.
constexpr TColor kFormColour = RGB(212, 208, 200);
// Right is 40 and bottom 28 on a form of 60 by 40, so background remains visible on all four
// sides.
const TRect kControl = Bounds(10, 8, 30, 20);

// A colour picture with every pixel different and alphas running through
// 0..255, so that each pixel of the result checks the rule.
struct Pair {
    TBitmap colour, alpha;
};

Pair Gradient(int width, int height, int alphaStep) {
    Pair p{TBitmap(width, height), TBitmap(width, height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            p.colour.Canvas().SetPixel(x, y, RGB(9 * x, 255 - 11 * y, (x * y) & 0xff));
            // The alpha wraps within a byte: with step 7, pixel 36 has 252 and pixel 37 has 259 -
            // 256 = 3.
            const int a = ((y * width + x) * alphaStep) & 0xff;
            p.alpha.Canvas().SetPixel(x, y, RGB(a, a, a));
        }
    return p;
}

Pair Solid(int width, int height, TColor colour, int alpha) {
    return {Filled(width, height, colour), Filled(width, height, RGB(alpha, alpha, alpha))};
}

class AlphaImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsurePrefix();
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(60, 40);
        form->SetColor(kFormColour);
        // The form is passed as the owner, so the test keeps a plain pointer and does not delete
        // the control.
        image = new TQorAlphaImage(form.get());
        image->SetParent(form.get());
        image->SetBounds(kControl.Left, kControl.Top, kControl.Width(), kControl.Height());
    }

    std::string Save(const std::string& name, const Pair& p) {
        const std::string path = prefix.Host(name);
        WriteP32(path, p.colour, p.alpha);
        return path;
    }

    // Shows the form on the first call only, then lets pending events run before grabbing it. The
    // conversion to RGB32 gives the format in which the expected image can be compared directly.
    QImage Shot() {
        if (!form->Visible()) {
            form->Show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
        }
        QApplication::processEvents();
        return form->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The form as it should look: its colour everywhere, the pair blended
    // over it inside the control's bounds.
    QImage Expected(TColor background, const Pair& p) const {
        // The patch has the size of the control, and CompositeP32 drops what falls outside it.
        // That is how the expected picture gets its clipping.
        TBitmap patch = Filled(kControl.Width(), kControl.Height(), background);
        CompositeP32(patch, {0, 0}, p.colour, p.alpha);
        TBitmap all = Filled(form->Width(), form->Height(), background);
        all.Canvas().Draw(kControl.Left, kControl.Top, patch);
        return all.Image();
    }

    test::TempPrefix prefix;
    std::unique_ptr<TForm> form;
    TQorAlphaImage* image = nullptr;
};

TEST_F(AlphaImageTest, WithoutAPictureTheParentShowsThrough) {
    EXPECT_EQ(Shot(), Filled(60, 40, kFormColour).Image());
}

TEST_F(AlphaImageTest, PaintsThePictureBlendedByTheRuleAndClippedToItsBounds) {
    // The picture is 45 by 25 and the control 30 by 20, so 15 columns and 5 rows must not appear
    // on the form.
    const Pair p = Gradient(45, 25, 7);  // larger than the control on both sides
    image->Bmp32.LoadFromFile(Save("g.p32", p));
    EXPECT_EQ(Shot(), Expected(kFormColour, p));
}

TEST_F(AlphaImageTest, FollowsANewFormColourAtTheNextPaint) {
    const Pair p = Gradient(30, 20, 3);
    image->Bmp32.LoadFromFile(Save("g.p32", p));
    // Paints once over the old colour; a control that kept its blended result would show it again
    // below.
    Shot();
    form->SetColor(clNavy);
    form->Invalidate();
    EXPECT_EQ(Shot(), Expected(clNavy, p));
}

TEST_F(AlphaImageTest, BlendsOverTheControlsBeneath) {
    auto* shape = new TShape(form.get());
    shape->SetParent(form.get());
    image->SetParent(nullptr);
    image->SetParent(form.get());  // above the shape now
    shape->SetBounds(kControl.Left, kControl.Top, kControl.Width(), kControl.Height());
    shape->Pen.Color = clYellow;
    shape->Brush.Color = clYellow;
    const Pair p = Solid(30, 20, clBlue, 128);
    image->Bmp32.LoadFromFile(Save("half.p32", p));
    const QImage shot = Shot();
    // Blue over yellow at alpha 128: red and green fall from 255 to 126, blue rises from 0 to 128.
    const TColor expected = RGB(BlendChannel(255, 0, 128), BlendChannel(255, 0, 128), BlendChannel(0, 255, 128));
    EXPECT_EQ(PixelToColor(shot.pixel(kControl.Left + 5, kControl.Top + 5)), expected);
}

// At the two ends of the alpha range the result is exact: 255 gives the picture's red, 0 the
// form's own colour.
TEST_F(AlphaImageTest, OpaqueShowsItsColoursAndTransparentLeavesTheBackground) {
    struct Case {
        int alpha;
        TColor inside;
    };
    for (const Case& c : {Case{255, clRed}, Case{0, kFormColour}}) {
        image->Bmp32.LoadFromFile(Save("solid.p32", Solid(30, 20, clRed, c.alpha)));
        form->Invalidate();
        const QImage shot = Shot();
        // Right and Bottom lie just outside the rectangle, so the loops cover 30 by 20 pixels.
        for (int y = kControl.Top; y < kControl.Bottom; ++y)
            for (int x = kControl.Left; x < kControl.Right; ++x)
                ASSERT_EQ(PixelToColor(shot.pixel(x, y)), c.inside) << c.alpha << " at " << x << "," << y;
    }
}

TEST_F(AlphaImageTest, ASecondSmallerFileReplacesTheFirstWhole) {
    image->Bmp32.LoadFromFile(Save("big.p32", Solid(30, 20, clRed, 255)));
    Shot();
    // Six by four pixels cover only a corner of the control; the rest must show the form again and
    // no red from the first file.
    const Pair small = Gradient(6, 4, 40);
    image->Bmp32.LoadFromFile(Save("small.p32", small));
    form->Invalidate();
    EXPECT_EQ(Shot(), Expected(kFormColour, small));
    EXPECT_EQ(image->Bmp32.Colour().Width(), 6);
    EXPECT_EQ(image->Bmp32.Alpha().Height(), 4);
}

TEST_F(AlphaImageTest, AFileThatCannotBeOpenedKeepsThePicture) {
    const Pair p = Gradient(30, 20, 5);
    image->Bmp32.LoadFromFile(Save("g.p32", p));
    EXPECT_THROW(image->Bmp32.LoadFromFile("C:\\missing.p32"), EFOpenError);
    // The header promises 5 by 5 pixels, 100 bytes, but three follow. The length 11 is explicit
    // because the literal contains zeros.
    test::WriteFile(prefix.Host("short.p32"), std::string("\x05\0\0\0\x05\0\0\0abc", 11));
    EXPECT_THROW(image->Bmp32.LoadFromFile(prefix.Host("short.p32")), EP32Error);
    // Neither failure, a missing file or a damaged one, may disturb the picture loaded before.
    EXPECT_EQ(Shot(), Expected(kFormColour, p));
}

}  // namespace
}  // namespace qor
