#include "kit/navigation/selector_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <algorithm>

#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/typography.h"
#include "kit/navigation/navigation_accessible.h"

namespace fluent::navigation {

using detail::HitTarget;

namespace {

// The indicator while it travels: at most 16 px, centred on the resting rect.
QRect indicatorSegment(const QRect& r) {
    if (r.isEmpty()) return {};
    const int w = std::min(r.width(), 16);
    return QRect(r.center().x() - w / 2, r.top(), w, r.height());
}

}  // namespace

SelectorBar::SelectorBar(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()),
      m_iconFontFamily(QString::fromLatin1(kIconFontFamily)),
      m_input(this, {[this](const QPoint& point) {
                         ensureLayout();
                         return detail::hitTestStrip(m_strip, point);
                     },
                     [this](const HitTarget& target) { return isHitInteractive(target); },
                     [this](int item) { setFocusIndex(item); },
                     [this](const HitTarget& target) { activateTarget(target); }}) {
    qRegisterMetaType<SelectorBarItem>();
    detail::installNavigationAccessibleFactory();
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    m_indicatorAnimation = new QVariantAnimation(this);
    m_indicatorAnimation->setDuration(motionTokens().fastDuration);
    m_indicatorAnimation->setEasingCurve(motionTokens().easeOutCubic);
    connect(m_indicatorAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setAnimatedIndicatorRect(value.toRect()); });
    refreshAccessibleDescription();
}

SelectorBar::~SelectorBar() = default;

QFont SelectorBar::itemFont() const {
    return typographyFont(typography(m_itemFontRole));
}

SelectorBarItem SelectorBar::item(int index) const {
    return index >= 0 && index < itemCount() ? m_items[index] : SelectorBarItem{};
}

bool SelectorBar::isUsable(int index) const {
    return index >= 0 && index < itemCount() && m_items[index].enabled && m_items[index].visible;
}

QList<int> SelectorBar::candidateIndexes() const {
    QList<int> candidates;
    for (int i = 0; i < itemCount(); ++i)
        if (m_items[i].visible) candidates.append(i);
    return candidates;
}

void SelectorBar::setItems(const QList<SelectorBarItem>& items) {
    const int oldCount = itemCount();
    m_items = items;
    itemsEdited(oldCount);
}

void SelectorBar::appendItem(const SelectorBarItem& item) {
    const int oldCount = itemCount();
    m_items.append(item);
    itemsEdited(oldCount);
}

void SelectorBar::setItemEnabled(int index, bool enabled) {
    if (index < 0 || index >= itemCount() || m_items[index].enabled == enabled) return;
    m_items[index].enabled = enabled;
    itemsEdited(itemCount());
}

void SelectorBar::setItemVisible(int index, bool visible) {
    if (index < 0 || index >= itemCount() || m_items[index].visible == visible) return;
    m_items[index].visible = visible;
    itemsEdited(itemCount());
}

void SelectorBar::itemsEdited(int oldCount) {
    if (!isUsable(m_selectedIndex)) m_selectedIndex = -1;
    if (!isUsable(m_focusedIndex)) m_focusedIndex = m_selectedIndex;
    syncSelectedFlags();
    m_input.reset();
    markDirty();
    refreshAccessibleDescription();
    QPointer<SelectorBar> alive(this);
    emit itemsChanged();
    if (alive && oldCount != itemCount()) emit itemCountChanged(itemCount());
}

void SelectorBar::syncSelectedFlags() {
    for (int i = 0; i < itemCount(); ++i) m_items[i].selected = i == m_selectedIndex;
}

void SelectorBar::markDirty() {
    m_layoutDirty = true;
    updateGeometry();
    update();
}

void SelectorBar::setSelectedIndex(int index) {
    if (isUsable(index)) select(index, true);
}

void SelectorBar::setOverflowBehavior(OverflowBehavior behavior) {
    if (behavior == m_overflowBehavior) return;
    m_overflowBehavior = behavior;
    m_layoutDirty = true;
    update();
    emit overflowBehaviorChanged(behavior);
}

void SelectorBar::setItemFontRole(Typography::FontRole role) {
    if (role == m_itemFontRole) return;
    m_itemFontRole = role;
    markDirty();
    emit itemFontRoleChanged(role);
}

void SelectorBar::setIconFontFamily(const QString& family) {
    const QString normalized = detail::normalizedIconFamily(family);
    if (normalized == m_iconFontFamily) return;
    m_iconFontFamily = normalized;
    m_layoutDirty = true;
    update();
    emit iconFontFamilyChanged(normalized);
}

void SelectorBar::ensureLayout() {
    if (m_layoutDirty || m_laidOutRect != rect() || m_laidOutDirection != layoutDirection()) relayout();
}

const detail::HeaderStrip& SelectorBar::strip() {
    ensureLayout();
    return m_strip;
}

QList<int> SelectorBar::hiddenIndexes() {
    ensureLayout();
    return m_strip.hiddenIndexes;
}

