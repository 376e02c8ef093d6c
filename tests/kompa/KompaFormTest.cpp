// kompa's window: its starting state, the controls that follow each other,
// the mail link, the browse dialog, and the packer started through a
// stand-in that records its arguments and working folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSlider>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/QorXPBitBtn.h"
#include "kompa/Packer.h"
#include "kompa/PackerConsole.h"
#include "kompa/main.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TrackBar.h"
#include "skin/SkinArt.h"
#include "tests/skindemo/Mouse.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr const char* kSystemPath = "/usr/bin:/bin";

// A stand-in packer: writes its name, working folder and arguments, one a
// line, to record.txt beside itself, says something and exits with 3.
std::string StandIn(const std::string& name) {
    // The record grows under the name record.txt.part and is renamed at the end, so a test that
    // sees record.txt can read it whole. Line one is the name, line two the working folder, the
    // rest the arguments; printf with %s keeps an argument that starts with a minus or holds a
    // blank as one unchanged line.
    return "#!/bin/sh\n"
           "record=\"$(dirname \"$0\")/record.txt.part\"\n"
           "echo " + name + " > \"$record\"\n"
           "pwd >> \"$record\"\n"
           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$record\"; done\n"
           "mv \"$record\" \"$(dirname \"$0\")/record.txt\"\n"
           "echo \"packing with " + name + "\"\n"
           "exit 3\n";
}

// With runnable false the file exists but has no execute bit, which gives a packer that is found
// and yet cannot be started. The mode is set in both cases, so it does not depend on the umask.
void WriteProgram(const fs::path& path, const std::string& text, bool runnable = true) {
    test::WriteFile(path.string(), text);
    chmod(path.c_str(), runnable ? 0755 : 0644);
}

// Runs the loop until done() or a timeout; true when done.
template <class Done>
bool WaitFor(Done done, int milliseconds = 10000) {
    // The condition is tested before the clock, so one that already holds returns true without
    // running the loop. Events are processed between tests because process ends and console output
    // reach the form through Qt's loop; a plain sleep would hold them back.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class KompaTest : public ::testing::Test {
protected:
    void SetUp() override {
        programFolder = fs::path(prefix.Dir()) / "kompa";
        // The skin must be on disk before the form is built, as the form is handed its folder.
        skin::WriteSkin(programFolder.string());
        auto dialogs = std::make_unique<TScriptedDialogs>();
        // Taken before the move, which leaves dialogs empty. The fixture only borrows the object
        // from here on.
        answers = dialogs.get();
        SetDialogs(std::move(dialogs));
        // No packer on the search path unless a test puts one there; the
        // system's folders stay for the stand-in's own tools.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", kSystemPath, 1);
        // A packer found here would make the tests run a real program. On failure the test body is
        // skipped but TearDown still runs, with form still null.
        ASSERT_TRUE(FindPacker(programFolder.string()).empty()) << "a real upx is installed here";
        form = std::make_unique<TMainForm>(nullptr, programFolder.string(),
                                          skin::SkinFolder(programFolder.string()));
        form->Show();
    }
    // The form goes first, while the scripted dialogs and the test's search path are still in
    // place for anything its destruction touches. After the last call answers must not be used.
    void TearDown() override {
        form.reset();
        setenv("PATH", oldPath.c_str(), 1);
        SetDialogs(nullptr);
    }

    // Clicks an action button as the user does, on the first page.
    void Press(TQorXPBitBtn* button) {
        // The click goes to the sheet's widget at a point 20 right and 10 down from the button's
        // corner, not to a widget of the button. It therefore also tests that the sheet passes the
        // mouse on to the button lying there.
        test::ClickAt(form->TabSheet1->Widget(), {button->Left() + 20, button->Top() + 10});
    }
    fs::path Record() const { return programFolder / "record.txt"; }
    // Returns no lines when the record does not exist, so wait for Record() before comparing.
    Lines Recorded() const {
        std::ifstream in(Record());
        Lines lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Finds the consoles among the form's components. The pointers belong to the form, and the
    // list is a snapshot: ask again after a further start.
    std::vector<TPackerConsole*> Consoles() const {
        std::vector<TPackerConsole*> consoles;
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<TPackerConsole*>(form->Components(i))) consoles.push_back(c);
        return consoles;
    }

    // Declared first and so destroyed last, which keeps the folder on disk for as long as the
    // members below exist.
    test::TempPrefix prefix;
    fs::path programFolder;
    std::string oldPath;
    TScriptedDialogs* answers = nullptr;
    std::unique_ptr<TMainForm> form;
};

