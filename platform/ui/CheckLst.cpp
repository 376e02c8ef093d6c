/*
 * A check list on a QListWidget, whose items hold the text and check state themselves. Item
 * changes arrive at one handler that calls OnClickCheck unless programChange_ is set, as Add and
 * SetChecked do around their own work.
 */
#include "platform/ui/CheckLst.h"

#include "platform/ui/Application.h"

namespace qor {

TCheckListBox::TCheckListBox(TComponent* owner)
    : TWinControl(owner, new QListWidget), list_(static_cast<QListWidget*>(Widget())) {
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
    // Qt emits itemChanged without saying who made the change, so the flag has to tell.
    QObject::connect(list_, &QListWidget::itemChanged, [this](QListWidgetItem*) {
        if (programChange_) return;
        GuardedCall([this] {
            if (OnClickCheck) OnClickCheck(this);
        });
    });
}

std::string TCheckListBox::Item(int index) const { return list_->item(index)->text().toStdString(); }

int TCheckListBox::Add(const std::string& text) {
    // The flag covers the whole setup, since setting the check state of an item already in the
    // list emits itemChanged.
    programChange_ = true;
    auto* item = new QListWidgetItem(QString::fromStdString(text), list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setSizeHint(QSize(0, itemHeight_));
    programChange_ = false;
    return Count() - 1;
}

bool TCheckListBox::Checked(int index) const { return list_->item(index)->checkState() == Qt::Checked; }

void TCheckListBox::SetChecked(int index, bool value) {
    programChange_ = true;
    list_->item(index)->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    programChange_ = false;
}

// Leaves programChange_ alone, so OnClickCheck runs as it would for a click.
void TCheckListBox::ToggleByUser(int index) {
    QListWidgetItem* item = list_->item(index);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TCheckListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    for (int i = 0; i < Count(); ++i) list_->item(i)->setSizeHint(QSize(0, height));
}

void TCheckListBox::SetBorderStyle(bool border) { list_->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame); }

}  // namespace qor
