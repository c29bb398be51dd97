#pragma once

// Helpers shared by the popup and dialog tests: a host window, presses that go
// to whatever widget lies under the point (as a real click would), and a
// recorder of signal names.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>

#include "tests/support/test_env.h"

namespace fluent::testing {

// A shown 600 x 400 window with a button at (20, 20).
struct HostWindow {
    QWidget window;
    QPushButton* button = nullptr;
    int clicks = 0;

    HostWindow() {
        window.resize(600, 400);
        button = new QPushButton(QStringLiteral("Behind"), &window);
        button->setGeometry(20, 20, 100, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        window.activateWindow();
        (void)QTest::qWaitFor([this] { return window.isActiveWindow(); });
    }
};

// Press and release at a point of `window`, delivered to the topmost widget there.
inline void clickAt(QWidget* window, const QPoint& pos) {
    QWidget* target = window->childAt(pos);
    if (!target) target = window;
    QPointer<QWidget> guard(target);
    const QPoint local = target->mapFrom(window, pos);
    const QPoint global = window->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Sends a key to the focus widget (or `fallback`), as the keyboard would.
inline bool pressKey(QWidget* fallback, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Press and release of a key at the focus widget; buttons click on the release.
inline void tapKey(QWidget* fallback, int key) {
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Records the names of signals as they are emitted.
struct SignalLog {
    QStringList names;
    template <typename Sender, typename Signal>
    void watch(Sender* sender, Signal signal, const QString& name) {
        QObject::connect(sender, signal, [this, name] { names << name; });
    }
};

}  // namespace fluent::testing