TEST_F(KompaTest, StartsInItsDesignedState) {
    EXPECT_EQ(form->Caption(), "Kompa v 1.0");
    EXPECT_EQ(form->Width(), 495);
    EXPECT_EQ(form->Height(), 304);
    // Must stop the test on failure, as the loop below asks for four pages by index.
    ASSERT_EQ(form->PageControl1->PageCount(), 4);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheet1);
    Lines tabs;
    for (int i = 0; i < 4; ++i) tabs.push_back(form->PageControl1->Pages(i)->Caption());
    EXPECT_EQ(tabs, (Lines{"Сжатие", "win32/pe, rtm32/pe", "Дополнительно", "О программе"}));
    EXPECT_EQ(form->Options(), TPackerOptions{}) << "every control at its default";
    EXPECT_FALSE(form->Edit2->Enabled());
    EXPECT_FALSE(form->Button2->Enabled());
    EXPECT_EQ(form->Label5->Caption(), "10");
    EXPECT_EQ(form->QorXPBitBtn1->Caption(), "Сжать");
    EXPECT_EQ(form->QorXPBitBtn2->Caption(), "Распаковать");
    EXPECT_EQ(form->RadioGroup1->Items(2), "Сжать все иконки, кроме первой группы");
    EXPECT_EQ(form->RadioGroup5->ItemCount(), 0);
    EXPECT_EQ(form->Image1->Picture().Width(), 96);
    EXPECT_EQ(form->Image1->Picture().Height(), 96);
}

// Compares neighbours in Qt's own focus chain, so another widget slipping in between two of these
// controls fails the test too. Eight controls make seven pairs, and the number printed is the
// index of the second one. The two action buttons are tested for being tab stops, not for their
// place.
TEST_F(KompaTest, TabWalksThePackPageInItsDesignedOrder) {
    const std::vector<TWinControl*> order = {form->Edit1, form->Button1, form->CheckBox1, form->Edit2,
                                             form->Button2, form->CheckBox2, form->TrackBar1, form->CheckBox3};
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(order[i - 1]->Widget()->nextInFocusChain(), order[i]->Widget()) << i;
    EXPECT_TRUE(form->QorXPBitBtn1->TabStop());
    EXPECT_TRUE(form->QorXPBitBtn2->TabStop());
}

TEST_F(KompaTest, SpaceOnAFocusedActionButtonRunsItsCommand) {
    form->Widget()->activateWindow();
    // Keyboard focus needs an active window, so the test waits for the window system before it
    // sets the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    form->Edit1->SetText("a.exe");
    form->QorXPBitBtn2->SetFocus();
    ASSERT_TRUE(form->QorXPBitBtn2->Focused());
    // Sent to the sheet's widget, not to the button, so the key has to find its way to the focused
    // button as the clicks in Press do.
    QTest::keyClick(form->TabSheet1->Widget(), Qt::Key_Space);
    ASSERT_EQ(answers->Asked().size(), 1u) << "no packer here: the unpack command says so";
    EXPECT_NE(answers->Asked()[0].Text.find("UPX"), std::string::npos);
}

TEST_F(KompaTest, TheAboutPageFitsItsTexts) {
    const TLabel* heading = form->Label6;
    EXPECT_TRUE(heading->Font().Style & fsBold);
    EXPECT_LE(heading->Left() + heading->Width(), form->TabSheet4->Width()) << "the heading is not cut";
    const TLabel* link = form->Label13;
    // Measures the caption with a canvas of its own in the label's font, so the label's width is
    // held against the text and not against itself.
    TCanvas measure;
    measure.Font = link->Font();
    EXPECT_GE(link->Width(), measure.TextWidth(link->Caption())) << "the whole address shows";
    EXPECT_GE(link->Width(), 144);
    const TRect frame = form->Shape1->BoundsRect();
    // The frame lies one pixel outside the link at the left, top and right, and ends 17 below the
    // link's top. A link at 10, 20 with a width of 144 needs the frame 9, 19, 155, 37.
    EXPECT_EQ(frame, Rect(link->Left() - 1, link->Top() - 1, link->Left() + link->Width() + 1, link->Top() + 17));
}

