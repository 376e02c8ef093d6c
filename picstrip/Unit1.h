#pragma once
// picstrip's only window: empty; showing it strips the picture data.

#include "platform/ui/Form.h"

namespace qor::picstrip {

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);

    void FormShow(TObject* sender);
};

}  // namespace qor::picstrip
