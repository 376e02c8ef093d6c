#pragma once
// TWinControl: a control with a window of its own. Either a host (forms,
// panels: a back buffer on which the windowless children are painted) or a
// wrapped Qt widget (edits, lists, trees). Windowed children always stay above
// the windowless ones of the same parent.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/ui/Control.h"

namespace qor {

class HostWidget;

class TWinControl : public TControl {
public:
    // A host control: its window is a HostWidget.
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    QWidget* Widget() const { return widget_; }
    bool IsWindowed() const override { return true; }
    // The wrapped widget reports its own clicks (a button's, a check box's
    // signal), so a mouse release adds none.
    virtual bool WidgetClicks() const { return false; }

    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(std::size_t(index)); }

    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void SetColor(TColor color) override;
    void SetFont(const TFont& font) override;
    void Invalidate() override;
    void Repaint() override;

    // The canvas on the control's own back buffer (hosts only). Drawing on it
    // outside a paint shows at once and lasts until the next repaint.
    TCanvas& Canvas();

    bool Focused() const;
    void SetFocus();

    // The topmost visible child control at a point of the client area, or
    // nullptr. Disabled children are skipped unless allowDisabled.
    TControl* ControlAtPos(TPoint p, bool allowDisabled) const;

protected:
    // A wrapped control: its window is the given Qt widget, owned here.
    TWinControl(TComponent* owner, QWidget* widget);

    // Paints the control's own face after the background fill, before the
    // windowless children (panel bevels, a form's OnPaint).
    virtual void PaintWindow(TCanvas&) {}
    // After the size changed and the children were aligned.
    virtual void Resize() {}
    // The window's close box; true lets it close.
    virtual bool CloseQuery() { return true; }
    // The window became the active one, or stopped being it.
    virtual void ActivationChanged(bool) {}
    // The Qt font and palette of a wrapped widget follow Font and Color.
    virtual void ApplyStyle();

private:
    friend class TControl;
    friend class TGraphicControl;
    friend class HostWidget;

    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void AlignControls(int oldWidth, int oldHeight);
    void InvalidateArea(const TRect& area);
    void PaintChild(TGraphicControl* control, const TRect& clip);
    void RepaintChild(TGraphicControl* control);
    void RenderBuffer();
    void InstallEventFilter(QWidget* widget);

    QPointer<QWidget> widget_;
    HostWidget* host_ = nullptr;
    std::vector<TControl*> controls_;
    TCanvas canvas_;
};

}  // namespace qor