// Unchecking disables the field and its button but must keep the name typed, so that checking the
// box again brings it back.
TEST_F(KompaTest, TheOutputFieldFollowsWriteToFile) {
    form->Edit2->SetText("out.exe");
    form->CheckBox1->SetChecked(true);
    EXPECT_TRUE(form->Edit2->Enabled());
    EXPECT_TRUE(form->Button2->Enabled());
    form->CheckBox1->SetChecked(false);
    EXPECT_FALSE(form->Edit2->Enabled());
    EXPECT_FALSE(form->Button2->Enabled());
    EXPECT_EQ(form->Edit2->Text(), "out.exe");
}

TEST_F(KompaTest, TheLevelReadOutFollowsTheSlider) {
    // The value is set on the Qt slider underneath, so the caption and the options must follow
    // from the slider's own signal, as when the user drags it.
    auto* slider = static_cast<QSlider*>(form->TrackBar1->Widget());
    slider->setValue(1);
    EXPECT_EQ(form->Label5->Caption(), "1");
    EXPECT_EQ(form->Options().Level, 1);
    slider->setValue(7);
    EXPECT_EQ(form->Label5->Caption(), "7");
}

TEST_F(KompaTest, TheMailLinkTurnsNavyAndUnderlinedUnderThePointer) {
    // The link's page has to be the active one, or the pointer would move over a page that is not
    // shown.
    form->PageControl1->SetActivePage(form->TabSheet4);
    QWidget* page = form->TabSheet4->Widget();
    TLabel* link = form->Label13;
    EXPECT_EQ(link->Caption(), "<" + AuthorMail() + ">");
    EXPECT_EQ(link->Cursor(), crHandPoint);
    test::MoveTo(page, {link->Left() + 10, link->Top() + 8});
    EXPECT_EQ(link->Font().Color, clNavy);
    EXPECT_TRUE(link->Font().Style & fsUnderline);
    EXPECT_TRUE(link->Font().Style & fsBold);
    // Forty pixels below the link's top is well past its frame, which ends at 17, so this counts
    // as leaving the link.
    test::MoveTo(page, {link->Left() + 10, link->Top() + 40});
    EXPECT_EQ(link->Font().Color, clBlack);
    EXPECT_FALSE(link->Font().Style & fsUnderline);
    EXPECT_TRUE(link->Font().Style & fsBold) << "the bold style survives";
}

TEST_F(KompaTest, BothBrowseButtonsShareOneDialog) {
    // The answer is queued before the click because the dialog opens and closes within it;
    // afterwards the edit field already holds the result.
    answers->AnswerPath(std::string("/tmp/first.exe"));
    test::ClickAt(form->Button1->Widget(), {10, 10});
    EXPECT_EQ(form->Edit1->Text(), "/tmp/first.exe");
    EXPECT_EQ(form->OpenDialog1.FileName, "/tmp/first.exe") << "the next browse starts there";
    EXPECT_NE(form->OpenDialog1.Filter.find("*.exe;*.com;*.sys;*.dll"), std::string::npos);

    form->CheckBox1->SetChecked(true);
    // An empty optional plays the user cancelling. The dialog still counts as asked, which makes
    // three at the end of the test.
    answers->AnswerPath(std::nullopt);
    test::ClickAt(form->Button2->Widget(), {10, 10});
    EXPECT_EQ(form->Edit2->Text(), "") << "a cancelled dialog changes nothing";
    answers->AnswerPath(std::string("/tmp/second.exe"));
    test::ClickAt(form->Button2->Widget(), {10, 10});
    EXPECT_EQ(form->Edit2->Text(), "/tmp/second.exe");
    EXPECT_EQ(form->Edit1->Text(), "/tmp/first.exe");
    EXPECT_EQ(answers->Asked().size(), 3u);
}

