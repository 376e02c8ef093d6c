#pragma once
// TPageControl and TTabSheet: a row of tabs over a frame, one page shown at a
// time. A page is a host like a panel, so windowless controls paint on it;
// the page control places every page inside its frame and shows the active one.

#include <string>
#include <vector>

#include "platform/ui/WinControl.h"

class QTabBar;

namespace qor {

class TPageControl;

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    // Appends the page to the control's tabs and makes the control its parent.
    void SetPageControl(TPageControl* pageControl);
    // The tab's text.
    void SetCaption(const std::string& caption) override;
    int PageIndex() const;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
};

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(std::size_t(index)); }
    int ActivePageIndex() const { return activeIndex_; }
    TTabSheet* ActivePage() const { return activeIndex_ < 0 ? nullptr : Pages(activeIndex_); }
    // Shows the page at index (out of range: none is shown).
    void SetActivePageIndex(int index);
    void SetActivePage(TTabSheet* page) { SetActivePageIndex(IndexOf(page)); }

    // The area of the pages, in the control's client coordinates.
    TRect DisplayRect() const;

    // After the user chose another tab.
    TNotifyEvent OnChange;

protected:
    void Resize() override;
    void ApplyStyle() override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void RenameTab(TTabSheet* page);
    int IndexOf(const TTabSheet* page) const;
    void PlacePages();
    void ShowActivePage();

    QTabBar* tabs_;
    std::vector<TTabSheet*> pages_;
    int activeIndex_ = -1;
};

}  // namespace qor
