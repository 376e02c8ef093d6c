// The cipher test window driven headless: its layout, its four commands and
// the standard error box for file errors.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "matrixcipher/Cipher.h"
#include "matrixcipher/main.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "tests/matrixcipher/CipherFixture.h"

namespace qor::matrixcipher {
namespace {

// Drives the real form through its buttons and checks the fields, the files in the work folder and
// the error boxes. The fixture installs scripted dialogs before it creates the application and the
// form, and keeps a plain pointer to them to read what was asked. A click runs the command with
// the names and texts that the edits hold at that moment; a failure ends up as a recorded box,
// which Errors returns. The tests therefore set fields or files first, click, and then compare.
class WindowTest : public test::InWorkFolder {
protected:
    void SetUp() override {
        InWorkFolder::SetUp();
        auto scripted = std::make_unique<TScriptedDialogs>();
        // Taken before the move, which leaves scripted empty; from then on SetDialogs holds the
        // object.
        dialogs = scripted.get();
        SetDialogs(std::move(scripted));
        app = std::make_unique<TApplication>(argc, argv);
        form = app->CreateForm<TForm1>();
        form->Show();
    }
    void TearDown() override {
        // The application goes first, while the dialogs it may still call are in place. After the
        // next line the dialogs pointer must not be used any more.
        app.reset();
        SetDialogs(std::make_unique<TScriptedDialogs>());
        InWorkFolder::TearDown();
    }

    // As a user's click: through the button's own signal, so a failure goes
    // to the error box instead of the test.
    static void Click(TButton* button) { static_cast<QPushButton*>(button->Widget())->click(); }

    // Returns the texts of all boxes since SetUp, oldest first; nothing is cleared between calls,
    // so a test counts earlier failures too. The flags are checked on the way: an error box has
    // just an OK button and the error icon.
    std::vector<std::string> Errors() const {
        std::vector<std::string> texts;
        for (const auto& q : dialogs->Asked()) {
            EXPECT_EQ(q.Flags, unsigned(MB_OK | MB_ICONERROR)) << q.Text;
            texts.push_back(q.Text);
        }
        return texts;
    }