TEST_F(KompaTest, PackStartsThePackerBesideKompaWithOneArgumentPerPiece) {
    WriteProgram(programFolder / "upx", StandIn("upx"));
    // Without a console the run leaves no window to look at, so the record is the sole sign that
    // the packer ran.
    form->CheckBox3->SetChecked(false);  // no console: the packer runs on its own
    form->Edit1->SetText("/tmp/my programs/app one.exe");
    form->RadioGroup4->SetItemIndex(1);
    Press(form->QorXPBitBtn1);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Record()); }));
    // The file name holds two blanks and must arrive as one line; a command line split at blanks
    // would record three pieces. The folder is made canonical because pwd may print the resolved
    // path when the temporary folder is reached through a link.
    EXPECT_EQ(Recorded(), (Lines{"upx", fs::canonical(programFolder).string(), "--best", "--compress-icons=2",
                                 "--overlay=strip", "-k", "/tmp/my programs/app one.exe"}));
    EXPECT_TRUE(answers->Asked().empty()) << "nothing to report";
    EXPECT_TRUE(Consoles().empty());
}

// Both names are present, so the first line of the record shows which one won. Of the options set
// here, only the output file reaches the command.
TEST_F(KompaTest, UnpackPrefersUpxExeAndIgnoresThePackOptions) {
    WriteProgram(programFolder / "upx.exe", StandIn("upx.exe"));
    WriteProgram(programFolder / "upx", StandIn("upx"));
    form->CheckBox3->SetChecked(false);
    form->Edit1->SetText("in.exe");
    form->CheckBox1->SetChecked(true);
    form->Edit2->SetText("out dir/out.exe");
    // With this box unchecked -k is missing from the command;
    // NamesStartingWithAMinusReachThePackerAsFiles leaves it checked and expects -k after -d.
    // CheckBox7 is switched on below and must leave no trace when unpacking.
    form->CheckBox2->SetChecked(false);
    form->CheckBox7->SetChecked(true);
    Press(form->QorXPBitBtn2);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Record()); }));
    EXPECT_EQ(Recorded(), (Lines{"upx.exe", fs::canonical(programFolder).string(), "-d", "-o", "out dir/out.exe", "in.exe"}));
}

TEST_F(KompaTest, ThePackerIsFoundOnTheSearchPathLast) {
    const fs::path tools = fs::path(prefix.Dir()) / "tools";
    WriteProgram(tools / "upx", StandIn("path-upx"));
    // The folder is added behind the system's folders, and nothing is put beside kompa, so the
    // search has to go through to the end of the path.
    setenv("PATH", (std::string(kSystemPath) + ":" + tools.string()).c_str(), 1);
    form->CheckBox3->SetChecked(false);
    form->Edit1->SetText("app.exe");
    Press(form->QorXPBitBtn1);
    const fs::path record = tools / "record.txt";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(record); }));
    std::ifstream in(record);
    std::string name, folder, last;
    std::getline(in, name);
    std::getline(in, folder);
    // Runs over the pack options and keeps the last argument, the file name, so this test does not
    // depend on the default options.
    for (std::string line; std::getline(in, line);) last = line;
    EXPECT_EQ(name, "path-upx");
    EXPECT_EQ(folder, fs::canonical(programFolder).string()) << "still started in kompa's folder";
    EXPECT_EQ(last, "app.exe");
}

TEST_F(KompaTest, TheConsoleShowsTheOutputAndTheExitStatus) {
    WriteProgram(programFolder / "upx", StandIn("upx"));
    form->Edit1->SetText("a.exe");
    Press(form->QorXPBitBtn1);
    // The console must exist as soon as the click returns, before the packer has printed or ended.
    ASSERT_EQ(Consoles().size(), 1u);
    TPackerConsole* console = Consoles()[0];
    EXPECT_TRUE(console->Widget()->isVisible());
    EXPECT_TRUE(form->Widget()->isEnabled()) << "the main window does not wait";
    // Waits for both the end of the process and the closing line with its code, as the checks
    // below read the finished text.
    ASSERT_TRUE(WaitFor([&] { return !console->Running() && console->Text().find("3.") != std::string::npos; }));
    EXPECT_NE(console->Text().find("packing with upx"), std::string::npos) << console->Text();
    EXPECT_NE(console->Text().find("UPX завершил работу с кодом 3."), std::string::npos) << console->Text();
    EXPECT_EQ(Recorded().back(), "a.exe");
}

