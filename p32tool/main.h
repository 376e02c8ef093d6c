#pragma once
// The P32 tool's window: the image picture and the alpha picture side by
// side, below them the pair composited over the window's colour, and the
// menu "Файл" to load, write and read pictures and to convert hex texts.

#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Splitter.h"

namespace qor {

// What the window works on: the colour picture P and the alpha picture M of
// a P32 picture. The image picture decides the size of what is written or
// composited; the two are independent otherwise.
struct TP32Pictures {
    TBitmap Image;
    TBitmap Alpha;
};

class TMainForm : public TForm {
public:
    // firstArgument: the program's first command-line argument, a P32 file
    // to show once the window is shown (none when empty).
    explicit TMainForm(TComponent* owner, std::string firstArgument = {});

    const TP32Pictures& Pictures() const { return pictures_; }

    TImage* Image1;
    TSplitter* Splitter1;
    TImage* Image2;
    TSplitter* Splitter2;
    TPaintBox* PaintBox1;
    TMainMenu* MainMenu1;
    TMenuItem *N1, *N2, *N3, *N10, *N4, *N5, *N8, *N9, *Hexbw1, *N6, *N7;

    const TFileDialogOptions OpenPictureDialog1;
    const TFileDialogOptions SaveDialog1;
    const TFileDialogOptions OpenDialog1;
    const TFileDialogOptions LoadBW;
    const TFileDialogOptions SaveBW;

    void N2Click(TObject* sender);
    void N3Click(TObject* sender);
    void N10Click(TObject* sender);
    void N5Click(TObject* sender);
    void N8Click(TObject* sender);
    void Hexbw1Click(TObject* sender);
    void N7Click(TObject* sender);
    void FormShow(TObject* sender);
    void FormPaint(TObject* sender);

private:
    void CreateMenu();
    void LoadP32(const std::string& fileName);
    // The views show the pictures anew and the composite is drawn again.
    void PicturesChanged();

    TP32Pictures pictures_;
    std::string firstArgument_;
};

}  // namespace qor
