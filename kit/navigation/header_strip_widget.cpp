/*
 * Implements the base widget of the painted header strips, pivot and selector bar. Layout is
 * cached: ensureLayout reruns relayout when the dirty flag is set or the rect or direction differs
 * from the ones recorded by finishLayout. Mouse input goes through m_input, whose hooks call back
 * into this widget; its hit test lays out first, so clicks work before the first paint. Selection
 * and focus are item indexes that every edit revalidates through isUsable. Accessible descriptions
 * are generated from the selection without replacing text the application set.
 */
#include "kit/navigation/header_strip_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/core/painting.h"
#include "kit/core/typography.h"
#include "kit/navigation/navigation_accessible.h"

namespace fluent::navigation::detail {

HeaderStripWidget::HeaderStripWidget(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()),
      m_input(this,
              {[this](const QPoint& point) {
                   // Lays out first so hit testing uses current rects even before any paint.
                   ensureLayout();
                   return hitTestStrip(m_strip, point);
               },
               [this](const HitTarget& target) { return isHitInteractive(target); },
               [this](int item) { setFocusIndex(item); }, [this](const HitTarget& target) { activateTarget(target); }}),
      m_iconFontFamily(QString::fromLatin1(kIconFontFamily)) {
    installNavigationAccessibleFactory();
    // Hover and mouse tracking are needed for move events without a pressed button, which drive
    // hover highlighting.
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
    // Accepts focus by both tab and click, so the arrow keys work after a click.
    setFocusPolicy(Qt::StrongFocus);
}

HeaderStripWidget::~HeaderStripWidget() = default;

QFont HeaderStripWidget::itemFont() const {
    return typographyFont(typography(m_itemFontRole));
}

void HeaderStripWidget::itemsEdited(int oldCount) {
    // An edit that made the selected item unusable clears the selection; focus then falls back to
    // the selection, possibly -1.
    if (!isUsable(m_selectedIndex)) m_selectedIndex = -1;
    if (!isUsable(m_focusedIndex)) m_focusedIndex = m_selectedIndex;
    syncItemFlags();
    m_input.reset();
    markDirty();
    refreshAccessibleDescription();
    // A slot connected to itemsChanged may delete this widget; the guard keeps the count signal
    // from being emitted on a destroyed object.
    QPointer<HeaderStripWidget> alive(this);
    emit itemsChanged();
    // itemCountChanged is emitted only when the count actually differs.
    if (alive && oldCount != itemCount()) emit itemCountChanged(itemCount());
}

void HeaderStripWidget::markDirty() {
    m_layoutDirty = true;
    // Also asks enclosing layouts to re-query size hints, for changes that can alter item widths.
    updateGeometry();
    update();
}

void HeaderStripWidget::invalidateLayout() {
    // Relayout and repaint only, for changes that keep the size hints: resize, direction, theme,
    // icon family.
    m_layoutDirty = true;
    update();
}

void HeaderStripWidget::setSelectedIndex(int index) {
    // Unusable indexes, -1 included, are ignored, so this cannot clear the selection.
    if (isUsable(index)) select(index, true);
}

void HeaderStripWidget::setItemFontRole(Typography::FontRole role) {
    if (role == m_itemFontRole) return;
    m_itemFontRole = role;
    markDirty();
    emit itemFontRoleChanged(role);
}

void HeaderStripWidget::setIconFontFamily(const QString& family) {
    const QString normalized = normalizedIconFamily(family);
    // Compared after normalizing, so setting an empty or blank family while the kit family is in
    // use emits nothing.
    if (normalized == m_iconFontFamily) return;
    m_iconFontFamily = normalized;
    invalidateLayout();
    emit iconFontFamilyChanged(normalized);
}

void HeaderStripWidget::ensureLayout() {
    // The rect and direction checks catch geometry changes even when no resize or direction event
    // arrived, as with a hidden widget.
    if (m_layoutDirty || m_laidOutRect != rect() || m_laidOutDirection != layoutDirection()) relayout();
}

const HeaderStrip& HeaderStripWidget::strip() {
    ensureLayout();
    return m_strip;
}

QList<int> HeaderStripWidget::hiddenIndexes() {
    ensureLayout();
    return m_strip.hiddenIndexes;
}

void HeaderStripWidget::finishLayout(const QList<int>& widths, bool overflow, bool moreButton, bool stopAtEmpty,
                                     IndicatorShape indicator) {
    // Expects relayout to have filled shownIndexes and started the band with beginStrip. Hidden
    // indexes are every other item, in ascending order.
    for (int i = 0; i < itemCount(); ++i)
        if (!m_strip.shownIndexes.contains(i)) m_strip.hiddenIndexes.append(i);

    QList<HeaderSlotInput> inputs;
    for (int index : std::as_const(m_strip.shownIndexes)) {
        const HeaderItemText item = headerItem(index);
        // widths is indexed by item index, so it must hold an entry for every shown item.
        inputs.append({index, widths[index], !item.iconGlyph.isEmpty(), item.enabled});
    }
    // Receives contentsRect as the mirroring frame while the band comes from beginStrip; both must
    // describe the same area for right-to-left to line up.
    placeStrip(m_strip, contentsRect(), inputs, overflow, moreButton, stopAtEmpty, indicator, layoutDirection());
    m_layoutDirty = false;
    m_laidOutRect = rect();
    m_laidOutDirection = layoutDirection();
}

QRect HeaderStripWidget::itemRect(int index) {
    ensureLayout();
    for (const HeaderItemLayout& layout : std::as_const(m_strip.layouts))
        if (layout.itemIndex == index) return layout.rect;
    // A null rect means the item is hidden; a zero-width slot also yields an empty rect.
    return {};
}

bool HeaderStripWidget::isHitInteractive(const HitTarget& target) const {
    if (!isEnabled()) return false;
    switch (target.kind) {
        case HitTarget::Item:
            return isUsable(target.itemIndex);
        case HitTarget::ScrollBack:
            // A button counts only when laid out, so a stale target from before a relayout is
            // rejected.
            return !m_strip.scrollBackRect.isEmpty() && canScrollBack();
        case HitTarget::ScrollForward:
            return !m_strip.scrollForwardRect.isEmpty() && canScrollForward();
        case HitTarget::More:
            // The more button does nothing while no item is hidden.
            return !m_strip.moreRect.isEmpty() && !m_strip.hiddenIndexes.isEmpty();
        default:
            return false;
    }
}

int HeaderStripWidget::nextEnabledIndex(int from, int step) const {
    return nextUsableIndex(from, step, itemCount(), [this](int i) { return isUsable(i); });
}

void HeaderStripWidget::refreshAccessibleDescription() {
    QString label;
    if (m_selectedIndex >= 0 && m_selectedIndex < itemCount()) {
        const HeaderItemText item = headerItem(m_selectedIndex);
        // The item's accessible name is preferred over its text; with no selection the description
        // becomes empty.
        label = item.accessibleName.isEmpty() ? item.text : item.accessibleName;
    }
    setGeneratedAccessibleDescription(this, m_lastGeneratedDescription, label);
}

void HeaderStripWidget::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = themeColors();
    painter.fillRect(rect(), colors.bgLayer);
    const QFont font = itemFont();
    for (const HeaderItemLayout& layout : std::as_const(m_strip.layouts)) {
        // Skips empty slots and indexes left over from a layout made before the item count shrank.
        if (layout.rect.isEmpty() || layout.itemIndex < 0 || layout.itemIndex >= itemCount()) continue;
        const HeaderItemText item = headerItem(layout.itemIndex);
        const HitTarget self{HitTarget::Item, layout.itemIndex};
        const bool active = layout.itemIndex == m_selectedIndex || m_input.isActive(self);
        // Disabled widget or item wins over active; active means selected, hovered or pressed.
        const QColor color = !isEnabled() || !item.enabled ? colors.textDisabled
                             : active                      ? colors.textPrimary
                                                           : colors.textSecondary;
        paintHeaderLabel(&painter, layout, item.text, item.iconGlyph, font, m_iconFontFamily, color, layoutDirection());
    }
    const QRect indicator = paintedIndicatorRect();
    if (!indicator.isEmpty()) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.accentDefault);
        // A 1.5 px radius on the 3 px bar rounds its ends fully.
        painter.drawRoundedRect(indicator, 1.5, 1.5);
        painter.restore();
    }
    // Back and forward follow the scroll state; more is enabled only while something is hidden.
    paintNavButtons(&painter, m_strip, {canScrollBack(), canScrollForward(), !m_strip.hiddenIndexes.isEmpty()}, m_input,
                    m_iconFontFamily, colors.textDisabled, colors.textPrimary, colors.textSecondary, layoutDirection());
}