TEST_F(KompaTest, TheConsoleShowsWhatAProgressLineEndsWith) {
    WriteProgram(programFolder / "upx",
                 "#!/bin/sh\nprintf 'start\\n[10%%]\\r[50%%]\\r[100%%]\\ndone, no line end'\nexit 0\n");
    form->Edit1->SetText("a.exe");
    Press(form->QorXPBitBtn1);
    ASSERT_EQ(Consoles().size(), 1u);
    TPackerConsole* console = Consoles()[0];
    ASSERT_TRUE(WaitFor([&] { return console->Text().find("кодом 0.") != std::string::npos; }));
    // A carriage return lets the next text overwrite the line, so 10% and 50% are gone and 100%
    // stays. The unfinished last line is closed before the blank line and the exit status, so the
    // status never runs on from the packer's text.
    EXPECT_EQ(console->Text(), "start\r\n[100%]\r\ndone, no line end\r\n\r\nUPX завершил работу с кодом 0.\r\n");
}

// Four starts must fail alike: no file at all and a file without the execute bit, each with and
// without a console. Each press has to bring exactly one more box.
TEST_F(KompaTest, APackerThatCannotStartIsReportedWithWhereItWasSought) {
    form->Edit1->SetText("a.exe");
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "not runnable" : "missing");
        if (present) WriteProgram(programFolder / "upx", StandIn("upx"), false);
        for (bool console : {true, false}) {
            form->CheckBox3->SetChecked(console);
            const std::size_t asked = answers->Asked().size();
            Press(form->QorXPBitBtn1);
            ASSERT_EQ(answers->Asked().size(), asked + 1);
            const auto& box = answers->Asked().back();
            EXPECT_EQ(box.Caption, "Kompa");
            // The mask keeps the icon bits of the flags, so the check does not depend on which
            // buttons the box shows.
            EXPECT_EQ(box.Flags & 0xf0, unsigned(MB_ICONERROR));
            EXPECT_NE(box.Text.find((programFolder / "upx.exe").string()), std::string::npos) << box.Text;
            // The line feed is part of the search because the path of upx.exe begins with the same
            // characters; without it that line would satisfy this check as well.
            EXPECT_NE(box.Text.find((programFolder / "upx").string() + "\n"), std::string::npos) << box.Text;
            EXPECT_NE(box.Text.find("PATH"), std::string::npos) << box.Text;
        }
    }
    EXPECT_TRUE(Consoles().empty()) << "no console is left for a packer that never ran";
}

TEST_F(KompaTest, AFileNameWithAQuoteIsRefused) {
    WriteProgram(programFolder / "upx", StandIn("upx"));
    form->CheckBox3->SetChecked(false);
    // Put between quotes, this name would end the first quoted piece and bring in an -o option
    // with a second file. The box must show the name as it was typed.
    form->Edit1->SetText("a.exe\" -o \"other.exe");
    Press(form->QorXPBitBtn1);
    ASSERT_EQ(answers->Asked().size(), 1u);
    EXPECT_NE(answers->Asked()[0].Text.find("a.exe\" -o \"other.exe"), std::string::npos);
    EXPECT_EQ(answers->Asked()[0].Flags & 0xf0, unsigned(MB_ICONWARNING));

    // The second half puts the quote into the output name and uses the other button, so both
    // fields and both commands are covered.
    form->Edit1->SetText("a.exe");
    form->CheckBox1->SetChecked(true);
    form->Edit2->SetText("b\".exe");
    Press(form->QorXPBitBtn2);
    ASSERT_EQ(answers->Asked().size(), 2u);
    // Gives queued events a turn before the check that no packer has left a record.
    QApplication::processEvents();
    EXPECT_FALSE(fs::exists(Record())) << "the packer never started";
}

