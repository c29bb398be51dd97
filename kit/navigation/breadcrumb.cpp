/*
 * Lays out a breadcrumb trail as a row of segments (items, chevron separators and one overflow
 * button), shrinks or hides items to fit the width, paints them, and drives them by mouse and
 * keyboard. Layout is lazy: edits, property changes, resizes and direction changes only mark it
 * dirty, and ensureLayout rebuilds it before any hit test, paint, key handling or rect query.
 * Hover, press and focus are stored as segment indexes, so itemsEdited resets them all to -1 and
 * relayout picks a new focus. The last item is the current location and never takes focus or
 * activates; activating an earlier item emits signals and may truncate the trail after it.
 */
#include "kit/navigation/breadcrumb.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <algorithm>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/navigation/header_strip.h"
#include "kit/navigation/navigation_accessible.h"

namespace fluent::navigation {

namespace {

// Pixel sizes for one breadcrumb size: slot and text heights, the horizontal inset of an item's
// text, the fixed widths of separators and the overflow button, their glyph sizes, and the square
// minimum size.
struct Metrics {
    int slotHeight;
    int contentHeight;
    int inset;
    int separatorWidth;
    int overflowWidth;
    int separatorGlyph;
    int overflowGlyph;
    int minimum;
};

// Only Large gets the bigger set; every other size falls through to the standard values.
Metrics metricsFor(Breadcrumb::BreadcrumbSize size) {
    if (size == Breadcrumb::BreadcrumbSize::Large) return {40, 36, 8, 24, 24, 16, 24, 40};
    return {20, 20, 4, 16, 16, 12, 16, 20};
}

// Icon-font code points: the forward chevron separates items left to right, the backward one
// replaces it in right-to-left layouts, and the last one is drawn on the overflow button.
const QChar kChevronForward(0xE974);
const QChar kChevronBackward(0xE973);
const QChar kMore(0xE712);

}  // namespace

// Hover and mouse tracking let mouseMoveEvent highlight segments without a pressed button, and
// StrongFocus lets the arrow keys walk the segments; the metatype registration lets BreadcrumbItem
// travel in QVariant and signal arguments.
Breadcrumb::Breadcrumb(QWidget* parent) : QWidget(parent, Qt::WindowFlags()) {
    qRegisterMetaType<BreadcrumbItem>();
    detail::installNavigationAccessibleFactory();
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setFont(currentFont());
    refreshAccessibleName();
}

Breadcrumb::~Breadcrumb() = default;

// The font follows whichever of the two roles matches the current size, so each role setter only
// resets the font when its own size is active.
QFont Breadcrumb::currentFont() const {
    return typographyFont(typography(m_size == BreadcrumbSize::Large ? m_largeFontRole : m_standardFontRole));
}

void Breadcrumb::setItems(const QList<BreadcrumbItem>& items) {
    m_items = items;
    itemsEdited();
}

void Breadcrumb::appendItem(const BreadcrumbItem& item) {
    m_items.append(item);
    itemsEdited();
}

// Segment indexes from the old layout would point at the wrong segments, so hover, press and focus
// are cleared; relayout later moves focus back to the first interactive segment.
void Breadcrumb::itemsEdited() {
    m_hoveredSegment = m_pressedSegment = m_focusedSegment = -1;
    m_layoutDirty = true;
    updateGeometry();
    update();
    refreshAccessibleName();
    accessibility::detail::notifyObjectReorder(this);
    emit itemsChanged();
}

// Out-of-range indexes yield a default-constructed item.
BreadcrumbItem Breadcrumb::item(int index) const {
    return index >= 0 && index < itemCount() ? m_items[index] : BreadcrumbItem{};
}

void Breadcrumb::markDirty() {
    m_layoutDirty = true;
    updateGeometry();
    update();
}

void Breadcrumb::setBreadcrumbSize(BreadcrumbSize size) {
    if (size == m_size) return;
    m_size = size;
    setFont(currentFont());
    markDirty();
    emit breadcrumbSizeChanged(size);
}

void Breadcrumb::setOverflowMode(OverflowMode mode) {
    if (mode == m_overflowMode) return;
    m_overflowMode = mode;
    markDirty();
    emit overflowModeChanged(mode);
}

void Breadcrumb::setAutoTruncateOnItemClick(bool enabled) {
    if (enabled == m_autoTruncate) return;
    m_autoTruncate = enabled;
    emit autoTruncateOnItemClickChanged(enabled);
}

void Breadcrumb::setStandardFontRole(Typography::FontRole role) {
    if (role == m_standardFontRole) return;
    m_standardFontRole = role;
    if (m_size == BreadcrumbSize::Standard) setFont(currentFont());
    markDirty();
    emit standardFontRoleChanged(role);
}

void Breadcrumb::setLargeFontRole(Typography::FontRole role) {
    if (role == m_largeFontRole) return;
    m_largeFontRole = role;
    if (m_size == BreadcrumbSize::Large) setFont(currentFont());
    markDirty();
    emit largeFontRoleChanged(role);
}

// Text advance plus the inset on both sides, never below 4; e.g. a 50 px label in the standard
// size is 50 + 2*4 = 58.
int Breadcrumb::itemWidth(int index) const {
    if (index < 0 || index >= itemCount()) return 0;
    const QFontMetrics metrics(currentFont());
    return std::max(metrics.horizontalAdvance(m_items[index].text) + 2 * metricsFor(m_size).inset, 4);
}

// Width for the given items, the overflow button if asked, and a separator between each pair of
// segments; e.g. standard items of 58, 40 and 30 with overflow need 16 + 128 + 3*16 = 192.
int Breadcrumb::requiredWidth(const QList<int>& indexes, bool withOverflow) const {
    const Metrics m = metricsFor(m_size);
    int width = withOverflow ? m.overflowWidth : 0;
    for (int i : indexes) width += itemWidth(i);
    const int segments = static_cast<int>(indexes.size()) + (withOverflow ? 1 : 0);
    if (segments > 1) width += (segments - 1) * m.separatorWidth;
    return width;
}

// Natural width with every item shown; an empty trail asks for 120 px.
QSize Breadcrumb::sizeHint() const {
    const Metrics m = metricsFor(m_size);
    if (m_items.isEmpty()) return {120, m.slotHeight};
    int width = (itemCount() - 1) * m.separatorWidth;
    for (int i = 0; i < itemCount(); ++i) width += itemWidth(i);
    return {std::max(width, m.slotHeight), m.slotHeight};
}

QSize Breadcrumb::minimumSizeHint() const {
    const int side = metricsFor(m_size).minimum;
    return {side, side};
}

// Also relayouts when the size or layout direction changed since the last pass, so geometry
// changes are caught even before their events arrive.
void Breadcrumb::ensureLayout() {
    if (m_layoutDirty || m_laidOutRect != rect() || m_laidOutDirection != layoutDirection()) relayout();
}

// Picks the item indexes to show and fills m_hiddenIndexes. Before the widget has a width,
// sizeHint is used as the space, so everything fits and nothing is hidden.
QList<int> Breadcrumb::computeVisibleItems() {
    QList<int> all;
    for (int i = 0; i < itemCount(); ++i) all.append(i);
    m_hiddenIndexes.clear();
    const int n = itemCount();
    if (n <= 1 || m_overflowMode == OverflowMode::None) return all;
    const int available = width() > 0 ? width() : sizeHint().width();
    if (requiredWidth(all, false) <= available) return all;

    QList<int> shown;
    // Beginning mode keeps the last item and adds earlier ones from the end until the overflow
    // button plus the items would not fit; e.g. with 5 items where {2,3,4} is too wide, it shows
    // {3,4} and hides {0,1}. If even the last item alone overflows it is still kept, and relayout
    // shrinks it.
    if (m_overflowMode == OverflowMode::Beginning) {
        shown = {n - 1};
        for (int k = n - 2; k >= 0; --k) {
            QList<int> candidate = shown;
            candidate.prepend(k);
            if (requiredWidth(candidate, true) > available) break;
            shown = candidate;
        }
        // The hidden items are the contiguous run before the first shown one.
        for (int i = 0; i < shown.first(); ++i) m_hiddenIndexes.append(i);
    } else {
        // Other modes keep the first and last items and grow back from the end, so the result is
        // always {0, k..n-1} and the hidden run is 1..k-1.
        shown = {0, n - 1};
        for (int k = n - 2; k >= 1; --k) {
            QList<int> candidate = shown;
            candidate.append(k);
            std::sort(candidate.begin(), candidate.end());
            if (requiredWidth(candidate, true) > available) break;
            shown = candidate;
        }
        for (int i = 0; i < n; ++i)
            if (!shown.contains(i)) m_hiddenIndexes.append(i);
    }
    // With two items in this mode nothing is hidden, and the full list is returned with no
    // overflow button.
    return m_hiddenIndexes.isEmpty() ? all : shown;
}

// Turns the chosen indexes into segments with their natural widths; separators and the overflow
// button carry item index -1.
void Breadcrumb::buildSegments(const QList<int>& shown) {
    const Metrics m = metricsFor(m_size);
    m_segments.clear();
    auto add = [this, &m](SegmentKind kind, int index) {
        Segment s;
        s.kind = kind;
        s.itemIndex = kind == SegmentKind::Item ? index : -1;
        s.width = kind == SegmentKind::Item        ? itemWidth(index)
                  : kind == SegmentKind::Separator ? m.separatorWidth
                                                   : m.overflowWidth;
        m_segments.append(s);
    };
    if (m_hiddenIndexes.isEmpty()) {
        for (int k = 0; k < shown.size(); ++k) {
            if (k > 0) add(SegmentKind::Separator, -1);
            add(SegmentKind::Item, shown[k]);
        }
    } else if (m_overflowMode == OverflowMode::Beginning) {
        add(SegmentKind::Overflow, -1);
        for (int index : shown) {
            add(SegmentKind::Separator, -1);
            add(SegmentKind::Item, index);
        }
    } else {
        // Middle layout: first item, separator, overflow button, then the items after the hidden
        // run; the first item is skipped below because it is already placed.
        add(SegmentKind::Item, 0);
        add(SegmentKind::Separator, -1);
        add(SegmentKind::Overflow, -1);
        for (int index : shown) {
            if (index == 0 || index < m_hiddenIndexes.last() + 1) continue;
            add(SegmentKind::Separator, -1);
            add(SegmentKind::Item, index);
        }
    }
}

void Breadcrumb::relayout() {
    const QList<int> shown = computeVisibleItems();
    buildSegments(shown);

    // Share the width: items shrink in proportion, then the tail gives up any excess.
    const Metrics m = metricsFor(m_size);
    const QRect contents = contentsRect();
    const int available = std::max(contents.width(), 0);
    int fixed = 0, itemsTotal = 0;
    // Separators and the overflow button keep their fixed widths; only items share what is left.
    for (const Segment& s : m_segments) (s.kind == SegmentKind::Item ? itemsTotal : fixed) += s.width;
    const int room = std::max(available - fixed, 0);
    QList<int> widths;
    int sum = 0;
    for (const Segment& s : m_segments) {
        int w = s.width;
        // Items shrink in proportion when they don't fit; e.g. 150 px available, 48 fixed, items
        // totalling 150 give room 102, so a 60 px item becomes 102*60/150 = 40. Integer division
        // rounds down, keeping the sum within the space.
        if (s.kind == SegmentKind::Item && room < itemsTotal) w = std::max(room * s.width / std::max(itemsTotal, 1), 0);
        widths.append(w);
        sum += w;
    }
    // When even the fixed segments exceed the space, width is taken from the end backwards, so
    // trailing segments drop to zero first and are then skipped as non-interactive and unpainted.
    for (int i = static_cast<int>(widths.size()) - 1; i >= 0 && sum > available; --i) {
        const int cut = std::min(widths[i], sum - available);
        widths[i] -= cut;
        sum -= cut;
    }

    int x = contents.left();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_segments.size(); ++i) {
        Segment& s = m_segments[i];
        const int w = widths[i];
        // The slot is centred vertically and clipped at the right edge of the contents, so
        // segments past it get empty rects.
        s.rect = QRect(x, contents.top() + (contents.height() - m.slotHeight) / 2,
                       std::max(std::min(w, contents.right() - x + 1), 0), m.slotHeight);
        if (s.kind == SegmentKind::Item) {
            s.contentRect = QRect(s.rect.left() + m.inset, s.rect.top() + (s.rect.height() - m.contentHeight) / 2,
                                  std::max(s.rect.width() - 2 * m.inset, 0), m.contentHeight);
        } else {
            s.contentRect = s.rect;
        }
        // Layout is computed left to right and then mirrored inside the contents; empty rects are
        // left alone so they stay empty.
        if (rtl) {
            if (!s.rect.isEmpty()) s.rect = QStyle::visualRect(Qt::RightToLeft, contents, s.rect);
            if (!s.contentRect.isEmpty()) s.contentRect = QStyle::visualRect(Qt::RightToLeft, contents, s.contentRect);
        }
        x += w;
    }
    m_layoutDirty = false;
    m_laidOutRect = rect();
    m_laidOutDirection = layoutDirection();
    // Keeps keyboard focus on an interactive segment, or -1 when none is left.
    if (!isInteractive(m_focusedSegment)) m_focusedSegment = firstInteractiveSegment();
}

