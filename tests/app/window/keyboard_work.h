#pragma once

// A control that the work of the window or of a dialog takes away (disabled
// or hidden while it runs): the user who acted from it, or whose focus was on
// it when the work began elsewhere, finds the focus on it again once the work
// is over, or on the control it became. No scroll area moved meanwhile; the
// ring shows for a keyboard user and never after a click. While the work runs,
// Tab and Shift+Tab stay inside the surface that holds the control.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "keyboard_walk.h"
#include "kit/core/focus_visual.h"
#include "kit/core/keyboard_focus.h"
#include "tests/support/qt_wait.h"
#include "window_test_support.h"

namespace windowtest {

// How the work begins: Space on the control, a click on it, or elsewhere (the
// tray, another control) while the keyboard is on it.
enum class Press { Space, Click, Elsewhere };

struct WorkRow {
    const char* name;
    Press press;
    std::function<QWidget*()> control;
    // Before the press: arms what answers the work's questions; for Press::Elsewhere it begins the work.
    std::function<void(QWidget* control)> begin;
    // Returns once the work is over.
    std::function<void(QWidget* control)> end;
    // The control the focus is on after the work; null: the control itself.
    std::function<QWidget*()> after = nullptr;
    // Scrolls the control's view before the press; null: the control at the
    // view's bottom edge, so that a jump of the focus to a stop after it would scroll.
    std::function<void(QScrollArea* view, QWidget* control)> place = nullptr;
};

// The vertical position of every scroll area of the window, its dialogs' too.
struct ScrollPositions {
    std::vector<std::pair<QPointer<QAbstractScrollArea>, int>> at;

    explicit ScrollPositions(QWidget* window) {
        for (auto* area : window->findChildren<QAbstractScrollArea*>())
            at.emplace_back(area, area->verticalScrollBar()->value());
    }
    void restore() const {
        for (const auto& [area, value] : at)
            if (area) area->verticalScrollBar()->setValue(value);
    }
    ::testing::AssertionResult unchanged() const {
        for (const auto& [area, value] : at) {
            if (area && area->verticalScrollBar()->value() != value)
                return ::testing::AssertionFailure()
                       << describe({area, -1}) << " " << area->objectName().toStdString() << " scrolled from " << value
                       << " to " << area->verticalScrollBar()->value();
        }
        return ::testing::AssertionSuccess();
    }
};

// `idle`: no earlier work still runs (null: the control being there is enough).
inline void runWorkRow(const WorkRow& row, const std::function<bool()>& idle = nullptr, int waitMs = 30000) {
    SCOPED_TRACE(row.name);
    QWidget* control = row.control();
    ASSERT_NE(control, nullptr);
    ASSERT_EVENTUALLY(control->isEnabled() && control->isVisible() && (!idle || idle()), waitMs);
    QWidget* surface = fluent::focusSurface(control);
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            row.place ? row.place(area, control) : scrollToBottomEdge(area, control);
            break;
        }
    }
    QWidget* window = control->window();
    const ScrollPositions before(window);

    if (row.press != Press::Click) control->setFocus(Qt::TabFocusReason);
    if (row.begin) row.begin(control);
    if (row.press == Press::Space) QTest::keyClick(control, Qt::Key_Space);
    if (row.press == Press::Click) QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_FALSE(control->isEnabled() && control->isVisible()) << "the work did not take the control away";

    // While it runs the keyboard goes round the surface and no further: no
    // event is handled between the press and these keys, but for the window
    // becoming active again after a message box that asked first. (After a
    // click the keys would make the user a keyboard user: the keyboard row of
    // the same control tries them.)
    if (row.press != Press::Click) {
        // A message box that asked first has closed: the window manager makes the window active again.
        if (!QApplication::focusWidget()) {
            ASSERT_EVENTUALLY(QApplication::focusWidget() != nullptr, waitMs) << "the work left no focus";
        }
        QWidget* parked = QApplication::focusWidget();
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            QTest::keyClick(QApplication::focusWidget(), key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_TRUE(fluent::isSelfOrDescendant(surface, QApplication::focusWidget()))
                << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab") << " left the surface for "
                << describe({QApplication::focusWidget(), -1});
        }
        // Back as the work left it, focus and views, as if those keys had not been pressed.
        parked->setFocus(Qt::OtherFocusReason);
        before.restore();
    }

    row.end(control);
    QWidget* expected = row.after ? row.after() : control;
    ASSERT_NE(expected, nullptr);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == expected, waitMs)
        << "; the focus is on " << describe({QApplication::focusWidget(), -1});
    EXPECT_TRUE(before.unchanged());
    if (row.press == Press::Click) {
        EXPECT_EQ(fluent::FocusVisual::visibleRingForTesting(), nullptr) << "a ring shows after a click";
    } else {
        EXPECT_TRUE(ringIsOn(expected));
    }
}

}  // namespace windowtest
