/*
 * Sends made-up key events straight to the widget Qt reports as focused, so delivery is over when
 * Key returns. That focus exists only while a window of the application is active, so Activate has
 * to succeed before Key can reach anything.
 */
#include "tests/support/Keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

namespace qor::test {

namespace {

constexpr int kActivationWaitMs = 5000;

void Send(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

}  // namespace

void Key(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    QWidget* target = QApplication::focusWidget();
    if (!target) {
        ADD_FAILURE() << "nothing has the keyboard focus";
        return;
    }
    Send(target, QEvent::KeyPress, key, modifiers, autoRepeat);
    // The press may have closed the window: the release goes where the focus is now.
    if (QWidget* now = QApplication::focusWidget()) Send(now, QEvent::KeyRelease, key, modifiers, autoRepeat);
}

bool Activate(QWidget* window) {
    window->activateWindow();
    QElapsedTimer waited;
    waited.start();
    // Activation arrives as an event, so the loop has to run event processing for isActiveWindow()
    // to change.
    while (!window->isActiveWindow() && waited.elapsed() < kActivationWaitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return window->isActiveWindow();
}

}  // namespace qor::test
