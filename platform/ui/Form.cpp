/*
 * Drives one top-level Qt window from the form's stored properties. The style, icon and
 * stay-on-top setters store their value and then rebuild the whole flag set in ApplyWindowFlags.
 * SetVisible settles size and position, runs OnShow and only then puts the window on screen, while
 * Close asks OnClose and hides through that same SetVisible.
 */
#include "platform/ui/Form.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QScreen>
#include <exception>

#include "platform/ui/Application.h"
#include "platform/ui/HostWidget.h"

namespace qor {

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    // The qualified call records the hidden state without going through TForm::SetVisible and its
    // window handling.
    TControl::SetVisible(false);
    ApplyWindowFlags();
}

void TForm::SetCaption(const std::string& caption) {
    TControl::SetCaption(caption);
    Widget()->setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(unsigned icons) {
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::SetStayOnTop(bool stayOnTop) {
    stayOnTop_ = stayOnTop;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
    Qt::WindowFlags flags = Qt::Window;
    if (borderStyle_ == bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_ & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_ & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
        // Maximizing needs both the icon bit and a sizeable border: a bsDialog form with the
        // default icons gets the close and minimize buttons but not this one.
        if ((borderIcons_ & biMaximize) && borderStyle_ == bsSizeable) flags |= Qt::WindowMaximizeButtonHint;
    }
    if (stayOnTop_) flags |= Qt::WindowStaysOnTopHint;
    // setWindowFlags hides a window that is on screen, so its state is read before the call and
    // restored at the end.
    const bool shown = Widget()->isVisible();
    Widget()->setWindowFlags(flags);
    // Lifting both limits undoes the setFixedSize of an earlier, fixed border style.
    if (borderStyle_ == bsSizeable)
        Widget()->setMinimumSize(0, 0), Widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else
        Widget()->setFixedSize(Width(), Height());
    if (shown) Widget()->show();
}

void TForm::SetTransparentColor(bool enabled, TColor color) {
    transparentColor_ = enabled;
    transparentColorValue_ = color;
    UpdateMask();
}

void TForm::UpdateMask() {
    if (!transparentColor_) {
        Widget()->clearMask();
        return;
    }
    // Buffer() renders first when a repaint is pending, so the mask is cut from current pixels.
    // The mask is a snapshot: later drawing does not change it until UpdateMask runs again.
    const QImage& buffer = static_cast<HostWidget*>(Widget())->Buffer();
    const QImage alpha = buffer.createMaskFromColor(ColorToPixel(transparentColorValue_), Qt::MaskInColor);
    Widget()->setMask(QBitmap::fromImage(alpha));
}

void TForm::SetVisible(bool visible) {
    if (visible == Visible()) return;
    TControl::SetVisible(visible);
    QWidget* window = Widget();
    if (!visible) {
        window->hide();
        return;
    }
    // Repeated here because the form may have been resized since the flags were last applied.
    if (borderStyle_ != bsSizeable) window->setFixedSize(Width(), Height());
    if (position_ == poScreenCenter) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // In an available area of 1920 by 1040 at the origin the centre is (959, 519), so a
            // 400 by 300 form lands at (759, 369).
            bounds_ = Bounds(area.center().x() - Width() / 2, area.center().y() - Height() / 2, Width(), Height());
        }
    }
    window->move(Left(), Top());
    // A failing show handler still leaves the form on screen (else it would be
    // Visible yet unseen for good); the failure goes on to the caller.
    std::exception_ptr failure;
    try {
        if (OnShow) OnShow(this);
    } catch (...) {
        failure = std::current_exception();
    }
    if (Visible()) {  // else the show handler closed the form
        window->show();
        UpdateMask();
    }
    if (failure) std::rethrow_exception(failure);
}

void TForm::Close() {
    // A Close called from within OnClose returns here instead of running the handler again.
    if (closing_) return;
    closing_ = true;
    TCloseAction action = caHide;
    try {
        if (OnClose) OnClose(this, action);
    } catch (...) {
        // Left set, the flag would make every later Close return at once.
        closing_ = false;
        throw;
    }
    closing_ = false;
    if (action == caNone) return;
    SetVisible(false);
    if (Application && Application->MainForm() == this) Application->Terminate();
}

bool TForm::CloseQuery() {
    Close();
    return false;  // Close has hidden the window already when it should go
}

void TForm::ActivationChanged(bool active) {
    const TNotifyEvent& handler = active ? OnActivate : OnDeactivate;
    if (handler) handler(this);
}

void TForm::PaintWindow(TCanvas&) {
    if (OnPaint) OnPaint(this);
}

}  // namespace qor
