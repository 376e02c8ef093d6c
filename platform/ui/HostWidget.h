#pragma once
// The window of a host control: keeps the back buffer the windowless children
// are painted into, routes mouse input to them, and produces the pointer
// enter/leave notifications.

#include <QImage>
#include <QWidget>

#include "platform/ui/Control.h"

namespace qor {

class TWinControl;

class HostWidget : public QWidget {
public:
    HostWidget(TWinControl* control, QWidget* parent);

    // Sized to the widget; repainted first if a repaint is pending.
    QImage& Buffer();
    bool Rendering() const { return rendering_; }
    // Something changed: the area is rendered anew before it is shown.
    void MarkDirty(const QRect& area);
    // The buffer was drawn on directly: show it as it is.
    void ShowArea(const QRect& area);
    void Forget(TControl* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Render();
    TControl* TargetAt(QPoint p, bool allowDisabled) const;
    // The control the pointer notifications go to, or nullptr outside.
    TControl* UnderPointer(QPoint p) const;
    // The pointer takes the shape the control under it asks for.
    void ShowCursorOf(const TControl* control);

    TWinControl* control_;
    QImage buffer_;
    bool dirty_ = true;
    bool rendering_ = false;
    TControl* capture_ = nullptr;
    bool clicked_ = false;
};

// The control under the pointer: a change sends CM_MOUSELEAVE to the old one
// and then CM_MOUSEENTER to the new one.
void TrackMouseControl(TControl* control);
TControl* MouseControl();
// A control going away is dropped without a notification: it is half gone.
void ForgetMouseControl(TControl* control);

// Mouse details from Qt in the library's terms.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
bool MouseButtonOf(Qt::MouseButton button, TMouseButton& result);

}  // namespace qor
