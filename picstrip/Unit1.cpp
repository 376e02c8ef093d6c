/*
 * Sets up a plain window whose show event, hooked in the constructor, strips the header from a
 * file whose fixed name, like the output's, is relative to the current folder.
 */
#include "picstrip/Unit1.h"

#include "picstrip/PictureData.h"
#include "platform/ui/OuterSize.h"

namespace qor::picstrip {

namespace {
constexpr int kOuterWidth = 696;
constexpr int kOuterHeight = 480;
constexpr int kFontHeight = 13;
}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    TFont font;
    font.Name = "MS Sans Serif";
    font.Height = kFontHeight;
    SetFont(font);
    SetCaption("Form1");
    SetOuterSize(*this, kOuterWidth, kOuterHeight);
    OnShow = [this](TObject* sender) { FormShow(sender); };
}

void TForm1::FormShow(TObject*) { StripHeader(kInputName, kOutputName); }

}  // namespace qor::picstrip
