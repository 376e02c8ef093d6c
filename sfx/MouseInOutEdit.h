#pragma once
// TMouseInOutEdit: a single-line edit that reports the pointer entering and
// leaving it through OnMouseEnter and OnMouseLeave.

#include "platform/ui/StdCtrls.h"

namespace qor {

class TMouseInOutEdit : public TEdit {
public:
    explicit TMouseInOutEdit(TComponent* owner);

    void Dispatch(TMessage& message) override;

protected:
    void WMMH(TMessage& message);
    void WMML(TMessage& message);
};

}  // namespace qor
