#pragma once
// TSplashForm: the small borderless window that shows the unpacking progress:
// a green bar with cut corners and a bold caption. Fuchsia is see-through.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "installer/Package.h"

namespace qor {

class TSplashForm : public TForm {
public:
    explicit TSplashForm(TComponent* owner);

    TPaintBox* PaintBox1;
    int Progress = 0;
    bool FullRedraw = true;

    void FormActivate(TObject* sender);
    void FormDeactivate(TObject* sender);
    // Draws the window; the extraction also calls it directly to draw at once.
    void PaintBox1Paint(TObject* sender);
};

// Shows the extraction's progress in the splash window, letting pending
// messages run after each step so the windows stay responsive. Without a
// splash window (a wizard made by a test) nothing is shown.
class TSplashProgress : public TUnpackProgress {
public:
    explicit TSplashProgress(TSplashForm* splash) : splash_(splash) {}
    void Show() override;
    void Step(int percent) override;
    void Close() override;

private:
    TSplashForm* splash_;
};

}  // namespace qor
