#pragma once
// TQorCustomTreeView: a windowless tree drawn with canvas primitives: one row
// per visible node with an expand box, an optional check box, the text and
// connector lines to the children. It scrolls by whole rows under an outside
// scrollbar: it takes ScrollPos and tells, after every paint, how far it can
// be scrolled (ScrollMax, announced through OnChangeScrollMax).
//
// A tree is built by calls or read from a tree file: the root count, then per
// node a text line, its child count, its checked flag (0 or not) and its
// children, each number followed by any white space.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace qor {

class TmTreeItem : public TObject {
public:
    // Children a node can hold, and roots the control can hold.
    static constexpr int kMaxItems = 1024;

    TmTreeItem() = default;
    explicit TmTreeItem(std::string text, TmTreeItem* parent = nullptr);
    ~TmTreeItem() override;

    bool Checked = false;
    bool Expanded = false;
    // The pointer was over the text at the last move.
    bool Hover = false;
    std::string Text;
    // Set by AddChild; none for roots and for nodes read from a tree file.
    TmTreeItem* Parent = nullptr;

    int Count() const { return int(FItems.size()); }
    TmTreeItem* Items(int index) const { return FItems.at(std::size_t(index)).get(); }

    // A new last child, or none when the node already has kMaxItems.
    TmTreeItem* AddChild(const std::string& text);

private:
    friend class TQorCustomTreeView;
    std::vector<std::unique_ptr<TmTreeItem>> FItems;
};

using TTreeItemEvent = std::function<void(TObject* sender, TmTreeItem* item)>;

// What loading a tree file kept and what it left out, for the user.
struct TTreeFileReport {
    enum TStop {
        tsNone,        // read to the end of the tree
        tsEarlyEnd,    // the file ended inside the tree
        tsNotNumber,   // something else stood where a number belongs
        tsOutOfRange,  // a node count below 0 or above kMaxItems, a number past int
        tsTooDeep,     // nesting deeper than kMaxDepth
    };
    TStop Stop = tsNone;
    // The line (from 1) where reading stopped.
    int StopLine = 0;
    // The number of a tsOutOfRange as the file writes it.
    std::string BadValue;
    // Nodes read and kept.
    int Nodes = 0;
    // Text lines cut to kMaxTextLength, and the first of them.
    int CutTexts = 0;
    int FirstCutLine = 0;

    bool Complete() const { return Stop == tsNone && CutTexts == 0; }
};

class TQorCustomTreeView : public TGraphicControl {
public:
    explicit TQorCustomTreeView(TComponent* owner);
    ~TQorCustomTreeView() override;

    // Called after a press on a node's text.
    TTreeItemEvent OnClickItem;
    bool Checkboxes() const { return FCheckboxes; }
    void SetChecks(bool value);
    TColor LinesColor() const { return FLinesColor; }
    void SetLC(TColor value);
    // Rows scrolled off the top; a negative value is ignored, any other paints
    // at once.
    int ScrollPos() const { return FScrollPos; }
    void SetScrollPos(int value);
    // After each paint: rows the content can be scrolled by, or -1 when all fit.
    int ScrollMax() const { return FScrollMax; }
    // Called when a paint changed ScrollMax.
    TNotifyEvent OnChangeScrollMax;

    int Count() const { return int(FItems.size()); }
    TmTreeItem* Items(int index) const { return FItems.at(std::size_t(index)).get(); }

    // None of these repaint: the caller repaints when done changing the tree.
    // A new last root, or none at kMaxItems roots.
    TmTreeItem* Add(const std::string& text);
    void Clear();
    // Releases every descendant of the node.
    void DelSub(TmTreeItem* item);
    // Removes the node and its subtree wherever it is; false if not in the tree.
    bool Delete(TmTreeItem* item);

    // Replaces the tree by the one read from the stream's current position,
    // then paints at once; no stream, nothing happens. Reading stops at the
    // first thing that is not a tree file (a bad or out-of-range count, an
    // early end, nesting deeper than kMaxDepth) and keeps what was read; a
    // text longer than kMaxTextLength bytes keeps its beginning. The report
    // says what was left out. The stream stays open.
    TTreeFileReport LoadFromFILE(std::FILE* stream);
    // Reads one node record into the node; false when the file stopped early.
    bool LoadItem(std::FILE* stream, TmTreeItem* item);
    static constexpr int kMaxDepth = 256;
    // No row shows more; a longer line would only cost memory and time.
    static constexpr int kMaxTextLength = 4096;

    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;

    // The walkers over one node and its visible subtree: drawing, presses and
    // hover. y is the running row top.
    void AnalyzeDraw(TmTreeItem* item, int x, int& y);
    void AnalyzeC(TmTreeItem* item, int x, int& y, TPoint p);
    void AnalyzeH(TmTreeItem* item, int x, int& y, TPoint p);

private:
    using TItemList = std::vector<std::unique_ptr<TmTreeItem>>;
    static bool EraseFrom(TItemList& list, const TmTreeItem* item);

    // lrPartial: the node's text was read, then the file stopped.
    enum TLoadResult { lrNothing, lrPartial, lrComplete };
    class TFileReader;
    TLoadResult LoadItemAt(TFileReader& reader, TmTreeItem* item, int depth);

    // Takes the font's row height for the walk that follows.
    void Measure();
    int RowPitch() const;
    int FirstRowTop() const;
    void DrawRoots(TCanvas& canvas, int top);
    // Paints at once, straight onto the control's canvas.
    void PaintNow() { Repaint(); }

    bool FCheckboxes = false;
    TColor FLinesColor = clBlack;
    int FScrollPos = 0;
    int FScrollMax = 0;
    TItemList FItems;

    // Per walk: the measuring canvas and the row height of the font.
    TCanvas FMeasure;
    int FRowHeight = 0;
    int FDrawnBottom = 0;
    bool FStopWalk = false;
};

}  // namespace qor