void SelectorBar::relayout() {
    const QRect contents = contentsRect();
    detail::beginStrip(m_strip, contents);
    const QFont font = itemFont();
    const QList<int> candidates = candidateIndexes();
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
        m_firstVisibleIndex = candidates.isEmpty() ? 0 : candidates.first();
        m_strip.shownIndexes = candidates;
    } else {
        const int available = std::max(bandWidth - (more ? 40 : 80), 0);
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
        if (selectedVisible && !m_strip.shownIndexes.contains(m_selectedIndex)) {
            m_firstVisibleIndex = m_selectedIndex;
            m_strip.shownIndexes = runFrom(m_firstVisibleIndex);
        }
    }
    for (int i = 0; i < itemCount(); ++i)
        if (!m_strip.shownIndexes.contains(i)) m_strip.hiddenIndexes.append(i);

    QList<detail::HeaderSlotInput> inputs;
    for (int index : std::as_const(m_strip.shownIndexes))
        inputs.append({index, widths[index], !m_items[index].iconGlyph.isEmpty(), m_items[index].enabled});
    detail::placeStrip(m_strip, contents, inputs, overflow, more, true, detail::IndicatorShape::Narrow,
                       layoutDirection());
    m_layoutDirty = false;
    m_laidOutRect = rect();
    m_laidOutDirection = layoutDirection();
    if (m_indicatorAnimation->state() != QAbstractAnimation::Running)
        setAnimatedIndicatorRect(restingIndicatorRect(m_selectedIndex));
}

QRect SelectorBar::itemRect(int index) {
    ensureLayout();
    for (const detail::HeaderItemLayout& layout : std::as_const(m_strip.layouts))
        if (layout.itemIndex == index) return layout.rect;
    return {};
}

QRect SelectorBar::restingIndicatorRect(int index) const {
    if (index < 0) return {};
    for (const detail::HeaderItemLayout& layout : m_strip.layouts)
        if (layout.itemIndex == index) return layout.indicatorRect;
    return {};
}

void SelectorBar::setAnimatedIndicatorRect(const QRect& rect) {
    if (rect == m_animatedIndicatorRect) return;
    m_animatedIndicatorRect = rect;
    setProperty("animatedIndicatorRect", rect);
    update();
}

bool SelectorBar::canScrollBack() const {
    const QList<int> candidates = candidateIndexes();
    return !m_strip.shownIndexes.isEmpty() && !candidates.isEmpty() &&
           candidates.first() != m_strip.shownIndexes.first();
}

bool SelectorBar::canScrollForward() const {
    const QList<int> candidates = candidateIndexes();
    return !m_strip.shownIndexes.isEmpty() && !candidates.isEmpty() && candidates.last() != m_strip.shownIndexes.last();
}

bool SelectorBar::isHitInteractive(const HitTarget& target) const {
    if (!isEnabled()) return false;
    switch (target.kind) {
        case HitTarget::Item:
            return isUsable(target.itemIndex);
        case HitTarget::ScrollBack:
            return !m_strip.scrollBackRect.isEmpty() && canScrollBack();
        case HitTarget::ScrollForward:
            return !m_strip.scrollForwardRect.isEmpty() && canScrollForward();
        case HitTarget::More:
            return !m_strip.moreRect.isEmpty() && !m_strip.hiddenIndexes.isEmpty();
        default:
            return false;
    }
}

int SelectorBar::nextEnabledIndex(int from, int step) const {
    return detail::nextUsableIndex(from, step, itemCount(), [this](int i) { return isUsable(i); });
}

void SelectorBar::ensureItemShown(int index) {
    if (index < 0 || index >= itemCount() || !m_items[index].visible) return;
    ensureLayout();
    if (m_strip.shownIndexes.contains(index)) return;
    m_firstVisibleIndex = index;
    m_layoutDirty = true;
    update();
}

void SelectorBar::scrollBy(int step) {
    const QList<int> candidates = candidateIndexes();
    if (candidates.isEmpty()) return;
    int p = std::max<int>(static_cast<int>(candidates.indexOf(m_firstVisibleIndex)), 0);
    p = std::clamp(step < 0 ? p - 1 : p + 1, 0, static_cast<int>(candidates.size()) - 1);
    m_firstVisibleIndex = candidates[p];
    m_layoutDirty = true;
    update();
}

