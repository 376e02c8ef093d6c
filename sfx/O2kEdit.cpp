#include "sfx/O2kEdit.h"

namespace qor {

namespace {

constexpr int kDefaultWidth = 100;
constexpr int kDefaultHeight = 21;
// The edit sits this far inside the panel, leaving room for the frame.
constexpr int kEditMargin = 2;

}  // namespace

TO2kEdit::TO2kEdit(TComponent* owner) : TPanel(owner) {
    SetBounds(Left(), Top(), kDefaultWidth, kDefaultHeight);
    edit_ = new TMouseInOutEdit(this);
    edit_->SetParent(this);
    bevel_ = new TBevel(this);
    bevel_->SetParent(this);
    edit_->SetBorderStyle(bsNoBorder);
    edit_->SetBounds(kEditMargin, kEditMargin, Width() - 2 * kEditMargin, Height() - 2 * kEditMargin);
    bevel_->SetBounds(0, 0, Width(), Height());
    bevel_->Hide();
    edit_->OnMouseEnter = [this](TObject* sender) { EditE(sender); };
    edit_->OnMouseLeave = [this](TObject* sender) { EditL(sender); };
    SetCaption("");
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
}

void TO2kEdit::EditE(TObject*) { bevel_->Show(); }

void TO2kEdit::EditL(TObject*) { bevel_->Hide(); }

void TO2kEdit::Resize() {
    // The constructor sets the size before the children exist.
    if (!edit_) return;
    edit_->SetBounds(edit_->Left(), edit_->Top(), Width() - 2 * kEditMargin, Height() - 2 * kEditMargin);
    bevel_->SetBounds(bevel_->Left(), bevel_->Top(), Width(), Height());
}

}  // namespace qor
