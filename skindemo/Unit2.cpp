/*
 * Builds the second window and keeps its parts in step. The constructor places the controls at
 * fixed bounds, dresses them from the skin folder, connects the handlers and shows the form last,
 * once everything exists. From then on the timer drives the progress bar by itself, while the
 * label and the scrollbar inform each other: a changed scroll range goes from label to scrollbar,
 * a changed position from scrollbar to label.
 */
#include "skindemo/Unit2.h"

#include "controls/QorCustomBtn.h"
#include "controls/QorCustomProgress.h"
#include "controls/QorCustomScrollbar.h"
#include "controls/QorLabel.h"
#include "platform/ui/OuterSize.h"
#include "platform/ui/Timer.h"
#include "skin/SkinFiles.h"
#include "skindemo/Skin.h"

namespace qor {

namespace {

constexpr int kOuterWidth = 696;
constexpr int kOuterHeight = 480;
// Upper left, where the main window leaves its controls in sight.
constexpr int kLeft = 8;
constexpr int kTop = 8;
constexpr int kFontHeight = 13;

constexpr TRect kProgressBounds = {8, 8, 8 + 337, 8 + 17};
// Equal to the bar's width, so one step of progress stands for one pixel of it.
constexpr int kProgressMax = 337;
constexpr TColor kProgressColor1 = RGB(142, 142, 190);
constexpr TColor kProgressColor2 = RGB(52, 52, 90);

constexpr TRect kLabelBounds = {8, 32, 8 + 313, 32 + 97};
constexpr int kLabelLines = 9;

// Starts at the label's top and has its height, 97; the width of 11 is that of the skin's
// scrollbar pictures.
constexpr TRect kScrollbarBounds = {333, 32, 333 + 11, 32 + 97};
constexpr int kScrollbarMax = 10;
constexpr int kScrollbarPos = 1;
// Selects the thumb picture and also sets BorderHeight, so the rows kept unscaled match the caps
// drawn in it.
constexpr int kThumbCaps = 2;
constexpr int kShaftHeight = 3;

constexpr int kButtonLeft = 64;
// 40 apart with a height of 36, which leaves 4 pixels between buttons.
constexpr int kButtonTops[] = {160, 200, 240};
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 36;

constexpr int kTimerInterval = 1;

TFont FormFont() {
    TFont font;
    font.Name = "MS Sans Serif";
    font.Height = kFontHeight;
    return font;
}

template <class T>
T* Place(TForm* form, const TRect& r) {
    auto* control = new T(form);
    control->SetParent(form);
    control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    return control;
}

}  // namespace

TForm2::TForm2(TComponent* owner, const std::string& skinFolder) : TForm(owner) {
    SetCaption("Form2");
    SetColor(clBtnFace);
    SetFont(FormFont());
    SetLeft(kLeft);
    SetTop(kTop);
    SetOuterSize(*this, kOuterWidth, kOuterHeight);

    QorCustomProgress1 = Place<TQorCustomProgress>(this, kProgressBounds);
    QorCustomProgress1->SetColor1(kProgressColor1);
    QorCustomProgress1->SetColor2(kProgressColor2);
    QorCustomProgress1->SetGradientType(gtVertical);
    QorCustomProgress1->SetBevel(qbLowered);
    QorCustomProgress1->SetMax(kProgressMax);

    QorLabel1 = Place<TQorLabel>(this, kLabelBounds);
    TStringList lines;
    for (int i = 1; i <= kLabelLines; ++i) lines.Add("Строка " + std::to_string(i));
    QorLabel1->SetLines(lines);
    // Connected only after SetLines, because the handler uses CSB, which has no value until it is
    // created below.
    QorLabel1->OnChangeScrollMax = [this](TObject* s) { QorLabel1ChangeScrollMax(s); };

    CSB = Place<TQorCustomScrollbar>(this, kScrollbarBounds);
    SkinScrollbar(*CSB, skinFolder, kThumbCaps, kShaftHeight);
    CSB->SetMax(kScrollbarMax);
    CSB->SetPos(kScrollbarPos);
    CSB->BorderHeight = kThumbCaps;
    // Connected after SetPos, so setting the starting position does not call the handler.
    CSB->OnChangePos = [this](TObject* s) { CSBChangePos(s); };

    using namespace skin;
    const TBitmap normal = SkinPicture(skinFolder, ButtonFile(lkNormal));
    const TBitmap hover = SkinPicture(skinFolder, ButtonFile(lkHover));
    const TBitmap pressed = SkinPicture(skinFolder, ButtonFile(lkPressed));
    // Pointers to the three members, so that one loop can create the buttons and still fill each
    // named field.
    TQorCustomBtn** buttons[] = {&QorCustomBtn1, &QorCustomBtn2, &QorCustomBtn3};
    for (int i = 0; i < 3; ++i) {
        auto* button = Place<TQorCustomBtn>(this, Bounds(kButtonLeft, kButtonTops[i], kButtonWidth, kButtonHeight));
        button->SetCaption("QorCustomBtn" + std::to_string(i + 1));
        button->SetNormalImage(normal);
        button->SetHoverImage(hover);
        button->SetPrImage(pressed);
        button->EnableHover = true;
        button->SetTr(true);
        button->SetFont(FormFont());
        button->SetHoverFont(FormFont());
        button->SetPrFont(FormFont());
        button->SetDownFont(FormFont());
        button->SetDisabledFont(FormFont());
        *buttons[i] = button;
    }

    Timer1 = new TTimer(this);
    Timer1->SetInterval(kTimerInterval);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };

    Show();
}

// SetPr takes values up to Max only, so the bar fills once and stays full.
void TForm2::Timer1Timer(TObject*) {
    // The tick that finds 336 sets 337, the Max, which is the state the screenshot waits for.
    if (QorCustomProgress1->Progress() <= QorCustomProgress1->Max())
        QorCustomProgress1->SetPr(QorCustomProgress1->Progress() + 1);
}

// The range is set before the position, so that the position is applied to the new range. A label
// ScrollMax of 2 gives the scrollbar a Max of 3.
void TForm2::QorLabel1ChangeScrollMax(TObject*) {
    CSB->SetMax(QorLabel1->ScrollMax() + 1);
    CSB->SetPos(QorLabel1->ScrollPos());
}

void TForm2::CSBChangePos(TObject*) { QorLabel1->SetPos(CSB->Pos()); }

}  // namespace qor
