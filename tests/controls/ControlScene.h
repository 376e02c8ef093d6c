#pragma once
// A borderless form shown offscreen with windowless controls on it, driven by
// real Qt mouse events through the form's host, and read back as pictures.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <memory>

#include "platform/ui/Form.h"

namespace qor::test {

class ControlScene {
public:
    ControlScene(int width, int height, TColor back) : form_(std::make_unique<TForm>(nullptr)) {
        form_->SetBorderStyle(bsNone);
        form_->SetClientSize(width, height);
        form_->SetColor(back);
    }

    // A control owned by the form, placed on it.
    template <class T>
    T* Place(int left, int top, int width, int height) {
        T* control = new T(form_.get());
        control->SetBounds(left, top, width, height);
        control->SetParent(form_.get());
        return control;
    }

    void Show() { form_->Show(); }
    TForm& Form() { return *form_; }
    QWidget* Widget() { return form_->Widget(); }

    QImage Shot() { return Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QImage Area(const TControl& c) { return Shot().copy(c.Left(), c.Top(), c.Width(), c.Height()); }

    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), QPointF(Widget()->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &event);
    }
    void MoveTo(QPoint p, Qt::MouseButtons held = Qt::NoButton) { Mouse(QEvent::MouseMove, p, Qt::NoButton, held); }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, p, b, b); }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        MoveTo(p);
        Press(p, b);
        Release(p, b);
    }

private:
    std::unique_ptr<TForm> form_;
};

// The colour of one pixel of a picture.
inline TColor At(const QImage& image, int x, int y) { return PixelToColor(image.pixel(x, y)); }

}  // namespace qor::test
