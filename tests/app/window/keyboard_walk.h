#pragma once

// Walks a surface round with Tab and back with Shift+Tab, as a keyboard user
// does, and checks every stop on the way: the focus moved, the stop shows
// whole inside its scroll area's viewport, and the kit's focus ring is on it.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "kit/core/focus_visual.h"

namespace windowtest {

// Where the keyboard is: the focused widget and, in a label, the marked link.
struct KeyboardStop {
    QWidget* widget = nullptr;
    int linkAt = -1;
    bool operator==(const KeyboardStop& other) const = default;
};

inline KeyboardStop currentStop() {
    KeyboardStop stop{QApplication::focusWidget(), -1};
    if (auto* label = qobject_cast<QLabel*>(stop.widget)) stop.linkAt = label->selectionStart();
    return stop;
}

inline std::string describe(const KeyboardStop& stop) {
    QWidget* w = stop.widget;
    if (!w) return "nothing";
    QString text = w->property("text").toString();
    if (text.isEmpty()) text = w->accessibleName();
    if (text.isEmpty()) text = w->property("currentText").toString();
    text = text.left(40);
    std::string out = std::string(w->metaObject()->className());
    if (!w->objectName().isEmpty()) out += " #" + w->objectName().toStdString();
    if (!text.isEmpty()) out += " \"" + text.toStdString() + "\"";
    if (stop.linkAt >= 0) out += " (link at " + std::to_string(stop.linkAt) + ")";
    return out;
}

// The nearest scroll area whose viewport holds the widget, or null.
inline QAbstractScrollArea* scrollAreaShowing(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget()))
            if (area->viewport() == up) return area;
    return nullptr;
}

// The kit's focus ring shows round the control.
inline ::testing::AssertionResult ringIsOn(QWidget* control) {
    QWidget* ring = fluent::FocusVisual::visibleRingForTesting();
    if (!ring) return ::testing::AssertionFailure() << "no focus ring shows";
    if (!control || ring->parentWidget() != control->parentWidget() ||
        !ring->geometry().contains(control->geometry() & control->parentWidget()->rect()))
        return ::testing::AssertionFailure() << "the focus ring is elsewhere";
    return ::testing::AssertionSuccess();
}

// Checks the stop the focus is on after a press: in view, with its ring.
inline ::testing::AssertionResult stopIsShown(QWidget* focus) {
    for (QWidget* inner = focus; QAbstractScrollArea* area = scrollAreaShowing(inner); inner = area) {
        const QRect at(focus->mapTo(area->viewport(), QPoint(0, 0)), focus->size());
        if (!area->viewport()->rect().contains(at))
            return ::testing::AssertionFailure() << "not whole in view: at y " << at.top() << ".." << at.bottom()
                                                 << " of a viewport " << area->viewport()->height() << " high";
    }
    return ringIsOn(focus);
}

// Presses Tab, as the user gets to a control, until the focus is on `target`;
// fails when it is not there within `bound` presses.
inline ::testing::AssertionResult tabUntil(QWidget* target, int bound = 40) {
    for (int press = 0; press < bound && QApplication::focusWidget() != target; ++press) {
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : target->window();
        QTest::keyClick(at, Qt::Key_Tab);
    }
    if (QApplication::focusWidget() == target) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Tab never reaches " << describe({target, -1}) << " within " << bound
                                         << " presses";
}

// One way round from the focus as it is now: presses Tab (or Shift+Tab) until
// the focus is back on its start, at most `bound` times. The stops passed are
// appended to `visited`, the start last.
inline ::testing::AssertionResult walkOneWay(bool forward, int bound, std::vector<KeyboardStop>* visited) {
    const KeyboardStop start = currentStop();
    if (!start.widget) return ::testing::AssertionFailure() << "nothing has the focus at the start";
    KeyboardStop at = start;
    for (int press = 1; press <= bound; ++press) {
        if (forward)
            QTest::keyClick(at.widget, Qt::Key_Tab);
        else
            QTest::keyClick(at.widget, Qt::Key_Backtab, Qt::ShiftModifier);
        const KeyboardStop now = currentStop();
        const char* key = forward ? "Tab" : "Shift+Tab";
        if (!now.widget) return ::testing::AssertionFailure() << key << " " << press << " left no focus";
        if (now == at)
            return ::testing::AssertionFailure() << key << " " << press << " kept the focus on " << describe(at);
        if (::testing::AssertionResult shown = stopIsShown(now.widget); !shown)
            return ::testing::AssertionFailure()
                   << key << " " << press << " to " << describe(now) << ": " << shown.message();
        visited->push_back(now);
        if (now == start) return ::testing::AssertionSuccess();
        at = now;
    }
    return ::testing::AssertionFailure() << (forward ? "Tab" : "Shift+Tab") << " did not come back to "
                                         << describe(start) << " within " << bound << " presses";
}

// Round with Tab, then back round with Shift+Tab from the same start; the way
// back passes the same stops in the opposite order.
inline ::testing::AssertionResult walkRound(int bound) {
    std::vector<KeyboardStop> forth;
    std::vector<KeyboardStop> back;
    const KeyboardStop start = currentStop();
    if (::testing::AssertionResult r = walkOneWay(true, bound, &forth); !r) return r;
    if (::testing::AssertionResult r = walkOneWay(false, bound, &back); !r) return r;
    // forth: s1 .. sn start; back: sn .. s1 start.
    std::vector<KeyboardStop> expected(forth.rbegin() + 1, forth.rend());
    expected.push_back(start);
    if (back != expected) {
        auto failure = ::testing::AssertionFailure() << "Shift+Tab passed other stops than Tab did.\nTab:";
        for (const KeyboardStop& s : forth) failure << "\n  " << describe(s);
        failure << "\nShift+Tab:";
        for (const KeyboardStop& s : back) failure << "\n  " << describe(s);
        return failure;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace windowtest
