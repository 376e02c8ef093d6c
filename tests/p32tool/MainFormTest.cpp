// The P32 tool's window driven headless: its layout and menu, loading,
// the background colour, writing and reading back, the first command-line
// argument, the hex converter, and the standard error box on failures.
// A picture merged on the command line is drawn bit for bit the same by the
// window, the composite command and the alpha image control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/QorAlphaImage.h"
#include "p32/Composite.h"
#include "p32/P32.h"
#include "p32tool/CommandLine.h"
#include "p32tool/Pictures.h"
#include "p32tool/Samples.h"
#include "p32tool/main.h"
#include "platform/ui/Application.h"
#include "platform/win/Paths.h"
#include "tests/platform/FullDisk.h"
#include "tests/support/Pixels.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

using test::Filled;

// Scripted answers that also keep the options each file dialog was run with.
class RecordingDialogs : public TScriptedDialogs {
public:
    // The options are stored before the base class answers, so options[n] belongs to the nth file
    // dialog run, open and save dialogs counted together, even when the scripted answer is a
    // cancel.
    std::optional<std::string> OpenFile(const TFileDialogOptions& o) override {
        options.push_back(o);
        return TScriptedDialogs::OpenFile(o);
    }
    std::optional<std::string> SaveFile(const TFileDialogOptions& o) override {
        options.push_back(o);
        return TScriptedDialogs::SaveFile(o);
    }
    std::vector<TFileDialogOptions> options;
};