// A segment is clickable only when the widget is enabled and it has a non-empty rect; items also
// must be enabled and not last, and the overflow button only counts while something is hidden.
bool Breadcrumb::isInteractive(int segment) const {
    if (!isEnabled() || segment < 0 || segment >= m_segments.size()) return false;
    const Segment& s = m_segments[segment];
    if (s.rect.isEmpty()) return false;
    switch (s.kind) {
        case SegmentKind::Overflow:
            return !m_hiddenIndexes.isEmpty();
        case SegmentKind::Item:
            return s.itemIndex >= 0 && s.itemIndex < itemCount() - 1 && m_items[s.itemIndex].enabled;
        case SegmentKind::Separator:
        default:
            return false;
    }
}

int Breadcrumb::firstInteractiveSegment() {
    ensureLayout();
    for (int i = 0; i < m_segments.size(); ++i)
        if (isInteractive(i)) return i;
    return -1;
}

int Breadcrumb::lastInteractiveSegment() {
    ensureLayout();
    for (int i = static_cast<int>(m_segments.size()) - 1; i >= 0; --i)
        if (isInteractive(i)) return i;
    return -1;
}

// A negative start enters from the end matching the step direction; running off either end keeps
// the current segment.
int Breadcrumb::nextInteractiveSegment(int from, int step) {
    ensureLayout();
    if (step == 0) return from;
    if (from < 0) return step < 0 ? lastInteractiveSegment() : firstInteractiveSegment();
    for (int i = from + step; i >= 0 && i < m_segments.size(); i += step)
        if (isInteractive(i)) return i;
    return from;
}

