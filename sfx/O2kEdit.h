#pragma once
// TO2kEdit: a borderless edit inside a panel that shows a lowered box frame
// only while the pointer is over the edit.

#include "platform/ui/ExtCtrls.h"
#include "sfx/MouseInOutEdit.h"

namespace qor {

class TO2kEdit : public TPanel {
public:
    explicit TO2kEdit(TComponent* owner);

    TMouseInOutEdit* Edit() const { return edit_; }
    TBevel* Bevel() const { return bevel_; }

    // Given to the edit's OnMouseEnter and OnMouseLeave: show and hide the frame.
    void EditE(TObject* sender);
    void EditL(TObject* sender);

protected:
    // Edit and frame follow the panel's size; their places stay.
    void Resize() override;

private:
    TMouseInOutEdit* edit_ = nullptr;
    TBevel* bevel_ = nullptr;
};

}  // namespace qor
