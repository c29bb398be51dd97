/*
 * Provides the focusable widget for one split view handle, a child of the view placed over the
 * handle strip. Mouse events pass through it to the view, which does hovering and dragging. Key
 * presses move the handle through the view's resizePanesAtHandle. It paints only a focus mark
 * while focused. Its cached position and bounds are seeded here for the accessibility change
 * checks.
 */
#include "kit/collections/split_view_handle.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>

#include "kit/accessibility/accessible_events.h"
#include "kit/collections/split_view.h"

namespace fluent::collections::detail {

SplitViewHandle::SplitViewHandle(SplitView* splitView, int handleIndex)
    : QWidget(splitView), m_splitView(splitView), m_handleIndex(handleIndex) {
    // StrongFocus keeps the handle in the Tab chain for keyboard resizing.
    setFocusPolicy(Qt::StrongFocus);
    // Mouse events reach the view instead, which owns hover and drag state.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Seeding the caches makes the first change check compare against the values at creation.
    if (splitView) {
        cachedPosition = splitView->handleLeadingPaneSize(handleIndex);
        cachedMinimum = splitView->minimumLeadingPaneSize(handleIndex);
        cachedMaximum = splitView->maximumLeadingPaneSize(handleIndex);
    }
}

SplitViewHandle::~SplitViewHandle() = default;

// The delta is applied to the current leading size; clamping and the false result on no movement
// come from resizePanesAtHandle.
bool SplitViewHandle::moveBy(int delta) {
    if (!m_splitView) return false;
    return m_splitView->resizePanesAtHandle(m_handleIndex, m_splitView->handleLeadingPaneSize(m_handleIndex) + delta);
}

void SplitViewHandle::keyPressEvent(QKeyEvent* event) {
    if (!m_splitView || !isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift gives a 1-pixel step, otherwise 8.
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? 1 : 8;
    const bool horizontal = m_splitView->orientation() == Qt::Horizontal;
    const int back = horizontal ? Qt::Key_Left : Qt::Key_Up;
    const int forward = horizontal ? Qt::Key_Right : Qt::Key_Down;
    if (event->key() == back) {
        moveBy(-step);
    } else if (event->key() == forward) {
        moveBy(step);
    } else if (event->key() == Qt::Key_Home) {
        m_splitView->resizePanesAtHandle(m_handleIndex, m_splitView->minimumLeadingPaneSize(m_handleIndex));
    } else if (event->key() == Qt::Key_End) {
        m_splitView->resizePanesAtHandle(m_handleIndex, m_splitView->maximumLeadingPaneSize(m_handleIndex));
    } else {
        // Other keys go to QWidget's default handling.
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when the handle was already at a bound, so the key does not propagate.
    event->accept();
}

void SplitViewHandle::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    accessibility::detail::notifyAccessibleEvent(this, QAccessible::Focus);
}

void SplitViewHandle::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void SplitViewHandle::paintEvent(QPaintEvent*) {
    // Nothing is drawn unless the handle has focus.
    if (!hasFocus() || !m_splitView) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_splitView->themeColors().accentDefault);
    const QRect r = rect();
    QRect mark;
    if (!r.isEmpty()) {
        if (m_splitView->orientation() == Qt::Horizontal) {
            // The mark is 2 pixels thick (1 when the handle is thinner) and centred, inset 4 at
            // each end. For example, a 6×100 horizontal handle gives a bar at x+2, y+4, 2 wide and
            // 92 tall.
            const int k = r.width() < 2 ? 1 : 2;
            mark = QRect(r.left() + (r.width() - k) / 2, r.top() + 4, k, std::max(r.height() - 8, 0));
        } else {
            const int k = r.height() < 2 ? 1 : 2;
            mark = QRect(r.left() + 4, r.top() + (r.height() - k) / 2, std::max(r.width() - 8, 0), k);
        }
    }
    painter.drawRoundedRect(mark, 1, 1);
}

}  // namespace fluent::collections::detail