int Breadcrumb::segmentAt(const QPoint& point) const {
    for (int i = static_cast<int>(m_segments.size()) - 1; i >= 0; --i)
        if (m_segments[i].rect.contains(point)) return i;
    return -1;
}

// Hidden items have no segment and get an empty rect.
QRect Breadcrumb::itemRect(int index) {
    ensureLayout();
    for (const Segment& s : std::as_const(m_segments))
        if (s.kind == SegmentKind::Item && s.itemIndex == index) return s.rect;
    return {};
}

// Returns -1 when focus is on the overflow button or nowhere.
int Breadcrumb::focusedItemIndex() {
    ensureLayout();
    if (m_focusedSegment < 0 || m_focusedSegment >= m_segments.size()) return -1;
    const Segment& s = m_segments[m_focusedSegment];
    return s.kind == SegmentKind::Item ? s.itemIndex : -1;
}

void Breadcrumb::activateSegment(int segment) {
    ensureLayout();
    if (!isInteractive(segment)) return;
    const Segment& s = m_segments[segment];
    if (s.kind == SegmentKind::Overflow)
        emit overflowActivated(m_hiddenIndexes);
    else if (s.kind == SegmentKind::Item)
        activateItem(s.itemIndex);
}

// The item is copied and the widget guarded before emitting because slots may edit the items or
// delete the breadcrumb. The count is checked again after the signals since a slot may have
// shortened the list. Truncation keeps items up to the clicked one; e.g. clicking index 1 of 5
// leaves 2 items, making it the current, inactive one.
void Breadcrumb::activateItem(int index) {
    if (index < 0 || index >= itemCount() - 1 || !m_items[index].enabled || !isEnabled()) return;
    const BreadcrumbItem copy = m_items[index];
    QPointer<Breadcrumb> alive(this);
    emit itemClicked(index);
    if (!alive) return;
    emit itemActivated(index, copy);
    if (!alive) return;
    if (!m_autoTruncate || index >= itemCount() - 1) return;
    m_items.resize(index + 1);
    itemsEdited();
}

