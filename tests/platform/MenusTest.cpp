// The main menu on a real form: the bar's place, the order of items and
// separators, clicks reaching their handlers with the item as sender, and a
// failing handler ending in the standard error box.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

namespace qor {
namespace {

// Each test builds a menu tree from captions, attaches it to a form and then checks the resulting
// Qt menu bar through its actions. Triggering those actions stands in for mouse clicks. The
// fixture supplies a 300x200 form, an empty menu and scripted dialogs, so an error box is recorded
// and can be read back. Items go in first, then AttachTo, and only then is Bar() used.
class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto scripted = std::make_unique<TScriptedDialogs>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards and
        // the tests still need to read Asked().
        dialogs = scripted.get();
        SetDialogs(std::move(scripted));
        form = std::make_unique<TForm>(nullptr);
        form->SetClientSize(300, 200);
        menu = new TMainMenu(form.get());
    }
    void TearDown() override { SetDialogs(nullptr); }

    // Looks the bar up on every call, so a test that attaches twice gets the current widget. The
    // cast is unchecked.
    QMenuBar* Bar() const { return static_cast<QMenuBar*>(menu->Bar()->Widget()); }

    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TForm> form;
    TMainMenu* menu = nullptr;
    // Senders in the order their handlers ran, compared by address.
    std::vector<TObject*> clicked;
};

TEST_F(MenusTest, SubItemsKeepTheirOrderWithSeparators) {
    TMenuItem* file = menu->Items().Add("Файл");
    file->Add("Открыть...");
    file->Add("-");
    file->Add("Выход");
    menu->AttachTo(form.get());

    ASSERT_EQ(Bar()->actions().size(), 1);
    QMenu* sub = Bar()->actions()[0]->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Bar()->actions()[0]->text().toStdString(), "Файл");
    const auto actions = sub->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text().toStdString(), "Открыть...");
    // The caption "-" makes a separator, which still takes its own place among the three actions.
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text().toStdString(), "Выход");
}

TEST_F(MenusTest, TriggeredActionRunsTheItemsHandler) {
    TMenuItem* file = menu->Items().Add("Файл");
    TMenuItem* open = file->Add("Открыть...", [this](TObject* s) { clicked.push_back(s); });
    TMenuItem* load = menu->Items().Add("Грузануть...", [this](TObject* s) { clicked.push_back(s); });
    menu->AttachTo(form.get());

    Bar()->actions()[0]->menu()->actions()[0]->trigger();
    Bar()->actions()[1]->trigger();  // a top-level item without sub-items acts at once
    EXPECT_EQ(clicked, (std::vector<TObject*>{open, load}));
}

TEST_F(MenusTest, BarSitsAboveTheAlignedClientArea) {
    menu->Items().Add("Файл")->Add("Выход");
    auto* box = new TPaintBox(form.get());
    box->SetParent(form.get());
    box->SetAlign(alClient);
    menu->AttachTo(form.get());

    EXPECT_EQ(menu->Bar()->BoundsRect(), Bounds(0, 0, 300, kMenuBarHeight));
    // Rect takes edges where Bounds takes a size, so the box ends at y = 200 and is 200 -
    // kMenuBarHeight high.
    EXPECT_EQ(box->BoundsRect(), Rect(0, kMenuBarHeight, 300, 200));
    form->SetClientSize(400, 250);
    EXPECT_EQ(menu->Bar()->Width(), 400);
    EXPECT_EQ(box->BoundsRect(), Rect(0, kMenuBarHeight, 400, 250));
}

TEST_F(MenusTest, AttachingAgainShowsItemsAddedSince) {
    TMenuItem* file = menu->Items().Add("Файл");
    file->Add("Один");
    menu->AttachTo(form.get());
    file->Add("Два");
    menu->AttachTo(form.get());
    // Two, not three: attaching again must not repeat "Один".
    EXPECT_EQ(Bar()->actions()[0]->menu()->actions().size(), 2);
    EXPECT_EQ(form->ControlCount(), 1);  // the old bar is gone
}

TEST_F(MenusTest, FailingHandlerEndsInTheErrorBox) {
    int argc = 1;
    char name[] = "menus_test";
    char* argv[] = {name, nullptr};
    TApplication app(argc, argv);
    app.SetTitle("Menus");
    menu->Items().Add("Сбой", [](TObject*) { throw std::runtime_error("Cannot open file x.p32"); });
    menu->AttachTo(form.get());

    Bar()->actions()[0]->trigger();
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    // The box text ends in a full stop that the exception's message lacks.
    EXPECT_EQ(dialogs->Asked()[0].Text, "Cannot open file x.p32.");
    EXPECT_EQ(dialogs->Asked()[0].Caption, "Menus");
}

}  // namespace
}  // namespace qor
