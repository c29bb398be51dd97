/*
 * Runs a header strip like Pivot in which items can also be hidden, with a selection indicator
 * that travels between items. Hidden items get zero width and are left out of candidateIndexes,
 * which relayout, scrolling and the scroll-button checks all work from. select takes the old
 * item's resting indicator rect and lays the strip out again. It then drives m_indicatorAnimation
 * from a narrow segment at the old item, through a narrow segment at the new one, to the new
 * item's full rect. Every frame goes through setAnimatedIndicatorRect, whose value is what gets
 * painted, and relayout leaves the indicator alone while the animation runs.
 */
#include "kit/navigation/selector_bar.h"

#include <QPointer>
#include <QVariantAnimation>
#include <algorithm>

#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/core/motion_policy.h"

namespace fluent::navigation {

namespace {

// The indicator while it travels: at most 16 px, centred on the resting rect.
QRect indicatorSegment(const QRect& r) {
    // No resting rect gives no segment.
    if (r.isEmpty()) return {};
    const int w = std::min(r.width(), 16);
    // Example: r at x 100, 60 px wide has right edge 159 and centre x 129, so the segment is 16 px
    // from x 121, with r's top and height.
    return QRect(r.center().x() - w / 2, r.top(), w, r.height());
}

}  // namespace

SelectorBar::SelectorBar(QWidget* parent) : HeaderStripWidget(parent) {
    qRegisterMetaType<SelectorBarItem>();
    // A QObject child of the bar, so it is deleted with it.
    m_indicatorAnimation = new QVariantAnimation(this);
    m_indicatorAnimation->setDuration(motionTokens().fastDuration);
    m_indicatorAnimation->setEasingCurve(motionTokens().easeOutCubic);
    // Each animation frame becomes the painted indicator rect.
    connect(m_indicatorAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setAnimatedIndicatorRect(value.toRect()); });
    refreshAccessibleDescription();
}

SelectorBar::~SelectorBar() = default;

SelectorBarItem SelectorBar::item(int index) const {
    return index >= 0 && index < itemCount() ? m_items[index] : SelectorBarItem{};
}

detail::HeaderItemText SelectorBar::headerItem(int index) const {
    const SelectorBarItem& item = m_items[index];
    return {item.text, item.iconGlyph, item.enabled, item.accessibleName};
}

bool SelectorBar::isUsable(int index) const {
    // Hidden items count as unusable, so focus, selection and activation skip them.
    return index >= 0 && index < itemCount() && m_items[index].enabled && m_items[index].visible;
}

QList<int> SelectorBar::candidateIndexes() const {
    QList<int> candidates;
    for (int i = 0; i < itemCount(); ++i)
        if (m_items[i].visible) candidates.append(i);
    return candidates;
}

void SelectorBar::setItems(const QList<SelectorBarItem>& items) {
    replaceItems(m_items, items);
}

void SelectorBar::appendItem(const SelectorBarItem& item) {
    appendItemTo(m_items, item);
}

void SelectorBar::setItemEnabled(int index, bool enabled) {
    setItemFlag(m_items, index, &SelectorBarItem::enabled, enabled);
}

void SelectorBar::setItemVisible(int index, bool visible) {
    setItemFlag(m_items, index, &SelectorBarItem::visible, visible);
}

void SelectorBar::syncItemFlags() {
    // Keeps each item's selected flag equal to index == m_selectedIndex.
    for (int i = 0; i < itemCount(); ++i) m_items[i].selected = i == m_selectedIndex;
}

void SelectorBar::setOverflowBehavior(OverflowBehavior behavior) {
    if (behavior == m_overflowBehavior) return;
    m_overflowBehavior = behavior;
    invalidateLayout();
    emit overflowBehaviorChanged(behavior);
}

