#pragma once
// The user's pointer for form tests: mouse events sent to a control's window
// at a point of its client area, as Qt delivers them.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace qor::test {

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(p), QPointF(widget->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void MoveTo(QWidget* widget, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    SendMouse(widget, QEvent::MouseMove, p, Qt::NoButton, held);
}

inline void ClickAt(QWidget* widget, QPoint p) {
    MoveTo(widget, p);
    SendMouse(widget, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

inline void DragFromTo(QWidget* widget, QPoint from, QPoint to) {
    MoveTo(widget, from);
    SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    MoveTo(widget, to, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace qor::test
