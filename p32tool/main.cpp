/*
 * Runs the main window: it lays out the controls, builds the menu and ties both to one shared pair
 * of pictures, pictures_. The handlers that load pictures replace one or both of them and then
 * call PicturesChanged, which passes the pair to the two image views and invalidates the paint
 * box. Painting composes afresh from the same pair, so no blended copy is stored here. The pair
 * starts out as the built-in samples, and a file named at start replaces them when the window is
 * shown.
 */
#include "p32tool/main.h"

#include "p32/Composite.h"
#include "p32/P32.h"
#include "p32tool/HexText.h"
#include "p32tool/Pictures.h"
#include "p32tool/Samples.h"

namespace qor {

namespace {

// The designed window: a client area of 688 × 429 below the menu bar.
constexpr int kClientWidth = 688;
constexpr int kClientHeight = 429;
// With these sizes the top area keeps 429 - 221 - 3 = 205 rows, and Image2, which fills what is
// left, gets 688 - 273 - 3 = 412 columns.
constexpr int kImage1Width = 273;
constexpr int kPaintBoxHeight = 221;
constexpr int kSplitterSize = 3;

const char* const kCaption = "Слив двух BMP в одну 32-bit";
const char* const kBmpFilter = "Точечный рисунок BMP (*.bmp)|*.bmp";
const char* const kP32Filter = "QOR Alpha Picture (*.p32)|*.p32";
const char* const kHexFilter = "Hex Text (*.txt)|*.txt";

TFileDialogOptions Dialog(const char* filter, const char* defaultExt = "") {
    TFileDialogOptions options;
    options.Filter = filter;
    options.DefaultExt = defaultExt;
    return options;
}

}  // namespace

TMainForm::TMainForm(TComponent* owner, std::string firstArgument)
    : TForm(owner),
      OpenPictureDialog1(Dialog(kBmpFilter)),
      SaveDialog1(Dialog(kP32Filter, "p32")),
      OpenDialog1(Dialog(kP32Filter)),
      LoadBW(Dialog(kHexFilter)),
      SaveBW(Dialog(kBmpFilter, "bmp")),
      pictures_{SampleImage(), SampleAlpha()},
      firstArgument_(std::move(firstArgument)) {
    SetCaption(kCaption);
    SetColor(clBlack);
    // The menu bar takes its height out of the client area, so it is added here to leave the
    // designed 429 rows to the controls.
    SetClientSize(kClientWidth, kClientHeight + kMenuBarHeight);

    // Bottom-aligned first: the paint box takes the very bottom, the
    // splitter sits above it; then left to right across the top area.
    PaintBox1 = new TPaintBox(this);
    PaintBox1->SetHeight(kPaintBoxHeight);
    PaintBox1->SetAlign(alBottom);
    PaintBox1->OnPaint = [this](TObject* s) { FormPaint(s); };
    Splitter2 = new TSplitter(this);
    Splitter2->SetHeight(kSplitterSize);
    Splitter2->SetAlign(alBottom);
    Image1 = new TImage(this);
    Image1->SetWidth(kImage1Width);
    Image1->SetAlign(alLeft);
    Splitter1 = new TSplitter(this);
    Splitter1->SetWidth(kSplitterSize);
    Splitter1->SetAlign(alLeft);
    Image2 = new TImage(this);
    Image2->SetAlign(alClient);
    for (TControl* c : std::initializer_list<TControl*>{PaintBox1, Splitter2, Image1, Splitter1, Image2})
        c->SetParent(this);

    CreateMenu();
    OnShow = [this](TObject* s) { FormShow(s); };
    // Must come after the controls are created, since it calls Image1, Image2 and PaintBox1
    // without a check.
    PicturesChanged();
}

void TMainForm::CreateMenu() {
    MainMenu1 = new TMainMenu(this);
    // Turns a member function into a menu callback. The inner lambda holds its own copies of this
    // and method, so it stays usable after CreateMenu has returned.
    const auto handler = [this](void (TMainForm::*method)(TObject*)) {
        return [this, method](TObject* sender) { (this->*method)(sender); };
    };
    N1 = MainMenu1->Items().Add("Файл");
    N2 = N1->Add("Загрузить изображение...", handler(&TMainForm::N2Click));
    N3 = N1->Add("Загрузить альфу...", handler(&TMainForm::N3Click));
    N10 = N1->Add("Цвет фона...", handler(&TMainForm::N10Click));
    N4 = N1->Add("-");
    N5 = N1->Add("Записать...", handler(&TMainForm::N5Click));
    N8 = N1->Add("Загрузить...", handler(&TMainForm::N8Click));
    N9 = N1->Add("-");
    Hexbw1 = N1->Add("Hex->b/w", handler(&TMainForm::Hexbw1Click));
    N6 = N1->Add("-");
    N7 = N1->Add("Выход", handler(&TMainForm::N7Click));
    MainMenu1->AttachTo(this);
}

void TMainForm::PicturesChanged() {
    Image1->SetPicture(pictures_.Image);
    Image2->SetPicture(pictures_.Alpha);
    PaintBox1->Invalidate();
}

void TMainForm::N2Click(TObject*) {
    const auto file = Dialogs().OpenFile(OpenPictureDialog1);
    if (!file) return;
    // An exception from the loader leaves before the assignment, so a picture that fails to load
    // keeps the old one in place.
    pictures_.Image = LoadPicture24(*file);
    PicturesChanged();
}

void TMainForm::N3Click(TObject*) {
    const auto file = Dialogs().OpenFile(OpenPictureDialog1);
    if (!file) return;
    pictures_.Alpha = LoadPicture24(*file);
    PicturesChanged();
}

void TMainForm::N10Click(TObject*) {
    const auto colour = Dialogs().ChooseColor(Color());
    // The colour is only the backdrop of the composite; WriteP32 is not given it, so it does not
    // reach a written file.
    if (colour) SetColor(*colour);
}

void TMainForm::N5Click(TObject*) {
    const auto file = Dialogs().SaveFile(SaveDialog1);
    if (file) WriteP32(*file, pictures_.Image, pictures_.Alpha);
}

void TMainForm::N8Click(TObject*) {
    const auto file = Dialogs().OpenFile(OpenDialog1);
    if (file) LoadP32(*file);
}

void TMainForm::LoadP32(const std::string& fileName) {
    // One file supplies both pictures; when reading throws, the refresh is skipped.
    ReadP32(fileName, pictures_.Image, pictures_.Alpha);
    PicturesChanged();
}

// Both files are chosen before anything is read; a text that is no hex
// picture writes nothing.
void TMainForm::Hexbw1Click(TObject*) {
    const auto text = Dialogs().OpenFile(LoadBW);
    if (!text) return;
    const auto bitmap = Dialogs().SaveFile(SaveBW);
    if (!bitmap) return;
    // The converted picture goes straight to the chosen file; the pair shown in the window stays
    // as it is.
    ReadHexText(*text).SaveToFile(*bitmap);
}

void TMainForm::N7Click(TObject*) { Close(); }

void TMainForm::FormShow(TObject*) {
    if (!firstArgument_.empty()) LoadP32(firstArgument_);
}

// The paint box fills nothing: the composite blends over the window's
// colour, painted behind it.
void TMainForm::FormPaint(TObject*) {
    DrawP32(PaintBox1->Canvas(), {0, 0}, pictures_.Image, pictures_.Alpha);
}

}  // namespace qor