// A stand-in packer that runs until "release" appears beside it (half a
// minute at most): it notes its id and last argument in starts.txt when it
// starts, and its id in ended.txt when it ends.
class SlowPacker {
public:
    // The folder is shared by successive objects, so the traces of the one before are cleared
    // first. A leftover release file would let a new packer end at once, and old lines would spoil
    // the counts.
    explicit SlowPacker(const fs::path& folder) : folder_(folder) {
        for (const char* name : {"starts.txt", "ended.txt", "release"}) fs::remove(folder_ / name);
        // The loop over the arguments has an empty body and just leaves the last one in the
        // variable last. The id written is that of the shell running the script, which AllExited
        // looks up later.
        WriteProgram(folder_ / "upx",
                     "#!/bin/sh\n"
                     "dir=\"$(dirname \"$0\")\"\n"
                     "for last in \"$@\"; do :; done\n"
                     "echo \"$$ $last\" >> \"$dir/starts.txt\"\n"
                     "n=0\n"
                     "while [ ! -e \"$dir/release\" ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                     "echo $$ >> \"$dir/ended.txt\"\n");
    }
    // Lets every packer end and waits until they have, processes and all:
    // kompa counts a file busy until its packer's process is gone.
    ~SlowPacker() {
        // Also runs when a failed ASSERT leaves the test early, so no packer is left waiting in a
        // folder that is about to be reused or removed. Releasing a second time does no harm.
        Release();
        // The script notes its end shortly before its process exits, so equal line counts alone
        // would come too early. If nothing was started, both counts are 0 and the wait is over at
        // once.
        WaitFor([&] { return Read("ended.txt").size() == Starts().size() && AllExited(); });
    }
    // "PID LAST-ARGUMENT" per start.
    Lines Starts() const { return Read("starts.txt"); }
    bool AnyEnded() const { return !Read("ended.txt").empty(); }
    void Release() const { test::WriteFile((folder_ / "release").string(), ""); }
    // Every packer has ended: gone, or a zombie left for kompa to collect.
    bool AllExited() const {
        // True as well when nothing has started yet, so a caller waits for the starts it expects
        // before asking this.
        for (const std::string& start : Starts()) {
            std::ifstream stat("/proc/" + start.substr(0, start.find(' ')) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            // The program name stands in parentheses and may itself hold blanks or a bracket, so
            // the last bracket is sought. The state letter is two places on: in "4711 (upx) S 1"
            // the bracket is at 9 and the S at 11.
            const std::size_t end = text.rfind(')');
            // A stat file that cannot be opened, or that yields no text because the process went
            // away meanwhile, counts as exited.
            if (stat && end != std::string::npos && text.substr(end + 2, 1) != "Z") return false;
        }
        return true;
    }

private:
    // A file not written yet reads as no lines, which lets Starts and AnyEnded be polled from the
    // beginning.
    Lines Read(const char* name) const {
        std::ifstream in(folder_ / name);
        Lines lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path folder_;
};

// What goes into the form for one case: input into Edit1, toFile into CheckBox1 and output into
// Edit2. The name is used for the trace alone.
struct NameCase {
    const char* name;
    std::string input;
    bool toFile;
    std::string output;
};

TEST_F(KompaTest, ASecondStartOnAFileThatIsStillPackedIsRefusedWithoutWaiting) {
    // Gives the program folder a second path, so that one case can name the same file through the
    // link.
    fs::create_directory_symlink(programFolder, programFolder.parent_path() / "link");
    // Each row must be recognised as app.exe in the program folder. The test creates neither
    // app.exe nor the folder sub, so the comparison has to work for paths that do not exist on
    // disk. In the last row the clash is in the output name while the input differs.
    const NameCase sameFile[] = {
        {"the same name", "app.exe", false, ""},
        {"its full path", (programFolder / "app.exe").string(), false, ""},
        {"a detour", "./sub/../app.exe", false, ""},
        {"through a link", (programFolder.parent_path() / "link" / "app.exe").string(), false, ""},
        {"as the output", "other.exe", true, "app.exe"},
    };
    for (bool console : {false, true}) {
        SCOPED_TRACE(console ? "with console" : "without console");
        // Lives for one round of the loop; its destructor ends this round's packers before the
        // next round clears the files.
        SlowPacker packer(programFolder);
        form->CheckBox3->SetChecked(console);
        form->CheckBox1->SetChecked(false);
        form->Edit1->SetText("app.exe");
        Press(form->QorXPBitBtn1);
        // The refusals below mean something only once the first packer is really running.
        ASSERT_TRUE(WaitFor([&] { return packer.Starts().size() == 1; }));

        for (const NameCase& c : sameFile) {
            SCOPED_TRACE(c.name);
            form->Edit1->SetText(c.input);
            form->CheckBox1->SetChecked(c.toFile);
            form->Edit2->SetText(c.output);
            const std::size_t asked = answers->Asked().size();
            // The running job was started with the pack button and this is the unpack button, so a
            // busy file is refused to the other command too.
            Press(form->QorXPBitBtn2);
            ASSERT_EQ(answers->Asked().size(), asked + 1);
            const auto& box = answers->Asked().back();
            EXPECT_EQ(box.Flags & 0xf0, unsigned(MB_ICONWARNING));
            EXPECT_NE(box.Text.find("ещё работает"), std::string::npos) << box.Text;
            // The box must name the field that clashes: the output for the last row, the input for
            // the others, in the spelling the user typed.
            EXPECT_NE(box.Text.find(c.toFile ? c.output : c.input), std::string::npos) << box.Text;
        }
        QApplication::processEvents();
        EXPECT_EQ(packer.Starts().size(), 1u) << "no second packer on the file";
        EXPECT_FALSE(packer.AnyEnded()) << "the refusal did not wait for the packer";
        EXPECT_TRUE(form->Widget()->isEnabled());

        // Another file meanwhile is no race.
        form->CheckBox1->SetChecked(false);
        form->Edit1->SetText("second.exe");
        const std::size_t asked = answers->Asked().size();
        Press(form->QorXPBitBtn1);
        ASSERT_TRUE(WaitFor([&] { return packer.Starts().size() == 2; }));
        EXPECT_EQ(answers->Asked().size(), asked);

        // Once the packer has ended, the file is free again.
        packer.Release();
        // Waits for the processes themselves and for the consoles to notice their end, since a
        // start tried before that could still be refused. The release file stays, so the third
        // packer below ends by itself.
        ASSERT_TRUE(WaitFor([&] {
            if (!packer.AllExited()) return false;
            for (TPackerConsole* c : Consoles())
                if (c->Running()) return false;
            return true;
        }));
        form->Edit1->SetText("app.exe");
        Press(form->QorXPBitBtn1);
        ASSERT_TRUE(WaitFor([&] { return packer.Starts().size() == 3; }));
        EXPECT_EQ(answers->Asked().size(), asked);
        // A line reads "PID LAST-ARGUMENT", so what follows the first blank is the file the third
        // packer was given.
        EXPECT_EQ(packer.Starts().back().substr(packer.Starts().back().find(' ') + 1), "app.exe");
    }
}

TEST_F(KompaTest, AnEmptyFileNameIsRefused) {
    WriteProgram(programFolder / "upx", StandIn("upx"));
    form->CheckBox3->SetChecked(false);
    // The middle row shows that an output name does not make up for a missing input; its message
    // is the one about the input. The last row gets the other message, as its output is required
    // but empty.
    const NameCase cases[] = {
        {"no input", "", false, ""},
        {"no input, an output", "", true, "out.exe"},
        {"an input, no output", "a.exe", true, ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        form->Edit1->SetText(c.input);
        form->CheckBox1->SetChecked(c.toFile);
        form->Edit2->SetText(c.output);
        // Both commands must refuse, which makes six presses and six boxes over the three rows.
        for (TQorXPBitBtn* button : {form->QorXPBitBtn1, form->QorXPBitBtn2}) {
            const std::size_t asked = answers->Asked().size();
            Press(button);
            ASSERT_EQ(answers->Asked().size(), asked + 1);
            const auto& box = answers->Asked().back();
            EXPECT_EQ(box.Flags & 0xf0, unsigned(MB_ICONWARNING));
            EXPECT_EQ(box.Text, c.input.empty() ? "Не указан файл для сжатия/распаковки."
                                                : "Не указан файл, в который сжимать.");
        }
    }
    QApplication::processEvents();
    EXPECT_FALSE(fs::exists(Record())) << "the packer never started";
}

TEST_F(KompaTest, NamesStartingWithAMinusReachThePackerAsFiles) {
    WriteProgram(programFolder / "upx", StandIn("upx"));
    form->CheckBox3->SetChecked(false);
    form->Edit1->SetText("-v.exe");
    form->CheckBox1->SetChecked(true);
    form->Edit2->SetText("--output.exe");
    Press(form->QorXPBitBtn2);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Record()); }));
    // A leading minus would make the packer read the name as an option, so both names arrive with
    // ./ in front. They still mean the same files, as the packer runs in the program folder.
    EXPECT_EQ(Recorded(), (Lines{"upx", fs::canonical(programFolder).string(), "-d", "-k", "-o", "./--output.exe",
                                 "./-v.exe"}));
}

