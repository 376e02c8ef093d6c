/*
 * Keeps a list of items and a row of Qt radio buttons in step, with each button's id in the group
 * equal to its item's index. A user's click arrives through the button group and raises Click; a
 * choice made by the program sets the button without raising it.
 */
#include "platform/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/Application.h"

namespace qor {

namespace {

constexpr int kItemIndent = 8;

}  // namespace

TRadioGroup::TRadioGroup(TComponent* owner)
    : TWinControl(owner, new QGroupBox),
      box_(static_cast<QGroupBox*>(Widget())),
      buttons_(new QButtonGroup(box_)),
      layout_(new QVBoxLayout(box_)) {
    layout_->setContentsMargins(kItemIndent, 2, kItemIndent, 2);
    layout_->setSpacing(0);
    QObject::connect(buttons_, &QButtonGroup::idClicked, [this](int id) {
        if (id == itemIndex_) return;
        itemIndex_ = id;
        // The new index is stored first, so a click handler already reads it from ItemIndex.
        GuardedCall([this] { Click(); });
    });
    SetBounds(0, 0, 185, 105);
}

void TRadioGroup::SetCaption(const std::string& caption) {
    TControl::SetCaption(caption);
    box_->setTitle(QString::fromStdString(caption));
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
    for (QAbstractButton* button : buttons_->buttons()) {
        buttons_->removeButton(button);
        delete button;
    }
    items_ = items;
    for (int i = 0; i < ItemCount(); ++i) {
        auto* button = new QRadioButton(QString::fromStdString(items_[std::size_t(i)]), box_);
        buttons_->addButton(button, i);
        layout_->addWidget(button);
    }
    // The old choice is applied again to the new items. With item 3 chosen and only two items
    // left, SetItemIndex refuses the index and the group stays at -1.
    const int index = itemIndex_;
    itemIndex_ = -1;
    SetItemIndex(index);
}

void TRadioGroup::SetItemIndex(int index) {
    if (index < -1 || index >= ItemCount()) return;
    itemIndex_ = index;
    if (index >= 0) {
        buttons_->button(index)->setChecked(true);
        return;
    }
    // A group of exclusive buttons cannot uncheck its last one by itself.
    buttons_->setExclusive(false);
    for (QAbstractButton* button : buttons_->buttons()) button->setChecked(false);
    buttons_->setExclusive(true);
}

}  // namespace qor
