// TabStrip's drag reordering: where a dragged tab would land, how the other
// tabs make room, and the drop indicator. The pointer events stay in tab_strip.cpp.

#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "kit/core/motion_policy.h"
#include "kit/navigation/tab_strip.h"

namespace fluent::navigation {

// QList::indexOf returns -1 for a tab that is not in m_shownIndexes, for example one scrolled out
// of view.
int TabStrip::positionOf(int tab) const {
    return static_cast<int>(m_shownIndexes.indexOf(tab));
}

// Gives the pixel shift of a non-dragged tab when the dragged tab would land on target: every tab
// between the source and the target slides one source width toward the slot the source vacated.
int TabStrip::dragShift(const TabLayoutEntry& entry, int target) const {
    const int source = m_dragSourceIndex;
    // The source itself returns 0 here because visualEntry positions it from the pointer instead.
    if (!m_dragging || entry.tabIndex == source || source < 0 || source >= tabCount() || target < 0 ||
        target >= tabCount())
        return 0;
    const int ps = positionOf(source), pt = positionOf(target), pe = positionOf(entry.tabIndex);
    // Hidden tabs get no shift, and neither does any tab when the source and target share a
    // position.
    if (ps < 0 || pt < 0 || pe < 0 || ps == pt) return 0;
    const TabLayoutEntry* sourceEntry = nullptr;
    for (const TabLayoutEntry& e : m_entries)
        if (e.tabIndex == source) sourceEntry = &e;
    if (!sourceEntry) return 0;
    // The gap to fill is the dragged tab's width, not this entry's width; it is negated in
    // right-to-left layout because positions then grow leftward.
    const int w = sourceEntry->tabRect.width() * (layoutDirection() == Qt::RightToLeft ? -1 : 1);
    // Example: shown order 0,1,2,3, dragging tab 0 (100 px wide) to target 2. Tabs 1 and 2 get
    // -100 and slide left; tab 3 gets 0.
    if (ps < pt && pe > ps && pe <= pt) return -w;
    if (pt < ps && pe >= pt && pe < ps) return w;
    return 0;
}

// Builds the end values for the animation. Zero shifts are included so that tabs returning to rest
// are animated too.
QMap<int, double> TabStrip::dragOffsetsFor(int target) const {
    QMap<int, double> offsets;
    for (const TabLayoutEntry& entry : m_entries)
        if (entry.tabIndex != m_dragSourceIndex) offsets.insert(entry.tabIndex, dragShift(entry, target));
    return offsets;
}

// Finds the tab-list index the dragged tab would take if dropped at point. The first non-source
// centre past the pointer gives the slot before that tab; one is subtracted when the source comes
// earlier, because removing it shifts the later indexes down. Example: tabs 0..3, source 0,
// pointer between the centres of tabs 2 and 3, gives 3-1=2.
int TabStrip::dropIndexAt(const QPoint& point) {
    ensureLayout();
    if (m_entries.isEmpty()) return -1;
    // An invalid source becomes -1, so no entry is skipped and no index adjustment applies.
    const int source = m_dragSourceIndex >= 0 && m_dragSourceIndex < tabCount() ? m_dragSourceIndex : -1;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int last = -1;
    int result = -1;
    for (const TabLayoutEntry& entry : std::as_const(m_entries)) {
        if (entry.tabIndex == source) continue;
        last = entry.tabIndex;
        const int centre = entry.tabRect.center().x();
        if (rtl ? centre < point.x() : centre > point.x()) {
            result = entry.tabIndex - (source >= 0 && source < entry.tabIndex ? 1 : 0);
            break;
        }
    }
    // The pointer is past every centre, so the drop goes after the last tab. Example: source 0
    // with last tab 3 gives 3; source 3 with last tab 2 gives 2+1=3.
    if (result < 0) {
        // Only the source has an entry, so the tab stays where it is.
        if (last < 0) return source;
        result = last + (last < source ? 1 : 0);
    }
    return std::clamp(result, 0, tabCount() - 1);
}

// Snapshots the tabs' current visual offsets, filling entries with no offset yet with their static
// shift for the old target. A retarget during a running animation then starts from where the tabs
// are drawn, with no jump.
void TabStrip::setDropTarget(int index) {
    if (index < 0 || index >= tabCount()) index = m_dragSourceIndex;
    if (index == m_dropTargetIndex) return;
    QMap<int, double> from = m_dragOffsets;
    for (const TabLayoutEntry& entry : std::as_const(m_entries))
        if (entry.tabIndex != m_dragSourceIndex && !from.contains(entry.tabIndex))
            from.insert(entry.tabIndex, dragShift(entry, m_dropTargetIndex));
    // The target is stored before animating because the no-change path in animateDragOffsets syncs
    // widgets and repaints at once, and visualEntry reads the new target.
    m_dropTargetIndex = index;
    if (m_dragging)
        animateDragOffsets(from, dragOffsetsFor(index));
    else
        m_dragOffsets.clear();
}

// Stopping the previous animation keeps its valueChanged from overwriting the offsets after this
// call; from already holds its latest values.
void TabStrip::animateDragOffsets(const QMap<int, double>& from, const QMap<int, double>& to) {
    if (m_dragOffsetAnimation) {
        m_dragOffsetAnimation->stop();
        m_dragOffsetAnimation->deleteLater();
    }
    bool same = true;
    for (auto it = to.constBegin(); it != to.constEnd(); ++it)
        if (!qFuzzyCompare(from.value(it.key(), 0.0) + 1.0, it.value() + 1.0)) same = false;
    if (same) {
        m_dragOffsets = to;
        syncTabWidgets();
        update();
        return;
    }
    // The animation runs a progress value from 0 to 1; the offsets are interpolated in the
    // handler. Keys present only in from decay to 0.
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(motionTokens().easeOutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant& value) {
        const double t = std::clamp(value.toDouble(), 0.0, 1.0);
        QMap<int, double> now;
        for (auto it = to.constBegin(); it != to.constEnd(); ++it) {
            const double start = from.value(it.key(), 0.0);
            now.insert(it.key(), start + (it.value() - start) * t);
        }
        for (auto it = from.constBegin(); it != from.constEnd(); ++it)
            if (!to.contains(it.key())) now.insert(it.key(), it.value() * (1 - t));
        m_dragOffsets = now;
        syncTabWidgets();
        update();
    });
    connect(animation, &QAbstractAnimation::finished, this, [this, animation, to] {
        // The pointer is cleared only if it still names this animation, because a newer animation
        // may have replaced it.
        if (m_dragOffsetAnimation == animation) m_dragOffsetAnimation = nullptr;
        m_dragOffsets = to;
        animation->deleteLater();
        syncTabWidgets();
        update();
    });
    m_dragOffsetAnimation = animation;
    startAnimation(animation, std::max(motionTokens().fastDuration, 90), true);
}

