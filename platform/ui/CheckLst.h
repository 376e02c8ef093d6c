#pragma once
// TCheckListBox: a list of items with check boxes. OnClickCheck follows every
// change of a check box that the user makes.

#include <QListWidget>
#include <string>

#include "platform/ui/WinControl.h"

namespace qor {

class TCheckListBox : public TWinControl {
public:
    explicit TCheckListBox(TComponent* owner);

    int Count() const { return list_->count(); }
    std::string Item(int index) const;
    int Add(const std::string& text);
    void Clear() { list_->clear(); }
    bool Checked(int index) const;
    // A change made by the program fires no OnClickCheck.
    void SetChecked(int index, bool value);
    void SetItemHeight(int height);
    void SetBorderStyle(bool border);
    // As a user's click on the item's check box.
    void ToggleByUser(int index);

    TNotifyEvent OnClickCheck;

private:
    QListWidget* list_;
    int itemHeight_ = 16;
    bool programChange_ = false;
};

}  // namespace qor