void SelectorBar::relayout() {
    detail::beginStrip(m_strip, contentsRect());
    const QFont font = itemFont();
    const QList<int> candidates = candidateIndexes();
    // Sized to every item so it can be indexed by item index; hidden items keep width 0.
    QList<int> widths(itemCount(), 0);
    int total = 0;
    for (int i : candidates) {
        widths[i] = detail::headerItemWidth(font, m_items[i].text, !m_items[i].iconGlyph.isEmpty());
        total += widths[i];
    }
    const int bandWidth = std::max(m_strip.headerBand.width(), 0);
    const bool more = m_overflowBehavior == OverflowBehavior::MoreButton;
    const bool overflow = total > m_strip.headerBand.width() && !candidates.isEmpty();
    if (!overflow) {
        // With no overflow the run starts at the first visible item, or 0 when none is visible.
        m_firstVisibleIndex = candidates.isEmpty() ? 0 : candidates.first();
        m_strip.shownIndexes = candidates;
    } else {
        const int available = std::max(bandWidth - (more ? 40 : 80), 0);
        // Builds a run from the visible items at or after first. If none is left, for example
        // after the item at the run start and all later ones were hidden, it starts again from the
        // first visible item.
        auto runFrom = [&](int first) {
            QList<int> tail;
            for (int i : candidates)
                if (i >= first) tail.append(i);
            if (tail.isEmpty()) tail = candidates;
            return detail::fitRun(tail, widths, available);
        };
        m_strip.shownIndexes = runFrom(m_firstVisibleIndex);
        // The selected item is kept in view by every relayout.
        const bool selectedVisible =
            m_selectedIndex >= 0 && m_selectedIndex < itemCount() && m_items[m_selectedIndex].visible;
        // Example: the run is [2, 3, 4] and item 6 is selected, so the run restarts at 6 and
        // fitRun is called again from there.
        if (selectedVisible && !m_strip.shownIndexes.contains(m_selectedIndex)) {
            m_firstVisibleIndex = m_selectedIndex;
            m_strip.shownIndexes = runFrom(m_firstVisibleIndex);
        }
    }
    finishLayout(widths, overflow, more, true, detail::IndicatorShape::Narrow);
    // Snapping only while idle keeps a layout pass during a slide from cutting the animation
    // short.
    if (m_indicatorAnimation->state() != QAbstractAnimation::Running)
        setAnimatedIndicatorRect(restingIndicatorRect(m_selectedIndex));
}

QRect SelectorBar::restingIndicatorRect(int index) const {
    if (index < 0) return {};
    for (const detail::HeaderItemLayout& layout : m_strip.layouts)
        if (layout.itemIndex == index) return layout.indicatorRect;
    return {};
}

void SelectorBar::setAnimatedIndicatorRect(const QRect& rect) {
    // Unchanged values cause no property write or repaint.
    if (rect == m_animatedIndicatorRect) return;
    m_animatedIndicatorRect = rect;
    // Also stored as the dynamic property animatedIndicatorRect, readable through
    // QObject::property.
    setProperty("animatedIndicatorRect", rect);
    update();
}

bool SelectorBar::canScrollBack() const {
    const QList<int> candidates = candidateIndexes();
    // Compared against visible items, so hidden items before the run do not make back scrolling
    // possible.
    return !m_strip.shownIndexes.isEmpty() && !candidates.isEmpty() &&
           candidates.first() != m_strip.shownIndexes.first();
}

bool SelectorBar::canScrollForward() const {
    const QList<int> candidates = candidateIndexes();
    return !m_strip.shownIndexes.isEmpty() && !candidates.isEmpty() && candidates.last() != m_strip.shownIndexes.last();
}

void SelectorBar::ensureItemShown(int index) {
    // Hidden or out-of-range items are not scrolled to.
    if (index < 0 || index >= itemCount() || !m_items[index].visible) return;
    ensureLayout();
    if (m_strip.shownIndexes.contains(index)) return;
    m_firstVisibleIndex = index;
    invalidateLayout();
}

