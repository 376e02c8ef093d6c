// The page control with its pages, the radio group, the track bar and the
// timer, driven as a user drives them.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TrackBar.h"

namespace qor {
namespace {

// Every test gets a fresh form with a client area of 400 by 300. Controls are built with the form
// and given their parent separately, because the two can differ: a label on a page is built with
// the form but has the sheet as its parent.
class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(400, 300);
    }
    template <class T>
    T* Add(TWinControl* parent) {
        auto* control = new T(form.get());
        control->SetParent(parent);
        return control;
    }
    std::unique_ptr<TForm> form;
};

TEST_F(PagesTest, PagesFillTheFrameAndOneShowsAtATime) {
    auto* pages = Add<TPageControl>(form.get());
    // Aligned to the client area, so resizing the form resizes the control. The last checks of
    // this test depend on that.
    pages->SetAlign(alClient);
    std::vector<TTabSheet*> sheets;
    for (const char* caption : {"One", "Two", "Three"}) {
        auto* sheet = new TTabSheet(form.get());
        // This call alone makes the sheet a page: it is counted, laid out and has the control as
        // its parent without a SetParent call.
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
        sheets.push_back(sheet);
    }
    form->Show();
    // Lets the pending show and layout events run before positions and visibility are read.
    QApplication::processEvents();

    ASSERT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->ActivePageIndex(), 0) << "the first page is active at start";
    const TRect area = pages->DisplayRect();
    EXPECT_GT(area.Top, 10) << "below the tabs";
    for (TTabSheet* sheet : sheets) {
        EXPECT_EQ(sheet->BoundsRect(), area);
        EXPECT_EQ(sheet->Parent(), pages);
    }
    EXPECT_TRUE(sheets[0]->Widget()->isVisible());
    EXPECT_FALSE(sheets[1]->Widget()->isVisible());

    // The click goes to the real tab bar, so the change travels from Qt to the control as it would
    // for a user, not through a setter.
    auto* tabs = pages->Widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(2).toStdString(), "Three");
    int changes = 0;
    pages->OnChange = [&](TObject*) { ++changes; };
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(sheets[2]->Widget()->isVisible());
    EXPECT_FALSE(sheets[0]->Widget()->isVisible());

    // A page follows the control's size.
    form->SetClientSize(500, 350);
    // The third page is active here, so the second is hidden. Hidden pages must follow the size
    // too, or they would show with stale bounds when chosen.
    EXPECT_EQ(sheets[1]->Width(), pages->DisplayRect().Width());
    EXPECT_EQ(sheets[1]->Height(), pages->DisplayRect().Height());
}

TEST_F(PagesTest, WindowlessControlsPaintOnAPage) {
    auto* pages = Add<TPageControl>(form.get());
    pages->SetBounds(0, 0, 400, 300);
    auto* sheet = new TTabSheet(form.get());
    sheet->SetPageControl(pages);
    // The label has no widget of its own, so the sheet's widget has to paint it.
    auto* label = Add<TLabel>(sheet);
    label->SetCaption("on the page");
    label->SetColor(clRed);
    label->SetBounds(10, 10, 80, 16);
    label->SetAutoSize(false);
    form->Show();
    const QImage picture = sheet->Widget()->grab().toImage();
    // The label covers x 10 to 89 and y 10 to 25, so pixel (12, 24) lies inside it near the lower
    // left corner, where the background is expected. The mask drops the alpha byte.
    EXPECT_EQ(picture.pixel(12, 24) & 0xffffff, 0xff0000u);
}

TEST_F(PagesTest, RadioGroupChoosesOneItem) {
    auto* group = Add<TRadioGroup>(form.get());
    group->SetBounds(0, 0, 300, 90);
    group->SetCaption(" Choice ");
    group->SetItems({"first", "second", "third"});
    // Set before OnClick is assigned, so it cannot add to the count.
    group->SetItemIndex(2);
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    form->Show();

    auto buttons = group->Widget()->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons[2]->isChecked());
    EXPECT_EQ(buttons[1]->text().toStdString(), "second");
    buttons[0]->click();
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(clicks, 1);

    group->SetItemIndex(5);
    EXPECT_EQ(group->ItemIndex(), 0) << "an index past the items is ignored";
    // Qt does not let the checked button of an exclusive group be unchecked by a plain
    // setChecked(false), so having no choice at all needs its own check on the buttons.
    group->SetItemIndex(-1);
    EXPECT_EQ(group->ItemIndex(), -1);
    for (auto* b : buttons) EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(clicks, 1) << "setting the index in code is no click";
}

TEST_F(PagesTest, RadioGroupWithoutItemsIsAFrame) {
    auto* group = Add<TRadioGroup>(form.get());
    group->SetCaption(" Frame ");
    EXPECT_EQ(group->ItemCount(), 0);
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_TRUE(group->Widget()->findChildren<QRadioButton*>().isEmpty());
}

TEST_F(PagesTest, TrackBarReportsEveryMove) {
    auto* bar = Add<TTrackBar>(form.get());
    bar->SetBounds(0, 0, 200, 33);
    bar->SetRange(1, 10);
    // Placed before the handler is set, so seen starts empty and holds only what the keys cause.
    bar->SetPosition(10);
    std::vector<int> seen;
    bar->OnChange = [&](TObject* sender) { seen.push_back(static_cast<TTrackBar*>(sender)->Position()); };
    form->Show();
    // The cast relies on the control's widget being a QSlider; another widget class would break it
    // without a compile error.
    auto* slider = static_cast<QSlider*>(bar->Widget());
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Home);
    QTest::keyClick(slider, Qt::Key_Right);
    // Home goes to the minimum, 1, and Right adds one step to give 2. The list is compared before
    // SetPosition is called again, so nothing is said here about reports of moves made in code.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    bar->SetPosition(40);
    EXPECT_EQ(bar->Position(), 10) << "held to the range";
}

TEST(Timer, TicksFromTheLoopUntilDisabled) {
    TTimer timer(nullptr);
    timer.SetInterval(1);
    int ticks = 0;
    timer.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        // The handler switches off its own timer during the third tick, and no further tick may
        // follow.
        if (++ticks == 3) static_cast<TTimer*>(sender)->SetEnabled(false);
    };
    EXPECT_EQ(ticks, 0) << "nothing happens outside the loop";
    // 200 ms is far more than three intervals of 1 ms, so a tick after the timer was disabled
    // would have time to be counted.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.Enabled());
}

}  // namespace
}  // namespace qor
