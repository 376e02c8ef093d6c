/*
 * A TTreeView owns its nodes and borrows a TImageList, and a TTreeNode reaches that list through
 * its view to build its icon. Nodes refer to parent, children and Qt item by raw pointers, which
 * hold only until the view is cleared or destroyed. The progress bar keeps range and position in
 * the Qt widget and stores only the step.
 */
#pragma once
// The progress bar, the tree view with its nodes, and the image list that
// gives tree nodes their state pictures.

#include <QProgressBar>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/WinControl.h"

namespace qor {

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner) : TComponent(owner) {}
    int Add(const TBitmap& image);
    int Count() const { return int(images_.size()); }
    // A negative index becomes a huge size_t, so at() throws for it too. The reference may dangle
    // after the next Add.
    const TBitmap& Image(int index) const { return images_.at(std::size_t(index)); }

private:
    std::vector<TBitmap> images_;
};

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);
    int Min() const { return bar_->minimum(); }
    int Max() const { return bar_->maximum(); }
    int Position() const { return bar_->value(); }
    // Qt resets the bar when its value falls outside the new range, so set the range before the
    // position.
    void SetRange(int min, int max) { bar_->setRange(min, max); }
    void SetPosition(int position);
    void SetStep(int step) { step_ = step; }
    void StepIt() { SetPosition(Position() + step_); }

private:
    QProgressBar* bar_;
    int step_ = 10;
};

class TTreeView;

// A node of a tree view; the view owns it.
class TTreeNode {
public:
    std::string Text() const;
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return int(children_.size()); }
    TTreeNode* Item(int index) const { return children_.at(std::size_t(index)); }
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int index);
    bool Expanded() const;
    void SetExpanded(bool value);
    QTreeWidgetItem* Item() const { return item_; }

private:
    friend class TTreeView;
    TTreeView* view_ = nullptr;
    TTreeNode* parent_ = nullptr;
    // Belongs to the Qt tree; the node never deletes it.
    QTreeWidgetItem* item_ = nullptr;
    std::vector<TTreeNode*> children_;
    // -1 fails the range check in SetStateIndex and so means no picture.
    int stateIndex_ = -1;
};

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    // Adds a node as the last child of parent (nullptr: the last top-level node).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    void Clear();
    int TopCount() const { return int(roots_.size()); }
    TTreeNode* TopItem(int index) const { return roots_.at(std::size_t(index)); }
    // Every node, depth first.
    std::vector<TTreeNode*> AllNodes() const;

    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    // Stores the pointer only: the view does not own the list, and existing icons stay as they
    // are.
    void SetStateImages(TImageList* images) { stateImages_ = images; }
    TImageList* StateImages() const { return stateImages_; }
    void SetIndent(int indent) { tree_->setIndentation(indent); }
    void SetBorderStyle(bool border);

private:
    friend class TTreeNode;
    TTreeNode* NodeOf(QTreeWidgetItem* item) const;

    QTreeWidget* tree_;
    TImageList* stateImages_ = nullptr;
    // Held in creation order, not tree order; unique_ptr keeps each node's address fixed while the
    // vector grows.
    std::vector<std::unique_ptr<TTreeNode>> nodes_;
    std::vector<TTreeNode*> roots_;
};

}  // namespace qor
