// TApplication: the loop, Terminate, closing the main form, and the standard
// exception box that keeps the loop going after a handler fails.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Exceptions.h"

namespace qor {
namespace {

// Fixture that gives each test its own application, main form and recording dialogs. Tests queue
// their steps with Later, start the loop through RunReturnsByItself and then look at what the
// steps and the dialogs recorded.
class ApplicationTest : public ::testing::Test {
public:
    void SetUp() override {
        auto scripted = std::make_unique<TScriptedDialogs>();
        // The plain pointer is taken before the move, because the local unique_ptr is empty
        // afterwards and the tests still need to read what was asked.
        dialogs = scripted.get();
        SetDialogs(std::move(scripted));
        app = std::make_unique<TApplication>(argc, argv);
        app->SetTitle("Loop Test");
        // The first form created becomes the main form, so this has to happen before a test
        // creates another one.
        main = app->CreateForm<TForm>();
        main->SetClientSize(160, 120);
    }
    void TearDown() override {
        // The application goes first, so a box asked for while it shuts down still reaches this
        // test's dialogs and not the replacement set below.
        app.reset();
        // Whatever runs later must not find a modal Qt box either.
        SetDialogs(std::make_unique<TScriptedDialogs>());
    }

    // Runs fn in the loop. Timers posted together fire in one pass, even
    // after the loop was told to end; a step that must see whether the loop
    // went on is posted from the step before it.
    void Later(std::function<void()> fn) { QTimer::singleShot(0, &context, std::move(fn)); }

    // Run, with a guard that ends a loop that would never end on its own, so
    // a broken rule fails the test instead of hanging it.
    bool RunReturnsByItself() {
        guardFired = false;
        // The guard is a 20 second timer bound to context. If the loop ends earlier, the timer is
        // dropped with context; if it fires, it sets the flag and forces the loop to exit, and the
        // caller gets false.
        QTimer::singleShot(20000, &context, [this] {
            guardFired = true;
            QCoreApplication::exit(1);
        });
        app->Run();
        return !guardFired;
    }

    // Texts come in the order the boxes were asked for. Comparing the result with a one-element
    // vector therefore checks the wording and also that there was just one box.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& q : dialogs->Asked()) texts.push_back(q.Text);
        return texts;
    }

