/*
 * Runs a pivot header strip whose items live in m_items; each layout pass measures them, trims
 * them to a run that fits and hands that run to the shared strip code for painting. Editing items
 * and changing the overflow mode only update state and mark the layout stale. relayout rebuilds
 * m_strip.shownIndexes from m_firstVisibleIndex on its next run. Selecting, focusing and Ctrl+Tab
 * stepping move m_firstVisibleIndex so the chosen item stays in the run, notify accessibility and,
 * on request, emit signals behind a QPointer so a receiver that deletes the widget stops the rest.
 */
#include "kit/navigation/pivot.h"

#include <QKeyEvent>
#include <QPointer>
#include <algorithm>

#include "kit/accessibility/logical_item_accessible_adapter.h"

namespace fluent::navigation {

Pivot::Pivot(QWidget* parent) : HeaderStripWidget(parent) {
    // Registering PivotItem lets it travel through queued signal connections and QVariant.
    qRegisterMetaType<PivotItem>();
    refreshAccessibleDescription();
}

Pivot::~Pivot() = default;

PivotItem Pivot::item(int index) const {
    // An index out of range gives a default PivotItem: empty text, no icon, enabled.
    return index >= 0 && index < itemCount() ? m_items[index] : PivotItem{};
}

bool Pivot::isUsable(int index) const {
    return index >= 0 && index < itemCount() && m_items[index].enabled;
}

detail::HeaderItemText Pivot::headerItem(int index) const {
    // Expects a valid index; unlike item() it does no range check.
    const PivotItem& item = m_items[index];
    return {item.text, item.iconGlyph, item.enabled, item.accessibleName};
}

void Pivot::setItems(const QList<PivotItem>& items) {
    replaceItems(m_items, items);
}

void Pivot::appendItem(const PivotItem& item) {
    appendItemTo(m_items, item);
}

void Pivot::setItemEnabled(int index, bool enabled) {
    setItemFlag(m_items, index, &PivotItem::enabled, enabled);
}

void Pivot::setOverflowBehavior(OverflowBehavior behavior) {
    if (behavior == m_overflowBehavior) return;
    m_overflowBehavior = behavior;
    invalidateLayout();
    emit overflowBehaviorChanged(behavior);
}

void Pivot::relayout() {
    detail::beginStrip(m_strip, contentsRect());
    const QFont font = itemFont();
    QList<int> widths;
    int total = 0;
    for (const PivotItem& item : std::as_const(m_items)) {
        // widths is parallel to m_items, so widths[i] belongs to item i.
        widths.append(detail::headerItemWidth(font, item.text, !item.iconGlyph.isEmpty()));
        total += widths.last();
    }
    const int bandWidth = std::max(m_strip.headerBand.width(), 0);
    const bool more = m_overflowBehavior == OverflowBehavior::MoreButton;
    // Example: a 300 px band with three 120 px headers gives a total of 360, so the strip
    // overflows; no items never counts as overflow.
    const bool overflow = total > m_strip.headerBand.width() && itemCount() > 0;
    int available = bandWidth;
    QList<int> candidates;
    if (overflow) {
        // Overflow reserves 40 px in MoreButton mode and 80 px otherwise, so a 300 px band leaves
        // 260 or 220 px; a band narrower than the reserve leaves 0.
        available = std::max(bandWidth - (more ? 40 : 80), 0);
        // Keeps the run start inside 0..count-1 after items were removed.
        m_firstVisibleIndex = std::clamp(m_firstVisibleIndex, 0, std::max(itemCount() - 1, 0));
        for (int i = m_firstVisibleIndex; i < itemCount(); ++i) candidates.append(i);
    } else {
        // When everything fits, any earlier scroll offset is dropped.
        m_firstVisibleIndex = 0;
        for (int i = 0; i < itemCount(); ++i) candidates.append(i);
    }
    m_strip.shownIndexes = overflow ? detail::fitRun(candidates, widths, available) : candidates;
    finishLayout(widths, overflow, more, false, detail::IndicatorShape::Full);
}

QRect Pivot::paintedIndicatorRect() const {
    if (m_selectedIndex < 0 || m_selectedIndex >= itemCount()) return {};
    // Only a selected item that is laid out with a non-empty rect and enabled gets the bar, so a
    // scrolled-out or disabled selection draws none.
    for (const detail::HeaderItemLayout& layout : m_strip.layouts)
        if (layout.itemIndex == m_selectedIndex && !layout.rect.isEmpty() && layout.enabled)
            return layout.indicatorRect;
    return {};
}

bool Pivot::canScrollForward() const {
    // Forward scrolling stays possible while the run ends before the last item.
    return !m_strip.shownIndexes.isEmpty() && m_strip.shownIndexes.last() < itemCount() - 1;
}

void Pivot::scrollBy(int step) {
    // Moves one item per call whatever the size of step; only its sign counts. With 5 items and a
    // run starting at 4, a forward step stays at 4.
    m_firstVisibleIndex = step < 0 ? std::max(m_firstVisibleIndex - 1, 0)
                                   : std::min(m_firstVisibleIndex + 1, std::max(itemCount() - 1, 0));
    invalidateLayout();
}

void Pivot::setFocusIndex(int index) {
    if (!isUsable(index) || index == m_focusedIndex) return;
    ensureLayout();
    m_focusedIndex = index;
    // A focus target outside the current run becomes the run's first item on the next relayout.
    if (index < m_firstVisibleIndex || m_strip.shownIndexes.isEmpty() || !m_strip.shownIndexes.contains(index)) {
        m_firstVisibleIndex = index;
        invalidateLayout();
    }
    // Screen readers hear of the move only while the widget has keyboard focus.
    if (hasFocus()) accessibility::detail::notifyLogicalItemFocused(this, index);
    update();
}

void Pivot::select(int index, bool notify) {
    // -1 clears the selection; any other unusable index is ignored.
    if (index != -1 && !isUsable(index)) return;
    if (index == m_selectedIndex) return;
    ensureLayout();
    const int previous = m_selectedIndex;
    m_selectedIndex = index;
    if (index >= 0) {
        m_focusedIndex = index;
        if (index < m_firstVisibleIndex) m_firstVisibleIndex = index;
        // An item before or past the current run becomes the run's start, so the next relayout
        // shows it.
        if (!m_strip.shownIndexes.isEmpty() && index > m_strip.shownIndexes.last()) m_firstVisibleIndex = index;
        m_firstVisibleIndex = std::clamp(m_firstVisibleIndex, 0, std::max(itemCount() - 1, 0));
    }
    invalidateLayout();
    refreshAccessibleDescription();
    accessibility::detail::notifyLogicalItemSelected(this, m_selectedIndex);
    // A focus notice goes out only when selecting actually moved the focus.
    if (hasFocus() && m_focusedIndex != previous) accessibility::detail::notifyLogicalItemFocused(this, m_focusedIndex);
    if (!notify) return;
    QPointer<Pivot> alive(this);
    emit selectedIndexChanged(m_selectedIndex);
    if (alive) emit currentChanged(m_selectedIndex);
}

void Pivot::activateItem(int index) {
    if (!isUsable(index)) return;
    QPointer<Pivot> alive(this);
    // itemActivated fires before the selection changes; reactivating the selected item emits it,
    // but select then returns early with no further signals.
    emit itemActivated(index, m_items[index]);
    if (alive) select(index, true);
}

void Pivot::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Ctrl+Tab steps forward; Ctrl+Shift+Tab or Ctrl+Backtab steps back, and activating the target
    // also selects it.
    if (isEnabled() && (key == Qt::Key_Tab || key == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier)) {
        const int step = (event->modifiers() & Qt::ShiftModifier) || key == Qt::Key_Backtab ? -1 : 1;
        // Stepping starts from the selection, or from the focused item when nothing is selected.
        const int from = m_selectedIndex >= 0 ? m_selectedIndex : m_focusedIndex;
        const int next = nextEnabledIndex(from, step);
        // A negative result means no target, so the key falls through to the base handler.
        if (next >= 0) {
            setFocusIndex(next);
            activateItem(next);
            event->accept();
            return;
        }
    }
    HeaderStripWidget::keyPressEvent(event);
}

}  // namespace fluent::navigation