void SelectorBar::scrollBy(int step) {
    const QList<int> candidates = candidateIndexes();
    if (candidates.isEmpty()) return;
    // If the run start is hidden (indexOf gives -1), counting starts at the first candidate.
    // Example: candidates [0, 2, 5] with the run at 2 gives p 1; a forward step makes 5 the run
    // start.
    int p = std::max<int>(static_cast<int>(candidates.indexOf(m_firstVisibleIndex)), 0);
    p = std::clamp(step < 0 ? p - 1 : p + 1, 0, static_cast<int>(candidates.size()) - 1);
    m_firstVisibleIndex = candidates[p];
    invalidateLayout();
}

void SelectorBar::setFocusIndex(int index) {
    if (!isUsable(index)) return;
    ensureLayout();
    // Refocusing the same item still scrolls it back into view when it is outside the run.
    if (index == m_focusedIndex && m_strip.shownIndexes.contains(index)) return;
    m_focusedIndex = index;
    ensureItemShown(index);
    if (hasFocus()) accessibility::detail::notifyLogicalItemFocused(this, index);
    update();
}

void SelectorBar::select(int index, bool notify) {
    if (index != -1 && !isUsable(index)) return;
    if (index == m_selectedIndex) return;
    const int previous = m_selectedIndex;
    ensureLayout();
    // Read from the current layout, before the selection or the layout changes.
    const QRect from = restingIndicatorRect(previous);
    m_selectedIndex = index;
    // isUsable(-1) is false, so clearing the selection leaves the focus where it is.
    if (isUsable(index)) m_focusedIndex = index;
    syncItemFlags();
    ensureItemShown(index);
    invalidateLayout();
    // Laying out at once means `to` is taken from the new layout, with the selected item in view.
    relayout();
    const QRect to = restingIndicatorRect(m_selectedIndex);

    m_indicatorAnimation->stop();
    // A hidden bar or a target with no rect snaps straight to the end state.
    if (isVisible() && !to.isEmpty()) {
        // With no old rect the segment starts at the target itself, so the indicator only widens
        // in place.
        const QRect start = indicatorSegment(from.isEmpty() ? to : from);
        setAnimatedIndicatorRect(start);
        m_indicatorAnimation->setStartValue(start);
        // The narrow segment reaches the new item at 55% of the run and then widens to the full
        // rect.
        m_indicatorAnimation->setKeyValueAt(0.55, indicatorSegment(to));
        m_indicatorAnimation->setEndValue(to);
        startAnimation(m_indicatorAnimation, motionTokens().fastDuration, true);
    } else {
        setAnimatedIndicatorRect(to);
    }

    refreshAccessibleDescription();
    accessibility::detail::notifyLogicalItemSelected(this, m_selectedIndex);
    if (hasFocus() && m_focusedIndex != previous) accessibility::detail::notifyLogicalItemFocused(this, m_focusedIndex);
    if (!notify) return;
    // One guard covers all three signals; selectionChanged carries selectedItem() as read after
    // earlier receivers ran.
    QPointer<SelectorBar> alive(this);
    emit selectedIndexChanged(m_selectedIndex);
    if (alive) emit currentChanged(m_selectedIndex);
    if (alive) emit selectionChanged(m_selectedIndex, selectedItem());
}

void SelectorBar::activateItem(int index) {
    // Unlike Pivot, activating the item that is already selected emits nothing.
    if (!isUsable(index) || index == m_selectedIndex) return;
    QPointer<SelectorBar> alive(this);
    emit itemActivated(index, m_items[index]);
    if (alive) select(index, true);
}

void SelectorBar::onThemeChanged() {
    // Reads the motion tokens again so later slides use the new theme's duration and easing.
    m_indicatorAnimation->setDuration(motionTokens().fastDuration);
    m_indicatorAnimation->setEasingCurve(motionTokens().easeOutCubic);
    HeaderStripWidget::onThemeChanged();
}

}  // namespace fluent::navigation