// A 5 × 4 pair with alphas 0 (left column), 255 (right column) and between.
struct Pair {
    // Both pictures must keep the same size, since the constructor fills them in one pass over the
    // same coordinates.
    TBitmap colour = TBitmap(5, 4), alpha = TBitmap(5, 4);
    Pair() {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                // Red grows by 50 a column (0 to 200) and green falls by 60 a row (255 to 75), so
                // no two pixels are alike and a flipped or shifted picture can't compare equal by
                // chance.
                colour.Canvas().SetPixel(x, y, RGB(50 * x, 255 - 60 * y, 90));
                // Between the outer columns the alpha is 40 * x + y: x = 2, y = 3 gives 83, and
                // the largest is 123. Exactly 0 and exactly 255 therefore occur in the outer
                // columns only.
                const int a = x == 0 ? 0 : x == 4 ? 255 : 40 * x + y;
                alpha.Canvas().SetPixel(x, y, RGB(a, a, a));
            }
    }
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsurePrefix();
        auto recording = std::make_unique<RecordingDialogs>();
        // The plain pointer is taken before the move, because SetDialogs receives the ownership.
        // It stays usable until TearDown installs other dialogs.
        dialogs = recording.get();
        SetDialogs(std::move(recording));
        // The scripted dialogs are in place before the application and the form exist, so even a
        // failure while the form first shows ends in the record and not in a real box.
        app = std::make_unique<TApplication>(argc, argv);
        app->SetTitle("QOR P32");
        const Pair p;
        // The pair is on disk before the form is made, so a test can pass it to Open as the first
        // argument.
        WriteP32(prefix.Host("pair.p32"), p.colour, p.alpha);
    }
    void TearDown() override {
        // The form goes first, because Qt widgets must not outlive the application object. The
        // fresh dialogs at the end drop unused answers and the record, so nothing leaks into the
        // next test.
        form.reset();
        app.reset();
        SetDialogs(std::make_unique<TScriptedDialogs>());
    }

    // SetUp leaves this call to the tests, so that they can prepare files and choose the argument
    // first. A failed ASSERT in here returns from Open only; the calling test goes on.
    void Open(const std::string& firstArgument = {}) {
        form = std::make_unique<TMainForm>(nullptr, firstArgument);
        GuardedCall([this] { form->Show(); });  // as the application's loop shows its main form
        // Bounds and grabbed pixels are read right after this, so the window has to be exposed
        // before Open returns.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    }

    // The menu item with this caption, chosen through the menu bar.
    void Choose(const std::string& caption) {
        // Only the first menu of the bar is searched, and the caption must match in full. The
        // handler runs inside trigger, so the dialog answers have to be queued before Choose is
        // called, and the results can be checked as soon as it returns.
        auto* bar = static_cast<QMenuBar*>(form->MainMenu1->Bar()->Widget());
        for (QAction* action : bar->actions()[0]->menu()->actions())
            if (action->text().toStdString() == caption) return action->trigger();
        // Reached only when no caption matched, since a match returns from within the loop.
        // Without it a misspelt caption would pass for a command that did nothing.
        FAIL() << "no menu item " << caption;
    }

    // What the composite view shows.
    QImage PaintBoxShot() {
        // A menu command may only have posted a repaint; it is delivered here, before the pixels
        // are taken.
        QApplication::processEvents();
        const TRect r = form->PaintBox1->BoundsRect();
        // Only the paint box's rectangle is grabbed, in window coordinates. The conversion matters
        // because QImage compares formats as well as pixels, and the alpha byte should play no
        // part.
        return form->Widget()->grab(QRect(r.Left, r.Top, r.Width(), r.Height())).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The pair composited over a colour, on a patch of the paint box's size.
    QImage Composite(TColor background, const TBitmap& colour, const TBitmap& alpha) {
        // Pictures of different sizes are never equal, so the patch has the paint box's full size
        // and the area beyond the pair keeps the background. This reads the form, so Open must
        // come first. As CompositeP32 makes the expected picture, a match shows that the window
        // agrees with it, not that its blending formula is right.
        TBitmap patch = Filled(form->PaintBox1->Width(), form->PaintBox1->Height(), background);
        CompositeP32(patch, {0, 0}, colour, alpha);
        return patch.Image();
    }

    // The record is filtered by kind, so questions other than messages don't count. It is not
    // cleared within a test, so the counts add up over all commands chosen so far.
    std::vector<std::string> Errors() const {
        std::vector<std::string> texts;
        for (const auto& q : dialogs->Asked())
            if (q.Kind == "message") texts.push_back(q.Text);
        return texts;
    }

    // These are members and not locals of SetUp because QApplication refers to argc and argv for
    // as long as it lives.
    int argc = 1;
    char arg0[8] = "p32tool";
    char* argv[2] = {arg0, nullptr};
    test::TempPrefix prefix;
    RecordingDialogs* dialogs = nullptr;
    std::unique_ptr<TApplication> app;
    // Declared after app, so that it is destroyed before it even if TearDown did not run.
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainFormTest, StartsWithTheDesignedLayoutAndTheSamples) {
    Open();
    EXPECT_EQ(form->Caption(), "Слив двух BMP в одну 32-bit");
    EXPECT_EQ(form->Color(), clBlack);
    EXPECT_EQ(form->Width(), 688);
    // The menu bar takes its height from the top of the window, so it is subtracted here and added
    // to each top edge below.
    EXPECT_EQ(form->Height() - kMenuBarHeight, 429);
    // The parts tile the window without gaps: 273 + 3 + 412 = 688 across, and 205 + 3 + 221 = 429
    // down.
    EXPECT_EQ(form->Image1->BoundsRect(), Bounds(0, kMenuBarHeight, 273, 205));
    EXPECT_EQ(form->Splitter1->BoundsRect(), Bounds(273, kMenuBarHeight, 3, 205));
    EXPECT_EQ(form->Image2->BoundsRect(), Bounds(276, kMenuBarHeight, 688 - 276, 205));
    EXPECT_EQ(form->Splitter2->BoundsRect(), Bounds(0, kMenuBarHeight + 205, 688, 3));
    EXPECT_EQ(form->PaintBox1->BoundsRect(), Bounds(0, kMenuBarHeight + 208, 688, 221));

    EXPECT_TRUE(form->Pictures().Image.SamePixels(SampleImage()));
    EXPECT_TRUE(form->Pictures().Alpha.SamePixels(SampleAlpha()));
    // A fixed number beside the comparisons above, which would also hold if the samples were
    // empty.
    EXPECT_EQ(form->Pictures().Image.Width(), 177);
    EXPECT_TRUE(form->Image1->Picture().SamePixels(SampleImage()));
    EXPECT_EQ(PaintBoxShot(), Composite(clBlack, SampleImage(), SampleAlpha()));
}

TEST_F(MainFormTest, TheFileMenuHoldsItsItemsInOrder) {
    Open();
    auto* bar = static_cast<QMenuBar*>(form->MainMenu1->Bar()->Widget());
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text().toStdString(), "Файл");
    std::vector<std::string> captions;
    // Separators count as actions too. They are noted as a dash, so the expected list fixes their
    // places as well as the captions.
    for (QAction* action : bar->actions()[0]->menu()->actions())
        captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Загрузить изображение...", "Загрузить альфу...", "Цвет фона...", "-",
                                                  "Записать...", "Загрузить...", "-", "Hex->b/w", "-", "Выход"}));
}