    int argc = 1;
    // Twelve letters and the terminating zero. It is a writable array because argv takes char*,
    // and a member because Qt keeps referring to argc and argv as long as the application lives.
    char arg0[13] = "matrixcipher";
    char* argv[2] = {arg0, nullptr};
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TApplication> app;
    TForm1* form = nullptr;
};

TEST_F(WindowTest, StartsAsDesigned) {
    EXPECT_EQ(form->Caption(), "Form1");
    EXPECT_EQ(form->Width(), 392);  // 400 by 199 with the frame and caption
    EXPECT_EQ(form->Height(), 172);
    EXPECT_EQ(form->Font().Name, "MS Sans Serif");

    struct Edit {
        TEdit* edit;
        TRect bounds;
        const char* text;
    };
    const Edit edits[] = {
        {form->Edit1, Bounds(8, 8, 265, 24), "standart.qfm"},
        {form->Edit4, Bounds(80, 40, 193, 24), "very2.qfm"},
        {form->Edit2, Bounds(8, 72, 265, 24), "Edit2"},
        {form->Edit3, Bounds(8, 104, 265, 24), "test.enc"},
        {form->EnOut, Bounds(8, 136, 265, 24), ""},
    };
    for (const Edit& e : edits) {
        // Bounds takes left, top, width and height, so the first edit spans 8 to 273 across and 8
        // to 32 down.
        EXPECT_EQ(e.edit->BoundsRect(), e.bounds) << e.text;
        EXPECT_EQ(e.edit->Text(), e.text);
    }
    struct Button {
        TButton* button;
        TRect bounds;
        const char* caption;
    };
    const Button buttons[] = {
        {form->Button1, Bounds(280, 8, 105, 25), "Записать std"},
        {form->Button3, Bounds(280, 40, 105, 25), "От балды"},
        {form->Button2, Bounds(280, 72, 105, 25), "Зашифровать"},
        {form->Button4, Bounds(280, 104, 105, 25), "Расшифровать"},
    };
    for (const Button& b : buttons) {
        EXPECT_EQ(b.button->BoundsRect(), b.bounds) << b.caption;
        EXPECT_EQ(b.button->Caption(), b.caption);
    }
    EXPECT_EQ(form->Label1->Caption(), "Матрица:");
    EXPECT_EQ(form->Label1->Left(), 8);
    EXPECT_EQ(form->Label1->Top(), 44);

    // EnOut only shows results: it is read-only and has the form's colour, while Edit2 stays open
    // for typing.
    EXPECT_TRUE(static_cast<QLineEdit*>(form->EnOut->Widget())->isReadOnly());
    EXPECT_EQ(form->EnOut->Color(), form->Color());
    EXPECT_FALSE(static_cast<QLineEdit*>(form->Edit2->Widget())->isReadOnly());
}

// Follows Qt's focus chain instead of sending Tab keys, so it checks the order of the controls and
// not whether each accepts the focus.
TEST_F(WindowTest, TabWalksTheDesignedOrder) {
    const std::vector<TWinControl*> order = {form->Edit1,   form->Button1, form->Edit2,   form->Edit3, form->Button2,
                                             form->Edit4,   form->Button3, form->Button4, form->EnOut};
    std::vector<QWidget*> expected, walked;
    for (TWinControl* c : order) expected.push_back(c->Widget());
    QWidget* w = expected.front();
    do {
        // The chain also runs through widgets that are not in the list; they are skipped.
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) walked.push_back(w);
        // The chain is a ring. The loop ends back at the first edit or once nine are found, so a
        // control missing from the ring gives a shorter list instead of an endless loop.
        w = w->nextInFocusChain();
    } while (w != expected.front() && walked.size() < expected.size());
    EXPECT_EQ(walked, expected);
}

TEST_F(WindowTest, EncipheringFailsUntilARandomMatrixExistsThenRoundTrips) {
    Click(form->Button2);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Cannot open file very2.qfm."});
    // The failed command must not leave an empty cipher file behind.
    EXPECT_FALSE(Exists("test.enc"));

    Click(form->Button3);
    ASSERT_TRUE(Exists("very2.qfm"));
    EXPECT_TRUE(IsWellFormed(LoadMatrix("very2.qfm")));
    Click(form->Button2);
    // The five letters of "Edit2" become ten cipher bytes.
    EXPECT_EQ(Read("test.enc").size(), 10u);
    Click(form->Button4);
    EXPECT_EQ(form->EnOut->Text(), "Edit2");
    // Still the one error from the first click; the later three commands added none.
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(WindowTest, WritesTheStandardMatrixToTheNamedFile) {
    form->Edit1->SetText("mine.qfm");
    Click(form->Button1);
    EXPECT_EQ(Read("mine.qfm"), test::MatrixBytes(StandardMatrix));
    // The name is read from the field at the click, so the default name must not be used as well.
    EXPECT_FALSE(Exists("standart.qfm"));

    // Enciphering with it: first written, then named in the matrix field.
    form->Edit4->SetText("mine.qfm");
    // Six Cyrillic letters are twelve bytes in UTF-8, which must all survive the way through the
    // file and back.
    form->Edit2->SetText("Привет");
    Click(form->Button2);
    Click(form->Button4);
    EXPECT_EQ(form->EnOut->Text(), "Привет");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(WindowTest, DecipheringAnEmptyFileEmptiesTheField) {
    SaveMatrix("very2.qfm", StandardMatrix);
    Write("test.enc", "");
    // Text put there beforehand shows that the command really writes the empty result.
    form->EnOut->SetText("before");
    Click(form->Button4);
    EXPECT_EQ(form->EnOut->Text(), "");
    EXPECT_TRUE(Errors().empty());
}

// Both commands need the matrix, and without it neither may touch its target: deciphering leaves
// the field and enciphering leaves the old cipher file.
TEST_F(WindowTest, MissingMatrixLeavesTheFieldAndTheCipherFile) {
    Write("test.enc", "kept");
    form->EnOut->SetText("before");
    Click(form->Button4);
    Click(form->Button2);
    EXPECT_EQ(form->EnOut->Text(), "before");
    EXPECT_EQ(Read("test.enc"), "kept");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Cannot open file very2.qfm.", "Cannot open file very2.qfm."}));
    EXPECT_TRUE(form->Visible());
}

TEST_F(WindowTest, DamagedFilesAreReportedAndNothingIsLost) {
    // By the rule for short files this still loads: rows 12 to 23 repeat row 11. The matrix is
    // then not well formed, so the error comes from enciphering and not from opening the file.
    Write("very2.qfm", test::MatrixBytes(StandardMatrix).substr(0, 12));
    Write("test.enc", "kept");
    Click(form->Button2);
    EXPECT_EQ(Read("test.enc"), "kept");

    SaveMatrix("very2.qfm", StandardMatrix);
    // The length is given because the bytes include a zero, and the literal is split because "d"
    // would otherwise be read as a further hex digit of the escape.
    Write("test.enc", std::string("E\x00" "d\x19", 4));
    form->EnOut->SetText("before");
    Click(form->Button4);
    // A damaged cipher file empties the field, whereas a missing matrix leaves it as it was.
    EXPECT_EQ(form->EnOut->Text(), "");

    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    // rfind from position 0 can match only at the start, so this checks the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(errors[0].rfind("Cannot encipher with very2.qfm", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("Cannot decipher test.enc", 0), 0u) << errors[1];
}

// Writing the result over the matrix would destroy the file needed to decipher it, so the command
// refuses and the 24 bytes stay.
TEST_F(WindowTest, TheCipherFileCannotBeTheMatrixFile) {
    SaveMatrix("very2.qfm", StandardMatrix);
    form->Edit3->SetText("very2.qfm");
    Click(form->Button2);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Cannot create file very2.qfm: it is one of the inputs."});
    EXPECT_EQ(Read("very2.qfm"), test::MatrixBytes(StandardMatrix));
}

// The text is enciphered with one matrix and deciphered with another. Both are well formed, so the
// outcome is different text and no error box.
TEST_F(WindowTest, NewRandomMatrixBeforeDecipheringIsNoError) {
    SaveMatrix("very2.qfm", StandardMatrix);
    Click(form->Button2);
    Click(form->Button3);
    Click(form->Button4);
    EXPECT_TRUE(Errors().empty());
    // Other bytes may be no valid text; the field shows what the widget makes of them.
    const std::string bytes = DecipherTextFile(LoadMatrix("very2.qfm"), "test.enc");
    // The expected bytes take the same way through QString, which replaces invalid UTF-8;
    // comparing the raw bytes could fail for some random matrices.
    EXPECT_EQ(form->EnOut->Text(), QString::fromStdString(bytes).toStdString());
}

}  // namespace
}  // namespace qor::matrixcipher
