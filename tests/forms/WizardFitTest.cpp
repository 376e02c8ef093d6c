// The installer's windows: every caption of the wizard fits, with each choice
// of the setup-type and maintenance pages bold in turn as the user picks it,
// and the splash window draws its caption whole inside its frame.

#include <gmock/gmock.h>

#include <QApplication>
#include <QImage>

#include "platform/ui/Dialogs.h"
#include "sfx/smain.h"
#include "sfx/splash.h"
#include "tests/forms/CaptionFit.h"

namespace qor::test {
namespace {

using testing::IsEmpty;

class WizardFitTest : public testing::Test {
protected:
    void SetUp() override {
        SetDialogs(std::make_unique<TScriptedDialogs>());
        // Not shown: showing starts the unpacking. The pages are all there.
        form = std::make_unique<TSfxForm>(nullptr, std::vector<std::string>{}, "/bin/true");
    }
    void TearDown() override {
        form.reset();
        SetDialogs(nullptr);
    }
    std::unique_ptr<TSfxForm> form;
};

TEST_F(WizardFitTest, EveryPagesCaptionsFit) { EXPECT_THAT(ClippedTexts(*form), IsEmpty()); }

TEST_F(WizardFitTest, EveryChoiceFitsWhenItIsTheBoldOne) {
    using Choice = void (TSfxForm::*)(TObject*);
    for (Choice choose : {&TSfxForm::NormLClick, &TSfxForm::MinIClick, &TSfxForm::CustLClick, &TSfxForm::ModifyIClick,
                          &TSfxForm::ReinstallIClick, &TSfxForm::RemoveIClick}) {
        (form.get()->*choose)(form.get());
        EXPECT_THAT(ClippedTexts(*form), IsEmpty());
    }
    EXPECT_TRUE(form->RemoveL->Font().Bold()) << "the last choice is shown bold";
}

TEST(SplashFit, CaptionIsDrawnWholeInsideTheInnerOutline) {
    constexpr int kInside = 2;  // the frame and the inner outline
    TSplashForm splash(nullptr);
    splash.Show();
    QApplication::processEvents();
    const QImage shot = splash.Widget()->grab().toImage();
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xffffff) == 0) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isNull()) << "the caption is left out when it is too wide";
    EXPECT_TRUE(shot.rect().adjusted(kInside, kInside, -kInside, -kInside).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

}  // namespace
}  // namespace qor::test
