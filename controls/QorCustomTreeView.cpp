#include "controls/QorCustomTreeView.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

#include "platform/win/CodePage.h"

namespace qor {

namespace {

// Row layout: the first row's top, the root indent, the indent per level, the
// row gap below a text, and what the boxes take in front of the text.
constexpr int kTopMargin = 4;
constexpr int kRootIndent = 4;
constexpr int kLevelIndent = 19;
constexpr int kRowGap = 3;
constexpr int kCheckRoom = 15;
constexpr int kExpandRoom = 13;
constexpr int kCheckHalf = 6;
constexpr int kCheckSide = 12;
constexpr int kExpandSide = 9;
// The check mark: one 2-pixel stroke per column from cx + 2, at these tops
// relative to the row middle.
constexpr int kMarkTops[] = {-1, 0, 1, 0, -1, -2, -3, -4};
constexpr int kMarkLeft = 2;
constexpr int kMarkStroke = 2;
// The connector's column in the expand box and the end of its arm; the
// minus bar's first and last column.
constexpr int kStemOffset = 4;
constexpr int kArmEnd = 16;
constexpr int kBarLeft = 2;
constexpr int kBarRight = 6;
// A first row top far enough up for every row to be off the control, and far
// enough from the end of int for a whole tree's rows below it.
constexpr int kFarAbove = INT_MIN / 2;

int Trunc(double v) { return static_cast<int>(v); }

// The text's width is left out: only a hit test on its row measures it.
struct TRowGeometry {
    int TextLeft = 0;
    int Top = 0;
    int Bottom = 0;
    TRect Check;
    TRect Expand;
    int Middle = 0;
};

// The row of a node at indent x with row top y and text height h.
TRowGeometry RowGeometry(bool checkboxes, bool hasChildren, int x, int y, int h) {
    TRowGeometry g;
    const int boxLeft = x + (hasChildren ? kExpandRoom : 0);
    g.TextLeft = boxLeft + (checkboxes ? kCheckRoom : 0);
    g.Top = y;
    g.Bottom = y + h;
    g.Middle = y + h / 2;
    if (checkboxes) g.Check = {boxLeft, g.Middle - kCheckHalf, boxLeft + kCheckSide, g.Middle + kCheckHalf};
    if (hasChildren) g.Expand = {x, Trunc(g.Middle - 4.5), x + kExpandSide, Trunc(g.Middle + 4.5)};
    return g;
}

bool OnText(const TCanvas& measure, const TmTreeItem& item, const TRowGeometry& g, TPoint p) {
    if (p.Y < g.Top || p.Y >= g.Bottom || p.X < g.TextLeft) return false;
    return p.X < g.TextLeft + measure.TextWidth(item.Text);
}

bool RowsMeet(const TRect& clip, int top, int bottom) { return bottom > clip.Top && top < clip.Bottom; }

// Lines cut to the clip first: a long connector costs only its visible part.
void VerticalLine(TCanvas& canvas, int x, int y0, int y1) {
    const TRect clip = canvas.ClipRect();
    if (x < clip.Left || x >= clip.Right) return;
    y0 = std::max(y0, clip.Top - 1);
    y1 = std::min(y1, clip.Bottom + 1);
    if (y1 <= y0) return;
    canvas.MoveTo(x, y0);
    canvas.LineTo(x, y1);
}

void HorizontalLine(TCanvas& canvas, int x0, int x1, int y) {
    canvas.MoveTo(x0, y);
    canvas.LineTo(x1, y);
}

// A text cut at a byte count may end inside a UTF-8 sequence: what is left
// of a valid text stays UTF-8, anything else is taken for Windows-1251.
std::string CutTextToUtf8(const std::string& bytes) {
    constexpr std::size_t kLongestSequence = 4;
    for (std::size_t drop = 0; drop < kLongestSequence && drop <= bytes.size(); ++drop) {
        const std::string_view kept(bytes.data(), bytes.size() - drop);
        if (TextToUtf8(kept) == kept) return std::string(kept);
    }
    return TextToUtf8(bytes);
}

bool ValidCount(int n) { return n >= 0 && n <= TmTreeItem::kMaxItems; }

void SetSubtreeChecked(TmTreeItem& item, bool checked) {
    for (int i = 0; i < item.Count(); ++i) {
        item.Items(i)->Checked = checked;
        SetSubtreeChecked(*item.Items(i), checked);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Nodes

TmTreeItem::TmTreeItem(std::string text, TmTreeItem* parent) : Text(std::move(text)), Parent(parent) {}

TmTreeItem::~TmTreeItem() = default;

TmTreeItem* TmTreeItem::AddChild(const std::string& text) {
    if (Count() >= kMaxItems) return nullptr;
    FItems.push_back(std::make_unique<TmTreeItem>(text, this));
    return FItems.back().get();
}

// ---------------------------------------------------------------------------
// The tree

TQorCustomTreeView::TQorCustomTreeView(TComponent* owner) : TGraphicControl(owner) {
    // The window colour, as a tree view's background is.
    SetColor(clWindow);
}

TQorCustomTreeView::~TQorCustomTreeView() = default;

TmTreeItem* TQorCustomTreeView::Add(const std::string& text) {
    if (Count() >= TmTreeItem::kMaxItems) return nullptr;
    FItems.push_back(std::make_unique<TmTreeItem>(text));
    return FItems.back().get();
}

void TQorCustomTreeView::Clear() { FItems.clear(); }

void TQorCustomTreeView::DelSub(TmTreeItem* item) {
    if (item) item->FItems.clear();
}

bool TQorCustomTreeView::EraseFrom(TItemList& list, const TmTreeItem* item) {
    // Depth first: an entry, then its subtree, then the next entry.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == item) {
            list.erase(it);
            return true;
        }
        if (EraseFrom((*it)->FItems, item)) return true;
    }
    return false;
}

bool TQorCustomTreeView::Delete(TmTreeItem* item) { return item && EraseFrom(FItems, item); }

void TQorCustomTreeView::SetChecks(bool value) {
    FCheckboxes = value;
    Invalidate();
}

void TQorCustomTreeView::SetLC(TColor value) {
    FLinesColor = value;
    Invalidate();
}

void TQorCustomTreeView::SetScrollPos(int value) {
    if (value < 0) return;
    FScrollPos = value;
    PaintNow();
}

int TQorCustomTreeView::RowPitch() const { return FRowHeight + kRowGap; }

int TQorCustomTreeView::FirstRowTop() const {
    // Any ScrollPos may be written; rows that far up are simply all off the top.
    const long long top = kTopMargin - (long long)RowPitch() * FScrollPos;
    return int(std::max<long long>(top, kFarAbove));
}

void TQorCustomTreeView::Measure() {
    FMeasure.Font = Font();
    // One font, single-line texts: every row is as high as "B".
    FRowHeight = FMeasure.TextHeight("B");
}

// ---------------------------------------------------------------------------
// Painting

void TQorCustomTreeView::Paint() {
    TCanvas& canvas = Canvas();
    Measure();
    canvas.CopyMode = cmSrcCopy;
    canvas.Font = Font();
    const int top = FirstRowTop();
    DrawRoots(canvas, top);
    const int oldMax = FScrollMax;
    // The content's bottom as if unscrolled.
    const long long bottom = (long long)FDrawnBottom - top + kTopMargin;
    if (bottom > Height()) {
        FScrollMax = int((bottom - Height()) / RowPitch());
    } else {
        // Everything fits: back to the top.
        FScrollMax = -1;
        FScrollPos = 0;
        DrawRoots(canvas, kTopMargin);
    }
    if (FScrollMax != oldMax && OnChangeScrollMax) OnChangeScrollMax(this);
}

void TQorCustomTreeView::DrawRoots(TCanvas& canvas, int top) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    int y = top;
    for (int i = 0; i < Count(); ++i) AnalyzeDraw(Items(i), kRootIndent, y);
    FDrawnBottom = y;
}

void TQorCustomTreeView::AnalyzeDraw(TmTreeItem* item, int x, int& y) {
    TCanvas& canvas = Canvas();
    canvas.Pen.Color = FLinesColor;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    const int h = FRowHeight;
    const bool hasChildren = item->Count() > 0;
    const TRect clip = canvas.ClipRect();
    // Rows wholly outside the canvas draw nothing that could be seen.
    const bool visible = RowsMeet(clip, y - kMarkStroke - kCheckHalf, y + h + kCheckHalf + kMarkStroke);
    const TRowGeometry g = RowGeometry(FCheckboxes, hasChildren, x, y, h);
    if (visible) {
        const int d = item->Hover ? 1 : 0;
        canvas.TextOut(g.TextLeft - d, y - d, item->Text);
        if (FCheckboxes) {
            canvas.Rectangle(g.Check);
            if (item->Checked) {
                for (int i = 0; i < int(std::size(kMarkTops)); ++i) {
                    const int column = g.Check.Left + kMarkLeft + i, top = g.Middle + kMarkTops[i];
                    canvas.MoveTo(column, top);
                    canvas.LineTo(column, top + kMarkStroke);
                }
            }
        }
        if (hasChildren) {
            canvas.Rectangle(g.Expand);
            HorizontalLine(canvas, x + kBarLeft, x + kBarRight + 1, Trunc(g.Middle - 0.5));
        }
    }
    if (!hasChildren) {
        y += h + kRowGap;
        return;
    }
    const int stem = x + kStemOffset;
    if (!item->Expanded) {
        if (visible) VerticalLine(canvas, stem, Trunc(g.Middle - 2.5), Trunc(g.Middle + 2.5));
        y += h + kRowGap;
        return;
    }
    const int top = y;
    y += h + kRowGap;
    for (int i = 0; i < item->Count(); ++i) {
        const int childMiddle = y + h / 2;
        AnalyzeDraw(item->Items(i), x + kLevelIndent, y);
        canvas.Pen.Color = FLinesColor;
        VerticalLine(canvas, stem, Trunc(top + h / 2 + 4.5), childMiddle);
        if (RowsMeet(clip, childMiddle, childMiddle + 1)) HorizontalLine(canvas, stem, x + kArmEnd + 1, childMiddle);
    }
}

// ---------------------------------------------------------------------------
// Pointer

void TQorCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    Measure();
    FStopWalk = false;
    int top = FirstRowTop();
    for (int i = 0; i < Count() && !FStopWalk; ++i) AnalyzeC(Items(i), kRootIndent, top, {x, y});
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TQorCustomTreeView::MouseMove(TShiftState shift, int x, int y) {
    Measure();
    int top = FirstRowTop();
    for (int i = 0; i < Count(); ++i) AnalyzeH(Items(i), kRootIndent, top, {x, y});
    TGraphicControl::MouseMove(shift, x, y);
}

void TQorCustomTreeView::AnalyzeC(TmTreeItem* item, int x, int& y, TPoint p) {
    const int h = FRowHeight;
    const bool hasChildren = item->Count() > 0;
    const TRowGeometry g = RowGeometry(FCheckboxes, hasChildren, x, y, h);
    if (OnText(FMeasure, *item, g, p)) {
        item->Hover = false;
        PaintNow();
        y += h + kRowGap;
        // The handler may change the tree: nothing after it is walked.
        FStopWalk = true;
        if (OnClickItem) OnClickItem(this, item);
        return;
    }
    if (FCheckboxes && g.Check.Contains(p)) {
        item->Checked = !item->Checked;
        // Down the subtree, never up to the parent.
        SetSubtreeChecked(*item, item->Checked);
        PaintNow();
    }
    if (hasChildren && g.Expand.Contains(p)) {
        item->Expanded = !item->Expanded;
        PaintNow();
        y += h + kRowGap;
        return;
    }
    y += h + kRowGap;
    if (!hasChildren || !item->Expanded) return;
    for (int i = 0; i < item->Count() && !FStopWalk; ++i) AnalyzeC(item->Items(i), x + kLevelIndent, y, p);
}

void TQorCustomTreeView::AnalyzeH(TmTreeItem* item, int x, int& y, TPoint p) {
    const int h = FRowHeight;
    const bool hasChildren = item->Count() > 0;
    const TRowGeometry g = RowGeometry(FCheckboxes, hasChildren, x, y, h);
    y += h + kRowGap;
    if (OnText(FMeasure, *item, g, p)) {
        const bool was = item->Hover;
        item->Hover = true;
        if (!was) PaintNow();
        return;
    }
    if (item->Hover) {
        item->Hover = false;
        PaintNow();
    }
    if (!hasChildren || !item->Expanded) return;
    for (int i = 0; i < item->Count(); ++i) AnalyzeH(item->Items(i), x + kLevelIndent, y, p);
}

// ---------------------------------------------------------------------------
// Tree files

// Reads a tree file's numbers and texts, counting lines, and notes in the
// report where and why it stopped.
class TQorCustomTreeView::TFileReader {
public:
    TFileReader(std::FILE* stream, TTreeFileReport& report) : stream_(stream), report_(report) {}