TEST_F(MainFormTest, LoadingBmpsShowsThemAndRedrawsTheComposite) {
    Open();
    const Pair p;
    p.colour.SaveToFile(prefix.Host("colour.bmp"));
    // This alpha covers only 3 × 2 of the 5 × 4 image and is not grey. Both are accepted for
    // showing; a too small alpha is refused only on writing.
    Filled(3, 2, RGB(200, 0, 0)).SaveToFile(prefix.Host("alpha.bmp"));
    dialogs->AnswerPath("C:\\colour.bmp");
    Choose("Загрузить изображение...");
    EXPECT_TRUE(form->Image1->Picture().SamePixels(p.colour));
    // Only the image has changed so far, so the 5 × 4 picture is drawn with the larger sample
    // alpha.
    EXPECT_EQ(PaintBoxShot(), Composite(clBlack, p.colour, SampleAlpha()));

    dialogs->AnswerPath("C:\\alpha.bmp");
    Choose("Загрузить альфу...");
    EXPECT_TRUE(form->Image2->Picture().SamePixels(Filled(3, 2, RGB(200, 0, 0))));
    EXPECT_EQ(PaintBoxShot(), Composite(clBlack, p.colour, Filled(3, 2, RGB(200, 0, 0))));
    // Entry 0 is the dialog of the image command, the first one run.
    EXPECT_EQ(dialogs->options[0].Filter, "Точечный рисунок BMP (*.bmp)|*.bmp");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MainFormTest, ANewBackgroundColourIsBlendedUnder) {
    Open(prefix.Host("pair.p32"));
    dialogs->AnswerColor(RGB(30, 144, 255));
    Choose("Цвет фона...");
    EXPECT_EQ(form->Color(), RGB(30, 144, 255));
    // Taken once and used for both checks: the whole picture, and one pixel of column 0, where the
    // alpha is 0.
    const QImage shot = PaintBoxShot();
    const Pair p;
    EXPECT_EQ(shot, Composite(RGB(30, 144, 255), p.colour, p.alpha));
    EXPECT_EQ(PixelToColor(shot.pixel(0, 1)), RGB(30, 144, 255));  // alpha 0 shows the colour itself

    Choose("Цвет фона...");  // cancelled: nothing changes
    EXPECT_EQ(form->Color(), RGB(30, 144, 255));
}

TEST_F(MainFormTest, WritesThePairAndReadsItBack) {
    Open();
    dialogs->AnswerPath("C:\\saved.p32");
    Choose("Записать...");
    EXPECT_EQ(dialogs->options.back().DefaultExt, "p32");
    EXPECT_EQ(dialogs->options.back().Filter, "QOR Alpha Picture (*.p32)|*.p32");
    TBitmap colour, alpha;
    // ReadP32 reads the file apart from the form, so this proves what is on the disk and not
    // merely what the form still holds.
    ReadP32("C:\\saved.p32", colour, alpha);
    EXPECT_TRUE(colour.SamePixels(SampleImage()));
    EXPECT_TRUE(alpha.SamePixels(SampleAlpha()));

    // A different file is loaded from the one just written: that one holds the samples, which the
    // form already shows, so a load that did nothing would go unnoticed.
    dialogs->AnswerPath("C:\\pair.p32");
    Choose("Загрузить...");
    const Pair p;
    EXPECT_TRUE(form->Pictures().Image.SamePixels(p.colour));
    EXPECT_TRUE(form->Image2->Picture().SamePixels(p.alpha));
    EXPECT_EQ(PaintBoxShot(), Composite(clBlack, p.colour, p.alpha));
}

TEST_F(MainFormTest, AnImageLoadedAndWrittenAtOnceGoesWithTheSampleAlpha) {
    Open();
    // The picture is as wide as the sample, 177, and the sample alpha covers it, so the pair may
    // be written.
    Filled(177, 177, clRed).SaveToFile(prefix.Host("red.bmp"));
    dialogs->AnswerPath("C:\\red.bmp");
    Choose("Загрузить изображение...");
    dialogs->AnswerPath("C:\\red.p32");
    // No events are processed between the two commands, so the written image can't depend on a
    // repaint having happened.
    Choose("Записать...");
    TBitmap colour, alpha;
    ReadP32("C:\\red.p32", colour, alpha);
    EXPECT_TRUE(colour.SamePixels(Filled(177, 177, clRed)));
    EXPECT_TRUE(alpha.SamePixels(SampleAlpha()));
}

