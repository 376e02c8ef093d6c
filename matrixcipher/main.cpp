/*
 * Builds a test window with fixed-position controls and connects each button to a matrix or cipher
 * function. The file named in Edit4 ties the steps together: Button3 writes a random matrix to it,
 * then Button2 and Button4 use it to encipher into, and decipher from, the file named in Edit3.
 * Between clicks the window keeps nothing but the edit texts, so each handler reads them afresh.
 */
#include "matrixcipher/main.h"

#include "matrixcipher/Cipher.h"
#include "matrixcipher/Matrix.h"
#include "platform/ui/OuterSize.h"
#include "platform/ui/TabOrder.h"

namespace qor::matrixcipher {

namespace {

constexpr int kOuterWidth = 400;
constexpr int kOuterHeight = 199;
constexpr int kFontHeight = 13;

// Bounds takes left, top, width and height, not right and bottom: this field spans x from 8 to
// 273, 7 pixels short of the buttons at 280.
const TRect kEdit1 = Bounds(8, 8, 265, 24);
const TRect kButton1 = Bounds(280, 8, 105, 25);
const TPoint kLabel1 = {8, 44};
const TRect kEdit4 = Bounds(80, 40, 193, 24);
const TRect kButton3 = Bounds(280, 40, 105, 25);
const TRect kEdit2 = Bounds(8, 72, 265, 24);
const TRect kButton2 = Bounds(280, 72, 105, 25);
const TRect kEdit3 = Bounds(8, 104, 265, 24);
const TRect kButton4 = Bounds(280, 104, 105, 25);
const TRect kEnOut = Bounds(8, 136, 265, 24);

// The form is given both as constructor argument and as parent; no caller here deletes the
// returned pointer.
template <class T>
T* Place(TForm1* form, const TRect& bounds) {
    auto* control = new T(form);
    control->SetParent(form);
    control->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    return control;
}

TEdit* MakeEdit(TForm1* form, const TRect& bounds, const std::string& text) {
    auto* edit = Place<TEdit>(form, bounds);
    edit->SetText(text);
    return edit;
}

TButton* MakeButton(TForm1* form, const TRect& bounds, const std::string& caption, TNotifyEvent onClick) {
    auto* button = Place<TButton>(form, bounds);
    button->SetCaption(caption);
    button->OnClick = std::move(onClick);
    return button;
}

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    TFont font;
    font.Name = "MS Sans Serif";
    font.Height = kFontHeight;
    SetFont(font);
    SetCaption("Form1");
    SetOuterSize(*this, kOuterWidth, kOuterHeight);

    Edit1 = MakeEdit(this, kEdit1, "standart.qfm");
    Button1 = MakeButton(this, kButton1, "Записать std", [this](TObject* s) { Button1Click(s); });
    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(kLabel1.X, kLabel1.Y, 0, 0);
    Label1->SetCaption("Матрица:");
    Edit4 = MakeEdit(this, kEdit4, "very2.qfm");
    Button3 = MakeButton(this, kButton3, "От балды", [this](TObject* s) { Button3Click(s); });
    Edit2 = MakeEdit(this, kEdit2, "Edit2");
    Button2 = MakeButton(this, kButton2, "Зашифровать", [this](TObject* s) { Button2Click(s); });
    Edit3 = MakeEdit(this, kEdit3, "test.enc");
    Button4 = MakeButton(this, kButton4, "Расшифровать", [this](TObject* s) { Button4Click(s); });
    EnOut = MakeEdit(this, kEnOut, "");
    EnOut->SetReadOnly(true);
    EnOut->SetColor(Color());  // the window's background: a field to read, not to type in

    // Differs from the order of creation: Edit2 and Edit3 both come before Button2, which reads
    // them.
    SetTabOrder({Edit1, Button1, Edit2, Edit3, Button2, Edit4, Button3, Button4, EnOut});
}

// Button2 and Button4 see this matrix only if Edit4 names the same file as Edit1.
void TForm1::Button1Click(TObject*) { SaveMatrix(Edit1->Text(), StandardMatrix); }

void TForm1::Button3Click(TObject*) { SaveMatrix(Edit4->Text(), MakeRandomMatrix()); }

void TForm1::Button2Click(TObject*) { EncipherTextFile(Edit4->Text(), Edit3->Text(), Edit2->Text()); }

void TForm1::Button4Click(TObject*) {
    // The matrix first: a missing one leaves the field as it was.
    const Matrix matrix = LoadMatrix(Edit4->Text());
    // Cleared before deciphering, so that if DecipherTextFile throws, the field is empty instead
    // of still showing an earlier result.
    EnOut->SetText("");
    EnOut->SetText(DecipherTextFile(matrix, Edit3->Text()));
}

}  // namespace qor::matrixcipher
