#pragma once
// TRadioGroup: a titled frame of radio buttons, one per item, of which one
// (ItemIndex) is chosen. A group without items is just the titled frame.

#include <QGroupBox>
#include <string>
#include <vector>

#include "platform/ui/WinControl.h"

class QButtonGroup;
class QVBoxLayout;

namespace qor {

class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TComponent* owner);

    void SetCaption(const std::string& caption) override;

    int ItemCount() const { return int(items_.size()); }
    const std::string& Items(int index) const { return items_.at(std::size_t(index)); }
    void SetItems(const std::vector<std::string>& items);

    // The chosen item, or -1 when none is.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);

    bool WidgetClicks() const override { return true; }

private:
    QGroupBox* box_;
    QButtonGroup* buttons_;
    QVBoxLayout* layout_;
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};

}  // namespace qor