TEST_F(MainFormTest, FailuresEndInTheErrorBoxAndThePicturesStay) {
    Open();
    test::WriteFile(prefix.Host("junk.bmp"), "no bitmap");
    // Two little-endian values of 9 and nothing behind them. The length 8 is passed because the
    // text contains zero bytes, at which a plain C string would end.
    test::WriteFile(prefix.Host("short.p32"), std::string("\x09\0\0\0\x09\0\0\0", 8));
    dialogs->AnswerPath("C:\\junk.bmp");
    Choose("Загрузить изображение...");
    dialogs->AnswerPath("C:\\missing.p32");
    Choose("Загрузить...");
    dialogs->AnswerPath("C:\\short.p32");
    Choose("Загрузить...");
    dialogs->AnswerPath("C:\\no folder\\x.p32");
    Choose("Записать...");
    const std::vector<std::string> errors = Errors();
    // An ASSERT, because the lines below index the list and would read past its end if a message
    // were missing.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "Bitmap image is not valid.");
    EXPECT_EQ(errors[1], "Cannot open file C:\\missing.p32.");
    EXPECT_NE(errors[2].find("not a P32 picture"), std::string::npos);
    EXPECT_EQ(errors[3], "Cannot create file C:\\no folder\\x.p32: No such file or directory.");
    // The box's caption is the application title given in SetUp.
    EXPECT_EQ(dialogs->Asked().back().Caption, "QOR P32");
    // Checked after all four failures, so neither a refused load nor a refused write may have
    // replaced or emptied a picture.
    EXPECT_TRUE(form->Pictures().Image.SamePixels(SampleImage()));
    EXPECT_TRUE(form->Pictures().Alpha.SamePixels(SampleAlpha()));
}

// A write that fails (the file size limit standing in for a full disk) ends
// in the error box with the file's name and the reason; the old file stays.
TEST_F(MainFormTest, AFailedWriteEndsInTheErrorBoxAndKeepsTheOldFile) {
    Open();
    test::WriteFile(prefix.Host("old.p32"), "old picture");
    test::WriteFile(prefix.Host("in.txt"), "2 x 1\nFF00\n");
    test::WriteFile(prefix.Host("old.bmp"), "old bitmap");
    // Answers are used in the order the dialogs open: the save dialog of the first command, then
    // the open and the save dialog of the hex converter.
    dialogs->AnswerPath("C:\\old.p32");
    dialogs->AnswerPath("C:\\in.txt");
    dialogs->AnswerPath("C:\\old.bmp");
    {
        // The limit is kept to this block, so the preparation above and the checks below work
        // without it. Sixteen bytes are fewer than the 54 header bytes of a BMP, so no complete
        // output fits.
        test::FileSizeLimit limit(16);
        Choose("Записать...");
        Choose("Hex->b/w");
    }
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Cannot write file C:\\old.p32: File too large.",
                                                  "Cannot write file C:\\old.bmp: File too large."}));
    EXPECT_EQ(test::ReadFile(prefix.Host("old.p32")), "old picture");
    EXPECT_EQ(test::ReadFile(prefix.Host("old.bmp")), "old bitmap");
}

TEST_F(MainFormTest, AnAlphaSmallerThanTheImageIsRefusedWithAMessage) {
    Open();
    Filled(10, 10, clWhite).SaveToFile(prefix.Host("small.bmp"));
    dialogs->AnswerPath("C:\\small.bmp");
    Choose("Загрузить альфу...");
    dialogs->AnswerPath("C:\\x.p32");
    Choose("Записать...");
    // Two commands but one message: loading the 10 × 10 alpha beside the larger sample image
    // succeeds, and only the write is refused.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("smaller than the image picture"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(prefix.Host("x.p32")));
}

TEST_F(MainFormTest, TheFirstArgumentIsShownAtStart) {
    Open("C:\\pair.p32");
    const Pair p;
    EXPECT_TRUE(form->Image1->Picture().SamePixels(p.colour));
    EXPECT_TRUE(form->Image2->Picture().SamePixels(p.alpha));
    EXPECT_EQ(PaintBoxShot(), Composite(clBlack, p.colour, p.alpha));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MainFormTest, AFirstArgumentThatCannotBeOpenedLeavesTheSamples) {
    Open("C:\\missing.p32");
    // The whole list is compared, so the failed argument is reported once and nothing else goes
    // wrong at start.
    EXPECT_EQ(Errors(), std::vector<std::string>{"Cannot open file C:\\missing.p32."});
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->Pictures().Image.SamePixels(SampleImage()));
    EXPECT_EQ(PaintBoxShot(), Composite(clBlack, SampleImage(), SampleAlpha()));
}