// Joins each item's accessible name, or its text when that is empty, with " > ".
void Breadcrumb::refreshAccessibleName() {
    QStringList labels;
    for (const BreadcrumbItem& item : std::as_const(m_items))
        labels << (item.accessibleName.isEmpty() ? item.text : item.accessibleName);
    detail::setGeneratedAccessibleName(this, m_lastGeneratedAccessibleName, labels.join(QStringLiteral(" > ")));
}

void Breadcrumb::notifyFocusedItem() {
    const int index = focusedItemIndex();
    if (index >= 0) accessibility::detail::notifyLogicalItemFocused(this, index);
}

// Hovered or pressed items use the secondary text colour; text longer than the content rect is
// elided on the right. Separators and the overflow glyph are drawn in the secondary colour, the
// overflow button turns primary while active.
void Breadcrumb::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = themeColors();
    const Metrics m = metricsFor(m_size);
    const QFont font = currentFont();
    for (int i = 0; i < m_segments.size(); ++i) {
        const Segment& s = m_segments[i];
        if (s.rect.isEmpty()) continue;
        const bool active = i == m_hoveredSegment || i == m_pressedSegment;
        if (s.kind == SegmentKind::Item) {
            if (s.itemIndex < 0 || s.itemIndex >= itemCount()) continue;
            const BreadcrumbItem& item = m_items[s.itemIndex];
            const QColor color = !isEnabled() || !item.enabled ? colors.textDisabled
                                 : active                      ? colors.textSecondary
                                                               : colors.textPrimary;
            painter.setFont(font);
            painter.setPen(color);
            const QFontMetrics metrics(font);
            const int room = std::max(s.contentRect.width(), 0);
            const QString text = metrics.horizontalAdvance(item.text) > room
                                     ? metrics.elidedText(item.text, Qt::ElideRight, room)
                                     : item.text;
            painter.drawText(s.contentRect,
                             int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), text);
            continue;
        }
        const bool overflow = s.kind == SegmentKind::Overflow;
        QColor color = !isEnabled() ? colors.textDisabled : colors.textSecondary;
        if (isEnabled() && overflow && active) color = colors.textPrimary;
        const QChar glyph =
            overflow ? kMore : (layoutDirection() == Qt::RightToLeft ? kChevronBackward : kChevronForward);
        painter.save();
        painter.setPen(color);
        drawIconGlyph(&painter, s.contentRect, QString(glyph), overflow ? m.overflowGlyph : m.separatorGlyph,
                      Qt::AlignCenter);
        painter.restore();
    }
}