void SelectorBar::setFocusIndex(int index) {
    if (!isUsable(index)) return;
    ensureLayout();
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
    const QRect from = restingIndicatorRect(previous);
    m_selectedIndex = index;
    if (isUsable(index)) m_focusedIndex = index;
    syncSelectedFlags();
    ensureItemShown(index);
    m_layoutDirty = true;
    update();
    relayout();
    const QRect to = restingIndicatorRect(m_selectedIndex);

    m_indicatorAnimation->stop();
    if (isVisible() && !to.isEmpty()) {
        const QRect start = indicatorSegment(from.isEmpty() ? to : from);
        setAnimatedIndicatorRect(start);
        m_indicatorAnimation->setStartValue(start);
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
    QPointer<SelectorBar> alive(this);
    emit selectedIndexChanged(m_selectedIndex);
    if (alive) emit currentChanged(m_selectedIndex);
    if (alive) emit selectionChanged(m_selectedIndex, selectedItem());
}

void SelectorBar::activateItem(int index) {
    if (!isUsable(index) || index == m_selectedIndex) return;
    QPointer<SelectorBar> alive(this);
    emit itemActivated(index, m_items[index]);
    if (alive) select(index, true);
}

void SelectorBar::refreshAccessibleDescription() {
    QString label;
    if (m_selectedIndex >= 0 && m_selectedIndex < itemCount()) {
        const SelectorBarItem& item = m_items[m_selectedIndex];
        label = item.accessibleName.isEmpty() ? item.text : item.accessibleName;
    }
    detail::setGeneratedAccessibleDescription(this, m_lastGeneratedDescription, label);
}

void SelectorBar::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = themeColors();
    painter.fillRect(rect(), colors.bgLayer);
    const QFont font = itemFont();
    for (const detail::HeaderItemLayout& layout : std::as_const(m_strip.layouts)) {
        if (layout.rect.isEmpty() || layout.itemIndex < 0 || layout.itemIndex >= itemCount()) continue;
        const SelectorBarItem& item = m_items[layout.itemIndex];
        const HitTarget self{HitTarget::Item, layout.itemIndex};
        const bool active = layout.itemIndex == m_selectedIndex || m_input.isActive(self);
        const QColor color = !isEnabled() || !item.enabled ? colors.textDisabled
                             : active                      ? colors.textPrimary
                                                           : colors.textSecondary;
        detail::paintHeaderLabel(&painter, layout, item.text, item.iconGlyph, font, m_iconFontFamily, color,
                                 layoutDirection());
    }
    if (!m_animatedIndicatorRect.isEmpty()) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.accentDefault);
        painter.drawRoundedRect(m_animatedIndicatorRect, 1.5, 1.5);
        painter.restore();
    }
    detail::paintNavButtons(&painter, m_strip, {canScrollBack(), canScrollForward(), !m_strip.hiddenIndexes.isEmpty()},
                            m_input, m_iconFontFamily, colors.textDisabled, colors.textPrimary, colors.textSecondary,
                            layoutDirection());
}

void SelectorBar::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int from = m_focusedIndex >= 0 ? m_focusedIndex : m_selectedIndex;
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (isUsable(m_focusedIndex)) {
                activateItem(m_focusedIndex);
                event->accept();
            } else {
                event->ignore();
            }
            return;
        case Qt::Key_Home:
            setFocusIndex(nextEnabledIndex(-1, 1));
            break;
        case Qt::Key_End: {
            int last = -1;
            for (int i = itemCount() - 1; i >= 0 && last < 0; --i)
                if (isUsable(i)) last = i;
            setFocusIndex(last);
            break;
        }
        case Qt::Key_Left:
            setFocusIndex(nextEnabledIndex(from, rtl ? 1 : -1));
            break;
        case Qt::Key_Right:
            setFocusIndex(nextEnabledIndex(from, rtl ? -1 : 1));
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void SelectorBar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (isUsable(m_focusedIndex))
        accessibility::detail::notifyLogicalItemFocused(this, m_focusedIndex);
    else
        setFocusIndex(m_selectedIndex >= 0 ? m_selectedIndex : nextEnabledIndex(-1, 1));
    update();
}

void SelectorBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_input.mouseMove(event)) QWidget::mouseMoveEvent(event);
}

void SelectorBar::mousePressEvent(QMouseEvent* event) {
    if (!m_input.mousePress(event)) QWidget::mousePressEvent(event);
}

void SelectorBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_input.mouseRelease(event)) QWidget::mouseReleaseEvent(event);
}

void SelectorBar::leaveEvent(QEvent* event) {
    m_input.leave();
    QWidget::leaveEvent(event);
}

void SelectorBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_input.focusOut();
}

void SelectorBar::activateTarget(const HitTarget& hit) {
    switch (hit.kind) {
        case HitTarget::Item:
            activateItem(hit.itemIndex);
            break;
        case HitTarget::ScrollBack:
            scrollBy(-1);
            break;
        case HitTarget::ScrollForward:
            scrollBy(1);
            break;
        case HitTarget::More:
            emit overflowActivated(m_strip.hiddenIndexes);
            break;
        default:
            break;
    }
}

void SelectorBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_layoutDirty = true;
    update();
}

void SelectorBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        m_layoutDirty = true;
        update();
    }
}

void SelectorBar::onThemeChanged() {
    m_indicatorAnimation->setDuration(motionTokens().fastDuration);
    m_indicatorAnimation->setEasingCurve(motionTokens().easeOutCubic);
    m_layoutDirty = true;
    update();
}

}  // namespace fluent::navigation
