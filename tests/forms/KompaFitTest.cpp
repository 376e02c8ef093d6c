// kompa: every page's captions fit, with the level read-out at each value.

#include <gmock/gmock.h>

#include "kompa/main.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TrackBar.h"
#include "skin/SkinArt.h"
#include "tests/forms/FormFixture.h"

namespace qor::test {
namespace {

using testing::IsEmpty;

// Shows the form headless, page by page and state by state, and expects the list of texts that do
// not fit to be empty. SetUp draws the skin into the temporary folder before it builds the form,
// which is given both that folder and the skin's. The folder is declared ahead of the form, so it
// is destroyed after it.
class KompaFitTest : public testing::Test {
protected:
    void SetUp() override {
        skin::WriteSkin(prefix.Dir());
        form = std::make_unique<TMainForm>(nullptr, prefix.Dir(), skin::SkinFolder(prefix.Dir()));
    }
    TempPrefix prefix;
    std::unique_ptr<TMainForm> form;
};

TEST_F(KompaFitTest, EveryPagesCaptionsFit) {
    for (int page = 0; page < form->PageControl1->PageCount(); ++page) {
        form->PageControl1->SetActivePageIndex(page);
        EXPECT_THAT(ShownClippedTexts(*form, "kompa-page" + std::to_string(page)), IsEmpty()) << "page " << page;
    }
}

TEST_F(KompaFitTest, LevelReadOutFitsAtEveryLevel) {
    for (int level = 1; level <= 10; ++level) {
        form->TrackBar1->SetPosition(level);
        // Setting the position from code must update the label too; 10 is the one level of two
        // digits.
        EXPECT_EQ(form->Label5->Caption(), std::to_string(level));
        EXPECT_THAT(ShownClippedTexts(*form, "kompa-level"), IsEmpty()) << "level " << level;
    }
}

TEST_F(KompaFitTest, MailLinkFitsHoveredAndPlain) {
    form->PageControl1->SetActivePageIndex(3);
    // The handlers are called directly, so no pointer has to move over the label.
    form->Label13MouseEnter(form->Label13);
    EXPECT_THAT(ShownClippedTexts(*form, "kompa-link-hovered"), IsEmpty());
    form->Label13MouseLeave(form->Label13);
    EXPECT_THAT(ShownClippedTexts(*form, "kompa-link"), IsEmpty());
}

}  // namespace
}  // namespace qor::test
