// The check itself: every kind of text that can be cut is found, and a form
// whose texts all fit passes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StdCtrls.h"
#include "tests/forms/CaptionFit.h"

namespace qor::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Long enough to overrun both the 84 pixels left in the panel and the group 90 pixels wide in the
// tests below.
const std::string kLong = "Минимальная установка - установка лишь необходимых компонентов";

class CaptionFitTest : public testing::Test {
protected:
    // Each test gets a form of its own, 300 x 200 inside, so no control carries over.
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(300, 200);
    }

    template <class T>
    T* Place(TWinControl* parent, int left, int top, int width, int height) {
        auto* control = new T(form.get());
        control->SetParent(parent);
        control->SetBounds(left, top, width, height);
        return control;
    }

    // The label starts at 0 x 0 and takes its size from the caption, so a test only chooses its
    // corner. This relies on the automatic sizing that a new label has.
    TLabel* PlaceLabel(TWinControl* parent, int left, int top, const std::string& caption) {
        auto* label = new TLabel(form.get());
        label->SetParent(parent);
        label->SetBounds(left, top, 0, 0);
        label->SetCaption(caption);
        return label;
    }

    // The events are processed after showing and before measuring, because Qt may put off the
    // layout that ClippedTexts reads.
    std::vector<std::string> Clipped() {
        form->Show();
        QApplication::processEvents();
        return ClippedTexts(*form);
    }

    std::unique_ptr<TForm> form;
};

TEST_F(CaptionFitTest, TextsThatFitPass) {
    auto* panel = Place<TPanel>(form.get(), 0, 0, 300, 100);
    PlaceLabel(panel, 8, 8, "Сжатие:");
    Place<TCheckBox>(panel, 8, 40, 200, 17)->SetCaption("Создать резервную копию");
    Place<TButton>(form.get(), 8, 120, 80, 25)->SetCaption("...");
    EXPECT_THAT(Clipped(), IsEmpty());
}

// From 216 the panel has 300 - 216 = 84 pixels left. The label is as wide as its text, so only its
// place is wrong, and ElementsAre demands exactly that one line.
TEST_F(CaptionFitTest, AutoSizedLabelRunningOutOfItsPanelIsFound) {
    auto* panel = Place<TPanel>(form.get(), 0, 0, 300, 100);
    PlaceLabel(panel, 216, 56, kLong);
    EXPECT_THAT(Clipped(), ElementsAre(HasSubstr("runs out of its parent")));
}

TEST_F(CaptionFitTest, FixedLabelTooSmallForItsTextIsFound) {
    TLabel* label = PlaceLabel(form.get(), 8, 8, "10");
    // Turned off before the bounds are set, so that the width of 6 stays whatever the text needs.
    label->SetAutoSize(false);
    label->SetBounds(8, 8, 6, 16);
    EXPECT_THAT(Clipped(), ElementsAre(HasSubstr("\"10\" needs")));
}

// The order is part of the check: the check box was made before the group and is reported first.
// The group has no title, so its only line comes from its radio button.
TEST_F(CaptionFitTest, QtControlsTooNarrowForTheirCaptionsAreFound) {
    Place<TCheckBox>(form.get(), 8, 8, 60, 17)->SetCaption("Создать резервную копию");
    auto* group = Place<TRadioGroup>(form.get(), 8, 40, 90, 60);
    group->SetItems({kLong});
    EXPECT_THAT(Clipped(), ElementsAre(HasSubstr("Создать резервную копию"), HasSubstr(kLong)));
}

TEST_F(CaptionFitTest, GroupTitleWiderThanItsFrameIsFound) {
    // The group has no items, so the title is the only text that can be reported.
    Place<TRadioGroup>(form.get(), 8, 8, 60, 60)->SetCaption(" Таблица релокаций ");
    EXPECT_THAT(Clipped(), ElementsAre(HasSubstr("is cut by its frame")));
}

TEST_F(CaptionFitTest, TabsWiderThanTheirBarAreFound) {
    auto* pages = Place<TPageControl>(form.get(), 0, 0, 120, 100);
    for (const char* caption : {"Сжатие", "win32/pe, rtm32/pe", "Дополнительно"}) {
        auto* page = new TTabSheet(form.get());
        page->SetPageControl(pages);
        page->SetCaption(caption);
    }
    const auto clipped = Clipped();
    // How many of the tabs overrun 120 pixels depends on the font, so no count is given. This line
    // is needed because the loop below would pass on an empty list.
    EXPECT_THAT(clipped, Not(IsEmpty()));
    for (const std::string& line : clipped) EXPECT_THAT(line, HasSubstr("does not fit the tab bar"));
}

TEST_F(CaptionFitTest, MenuBarLowerThanItsItemsIsFound) {
    auto* menu = new TMainMenu(form.get());
    menu->Items().Add("Грузануть...");
    menu->AttachTo(form.get());
    // The bar is asked for after AttachTo, and its height of 8 is less than a line of menu text.
    menu->Bar()->SetHeight(8);
    EXPECT_THAT(Clipped(), ElementsAre(HasSubstr("menu item \"Грузануть...\"")));
}

}  // namespace
}  // namespace qor::test