// Left and Right are swapped in right-to-left layouts so the arrows follow the visual order.
// Activation keys on a non-interactive segment are ignored so the event can propagate. A focus
// notification goes out only when the focused item index changes, so moving onto the overflow
// button sends none.
void Breadcrumb::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    ensureLayout();
    if (m_focusedSegment < 0) {
        m_focusedSegment = firstInteractiveSegment();
        notifyFocusedItem();
    }
    const int before = focusedItemIndex();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int target;
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (isInteractive(m_focusedSegment)) {
                activateSegment(m_focusedSegment);
                event->accept();
            } else {
                event->ignore();
            }
            return;
        case Qt::Key_Home:
            target = firstInteractiveSegment();
            break;
        case Qt::Key_End:
            target = lastInteractiveSegment();
            break;
        case Qt::Key_Left:
            target = nextInteractiveSegment(m_focusedSegment, rtl ? 1 : -1);
            break;
        case Qt::Key_Right:
            target = nextInteractiveSegment(m_focusedSegment, rtl ? -1 : 1);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    m_focusedSegment = target;
    const int now = focusedItemIndex();
    if (now >= 0 && now != before) accessibility::detail::notifyLogicalItemFocused(this, now);
    update();
    event->accept();
}

// Only interactive segments are highlighted; repaint happens only when the hovered segment
// changes.
void Breadcrumb::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    ensureLayout();
    const int hit = segmentAt(event->position().toPoint());
    const int hovered = isInteractive(hit) ? hit : -1;
    if (hovered != m_hoveredSegment) {
        m_hoveredSegment = hovered;
        update();
    }
    event->accept();
}