    TTreeFileReport& Report() { return report_; }
    int Line() const { return line_; }

    // False after noting why reading stops, so callers can return it.
    bool Stop(TTreeFileReport::TStop why, int line) {
        report_.Stop = why;
        report_.StopLine = line;
        return false;
    }

    // A number of nodes: 0..kMaxItems.
    bool Count(int& value) {
        if (!Number(value)) return false;
        if (ValidCount(value)) return true;
        report_.BadValue = std::to_string(value);
        return Stop(TTreeFileReport::tsOutOfRange, numberLine_);
    }

    // Formatted input as "%d" followed by "\n": white space, a sign, digits,
    // then every white space after them.
    bool Number(int& value) {
        int c = Get();
        while (c != EOF && std::isspace(c)) c = Get();
        numberLine_ = line_;
        std::string written;
        if (c == '-' || c == '+') {
            written.push_back(char(c));
            c = Get();
        }
        if (c == EOF) return Stop(TTreeFileReport::tsEarlyEnd, line_);
        if (!std::isdigit(c)) return Stop(TTreeFileReport::tsNotNumber, numberLine_);
        // Past int the digits only go on to the message, and only so many.
        constexpr long long kPastInt = (long long)INT_MAX + 1;
        constexpr std::size_t kShownDigits = 24;
        long long n = 0;
        for (; c != EOF && std::isdigit(c); c = Get()) {
            n = std::min(n * 10 + (c - '0'), kPastInt);
            if (written.size() < kShownDigits) written.push_back(char(c));
        }
        while (c != EOF && std::isspace(c)) c = Get();
        if (c != EOF) Unget(c);
        if (n > INT_MAX) {
            report_.BadValue = written;
            return Stop(TTreeFileReport::tsOutOfRange, numberLine_);
        }
        value = int(written.front() == '-' ? -n : n);
        return true;
    }

