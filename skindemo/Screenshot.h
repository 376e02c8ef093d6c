#pragma once
// skindemo --screenshot DIR: once both windows have painted and the progress
// bar is full, their client areas are saved as Form1.png and Form2.png and
// the program ends.

#include <string>

namespace qor {

class TForm1;
class TForm2;

// Arms the screenshot; the application's loop does the rest. When it ends,
// Succeeded tells whether both pictures were written.
class TScreenshot {
public:
    TScreenshot(TForm1& form1, TForm2& form2, std::string folder);
    ~TScreenshot();
    bool Succeeded() const { return succeeded_; }

private:
    void Check();
    bool Save();

    TForm1& form1_;
    TForm2& form2_;
    std::string folder_;
    bool succeeded_ = false;
    struct TWatch;
    TWatch* watch_;
};

}  // namespace qor