void HeaderStripWidget::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Arrow keys move from the focused item, or from the selection when nothing has focus.
    const int from = m_focusedIndex >= 0 ? m_focusedIndex : m_selectedIndex;
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (isUsable(m_focusedIndex)) {
                activateItem(m_focusedIndex);
                event->accept();
            } else {
                // Ignored so the key propagates to the parent widget.
                event->ignore();
            }
            return;
        case Qt::Key_Home:
            // From -1, step 1 scans from the start and gives the first usable item; step -1 gives
            // the last.
            setFocusIndex(nextEnabledIndex(-1, 1));
            break;
        case Qt::Key_End:
            setFocusIndex(nextEnabledIndex(-1, -1));
            break;
        case Qt::Key_Left:
            // Left and Right swap in right-to-left so the arrows follow visual order.
            setFocusIndex(nextEnabledIndex(from, rtl ? 1 : -1));
            break;
        case Qt::Key_Right:
            setFocusIndex(nextEnabledIndex(from, rtl ? -1 : 1));
            break;
        default:
            // Other keys, Tab among them, go to the base handler.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void HeaderStripWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (isUsable(m_focusedIndex))
        accessibility::detail::notifyLogicalItemFocused(this, m_focusedIndex);
    else
        setFocusIndex(m_selectedIndex >= 0 ? m_selectedIndex : nextEnabledIndex(-1, 1));
    update();
}