TEST_F(KompaTest, TheConsoleKeepsTheLastLines) {
    // Far more lines than the console may keep, so the oldest have to be dropped while output is
    // still arriving.
    constexpr int kPrinted = 25000;
    WriteProgram(programFolder / "upx", "#!/bin/sh\nseq 1 " + std::to_string(kPrinted) + "\nexit 0\n");
    form->Edit1->SetText("a.exe");
    Press(form->QorXPBitBtn1);
    ASSERT_EQ(Consoles().size(), 1u);
    TPackerConsole* console = Consoles()[0];
    ASSERT_TRUE(WaitFor([&] { return console->Text().find("кодом 0.") != std::string::npos; }, 60000));
    TMemoLines& lines = console->Memo1->Lines();
    const int count = lines.Count();
    // The limit covers all lines shown, so the blank line and the exit status take two places away
    // from the printed numbers.
    EXPECT_EQ(count, TPackerConsole::kScrollBackLines);
    EXPECT_EQ(lines[count - 1], "UPX завершил работу с кодом 0.");
    EXPECT_EQ(lines[count - 2], "");
    // The last lines printed, in order, none lost between them.
    const int first = kPrinted - (count - 2) + 1;
    // ASSERT stops at the first wrong number; one lost line would otherwise be reported again for
    // each line after it.
    for (int i = 0; i < count - 2; ++i) ASSERT_EQ(lines[i], std::to_string(first + i)) << i;
}

