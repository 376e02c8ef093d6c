#pragma once
// The demo's second window: a gradient progress bar filled by a timer, a
// scrolling label coupled to a skinned scrollbar, and three image-state
// buttons.

#include <string>

#include "platform/ui/Form.h"

namespace qor {

class TQorCustomBtn;
class TQorCustomProgress;
class TQorCustomScrollbar;
class TQorLabel;
class TTimer;

class TForm2 : public TForm {
public:
    // skinFolder: where the skin's pictures are. The form is created visible.
    TForm2(TComponent* owner, const std::string& skinFolder);

    TQorCustomProgress* QorCustomProgress1;
    TQorLabel* QorLabel1;
    TQorCustomScrollbar* CSB;
    TQorCustomBtn* QorCustomBtn1;
    TQorCustomBtn* QorCustomBtn2;
    TQorCustomBtn* QorCustomBtn3;
    TTimer* Timer1;

    void Timer1Timer(TObject* sender);
    void QorLabel1ChangeScrollMax(TObject* sender);
    void CSBChangePos(TObject* sender);
};

}  // namespace qor
