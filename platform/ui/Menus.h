#pragma once
// The main menu: a tree of items with captions and click handlers, shown as
// the menu bar of a form. An item with sub-items opens them; a caption "-"
// is a separator line; "&" marks the access key, as in every menu.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace qor {

class TForm;
class TWinControl;

class TMenuItem : public TObject {
public:
    explicit TMenuItem(std::string caption = {}, TNotifyEvent onClick = {});

    std::string Caption;
    TNotifyEvent OnClick;

    // Appends a sub-item and returns it; the item owns it.
    TMenuItem* Add(const std::string& caption, TNotifyEvent onClick = {});
    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(std::size_t(index)).get(); }
    bool IsLine() const { return Caption == "-"; }

    // What choosing the item does: runs OnClick with the item as sender.
    void Click();

private:
    std::vector<std::unique_ptr<TMenuItem>> items_;
};

// The bar's height; it takes this strip at the top of the form's client area,
// so a form that wants its designed client area below the bar adds it.
constexpr int kMenuBarHeight = 20;

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    // The top-level items.
    TMenuItem& Items() { return items_; }

    // Shows the items as the form's menu bar, aligned to the top of the
    // client area. Attaching again rebuilds the bar from the items.
    void AttachTo(TForm* form);
    // The bar's control once attached (its widget is a QMenuBar), else nullptr.
    TWinControl* Bar() const { return bar_; }

private:
    TMenuItem items_;
    TWinControl* bar_ = nullptr;  // owned as a component of the menu
};

}  // namespace qor
