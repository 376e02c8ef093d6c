#pragma once
// The cipher test window: write the standard matrix, make a random one,
// encipher a line of text into a cipher-text file and decipher it back.

#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

namespace qor::matrixcipher {

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);

    TEdit* Edit1;    // receives the standard matrix
    TButton* Button1;
    TLabel* Label1;
    TEdit* Edit4;    // the working matrix file
    TButton* Button3;
    TEdit* Edit2;    // the plain text
    TButton* Button2;
    TEdit* Edit3;    // the cipher-text file
    TButton* Button4;
    TEdit* EnOut;    // the deciphered text

    void Button1Click(TObject* sender);
    void Button3Click(TObject* sender);
    void Button2Click(TObject* sender);
    void Button4Click(TObject* sender);
};

}  // namespace qor::matrixcipher