TEST_F(KompaTest, TheConsoleWrapsAnEndlessLineAndKeepsOnlyTheLastRewrite) {
    const int max = int(TPackerConsole::kMaxLineLength);
    // Prints one line of twice the limit plus 100 characters, then 20000 states that overwrite
    // each other, then a last text ended by a carriage return and a line feed.
    WriteProgram(programFolder / "upx",
                 "#!/bin/sh\n"
                 "head -c " + std::to_string(2 * max + 100) + " /dev/zero | tr '\\0' x\n"
                 "printf '\\n'\n"
                 "i=0; while [ $i -lt 20000 ]; do printf '[%d]\\r' $i; i=$((i+1)); done\n"
                 "printf 'done\\r\\n'\n");
    form->Edit1->SetText("a.exe");
    Press(form->QorXPBitBtn1);
    ASSERT_EQ(Consoles().size(), 1u);
    TPackerConsole* console = Consoles()[0];
    ASSERT_TRUE(WaitFor([&] { return console->Text().find("кодом 0.") != std::string::npos; }, 60000));
    const std::string x(std::size_t(max), 'x');
    // The long line is broken at the limit into two full lines and a rest of 100. Of the rewritten
    // states none is left, as done overwrites the last of them, and the carriage return right
    // before the line feed does not wipe done.
    EXPECT_EQ(console->Text(), x + "\r\n" + x + "\r\n" + std::string(100, 'x') + "\r\ndone\r\n\r\nUPX завершил работу с кодом 0.\r\n");
}

// Runs the built program itself, without the fixture, because what is tested happens before any
// window exists.
TEST(KompaCommandLine, HelpAndVersionNeedNoDisplay) {
    struct Case {
        QString option;
        bool display;
        int exitCode;
        std::string said;  // on standard output for 0, else on standard error
    };
    const Case cases[] = {
        {"--help", false, 0, "Usage: kompa"},
        {"-h", false, 0, "Usage: kompa"},
        {"--version", false, 0, "kompa (QOR) 1.0.0\n"},
        {"--bogus", true, 2, "kompa: unknown argument --bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option.toStdString());
        QProcess kompa;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All three are removed so that Qt finds no display by any of these ways, even when the
        // tests run on a desktop. Creating the application object before the options are read
        // would then end the program with an error.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
        // The unknown argument is tested with Qt's offscreen platform, which needs no screen, so
        // exit code 2 cannot come from a missing display.
        if (c.display) environment.insert("QT_QPA_PLATFORM", "offscreen");
        kompa.setProcessEnvironment(environment);
        kompa.start(KOMPA_BIN, {c.option});
        ASSERT_TRUE(kompa.waitForFinished(30000));
        // A crash is told apart here, since an exit code has a meaning only after a normal exit.
        EXPECT_EQ(kompa.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kompa.exitCode(), c.exitCode);
        const std::string out = kompa.readAllStandardOutput().toStdString();
        const std::string err = kompa.readAllStandardError().toStdString();
        // The text must come on the right stream: help and version on standard output, where they
        // can be piped on, and the complaint on standard error. Both streams are printed on
        // failure.
        EXPECT_NE((c.exitCode == 0 ? out : err).find(c.said), std::string::npos) << out << err;
    }
}

}  // namespace
}  // namespace qor
