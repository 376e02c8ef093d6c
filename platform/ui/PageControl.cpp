/*
 * Keeps the page list, the tabs of a QTabBar and the active index in step, with one index naming
 * the same page in both. Sheets join and leave through SetPageControl, which calls InsertPage and
 * RemovePage. A switch can start at the tab bar, through currentChanged, or in code, through
 * SetActivePageIndex; both end in ShowActivePage.
 */
#include "platform/ui/PageControl.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <algorithm>

#include "platform/ui/Application.h"

namespace qor {

namespace {

// The pages' margin inside the frame, on every side.
constexpr int kPageMargin = 4;

// The frame around the pages, drawn the way the style draws a tab widget's.
class PageFrame : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        // The bar is a direct child of this frame, created by the TPageControl constructor.
        const auto* tabs = findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        // The frame starts one pixel above the bar's lower edge so the two join: with a bar 24
        // high its top is at 23.
        option.rect = rect().adjusted(0, tabs->height() - 1, 0, 0);
        option.tabBarSize = tabs->size();
        option.shape = QTabBar::RoundedNorth;
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
    }
};

}  // namespace

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) { SetParentColor(true); }

TTabSheet::~TTabSheet() {
    if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
    if (pageControl == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    pageControl_ = pageControl;
    // The sheet gets its parent before InsertPage places and shows it there.
    SetParent(pageControl);
    if (pageControl_) pageControl_->InsertPage(this);
}

void TTabSheet::SetCaption(const std::string& caption) {
    TWinControl::SetCaption(caption);
    if (pageControl_) pageControl_->RenameTab(this);
}

int TTabSheet::PageIndex() const { return pageControl_ ? pageControl_->IndexOf(this) : -1; }

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner, new PageFrame), tabs_(new QTabBar(Widget())) {
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->move(2, 0);
    QObject::connect(tabs_, &QTabBar::currentChanged, [this](int index) {
        // SetActivePageIndex stores the index before it moves the bar, so a switch made in code
        // ends here and does not raise OnChange.
        if (index == activeIndex_) return;
        GuardedCall([&] {
            SetActivePageIndex(index);
            if (OnChange) OnChange(this);
        });
    });
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
    // The pages go first (they are components of the form, maybe destroyed
    // after us): they must not call back into a half-destroyed control.
    for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
}

int TPageControl::IndexOf(const TTabSheet* page) const {
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : int(it - pages_.begin());
}

void TPageControl::InsertPage(TTabSheet* page) {
    // The list comes first: adding the first tab makes QTabBar emit currentChanged at once, and
    // index 0 must already name a page.
    pages_.push_back(page);
    tabs_->addTab(QString::fromStdString(page->Caption()));
    tabs_->adjustSize();
    PlacePages();
    if (activeIndex_ < 0) SetActivePageIndex(0);
    ShowActivePage();
}

void TPageControl::RemovePage(TTabSheet* page) {
    const int index = IndexOf(page);
    // A page that is not in the list is ignored.
    if (index < 0) return;
    pages_.erase(pages_.begin() + index);
    tabs_->removeTab(index);
    // An index past the end falls back to the last page, and to -1 once no page is left.
    if (activeIndex_ >= PageCount()) activeIndex_ = PageCount() - 1;
    ShowActivePage();
}

void TPageControl::RenameTab(TTabSheet* page) {
    tabs_->setTabText(IndexOf(page), QString::fromStdString(page->Caption()));
    // No layout manages the bar, so it is resized by hand, and the pages follow in case its height
    // changed.
    tabs_->adjustSize();
    PlacePages();
}

void TPageControl::SetActivePageIndex(int index) {
    // An index out of range becomes -1, which hides every page.
    activeIndex_ = index >= 0 && index < PageCount() ? index : -1;
    if (activeIndex_ >= 0 && tabs_->currentIndex() != activeIndex_) tabs_->setCurrentIndex(activeIndex_);
    ShowActivePage();
}

void TPageControl::ShowActivePage() {
    for (int i = 0; i < PageCount(); ++i)
        if (QWidget* w = Pages(i)->Widget()) w->setVisible(i == activeIndex_ && Pages(i)->Visible());
}

TRect TPageControl::DisplayRect() const {
    // The values are left, top, right and bottom. At 289 by 193 with a bar 24 high this is (4, 28,
    // 285, 189), which gives pages of 281 by 161.
    return {kPageMargin, tabs_->height() + kPageMargin, Width() - kPageMargin, Height() - kPageMargin};
}

void TPageControl::PlacePages() {
    const TRect area = DisplayRect();
    for (TTabSheet* page : pages_) page->SetBounds(area.Left, area.Top, area.Width(), area.Height());
}

void TPageControl::Resize() { PlacePages(); }

void TPageControl::ApplyStyle() {
    TWinControl::ApplyStyle();
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Window, QColor(QRgb(ColorToPixel(Color()))));
    palette.setColor(QPalette::Button, QColor(QRgb(ColorToPixel(Color()))));
    Widget()->setPalette(palette);
    // A new font can change the bar's height, which sets the top of the pages, so they are placed
    // again afterwards.
    tabs_->setFont(Font().ToQFont());
    tabs_->adjustSize();
    PlacePages();
}

}  // namespace qor