    // A text line up to LF, CR, NUL or the end, its first kMaxTextLength
    // bytes kept.
    bool Text(std::string& line) {
        line.clear();
        const int textLine = line_;
        int c = Get();
        if (c == EOF) return Stop(TTreeFileReport::tsEarlyEnd, line_);
        bool cut = false;
        for (; c != EOF && c != '\n' && c != '\r' && c != '\0'; c = Get()) {
            if (line.size() < std::size_t(kMaxTextLength))
                line.push_back(char(c));
            else
                cut = true;
        }
        if (cut && report_.CutTexts++ == 0) report_.FirstCutLine = textLine;
        // Older tree files are in Windows-1251.
        line = cut ? CutTextToUtf8(line) : TextToUtf8(line);
        return true;
    }

private:
    // A CR, an LF or a CR LF ends a line.
    int Get() {
        const int c = std::getc(stream_);
        if (c == '\r' || (c == '\n' && last_ != '\r')) ++line_;
        last_ = c;
        return c;
    }
    // Only what is no line end goes back.
    void Unget(int c) { std::ungetc(c, stream_); }

    std::FILE* stream_;
    TTreeFileReport& report_;
    int line_ = 1;
    int last_ = EOF;
    int numberLine_ = 1;
};

TTreeFileReport TQorCustomTreeView::LoadFromFILE(std::FILE* stream) {
    TTreeFileReport report;
    if (!stream) return report;
    Clear();
    TFileReader reader(stream, report);
    int count = 0;
    if (reader.Count(count)) {
        for (int i = 0; i < count; ++i) {
            auto root = std::make_unique<TmTreeItem>();
            const TLoadResult result = LoadItemAt(reader, root.get(), 0);
            if (result != lrNothing) FItems.push_back(std::move(root));
            if (result != lrComplete) break;
        }
    }
    PaintNow();
    return report;
}

bool TQorCustomTreeView::LoadItem(std::FILE* stream, TmTreeItem* item) {
    if (!stream || !item) return false;
    TTreeFileReport report;
    TFileReader reader(stream, report);
    return LoadItemAt(reader, item, 0) == lrComplete;
}

TQorCustomTreeView::TLoadResult TQorCustomTreeView::LoadItemAt(TFileReader& reader, TmTreeItem* item, int depth) {
    if (!reader.Text(item->Text)) return lrNothing;
    ++reader.Report().Nodes;
    int count = 0, checked = 0;
    if (!reader.Count(count) || !reader.Number(checked)) return lrPartial;
    item->Checked = checked != 0;
    for (int i = 0; i < count; ++i) {
        // Deeper than any real tree: a hostile file, stop before the stack runs out.
        if (depth + 1 > kMaxDepth) {
            reader.Stop(TTreeFileReport::tsTooDeep, reader.Line());
            return lrPartial;
        }
        auto child = std::make_unique<TmTreeItem>();
        const TLoadResult result = LoadItemAt(reader, child.get(), depth + 1);
        if (result != lrNothing) item->FItems.push_back(std::move(child));
        if (result != lrComplete) return lrPartial;
    }
    return lrComplete;
}

}  // namespace qor
