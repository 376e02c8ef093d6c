// The demo's two windows driven as a user drives them: the sample tree and
// its scrollbar, the check box, loading a tree file, the scrolling label, the
// progress bar, a missing alpha picture, the screenshot mode and the
// command-line options.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/QorAlphaImage.h"
#include "controls/QorCustomCheck.h"
#include "controls/QorCustomProgress.h"
#include "controls/QorCustomScrollbar.h"
#include "controls/QorCustomTreeView.h"
#include "controls/QorLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "skin/SkinArt.h"
#include "skindemo/Unit1.h"
#include "skindemo/Unit2.h"
#include "tests/skindemo/Mouse.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// The ink the tests search for in grabbed pictures. A TColor and a QRgb order their channels
// differently, so it goes through ColorToPixel before each comparison, and the mask 0xffffff drops
// the alpha byte.
constexpr TColor kTreeInk = RGB(0, 0, 160);
// Root rows start at x = 4 and each level down adds 19: test3's expand box is at 4 + 19 = 23, its
// children's text at 23 + 19 = 42.
constexpr int kRootIndent = 4;
constexpr int kChildIndent = 19;

// A folder holding the demo's skin and alpha picture, made the working
// folder while the test runs (the demo reads its picture from there).
class DemoFolder {
public:
    // The old working folder is saved before the change, because the destructor has to go back to
    // it. Without the picture, the skin is still complete and just the label bar file is missing.
    explicit DemoFolder(bool withAlphaPicture = true) : folder_(fs::path(prefix_.Dir()) / "demo") {
        skin::WriteSkin(folder_.string());
        if (!withAlphaPicture) fs::remove(folder_ / skin::kLabelBarFile);
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    // Leaves the folder in the destructor's body, which runs before the members go: the process is
    // out of it when prefix_ is destroyed.
    ~DemoFolder() { fs::current_path(previous_); }
    std::string Skin() const { return (folder_ / skin::kSkinFolder).string(); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

private:
    // Declared before folder_, which is initialised from its path.
    test::TempPrefix prefix_;
    fs::path folder_;
    fs::path previous_;
};

// Form1 with scripted answers in place of real dialogs. Tests queue a path with AnswerPath, then
// read in Asked() which dialogs came up.
class Form1Test : public ::testing::Test {
protected:
    // The scripted dialogs are installed before the form is built, so a dialog during construction
    // or Show() is recorded too. SetDialogs takes ownership, and answers keeps a plain pointer for
    // the tests.
    void SetUp() override {
        auto dialogs = std::make_unique<TScriptedDialogs>();
        answers = dialogs.get();
        SetDialogs(std::move(dialogs));
        form = std::make_unique<TForm1>(nullptr, folder.Skin());
        form->Show();
        Picture();  // the first paint
    }
    // Runs while form still exists, as the members are destroyed after TearDown. Don't use answers
    // from here on.
    void TearDown() override { SetDialogs(nullptr); }

    // Renders the panel into an image, so a pixel's coordinates are the same ones that clicks on
    // TreeWindow() take.
    QImage Picture() { return form->Panel1->Widget()->grab().toImage(); }
    QWidget* TreeWindow() { return form->Panel1->Widget(); }
    // The height of one row: the text height in the tree's own font plus 3. Measuring it keeps the
    // tests independent of the font the machine supplies.
    int Pitch() {
        TCanvas measure;
        measure.Font = form->TV->Font();
        return measure.TextHeight("B") + 3;
    }
    // The middle of row `row` (counted from the top of the unscrolled tree).
    int RowMiddle(int row) { return 4 + Pitch() * (row - form->TV->ScrollPos()) + (Pitch() - 3) / 2; }

    // First member, so it exists before the form reads its skin and is destroyed after the form.
    DemoFolder folder;
    TScriptedDialogs* answers = nullptr;
    std::unique_ptr<TForm1> form;
};

TEST_F(Form1Test, ShowsTheSampleTreeAndCouplesTheScrollbar) {
    TQorCustomTreeView& tv = *form->TV;
    ASSERT_EQ(tv.Count(), 1);
    TmTreeItem* root = tv.Items(0);
    EXPECT_EQ(root->Text, "Test1");
    EXPECT_TRUE(root->Expanded);
    ASSERT_EQ(root->Count(), 2);
    EXPECT_EQ(root->Items(0)->Text, "test2");
    TmTreeItem* test3 = root->Items(1);
    EXPECT_EQ(test3->Text, "test3");
    EXPECT_FALSE(test3->Expanded);
    ASSERT_EQ(test3->Count(), 2);
    EXPECT_EQ(test3->Items(0)->Text, "test4");
    EXPECT_EQ(test3->Items(1)->Text, "test5");

    EXPECT_EQ(tv.Height(), 376);
    // The three visible rows fit with room to spare, and the maximum then goes below zero instead
    // of stopping at 0. The bar's Max becomes -1 + 2 = 1.
    EXPECT_EQ(tv.ScrollMax(), -1);
    EXPECT_EQ(form->CSB->Max(), 1) << "ScrollMax + 2";
    // Pos reaches at most Max - 1, so a Max of 1 leaves 0 as the one position.
    EXPECT_EQ(form->CSB->Pos(), 0) << "cut from 1 by the new Max";
    EXPECT_FALSE(form->QorAlphaImage1->Bmp32.Colour().Empty());
}

TEST_F(Form1Test, AClickOnATextShowsItInLabel1) {
    EXPECT_EQ(form->Label1->Caption(), "Label1");
    // x = 4 + 19 + 3 = 26 is three pixels into test2's text. test2 has no children and so no
    // expand box before its text.
    test::ClickAt(TreeWindow(), {kRootIndent + kChildIndent + 3, RowMiddle(1)});
    EXPECT_EQ(form->Label1->Caption(), "test2");
    // Test1 has an expand box, which moves its text 13 pixels right: the click lands at 4 + 13 + 3
    // = 20.
    test::ClickAt(TreeWindow(), {kRootIndent + 13 + 3, RowMiddle(0)});
    EXPECT_EQ(form->Label1->Caption(), "Test1");
}

TEST_F(Form1Test, TheCheckBoxSwitchesTheTreesCheckBoxes) {
    // Set while the boxes are hidden, so that the last check can show that switching them on and
    // off leaves the node's state alone.
    form->TV->Items(0)->Items(0)->Checked = true;
    QWidget* window = form->Widget();
    // The check box lies on the form, not on the panel, so this click goes to the form's window in
    // form coordinates.
    const QPoint onCheck(form->QorCustomCheck1->Left() + 8, form->QorCustomCheck1->Top() + 8);
    const int checkLeft = kRootIndent + 13;  // right of Test1's expand box

    test::ClickAt(window, onCheck);
    EXPECT_TRUE(form->QorCustomCheck1->Checked());
    EXPECT_TRUE(form->TV->Checkboxes());
    EXPECT_EQ(Picture().pixel(checkLeft, RowMiddle(0)) & 0xffffff, QRgb(ColorToPixel(kTreeInk)) & 0xffffff)
        << "the box's left edge";

    test::ClickAt(window, onCheck);
    EXPECT_FALSE(form->TV->Checkboxes());
    // The same pixel as above, now without ink: it proves that the earlier match came from the box
    // and not from the text or a line.
    EXPECT_NE(Picture().pixel(checkLeft, RowMiddle(0)) & 0xffffff, QRgb(ColorToPixel(kTreeInk)) & 0xffffff);
    EXPECT_TRUE(form->TV->Items(0)->Items(0)->Checked) << "the nodes keep their states";
}

TEST_F(Form1Test, ExpandingTest3ShowsItsChildrenFurtherRight) {
    const int x = kRootIndent + kChildIndent;  // test3's expand box
    // Taken before the click, because ink found later means something only if the same places had
    // none while test3 was folded.
    const QImage before = Picture();
    test::ClickAt(TreeWindow(), {x + 4, RowMiddle(2)});
    EXPECT_TRUE(form->TV->Items(0)->Items(1)->Expanded);
    const QImage after = Picture();
    const QRgb ink = QRgb(ColorToPixel(kTreeInk)) & 0xffffff;
    // Unscrolled rows count visible nodes: Test1 is 0, test2 is 1, test3 is 2, so the opened
    // children test4 and test5 take rows 3 and 4.
    for (int row : {3, 4}) {
        SCOPED_TRACE(row);
        const int y = RowMiddle(row);
        EXPECT_NE(before.pixel(x + 8, y) & 0xffffff, ink);
        EXPECT_EQ(after.pixel(x + 8, y) & 0xffffff, ink) << "the connector line";
        // Any ink in a patch of 40 by 9 pixels, from x = 42 to 81, counts as text, so the check
        // doesn't depend on the shapes of the letters.
        bool text = false;
        for (int tx = x + kChildIndent; tx < x + kChildIndent + 40; ++tx)
            for (int ty = y - 4; ty <= y + 4; ++ty) text |= (after.pixel(tx, ty) & 0xffffff) == ink;
        EXPECT_TRUE(text) << "the child's text, 19 pixels further right";
    }
}

TEST_F(Form1Test, ALargeTreeFileScrollsToItsLastRow) {
    // The answer has to be queued before the click, since the dialog takes it while Click() runs.
    // A click without a queued answer counts as cancelled.
    answers->AnswerPath(std::string(SKINDEMO_SAMPLES "/large.tree"));
    form->N1->Click();
    TQorCustomTreeView& tv = *form->TV;
    ASSERT_EQ(tv.Count(), 30);
    EXPECT_GT(tv.ScrollMax(), 0);
    EXPECT_EQ(form->CSB->Max(), tv.ScrollMax() + 2);

    // Drag the thumb from its place to below the bottom of the bar.
    const TRect thumb = form->CSB->ThumbArea();
    const int barLeft = form->CSB->Left();
    // The drag ends 40 pixels below the bar, further than the thumb can go, so the bar must stop
    // at its last position by itself.
    test::DragFromTo(TreeWindow(), {barLeft + 5, thumb.Top + thumb.Height() / 2},
                     {barLeft + 5, form->CSB->Height() + 40});
    EXPECT_EQ(form->CSB->Pos(), form->CSB->Max() - 1);
    EXPECT_EQ(tv.ScrollPos(), form->CSB->Pos());

    // Takes one row for each root, so it holds only while the roots are folded. With a pitch of 16
    // and a scroll position of 7, row 29 starts at 4 + 16 * 22 = 356 and ends at 369, which leaves
    // 7 of the 376 pixels.
    const int lastTop = 4 + Pitch() * (tv.Count() - 1 - tv.ScrollPos());
    const int lastBottom = lastTop + Pitch() - 3;
    EXPECT_LE(lastBottom, tv.Height()) << "the last row is whole";
    EXPECT_LE(tv.Height() - lastBottom, Pitch()) << "at most one row of space below it";
    const QImage picture = Picture();
    bool text = false;
    for (int x = kRootIndent; x < 200; ++x)
        for (int y = lastTop; y < lastBottom; ++y)
            text |= (picture.pixel(x, y) & 0xffffff) == (QRgb(ColorToPixel(kTreeInk)) & 0xffffff);
    EXPECT_TRUE(text) << "the last root's text shows";
}

TEST_F(Form1Test, ASmallTreeFileReplacesTheTreeAndAMissingFileChangesNothing) {
    answers->AnswerPath(std::string(SKINDEMO_SAMPLES "/small.tree"));
    form->N1->Click();
    ASSERT_EQ(form->TV->Count(), 2);
    EXPECT_EQ(form->TV->Items(0)->Text, "Фрукты");
    EXPECT_TRUE(form->TV->Items(0)->Items(0)->Checked);
    EXPECT_EQ(form->CSB->Max(), 1);

    answers->AnswerPath(folder.Path("no such.tree"));
    form->N1->Click();
    EXPECT_EQ(form->TV->Count(), 2);
    form->N1->Click();  // cancelled
    EXPECT_EQ(form->TV->Count(), 2);
    // Three clicks and three entries: neither the missing file nor the cancelled dialog brought up
    // a message box.
    ASSERT_EQ(answers->Asked().size(), 3u);
    EXPECT_EQ(answers->Asked()[0].Kind, "open");
}

TEST_F(Form1Test, ATreeFileThatIsNotReadWholeSaysWhatWasLeftOut) {
    // The first line is the number of roots. Each node here then takes three lines: its text, its
    // number of children and one more number. 1500 roots exceed the limit of 1024, and none of
    // them is loaded.
    std::string manyRoots = "1500\n";
    for (int i = 0; i < 1500; ++i) manyRoots += "n\n0\n0\n";
    struct Case {
        const char* name;
        std::string bytes;
        int roots;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"too many roots", manyRoots, 0, {"Строка 1:", "1500", "0–1024", "Загружено узлов: 0."}},
        {"too many children", "2\nA\n5000\n0\nB\n0\n0\n", 1, {"Строка 3:", "5000", "Загружено узлов: 1."}},
        {"not a number", "2\nA\n0\nB\n0\n0\n", 1, {"Строка 4:", "вместо числа", "Загружено узлов: 1."}},
        {"early end", "3\nA\n0\n0\n", 1, {"кончился", "Загружено узлов: 1."}},
        {"long line", "2\nA\n0\n0\n" + std::string(5'000'000, 'x') + "\n0\n0\n", 2,
         {"Длинные строки обрезаны до 4096 байт: 1 (первая — строка 5).", "Загружено узлов: 2."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path("cut.tree");
        test::WriteFile(path, c.bytes);
        // Asked() grows over all cases, so each case compares with the count it started from.
        const std::size_t asked = answers->Asked().size();
        answers->AnswerPath(path);
        form->N1->Click();
        EXPECT_EQ(form->TV->Count(), c.roots) << "what was read is kept";
        ASSERT_EQ(answers->Asked().size(), asked + 2) << "the file dialog, then the notice";
        const auto& notice = answers->Asked().back();
        EXPECT_EQ(notice.Kind, "message");
        // The mask 0xf0 picks the icon out of the message box flags; the low four bits hold the
        // choice of buttons.
        EXPECT_EQ(notice.Flags & 0xf0, unsigned(MB_ICONWARNING));
        for (const std::string& words : c.said) EXPECT_NE(notice.Text.find(words), std::string::npos) << notice.Text;
    }
    EXPECT_EQ(form->TV->Items(1)->Text.size(), std::size_t(TQorCustomTreeView::kMaxTextLength));

    answers->AnswerPath(std::string(SKINDEMO_SAMPLES "/small.tree"));
    const std::size_t asked = answers->Asked().size();
    form->N1->Click();
    EXPECT_EQ(answers->Asked().size(), asked + 1) << "a file read whole needs no word";
}

TEST(Form1Start, AMissingAlphaPictureShowsTheErrorBoxAndTheWindow) {
    DemoFolder folder(false);
    int argc = 1;
    char name[] = "skindemo";
    char* argv[] = {name, nullptr};
    // Declared after argc and argv and before the form, so the arguments outlive the application
    // and the application outlives the form.
    TApplication application(argc, argv);
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* answers = dialogs.get();
    SetDialogs(std::move(dialogs));
    TForm1 form(nullptr, folder.Skin());
    // The missing picture makes Show() fail, and GuardedCall turns that failure into the message
    // box checked below instead of letting it end the test.
    GuardedCall([&] { form.Show(); });
    ASSERT_EQ(answers->Asked().size(), 1u);
    EXPECT_EQ(answers->Asked()[0].Kind, "message");
    EXPECT_NE(answers->Asked()[0].Text.find(skin::kLabelBarFile), std::string::npos) << answers->Asked()[0].Text;
    EXPECT_EQ(answers->Asked()[0].Flags & 0xf0, unsigned(MB_ICONERROR));
    EXPECT_TRUE(form.Widget()->isVisible());
    EXPECT_EQ(form.TV->Count(), 1) << "the tree was built before the picture failed";
    EXPECT_TRUE(form.QorAlphaImage1->Bmp32.Colour().Empty());
    SetDialogs(nullptr);
}

class Form2Test : public ::testing::Test {
protected:
    // No Show() here, unlike Form1: TForm2 shows itself when it is created, which IsCreatedVisible
    // relies on.
    void SetUp() override {
        form = std::make_unique<TForm2>(nullptr, folder.Skin());
        form->Widget()->grab();  // the first paint
    }
    QWidget* Window() { return form->Widget(); }
    // Pos runs up to Max - 1, so with Max = ScrollMax + 1 the bar's last position is exactly the
    // label's last one. Form1 adds 2 and gets one position more.
    void ExpectInStep() {
        EXPECT_EQ(form->CSB->Max(), form->QorLabel1->ScrollMax() + 1);
        EXPECT_EQ(form->CSB->Pos(), form->QorLabel1->ScrollPos());
    }

    DemoFolder folder;
    std::unique_ptr<TForm2> form;
};

TEST_F(Form2Test, IsCreatedVisible) { EXPECT_TRUE(form->Widget()->isVisible()); }

TEST_F(Form2Test, TheLabelAndItsScrollbarStayInStep) {
    EXPECT_GT(form->QorLabel1->ScrollMax(), 0) << "nine lines overflow 97 pixels";
    ExpectInStep();
    const TRect bar = form->CSB->BoundsRect();
    // Three pixels above the bar's bottom edge lies the down arrow; one click there moves the
    // label by one line.
    const QPoint down(bar.Left + 5, bar.Bottom - 3);
    test::ClickAt(Window(), down);
    test::ClickAt(Window(), down);
    EXPECT_EQ(form->QorLabel1->ScrollPos(), 2);
    ExpectInStep();

    // ThumbArea is relative to the bar, while the mouse events need window coordinates. It is read
    // after the clicks because they have moved the thumb.
    const TRect thumb = form->CSB->ThumbArea().Offset(bar.Left, bar.Top);
    test::DragFromTo(Window(), {thumb.Left + 5, thumb.Top + 2}, {thumb.Left + 5, bar.Bottom + 30});
    EXPECT_EQ(form->QorLabel1->ScrollPos(), form->QorLabel1->ScrollMax());
    ExpectInStep();

    // New lines: the label goes back to the top and announces a new maximum.
    TStringList lines;
    for (int i = 1; i <= 20; ++i) lines.Add("Строка " + std::to_string(i));
    const int oldMax = form->QorLabel1->ScrollMax();
    form->QorLabel1->SetLines(lines);
    // Forces a paint before the new maximum is read and compared.
    form->Widget()->grab();
    EXPECT_GT(form->QorLabel1->ScrollMax(), oldMax);
    ExpectInStep();
}

TEST_F(Form2Test, TheTimerFillsTheBarTo337AndStops) {
    TQorCustomProgress& bar = *form->QorCustomProgress1;
    EXPECT_EQ(bar.Max(), 337);
    EXPECT_EQ(form->Timer1->Interval(), 1);
    // The timer fires only while events are processed. The limit of 20 seconds turns a bar that
    // stands still into a failed check instead of an endless loop.
    QElapsedTimer clock;
    clock.start();
    while (bar.Progress() < bar.Max() && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(bar.Progress(), 337);
    // Calls the handler by hand, so the upper limit is tested whether or not the timer still
    // fires.
    for (int i = 0; i < 5; ++i) form->Timer1Timer(form->Timer1);
    EXPECT_EQ(bar.Progress(), 337) << "full stays full";
}

TEST(Screenshot, WritesBothWindowsAndEnds) {
    test::TempPrefix prefix;
    // The test does not create this folder; the demo has to do so before it can save its pictures.
    const QString out = QString::fromStdString(prefix.Dir()) + "/shots";
    QProcess demo;
    demo.setWorkingDirectory(QFileInfo(SKINDEMO_BIN).absolutePath());
    demo.start(SKINDEMO_BIN, {"--screenshot", out});
    // False when the program could not be started or ran past a minute; the exit status and
    // pictures would then mean nothing.
    ASSERT_TRUE(demo.waitForFinished(60000));
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    // Form1's client area holds the menu, a 376-pixel tree and three rows;
    // Form2's is what a 696 x 480 window leaves inside its frame.
    for (auto [name, size] : {std::pair<const char*, QSize>{"Form1.png", {688, 449}}, {"Form2.png", {688, 453}}}) {
        const QImage picture(out + "/" + name);
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_EQ(picture.size(), size) << name;
    }
    // The bar is full in the picture of Form2: its last column is filled.
    const QImage form2(out + "/Form2.png");
    // Compares x = 343 in the bar with a point far from it, so the check needs no fixed fill
    // colour.
    EXPECT_NE(form2.pixel(8 + 335, 16) & 0xffffff, form2.pixel(400, 400) & 0xffffff);
}

TEST(CommandLine, HelpAndVersionNeedNoDisplay) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        QProcess demo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these variables Qt has no display to connect to, nor a platform plugin chosen by
        // the test run, so the options must be answered before a window system is needed.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
        demo.setProcessEnvironment(environment);
        demo.start(SKINDEMO_BIN, {option});
        ASSERT_TRUE(demo.waitForFinished(30000));
        EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
        const std::string out = demo.readAllStandardOutput().toStdString();
        EXPECT_NE(out.find(std::string(option) == "--help" ? "Usage: skindemo" : "skindemo (QOR) 1.0.0"),
                  std::string::npos)
            << out;
    }
}

}  // namespace
}  // namespace qor
