#pragma once
// The window of a host control: keeps the back buffer the windowless children
// are painted into, routes mouse input to them, and produces the pointer
// enter/leave notifications. It also keeps the keyboard for its tab-stop
// windowless children: which one has the focus, Tab between them, the keys,
// and the focus mark drawn over the focused one on screen (never into the
// buffer, so a control's own pixels stay what it painted).

#include <QImage>
#include <QWidget>

#include "platform/ui/Control.h"

namespace qor {

class TWinControl;
class TGraphicControl;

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
    TWinControl* Control() const { return control_; }

    // The windowless child that has the keyboard while this host has the
    // focus, or nullptr.
    TGraphicControl* FocusedControl() const { return focused_; }
    // Gives the keyboard focus to a child that can take it.
    void FocusControl(TGraphicControl* control);
    // A child came, was shown, hidden, enabled, disabled or made a tab stop.
    void ChildChanged(TControl* control);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Render();
    TControl* TargetAt(QPoint p, bool allowDisabled) const;
    // The control the pointer notifications go to, or nullptr outside.
    TControl* UnderPointer(QPoint p) const;
    // The pointer takes the shape the control under it asks for.
    void ShowCursorOf(const TControl* control);
    // The focusable child after (or before) the given one in paint order; the
    // first (or last) one for nullptr.
    TGraphicControl* NextFocusable(const TGraphicControl* from, bool forward) const;
    void MoveFocus(TGraphicControl* control);
    void UpdateFocusPolicy();
    QRect FocusMarkRect() const;
    bool ShowsFocusMark() const;
    // Focus marks appear in a window once the keyboard was used in it, as on
    // the old desktop: a mouse user never sees them.
    void ShowKeyboardCues();

    TWinControl* control_;
    QImage buffer_;
    bool dirty_ = true;
    bool rendering_ = false;
    TControl* capture_ = nullptr;
    bool clicked_ = false;
    TGraphicControl* focused_ = nullptr;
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
// A Qt key as the library's key code; 0 for keys it has no code for.
unsigned VirtualKeyOf(int qtKey);

// The focus mark: every other pixel of the rectangle's outline inverted, so it
// shows on any background and goes without a trace.
void DrawFocusMark(QImage& image, const QRect& mark);

}  // namespace qor