TEST_F(MainFormTest, HexConverterWritesTheGreyPicture) {
    Open();
    // The first line gives width and height, then come two hex digits for each pixel: FF is white
    // and 00 black.
    test::WriteFile(prefix.Host("in.txt"), "2 x 1\nFF00\n");
    dialogs->AnswerPath("C:\\in.txt");
    dialogs->AnswerPath("C:\\out.bmp");
    Choose("Hex->b/w");
    EXPECT_EQ(dialogs->options[0].Filter, "Hex Text (*.txt)|*.txt");
    EXPECT_EQ(dialogs->options[1].DefaultExt, "bmp");
    EXPECT_EQ(dialogs->options[1].Filter, "Точечный рисунок BMP (*.bmp)|*.bmp");
    const TBitmap picture = LoadPicture24("C:\\out.bmp");
    EXPECT_TRUE(picture.SamePixels(test::FromPicture({"WB"}, {{clWhite, 'W'}, {clBlack, 'B'}})));
}

TEST_F(MainFormTest, HexConverterWritesNothingForABadTextOrACancel) {
    Open();
    // The second value of the only row is no hex number. Values and rows are counted from 1 in the
    // message.
    test::WriteFile(prefix.Host("bad.txt"), "3 x 1\n00 zz 00\n");
    dialogs->AnswerPath("C:\\bad.txt");
    // Both paths are asked for before the text is read, so this answer is needed although nothing
    // gets written.
    dialogs->AnswerPath("C:\\out.bmp");
    Choose("Hex->b/w");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("value 2 of row 1"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(prefix.Host("out.bmp")));

    dialogs->AnswerPath("C:\\bad.txt");
    dialogs->AnswerPath(std::nullopt);  // the save dialog is cancelled: nothing is read
    Choose("Hex->b/w");
    // Still the one message from before. Had the bad text been read despite the cancel, there
    // would be a second.
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(MainFormTest, ExitClosesTheWindow) {
    Open();
    Choose("Выход");
    // Closing hides the window, but the form object is still held by the fixture and can be asked.
    EXPECT_FALSE(form->Visible());
}

// The format's promise end to end: merged on the command line, the picture
// is drawn the same by the composite command, the window's composite view
// and the alpha image control, all over the same colour.
TEST_F(MainFormTest, EveryReaderDrawsAMergedPictureAlike) {
    const Pair p;
    p.colour.SaveToFile(prefix.Host("c.bmp"));
    p.alpha.SaveToFile(prefix.Host("a.bmp"));
    std::ostringstream out, err;
    const std::string file = prefix.Host("merged.p32"), shot = prefix.Host("composite.bmp");
    // The commands run before any form exists, so the merged file owes nothing to the window.
    ASSERT_EQ(RunCommandLine({"--merge", prefix.Host("c.bmp"), prefix.Host("a.bmp"), "-o", file}, out, err), 0);
    ASSERT_EQ(RunCommandLine({"--composite", file, "--background", "000000", "-o", shot}, out, err), 0);
    const QImage byCommand = LoadPicture24(shot).Image();

    Open(file);
    // The view draws the pair at its top left corner; the rest is background and is cut off to
    // match the 5 × 4 pictures.
    const QImage byWindow = PaintBoxShot().copy(0, 0, 5, 4);

    // The form is given as owner and deletes the control, hence the plain new.
    auto* image = new TQorAlphaImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(300, 50, 5, 4);
    image->Bmp32.LoadFromFile(file);
    // The picture was loaded straight into Bmp32, so a repaint is requested and then delivered
    // before the grab.
    form->Invalidate();
    QApplication::processEvents();
    const QImage byControl = form->Widget()->grab(QRect(300, 50, 5, 4)).toImage().convertToFormat(QImage::Format_RGB32);

    EXPECT_EQ(byWindow, byCommand);
    EXPECT_EQ(byControl, byCommand);
    // The reference is made from the pair in memory and never passes through a file. Without it,
    // the three readers could agree on a wrongly merged picture.
    EXPECT_EQ(byCommand, Composite(clBlack, p.colour, p.alpha).copy(0, 0, 5, 4));
}

}  // namespace
}  // namespace qor