    // These are members and not locals of SetUp so that they outlive the application that received
    // them. arg0 is a writable array of seven letters and the closing zero, and argv ends in a
    // null pointer as in a real main.
    int argc = 1;
    char arg0[8] = "ui_test";
    char* argv[2] = {arg0, nullptr};
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TApplication> app;
    TForm* main = nullptr;
    bool guardFired = false;
    // Declared last and so destroyed first: steps still queued are dropped before the members they
    // refer to.
    QObject context;  // timers die with the test
};

TEST(ApplicationTitle, IsTheProgramsNameUntilOneIsSet) {
    int argc = 1;
    char name[] = "program";
    char* argv[] = {name, nullptr};
    TApplication app(argc, argv);
    // Checked separately because two empty strings would also satisfy the comparison below.
    EXPECT_FALSE(app.Title().empty());
    EXPECT_EQ(app.Title(), QCoreApplication::applicationName().toStdString());
}

TEST_F(ApplicationTest, IsTheGlobalApplicationAndItsFirstFormIsTheMainForm) {
    EXPECT_EQ(Application, app.get());
    TForm* second = app->CreateForm<TForm>();
    EXPECT_EQ(app->MainForm(), main);
    EXPECT_NE(second, main);
    // Destroying the application has to clear the global pointer. TearDown resets app once more,
    // which does nothing on an empty unique_ptr.
    app.reset();
    EXPECT_EQ(Application, nullptr);
}

// Where a failing handler sits, and how the loop reaches it.
struct FailingHandler {
    // Also used as the suffix of the generated test name, so it must be unique within the suite
    // and made of letters, digits or underscores.
    const char* name;
    std::function<void(ApplicationTest&, TForm* form, TNotifyEvent fail)> arrange;
};

// ApplicationTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ApplicationExceptionTest : public ApplicationTest, public ::testing::WithParamInterface<FailingHandler> {};

TEST_P(ApplicationExceptionTest, ExceptionFromAHandlerIsShownAndTheLoopGoesOn) {
    int failures = 0;
    // arrange queues its click or close before the Later below queues Terminate, and the failing
    // handler therefore runs first. The step that sets laterRan then shows that the exception did
    // not end the loop.
    GetParam().arrange(*this, main, [&](TObject*) {
        ++failures;
        throw Exception("Cannot open the door");
    });
    bool laterRan = false;
    Later([&] {
        laterRan = true;
        Application->Terminate();
    });
    ASSERT_TRUE(RunReturnsByItself());
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(laterRan);
    // A fatal check, because the first entry is read right after it.
    ASSERT_EQ(dialogs->Asked().size(), 1u);
    const auto& box = dialogs->Asked()[0];
    EXPECT_EQ(box.Kind, "message");
    EXPECT_EQ(box.Text, "Cannot open the door.");
    EXPECT_EQ(box.Caption, "Loop Test");
    // The mask keeps the icon bits of the message box flags and ignores which buttons were asked
    // for.
    EXPECT_EQ(box.Flags & 0xF0u, unsigned(MB_ICONERROR));
}

class ClickFailing : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

// The handler fails in four places: a click on a control without a widget, a click on a real
// widget, the showing of the main form, and a close event. The show case queues nothing, because
// Run itself shows the form.
INSTANTIATE_TEST_SUITE_P(
    Handlers, ApplicationExceptionTest,
    ::testing::Values(
        FailingHandler{"GraphicControlClick",
                       [](ApplicationTest& t, TForm* form, TNotifyEvent fail) {
                           // This control has no widget, so the click goes to the form's widget at
                           // (20, 15), inside the control's area of 10 to 50 across and 10 to 30
                           // down.
                           auto* child = new ClickFailing(form);
                           child->SetParent(form);
                           child->SetBounds(10, 10, 40, 20);
                           child->OnClick = fail;
                           t.Later(
                               [form] { QTest::mouseClick(form->Widget(), Qt::LeftButton, {}, QPoint(20, 15)); });
                       }},
        FailingHandler{"ButtonClick",
                       [](ApplicationTest& t, TForm* form, TNotifyEvent fail) {
                           auto* button = new TButton(form);
                           button->SetParent(form);
                           button->SetBounds(10, 10, 75, 25);
                           button->OnClick = fail;
                           t.Later(
                               [button] { QTest::mouseClick(button->Widget(), Qt::LeftButton); });
                       }},
        FailingHandler{"MainFormShow", [](ApplicationTest&, TForm* form, TNotifyEvent fail) { form->OnShow = fail; }},
        FailingHandler{"CloseBoxOnClose",
                       [](ApplicationTest& t, TForm* form, TNotifyEvent fail) {
                           // OnClose has another signature, so a lambda passes the call on. It
                           // holds fail by value because the parameter is gone by the time the
                           // window closes.
                           form->OnClose = [fail](TObject* sender, TCloseAction&) { fail(sender); };
                           t.Later([form] { form->Widget()->close(); });
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
    const char* raised;
    const char* shown;
};

class ExceptionTextTest : public ApplicationTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ExceptionTextTest, MessageEndsWithOneFullStop) {
    // GuardedCall is used directly, with no loop running, so the wording of the box is tested
    // apart from the way events are delivered.
    GuardedCall([&] { throw Exception(GetParam().raised); });
    EXPECT_EQ(Messages(), std::vector<std::string>{GetParam().shown});
}

// Only the end of the text counts: the dot inside "Version 1.2" does not save it from getting a
// full stop, while "Wait..." already ends in one and stays as it is.
INSTANTIATE_TEST_SUITE_P(Texts, ExceptionTextTest,
                         ::testing::Values(StopCase{"Disk full", "Disk full."},
                                           StopCase{"Disk full.", "Disk full."},
                                           StopCase{"Version 1.2", "Version 1.2."},
                                           StopCase{"Wait...", "Wait..."}));

TEST_F(ApplicationTest, FailedShowStillShowsTheMainForm) {
    main->OnShow = [](TObject*) { throw Exception("No settings"); };
    bool shownInLoop = false;
    Later([&] {
        // Looked at from inside the loop, so it shows that the form was up while the program ran
        // and not just at some point before Run returned.
        shownInLoop = main->Visible() && main->Widget()->isVisible();
        Application->Terminate();
    });
    ASSERT_TRUE(RunReturnsByItself());
    EXPECT_EQ(Messages(), std::vector<std::string>{"No settings."});
    EXPECT_TRUE(shownInLoop);
}

TEST_F(ApplicationTest, TerminateInTheMainFormsShowReturnsWithoutALoop) {
    int shows = 0;
    main->OnShow = [&](TObject*) {
        ++shows;
        Application->Terminate();
    };
    bool loopRan = false;
    // The step is queued before Run starts, so a loop that was entered even once would set the
    // flag.
    Later([&] { loopRan = true; });
    ASSERT_TRUE(RunReturnsByItself());
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(loopRan);
    EXPECT_TRUE(app->Terminated());
}

struct CloseCase {
    const char* name;
    bool byCloseBox;  // the window's close box, or Close() from the program
    TCloseAction action;
};

class ApplicationCloseTest : public ApplicationTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ApplicationCloseTest, ClosingTheMainFormEndsTheLoopUnlessOnCloseSaysNone) {
    const CloseCase& c = GetParam();
    int closes = 0;
    // The action arrives by reference holding caHide, and what the handler leaves in it decides
    // whether the form closes.
    main->OnClose = [&](TObject* sender, TCloseAction& action) {
        EXPECT_EQ(sender, main);
        EXPECT_EQ(action, caHide);  // the default answer
        ++closes;
        action = c.action;
    };
    bool stillRunning = false, shownAfterClose = false;
    Later([&] {
        if (c.byCloseBox)
            main->Widget()->close();
        else
            main->Close();
        // The inner step is queued only after the close. With caHide the loop ends and it does not
        // run, so both flags stay false; with caNone it runs, finds the form still shown and has
        // to end the loop itself.
        Later([&] {
            stillRunning = true;
            shownAfterClose = main->Visible() && main->Widget()->isVisible();
            Application->Terminate();
        });
    });
    ASSERT_TRUE(RunReturnsByItself());
    EXPECT_EQ(closes, 1);
    const bool keep = c.action == caNone;
    EXPECT_EQ(stillRunning, keep);
    EXPECT_EQ(shownAfterClose, keep);
    // Read after Run has returned. In the caNone cases the form is still visible here, so
    // Terminate must not hide it either.
    EXPECT_EQ(main->Visible(), keep);
    EXPECT_EQ(main->Widget()->isVisible(), keep);
}

INSTANTIATE_TEST_SUITE_P(Close, ApplicationCloseTest,
                         ::testing::Values(CloseCase{"CloseHides", false, caHide},
                                           CloseCase{"CloseNone", false, caNone},
                                           CloseCase{"CloseBoxHides", true, caHide},
                                           CloseCase{"CloseBoxNone", true, caNone}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, ClosingAnotherFormDoesNotEndTheLoop) {
    TForm* other = app->CreateForm<TForm>();
    other->SetClientSize(80, 60);
    bool stillRunning = false;
    Later([&] {
        other->Show();
        // This form has no OnClose handler, so the default action applies and hides it. The nested
        // step then shows that the loop outlived it.
        other->Close();
        Later([&] {
            stillRunning = true;
            Application->Terminate();
        });
    });
    ASSERT_TRUE(RunReturnsByItself());
    EXPECT_TRUE(stillRunning);
    EXPECT_FALSE(other->Visible());
}

TEST_F(ApplicationTest, TerminateEndsTheLoopWithoutClosingTheForms) {
    TForm* other = app->CreateForm<TForm>();
    int closes = 0;
    // The handler both counts and refuses. If Terminate asked the forms to close, the count would
    // rise and the refusal would keep the loop alive until the guard fired.
    auto keepOpen = [&](TObject*, TCloseAction& action) {
        ++closes;
        action = caNone;
    };
    main->OnClose = keepOpen;
    other->OnClose = keepOpen;
    Later([&] {
        other->Show();
        Application->Terminate();
    });
    ASSERT_TRUE(RunReturnsByItself());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(app->Terminated());
}

TEST_F(ApplicationTest, ProcessMessagesRunsWhatIsPending) {
    bool ran = false;
    Later([&] { ran = true; });
    // Run is not called in this test, so a single ProcessMessages call has to deliver the queued
    // step.
    app->ProcessMessages();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace qor