// setFocus runs first because focusInEvent may pick a default segment; the clicked segment then
// overrides it. Presses on non-interactive areas go to the base class.
void Breadcrumb::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    ensureLayout();
    const int hit = segmentAt(event->position().toPoint());
    if (!isInteractive(hit)) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int before = focusedItemIndex();
    m_pressedSegment = hit;
    m_focusedSegment = hit;
    const int now = focusedItemIndex();
    if (now >= 0 && now != before) accessibility::detail::notifyLogicalItemFocused(this, now);
    update();
    event->accept();
}

// Activation needs the release over the same segment that was pressed, so dragging away cancels
// the click. The layout is refreshed before the hit test in case the geometry changed during the
// press.
void Breadcrumb::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_pressedSegment >= 0) {
        const int pressed = m_pressedSegment;
        m_pressedSegment = -1;
        update();
        ensureLayout();
        if (segmentAt(event->position().toPoint()) == pressed && isInteractive(pressed)) {
            activateSegment(pressed);
            event->accept();
            return;
        }
    }
    update();
    QWidget::mouseReleaseEvent(event);
}

void Breadcrumb::enterEvent(QEnterEvent* event) {
    if (m_hoveredSegment != -1) {
        m_hoveredSegment = -1;
        update();
    }
    QWidget::enterEvent(event);
}

// Leaving also drops the press, so a drag that leaves and comes back does not activate.
void Breadcrumb::leaveEvent(QEvent* event) {
    if (m_hoveredSegment != -1) {
        m_hoveredSegment = -1;
        update();
    }
    if (m_pressedSegment != -1) {
        m_pressedSegment = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void Breadcrumb::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    ensureLayout();
    if (m_focusedSegment < 0) m_focusedSegment = firstInteractiveSegment();
    notifyFocusedItem();
    update();
}

void Breadcrumb::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (m_pressedSegment != -1) m_pressedSegment = -1;
    update();
}

// Relayout is deferred to the next ensureLayout.
void Breadcrumb::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_layoutDirty = true;
    update();
}

void Breadcrumb::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        m_layoutDirty = true;
        update();
    }
}

// A theme change can change the typography font and therefore all item widths.
void Breadcrumb::onThemeChanged() {
    setFont(currentFont());
    m_layoutDirty = true;
    update();
}

}  // namespace fluent::navigation
