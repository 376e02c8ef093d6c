/*
 * Wraps Qt's progress bar and tree widget behind the library's control interface. A tree node
 * exists twice, as a TTreeNode owned by the view and as a QTreeWidgetItem owned by the Qt tree.
 * The node keeps the item pointer and the item keeps the node's address under Qt::UserRole, so
 * either side leads to the other. AddChild makes the pair and Clear drops both sides together.
 */
#include "platform/ui/ComCtrls.h"

#include <QHeaderView>
#include <QPixmap>
#include <functional>

namespace qor {

int TImageList::Add(const TBitmap& image) {
    images_.push_back(image);
    return Count() - 1;
}

TProgressBar::TProgressBar(TComponent* owner)
    : TWinControl(owner, new QProgressBar), bar_(static_cast<QProgressBar*>(Widget())) {
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    SetBounds(0, 0, 150, 16);
}

void TProgressBar::SetPosition(int position) {
    // Qt ignores a value outside the range, so without the clamp a step of 10 from 95 would leave
    // the bar at 95 instead of filling it to 100.
    bar_->setValue(std::clamp(position, Min(), Max()));
}

std::string TTreeNode::Text() const { return item_->text(0).toStdString(); }

// The index is kept even when no picture fits it. The icon is built here and now, so a later
// change of the image list shows only after another call.
void TTreeNode::SetStateIndex(int index) {
    stateIndex_ = index;
    TImageList* images = view_->StateImages();
    if (images && index >= 0 && index < images->Count()) {
        const TBitmap& picture = images->Image(index);
        TBitmap keyed = picture;
        keyed.Transparent = true;
        // ARGB32 gives each pixel an alpha byte, so writing 0 makes it fully transparent. The
        // comparison masks alpha out: pixel 0xff00ff00 matches key colour 0x00ff00.
        QImage image = keyed.Image().convertToFormat(QImage::Format_ARGB32);
        const QRgb key = ColorToPixel(keyed.TransparentColor());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xffffff) == (key & 0xffffff)) image.setPixel(x, y, 0);
        item_->setIcon(0, QIcon(QPixmap::fromImage(image)));
    } else {
        item_->setIcon(0, QIcon());
    }
}

bool TTreeNode::Expanded() const { return item_->isExpanded(); }
void TTreeNode::SetExpanded(bool value) { item_->setExpanded(value); }

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner, new QTreeWidget), tree_(static_cast<QTreeWidget*>(Widget())) {
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() { Clear(); }

TTreeNode* TTreeView::AddChild(TTreeNode* parent, const std::string& text) {
    auto node = std::make_unique<TTreeNode>();
    node->view_ = this;
    node->parent_ = parent;
    node->item_ = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
    // The address stays good when the unique_ptr moves into nodes_ below, since only the pointer
    // moves, not the node.
    node->item_->setData(0, Qt::UserRole, QVariant::fromValue<void*>(node.get()));
    if (parent) {
        parent->item_->addChild(node->item_);
        parent->children_.push_back(node.get());
    } else {
        tree_->addTopLevelItem(node->item_);
        roots_.push_back(node.get());
    }
    nodes_.push_back(std::move(node));
    return nodes_.back().get();
}

void TTreeView::Clear() {
    // The items go first, while the nodes their data points to still exist. Node pointers handed
    // out earlier dangle after this call.
    tree_->clear();
    roots_.clear();
    nodes_.clear();
}

std::vector<TTreeNode*> TTreeView::AllNodes() const {
    std::vector<TTreeNode*> all;
    std::function<void(TTreeNode*)> walk = [&](TTreeNode* node) {
        all.push_back(node);
        for (TTreeNode* child : node->children_) walk(child);
    };
    for (TTreeNode* root : roots_) walk(root);
    return all;
}

TTreeNode* TTreeView::NodeOf(QTreeWidgetItem* item) const {
    return item ? static_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

TTreeNode* TTreeView::Selected() const { return NodeOf(tree_->currentItem()); }

void TTreeView::SetSelected(TTreeNode* node) { tree_->setCurrentItem(node ? node->item_ : nullptr); }

void TTreeView::SetBorderStyle(bool border) { tree_->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame); }

}  // namespace qor