// Moves every non-null sub-rect by the same horizontal amount d. The dragged tab follows the
// pointer, clamped inside contentsRect. Example: contents 0..639, tab 100 px wide, pointer at 600
// with grab offset 30. Then wanted is 570 and upper is 540, so the left edge goes to 540.
TabLayoutEntry TabStrip::visualEntry(const TabLayoutEntry& entry) const {
    TabLayoutEntry v = entry;
    int d = 0;
    // Nothing moves until a valid drop target is set.
    const bool active = m_dragging && m_dragSourceIndex >= 0 && m_dragSourceIndex < tabCount() &&
                        m_dropTargetIndex >= 0 && m_dropTargetIndex < tabCount();
    if (active) {
        if (entry.tabIndex == m_dragSourceIndex) {
            const QRect c = contentsRect();
            const int wanted = m_dragPosition.x() - m_grabOffset;
            const int upper = c.right() + 1 - entry.tabRect.width();
            d = std::max(std::min(wanted, upper), c.left()) - entry.tabRect.left();
        } else if (m_dragOffsets.contains(entry.tabIndex)) {
            d = static_cast<int>(std::round(m_dragOffsets.value(entry.tabIndex)));
        } else {
            // Used before any offset has been animated for this tab.
            d = dragShift(entry, m_dropTargetIndex);
        }
    }
    for (QRect* r : {&v.tabRect, &v.iconRect, &v.textRect, &v.closeRect})
        if (!r->isNull()) r->translate(d, 0);
    return v;
}

// Returns a 2x22 bar centred vertically on the target, for example top 9 in a 40 px strip. It sits
// on the edge where the dragged tab will land: after the target's shifted rect when moving
// forward, and before its resting rect when moving backward. x-1 centres the bar on that boundary.
QRect TabStrip::dropIndicatorRect() {
    ensureLayout();
    const int source = m_dragSourceIndex, target = m_dropTargetIndex;
    if (!m_dragging || source < 0 || source >= tabCount() || target < 0 || target >= tabCount() || source == target)
        return {};
    const TabLayoutEntry* entry = layoutEntryFor(target);
    const int ps = positionOf(source), pt = positionOf(target);
    if (!entry || ps < 0 || pt < 0 || ps == pt) return {};
    const QRect r = entry->tabRect;
    const QRect v = visualEntry(*entry).tabRect;
    const bool before = ps < pt;
    const int x = layoutDirection() == Qt::RightToLeft ? (before ? v.left() : r.right() + 1)
                                                       : (before ? v.right() + 1 : r.left());
    return QRect(x - 1, r.top() + (r.height() - 22) / 2, 2, 22);
}

void TabStrip::cancelDrag() {
    // Computed before the reset so widgets are synced and the strip repainted only when drag state
    // was live.
    const bool active = m_dragging || m_dropTargetIndex >= 0 || m_grabOffset != 0 || !m_dragPosition.isNull();
    if (m_dragOffsetAnimation) {
        m_dragOffsetAnimation->stop();
        m_dragOffsetAnimation->deleteLater();
        m_dragOffsetAnimation = nullptr;
    }
    m_dragging = false;
    m_dropTargetIndex = -1;
    m_grabOffset = 0;
    m_dragPosition = QPoint();
    m_dragOffsets.clear();
    if (active) {
        syncTabWidgets();
        update();
    }
}

}  // namespace fluent::navigation