void HeaderStripWidget::mouseMoveEvent(QMouseEvent* event) {
    // When m_input does not take the event, the base handler ignores it, so it propagates to the
    // parent.
    if (!m_input.mouseMove(event)) QWidget::mouseMoveEvent(event);
}

void HeaderStripWidget::mousePressEvent(QMouseEvent* event) {
    if (!m_input.mousePress(event)) QWidget::mousePressEvent(event);
}

void HeaderStripWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_input.mouseRelease(event)) QWidget::mouseReleaseEvent(event);
}

void HeaderStripWidget::leaveEvent(QEvent* event) {
    m_input.leave();
    QWidget::leaveEvent(event);
}

void HeaderStripWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Drops only the press; hover is kept.
    m_input.focusOut();
}

void HeaderStripWidget::activateTarget(const HitTarget& hit) {
    switch (hit.kind) {
        case HitTarget::Item:
            activateItem(hit.itemIndex);
            break;
        case HitTarget::ScrollBack:
            // Scrolls one step toward the start, or toward the end for ScrollForward.
            scrollBy(-1);
            break;
        case HitTarget::ScrollForward:
            scrollBy(1);
            break;
        case HitTarget::More:
            // Reports the indexes hidden in the current layout.
            emit overflowActivated(m_strip.hiddenIndexes);
            break;
        default:
            break;
    }
}

void HeaderStripWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    invalidateLayout();
}

void HeaderStripWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) invalidateLayout();
}

void HeaderStripWidget::onThemeChanged() {
    // Relayout and repaint so painting picks up the new theme colours.
    invalidateLayout();
}

}  // namespace fluent::navigation::detail
