#include "kit/navigation/pivot.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/core/painting.h"
#include "kit/core/typography.h"
#include "kit/navigation/navigation_accessible.h"

namespace fluent::navigation {

using detail::HitTarget;

Pivot::Pivot(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()),
      m_iconFontFamily(QString::fromLatin1(kIconFontFamily)),
      m_input(this, {[this](const QPoint& point) {
                         ensureLayout();
                         return detail::hitTestStrip(m_strip, point);
                     },
                     [this](const HitTarget& target) { return isHitInteractive(target); },
                     [this](int item) { setFocusIndex(item); },
                     [this](const HitTarget& target) { activateTarget(target); }}) {
    qRegisterMetaType<PivotItem>();
    detail::installNavigationAccessibleFactory();
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    refreshAccessibleDescription();
}

Pivot::~Pivot() = default;

QFont Pivot::itemFont() const {
    return typographyFont(typography(m_itemFontRole));
}

PivotItem Pivot::item(int index) const {
    return index >= 0 && index < itemCount() ? m_items[index] : PivotItem{};
}

bool Pivot::usable(int index) const {
    return index >= 0 && index < itemCount() && m_items[index].enabled;
}

void Pivot::setItems(const QList<PivotItem>& items) {
    const int oldCount = itemCount();
    m_items = items;
    itemsEdited(oldCount);
}

void Pivot::appendItem(const PivotItem& item) {
    const int oldCount = itemCount();
    m_items.append(item);
    itemsEdited(oldCount);
}

void Pivot::setItemEnabled(int index, bool enabled) {
    if (index < 0 || index >= itemCount() || m_items[index].enabled == enabled) return;
    m_items[index].enabled = enabled;
    itemsEdited(itemCount());
}

void Pivot::itemsEdited(int oldCount) {
    if (!usable(m_selectedIndex)) m_selectedIndex = -1;
    if (!usable(m_focusedIndex)) m_focusedIndex = m_selectedIndex;
    m_input.reset();
    markDirty();
    refreshAccessibleDescription();
    QPointer<Pivot> alive(this);
    emit itemsChanged();
    if (alive && oldCount != itemCount()) emit itemCountChanged(itemCount());
}

void Pivot::markDirty() {
    m_layoutDirty = true;
    updateGeometry();
    update();
}

void Pivot::setSelectedIndex(int index) {
    if (usable(index)) select(index, true);
}

void Pivot::setOverflowBehavior(OverflowBehavior behavior) {
    if (behavior == m_overflowBehavior) return;
    m_overflowBehavior = behavior;
    m_layoutDirty = true;
    update();
    emit overflowBehaviorChanged(behavior);
}

void Pivot::setItemFontRole(Typography::FontRole role) {
    if (role == m_itemFontRole) return;
    m_itemFontRole = role;
    markDirty();
    emit itemFontRoleChanged(role);
}

void Pivot::setIconFontFamily(const QString& family) {
    const QString normalized = detail::normalizedIconFamily(family);
    if (normalized == m_iconFontFamily) return;
    m_iconFontFamily = normalized;
    m_layoutDirty = true;
    update();
    emit iconFontFamilyChanged(normalized);
}

void Pivot::ensureLayout() {
    if (m_layoutDirty || m_laidOutRect != rect() || m_laidOutDirection != layoutDirection()) relayout();
}

const detail::HeaderStrip& Pivot::strip() {
    ensureLayout();
    return m_strip;
}

QList<int> Pivot::hiddenIndexes() {
    ensureLayout();
    return m_strip.hiddenIndexes;
}

void Pivot::relayout() {
    const QRect contents = contentsRect();
    detail::beginStrip(m_strip, contents);
    const QFont font = itemFont();
    QList<int> widths;
    int total = 0;
    for (const PivotItem& item : std::as_const(m_items)) {
        widths.append(detail::headerItemWidth(font, item.text, !item.iconGlyph.isEmpty()));
        total += widths.last();
    }
    const int bandWidth = std::max(m_strip.headerBand.width(), 0);
    const bool more = m_overflowBehavior == OverflowBehavior::MoreButton;
    const bool overflow = total > m_strip.headerBand.width() && itemCount() > 0;
    int available = bandWidth;
    QList<int> candidates;
    if (overflow) {
        available = std::max(bandWidth - (more ? 40 : 80), 0);
        m_firstVisibleIndex = std::clamp(m_firstVisibleIndex, 0, std::max(itemCount() - 1, 0));
        for (int i = m_firstVisibleIndex; i < itemCount(); ++i) candidates.append(i);
    } else {
        m_firstVisibleIndex = 0;
        for (int i = 0; i < itemCount(); ++i) candidates.append(i);
    }
    m_strip.shownIndexes = overflow ? detail::fitRun(candidates, widths, available) : candidates;
    for (int i = 0; i < itemCount(); ++i)
        if (!m_strip.shownIndexes.contains(i)) m_strip.hiddenIndexes.append(i);

    QList<detail::HeaderSlotInput> inputs;
    for (int index : std::as_const(m_strip.shownIndexes))
        inputs.append({index, widths[index], !m_items[index].iconGlyph.isEmpty(), m_items[index].enabled});
    detail::placeStrip(m_strip, contents, inputs, overflow, more, false, detail::IndicatorShape::Full,
                       layoutDirection());
    m_layoutDirty = false;
    m_laidOutRect = rect();
    m_laidOutDirection = layoutDirection();
}

QRect Pivot::itemRect(int index) {
    ensureLayout();
    for (const detail::HeaderItemLayout& layout : std::as_const(m_strip.layouts))
        if (layout.itemIndex == index) return layout.rect;
    return {};
}

bool Pivot::canScrollForward() const {
    return !m_strip.shownIndexes.isEmpty() && m_strip.shownIndexes.last() < itemCount() - 1;
}

bool Pivot::isHitInteractive(const HitTarget& target) const {
    if (!isEnabled()) return false;
    switch (target.kind) {
        case HitTarget::Item:
            return usable(target.itemIndex);
        case HitTarget::ScrollBack:
            return !m_strip.scrollBackRect.isEmpty() && m_firstVisibleIndex >= 1;
        case HitTarget::ScrollForward:
            return !m_strip.scrollForwardRect.isEmpty() && canScrollForward();
        case HitTarget::More:
            return !m_strip.moreRect.isEmpty() && !m_strip.hiddenIndexes.isEmpty();
        default:
            return false;
    }
}

int Pivot::nextEnabledIndex(int from, int step) const {
    return detail::nextUsableIndex(from, step, itemCount(), [this](int i) { return usable(i); });
}

void Pivot::setFocusIndex(int index) {
    if (!usable(index) || index == m_focusedIndex) return;
    ensureLayout();
    m_focusedIndex = index;
    if (index < m_firstVisibleIndex || m_strip.shownIndexes.isEmpty() || !m_strip.shownIndexes.contains(index)) {
        m_firstVisibleIndex = index;
        m_layoutDirty = true;
        update();
    }
    if (hasFocus()) accessibility::detail::notifyLogicalItemFocused(this, index);
    update();
}

void Pivot::select(int index, bool notify) {
    if (index != -1 && !usable(index)) return;
    if (index == m_selectedIndex) return;
    ensureLayout();
    const int previous = m_selectedIndex;
    m_selectedIndex = index;
    if (index >= 0) {
        m_focusedIndex = index;
        if (index < m_firstVisibleIndex) m_firstVisibleIndex = index;
        if (!m_strip.shownIndexes.isEmpty() && index > m_strip.shownIndexes.last()) m_firstVisibleIndex = index;
        m_firstVisibleIndex = std::clamp(m_firstVisibleIndex, 0, std::max(itemCount() - 1, 0));
    }
    m_layoutDirty = true;
    update();
    refreshAccessibleDescription();
    accessibility::detail::notifyLogicalItemSelected(this, m_selectedIndex);
    if (hasFocus() && m_focusedIndex != previous) accessibility::detail::notifyLogicalItemFocused(this, m_focusedIndex);
    if (!notify) return;
    QPointer<Pivot> alive(this);
    emit selectedIndexChanged(m_selectedIndex);
    if (alive) emit currentChanged(m_selectedIndex);
}

void Pivot::activateItem(int index) {
    if (!usable(index)) return;
    QPointer<Pivot> alive(this);
    emit itemActivated(index, m_items[index]);
    if (alive) select(index, true);
}

void Pivot::refreshAccessibleDescription() {
    QString label;
    if (m_selectedIndex >= 0 && m_selectedIndex < itemCount()) {
        const PivotItem& item = m_items[m_selectedIndex];
        label = item.accessibleName.isEmpty() ? item.text : item.accessibleName;
    }
    detail::setGeneratedAccessibleDescription(this, m_lastGeneratedDescription, label);
}

void Pivot::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = themeColors();
    painter.fillRect(rect(), colors.bgLayer);
    const QFont font = itemFont();
    for (const detail::HeaderItemLayout& layout : std::as_const(m_strip.layouts)) {
        if (layout.rect.isEmpty() || layout.itemIndex < 0 || layout.itemIndex >= itemCount()) continue;
        const PivotItem& item = m_items[layout.itemIndex];
        const bool selected = layout.itemIndex == m_selectedIndex;
        const HitTarget self{HitTarget::Item, layout.itemIndex};
        const QColor color = !isEnabled() || !item.enabled        ? colors.textDisabled
                             : selected || m_input.isActive(self) ? colors.textPrimary
                                                                  : colors.textSecondary;
        detail::paintHeaderLabel(&painter, layout, item.text, item.iconGlyph, font, m_iconFontFamily, color,
                                 layoutDirection());
        if (selected && layout.enabled && layout.indicatorRect.isValid()) {
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.accentDefault);
            painter.drawRoundedRect(layout.indicatorRect, 1.5, 1.5);
            painter.restore();
        }
    }
    detail::paintNavButtons(
        &painter, m_strip, {m_firstVisibleIndex > 0, canScrollForward(), !m_strip.hiddenIndexes.isEmpty()}, m_input,
        m_iconFontFamily, colors.textDisabled, colors.textPrimary, colors.textSecondary, layoutDirection());
}

