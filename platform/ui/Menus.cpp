/*
 * Builds a Qt menu bar from a tree of menu items. AttachTo makes the bar in one pass: items with
 * sub-items become menus, and the others become actions that call Click through GuardedCall. The
 * actions hold plain pointers to the items, so the tree must outlive the bar, and later changes to
 * it show only after another AttachTo.
 */
#include "platform/ui/Menus.h"

#include <QMenu>
#include <QMenuBar>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace qor {

namespace {

class TMenuBar : public TWinControl {
public:
    // A separator without sub-items is left out at the top level; inside the menus Fill turns it
    // into a line.
    TMenuBar(TComponent* owner, const TMenuItem& items) : TWinControl(owner, new QMenuBar), bar_(static_cast<QMenuBar*>(Widget())) {
        for (int i = 0; i < items.Count(); ++i) {
            TMenuItem* item = items.Items(i);
            if (item->Count() > 0)
                Fill(bar_->addMenu(QString::fromStdString(item->Caption)), *item);
            else if (!item->IsLine())
                Connect(bar_->addAction(QString::fromStdString(item->Caption)), item);
        }
    }

private:
    static void Fill(QMenu* menu, const TMenuItem& parent) {
        for (int i = 0; i < parent.Count(); ++i) {
            TMenuItem* item = parent.Items(i);
            if (item->IsLine())
                menu->addSeparator();
            else if (item->Count() > 0)
                Fill(menu->addMenu(QString::fromStdString(item->Caption)), *item);
            else
                Connect(menu->addAction(QString::fromStdString(item->Caption)), item);
        }
    }

    static void Connect(QAction* action, TMenuItem* item) {
        QObject::connect(action, &QAction::triggered, [item] { GuardedCall([item] { item->Click(); }); });
    }

    QMenuBar* bar_;
};

}  // namespace

TMenuItem::TMenuItem(std::string caption, TNotifyEvent onClick)
    : Caption(std::move(caption)), OnClick(std::move(onClick)) {}

TMenuItem* TMenuItem::Add(const std::string& caption, TNotifyEvent onClick) {
    // Each item is allocated on its own, so the returned pointer and those held by the actions
    // stay valid when the vector grows.
    items_.push_back(std::make_unique<TMenuItem>(caption, std::move(onClick)));
    return items_.back().get();
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner) {}

// The bar goes first: its actions point at the items.
TMainMenu::~TMainMenu() { DestroyComponents(); }

void TMainMenu::AttachTo(TForm* form) {
    // The old bar goes with its actions; on the first attach this deletes nullptr, which does
    // nothing.
    delete bar_;
    bar_ = new TMenuBar(this, items_);
    bar_->SetHeight(kMenuBarHeight);
    bar_->SetAlign(alTop);
    bar_->SetParent(form);
}

}  // namespace qor