void Pivot::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier)) {
        const int step = (event->modifiers() & Qt::ShiftModifier) || key == Qt::Key_Backtab ? -1 : 1;
        const int from = m_selectedIndex >= 0 ? m_selectedIndex : m_focusedIndex;
        const int next = nextEnabledIndex(from, step);
        if (next >= 0) {
            setFocusIndex(next);
            activateItem(next);
            event->accept();
            return;
        }
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int from = m_focusedIndex >= 0 ? m_focusedIndex : m_selectedIndex;
    switch (key) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (usable(m_focusedIndex)) {
                activateItem(m_focusedIndex);
                event->accept();
            } else {
                event->ignore();
            }
            return;
        case Qt::Key_Home:
            setFocusIndex(firstEnabled());
            break;
        case Qt::Key_End:
            setFocusIndex(lastEnabled());
            break;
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

void Pivot::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (usable(m_focusedIndex))
        accessibility::detail::notifyLogicalItemFocused(this, m_focusedIndex);
    else
        setFocusIndex(m_selectedIndex >= 0 ? m_selectedIndex : firstEnabled());
    update();
}

void Pivot::mouseMoveEvent(QMouseEvent* event) {
    if (!m_input.mouseMove(event)) QWidget::mouseMoveEvent(event);
}

void Pivot::mousePressEvent(QMouseEvent* event) {
    if (!m_input.mousePress(event)) QWidget::mousePressEvent(event);
}

void Pivot::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_input.mouseRelease(event)) QWidget::mouseReleaseEvent(event);
}

void Pivot::leaveEvent(QEvent* event) {
    m_input.leave();
    QWidget::leaveEvent(event);
}

void Pivot::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_input.focusOut();
}

void Pivot::activateTarget(const HitTarget& hit) {
    switch (hit.kind) {
        case HitTarget::Item:
            activateItem(hit.itemIndex);
            break;
        case HitTarget::ScrollBack:
            m_firstVisibleIndex = std::max(m_firstVisibleIndex - 1, 0);
            m_layoutDirty = true;
            update();
            break;
        case HitTarget::ScrollForward:
            m_firstVisibleIndex = std::min(m_firstVisibleIndex + 1, std::max(itemCount() - 1, 0));
            m_layoutDirty = true;
            update();
            break;
        case HitTarget::More:
            emit overflowActivated(m_strip.hiddenIndexes);
            break;
        default:
            break;
    }
}

void Pivot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_layoutDirty = true;
    update();
}

void Pivot::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        m_layoutDirty = true;
        update();
    }
}

void Pivot::onThemeChanged() {
    m_layoutDirty = true;
    update();
}

}  // namespace fluent::navigation
