/*
 * Draws a page indicator as a row or column of dots with optional previous and next chevron
 * buttons, and handles mouse, keyboard, focus and accessibility notifications. The page count and
 * selected index form the model. A window of at most maxVisiblePips dots slides to keep the
 * selection near its centre. Two doubles trail the model: the selected dot's slot within the
 * window, and the first page the window shows. paintEvent draws from these, rebase snaps them, and
 * animateOffset glides them. Geometry is derived in a chain: content size, then the centred
 * content rect, then per-slot cells, then pip and button rects, which hitTest uses for hover and
 * press targets.
 */
#include "kit/scrolling/pips_pager.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/scrolling/pips_pager_accessible.h"

namespace fluent::scrolling {

namespace {

// Chevron glyphs for drawIconGlyph; paintEvent picks a pair by orientation and layout direction.
constexpr char16_t kChevronLeft = 0xEDD9;
constexpr char16_t kChevronRight = 0xEDDA;
constexpr char16_t kChevronUp = 0xEDDB;
constexpr char16_t kChevronDown = 0xEDDC;

// qFuzzyCompare fails near zero, so both values are shifted by 1; this makes 0.0 and 1e-15 compare
// equal.
bool sameOffset(double a, double b) {
    return qFuzzyCompare(a + 1.0, b + 1.0);
}

}  // namespace

PipsPager::PipsPager(QWidget* parent) : QWidget(parent) {
    detail::installPipsPagerAccessibleFactory();
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking lets mouseMoveEvent update hover targets without a button held, and WA_Hover
    // delivers the enter and leave events that pointer-over buttons need.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    const MotionTokens motion = motionTokens();
    m_selectionAnimationDuration = motion.normalDuration;
    m_selectionAnimation = new QVariantAnimation(this);
    m_windowAnimation = new QVariantAnimation(this);
    // Both animations share one duration and the theme's easing curve.
    for (QVariantAnimation* a : {m_selectionAnimation, m_windowAnimation}) {
        a->setDuration(m_selectionAnimationDuration);
        a->setEasingCurve(motion.easeOutCubic);
    }
    connect(m_selectionAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setSelectedVisualOffset(v.toDouble()); });
    connect(m_windowAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setVisibleWindowOffset(v.toDouble()); });
    updateAccessibleDescription();
}

PipsPager::~PipsPager() = default;

int PipsPager::visibleCount() const {
    // For example, 10 pages with at most 5 pips gives 5, and no pages or a maximum of 0 gives 0.
    if (m_numberOfPages < 1 || m_maxVisiblePips < 1) return 0;
    return std::min(m_maxVisiblePips, m_numberOfPages);
}

int PipsPager::windowStart(int selected) const {
    const int count = visibleCount();
    if (count == 0) return 0;
    // Centres the selection, then clamps to the valid range. With 10 pages and 5 visible: selected
    // 7 gives min(5,5)=5, selected 1 gives 0, selected 9 gives 5.
    return std::max(std::min(m_numberOfPages - count, selected - count / 2), 0);
}

int PipsPager::selectedSlot() const {
    const int count = visibleCount();
    if (count == 0) return 0;
    // The selection's position inside the window; selected 7 with start 5 gives slot 2.
    return std::clamp(m_selectedPageIndex - windowStart(m_selectedPageIndex), 0, count - 1);
}

int PipsPager::buttonExtent(PipsPagerButtonVisibility visibility) const {
    return visibility == PipsPagerButtonVisibility::Collapsed ? 0 : m_navigationButtonSize;
}

QSize PipsPager::contentSize() const {
    const int before = buttonExtent(m_previousButtonVisibility);
    const int after = buttonExtent(m_nextButtonVisibility);
    const int along = before + visibleCount() * m_pipCellSize + after;
    // Any button that is not collapsed sets the thickness. For example, 24 px buttons and 12 px
    // cells with 5 pips give 24+60+24 = 108 by 24 horizontally.
    const int across = before > 0 || after > 0 ? m_navigationButtonSize : m_pipCellSize;
    return m_orientation == Qt::Horizontal ? QSize(along, across) : QSize(across, along);
}

QRect PipsPager::contentRect() const {
    const QSize size = contentSize();
    // Centres the content in the widget; in a smaller widget the origin goes negative and content
    // is cut off evenly on both sides.
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRectF PipsPager::cellRect(double slot) const {
    const QRect content = contentRect();
    const double cell = m_pipCellSize;
    // Slot is a double so animated fractional positions map between cells, and the previous
    // button's extent comes first along the axis.
    const double along = cell * slot + buttonExtent(m_previousButtonVisibility);
    if (m_orientation == Qt::Horizontal) {
        const double left =
            layoutDirection() == Qt::RightToLeft ? content.right() + 1 - along - cell : content.left() + along;
        return QRectF(left, content.top() + (content.height() - cell) * 0.5, cell, cell);
    }
    return QRectF(content.left() + (content.width() - cell) * 0.5, content.top() + along, cell, cell);
}

QRect PipsPager::pipRect(int pageIndex) const {
    const int count = visibleCount();
    const int start = windowStart(m_selectedPageIndex);
    // Pages outside the current window get an empty rect, so they cannot be hit or reported on
    // screen.
    if (count == 0 || pageIndex < start || pageIndex >= start + count) return QRect();
    return cellRect(pageIndex - start).toAlignedRect();
}

QRect PipsPager::previousButtonRect() const {
    if (m_previousButtonVisibility == PipsPagerButtonVisibility::Collapsed) return QRect();
    const QRect content = contentRect();
    const QRect r(content.topLeft(), QSize(m_navigationButtonSize, m_navigationButtonSize));
    // visualRect mirrors against the whole widget rect in right-to-left layouts, so the previous
    // button moves to the right; vertical layouts are never mirrored.
    return m_orientation == Qt::Horizontal ? QStyle::visualRect(layoutDirection(), rect(), r) : r;
}

QRect PipsPager::nextButtonRect() const {
    if (m_nextButtonVisibility == PipsPagerButtonVisibility::Collapsed) return QRect();
    const QRect content = contentRect();
    const int size = m_navigationButtonSize;
    if (m_orientation == Qt::Horizontal)
        return QStyle::visualRect(layoutDirection(), rect(),
                                  QRect(content.right() - size + 1, content.top(), size, size));
    return QRect(content.left(), content.bottom() - size + 1, size, size);
}

PipsPager::Target PipsPager::hitTest(const QPoint& point) const {
    if (m_numberOfPages < 1) return {};
    // Buttons count as hits only when they can move the selection. Pips are tested in window
    // order.
    if (m_selectedPageIndex > 0 && previousButtonRect().contains(point)) return {TargetKind::Previous, -1};
    if (m_selectedPageIndex < m_numberOfPages - 1 && nextButtonRect().contains(point)) return {TargetKind::Next, -1};
    const int start = windowStart(m_selectedPageIndex);
    for (int i = start; i < start + visibleCount(); ++i)
        if (pipRect(i).contains(point)) return {TargetKind::Pip, i};
    return {};
}

bool PipsPager::canSelectNextPage() const {
    return m_numberOfPages > 0 && m_selectedPageIndex < m_numberOfPages - 1;
}

bool PipsPager::canSelectPreviousPage() const {
    return m_numberOfPages > 0 && m_selectedPageIndex > 0;
}

bool PipsPager::selectNextPage() {
    if (!canSelectNextPage()) return false;
    setSelectedPageIndex(m_selectedPageIndex + 1);
    return true;
}

bool PipsPager::selectPreviousPage() {
    if (!canSelectPreviousPage()) return false;
    setSelectedPageIndex(m_selectedPageIndex - 1);
    return true;
}

// The preferred and minimum sizes are the same content size, consistent with the fixed size
// policy.
QSize PipsPager::sizeHint() const {
    return contentSize();
}

QSize PipsPager::minimumSizeHint() const {
    return contentSize();
}

// Dropping hover and press keeps a stale target from drawing or firing after the layout changes
// underneath it.
void PipsPager::clearPointerState() {
    m_hoverTarget = {};
    m_pressTarget = {};
    unsetCursor();
}

// Stopping each animation before snapping keeps a running animation from overwriting the snapped
// value on its next frame.
void PipsPager::rebase() {
    m_selectionAnimation->stop();
    setSelectedVisualOffset(selectedSlot());
    m_windowAnimation->stop();
    setVisibleWindowOffset(windowStart(m_selectedPageIndex));
}

void PipsPager::animateOffset(QVariantAnimation* animation, double from, double to, void (PipsPager::*setter)(double)) {
    // Snaps when animation is off, the duration is 0, or there is no distance to cover; otherwise
    // it glides from the old value to the new one.
    if (!m_selectionAnimationEnabled || m_selectionAnimationDuration <= 0 || sameOffset(from, to)) {
        animation->stop();
        (this->*setter)(to);
        return;
    }
    animation->stop();
    animation->setDuration(m_selectionAnimationDuration);
    animation->setEasingCurve(motionTokens().easeOutCubic);
    (this->*setter)(from);
    animation->setStartValue(from);
    animation->setKeyValueAt(0.5, (from + to) / 2.0);
    animation->setEndValue(to);
    startAnimation(animation, m_selectionAnimationDuration, m_selectionAnimationEnabled);
}

void PipsPager::updateAccessibleDescription() {
    const QString text =
        m_numberOfPages > 0 ? QStringLiteral("%1 / %2").arg(m_selectedPageIndex + 1).arg(m_numberOfPages) : QString();
    // A description the application set stays.
    const QString current = accessibleDescription();
    // The description is overwritten only when it is empty or still holds the last text set here.
    if (current.isEmpty() || current == m_lastAccessibleDescription) setAccessibleDescription(text);
    m_lastAccessibleDescription = text;
}

void PipsPager::structureChanged(bool reorder) {
    // Reorder is true for changes that alter which dots exist or where the buttons are, and those
    // also drop pointer state and notify a reorder. Size changes only relayout.
    if (reorder) clearPointerState();
    rebase();
    updateGeometry();
    update();
    if (reorder) accessibility::detail::notifyObjectReorder(this);
}

void PipsPager::setNumberOfPages(int pages) {
    pages = std::max(pages, 0);
    // Negative counts become 0 and the selection is clamped into the new range. For example, 3
    // pages while page 7 is selected gives 2, and 0 pages gives 0.
    const int selected = pages > 0 ? std::clamp(m_selectedPageIndex, 0, pages - 1) : 0;
    if (pages == m_numberOfPages && selected == m_selectedPageIndex) return;
    const bool countChanged = pages != m_numberOfPages;
    const int oldSelected = m_selectedPageIndex;
    m_numberOfPages = pages;
    m_selectedPageIndex = selected;
    clearPointerState();
    // Structural changes snap the offsets instead of animating them.
    rebase();
    updateAccessibleDescription();
    updateGeometry();
    update();
    // A slot may delete the pager, so the guard stops further emissions once it is gone.
    QPointer<PipsPager> guard(this);
    if (countChanged) {
        accessibility::detail::notifyObjectReorder(this);
        emit numberOfPagesChanged(pages);
        if (!guard) return;
    }
    if (selected != oldSelected) {
        accessibility::detail::notifyLogicalItemSelected(this, selected);
        emit selectedPageIndexChanged(selected);
        if (guard) emit selectedIndexChanged(oldSelected, selected);
    }
}

void PipsPager::setSelectedPageIndex(int index) {
    // Out-of-range requests are clamped, so -3 selects page 0; selecting the current page again
    // does nothing.
    const int clamped = m_numberOfPages > 0 ? std::clamp(index, 0, m_numberOfPages - 1) : 0;
    if (clamped == m_selectedPageIndex) return;
    // The current visual offsets are captured before the index changes, so an animation that is
    // interrupted midway continues from where it was drawn.
    const double oldSelectedOffset = m_selectedVisualOffset;
    const double oldWindowOffset = m_visibleWindowOffset;
    const int old = m_selectedPageIndex;
    m_selectedPageIndex = clamped;
    clearPointerState();
    updateAccessibleDescription();
    animateOffset(m_selectionAnimation, oldSelectedOffset, selectedSlot(), &PipsPager::setSelectedVisualOffset);
    animateOffset(m_windowAnimation, oldWindowOffset, windowStart(clamped), &PipsPager::setVisibleWindowOffset);
    update();
    accessibility::detail::notifyLogicalItemSelected(this, clamped);
    QPointer<PipsPager> guard(this);
    emit selectedPageIndexChanged(clamped);
    if (guard) emit selectedIndexChanged(old, clamped);
}

void PipsPager::setMaxVisiblePips(int count) {
    count = std::max(count, 0);
    if (count == m_maxVisiblePips) return;
    m_maxVisiblePips = count;
    structureChanged(true);
    emit maxVisiblePipsChanged(count);
}

void PipsPager::setOrientation(Qt::Orientation orientation) {
    if (orientation == m_orientation) return;
    m_orientation = orientation;
    structureChanged(true);
    emit orientationChanged(orientation);
}

void PipsPager::setPreviousButtonVisibility(PipsPagerButtonVisibility visibility) {
    if (visibility == m_previousButtonVisibility) return;
    m_previousButtonVisibility = visibility;
    structureChanged(true);
    emit previousButtonVisibilityChanged(visibility);
}

void PipsPager::setNextButtonVisibility(PipsPagerButtonVisibility visibility) {
    if (visibility == m_nextButtonVisibility) return;
    m_nextButtonVisibility = visibility;
    structureChanged(true);
    emit nextButtonVisibilityChanged(visibility);
}

void PipsPager::setPipCellSize(int size) {
    size = std::max(size, 1);
    if (size == m_pipCellSize) return;
    m_pipCellSize = size;
    structureChanged(false);
    emit pipCellSizeChanged(size);
}

void PipsPager::setNavigationButtonSize(int size) {
    size = std::max(size, 1);
    if (size == m_navigationButtonSize) return;
    m_navigationButtonSize = size;
    structureChanged(false);
    emit navigationButtonSizeChanged(size);
}

void PipsPager::setInactivePipDiameter(int diameter) {
    diameter = std::max(diameter, 1);
    if (diameter == m_inactivePipDiameter) return;
    m_inactivePipDiameter = diameter;
    update();
    emit inactivePipDiameterChanged(diameter);
}

void PipsPager::setSelectedPipDiameter(int diameter) {
    diameter = std::max(diameter, 1);
    if (diameter == m_selectedPipDiameter) return;
    m_selectedPipDiameter = diameter;
    update();
    emit selectedPipDiameterChanged(diameter);
}

void PipsPager::setNavigationIconSize(int size) {
    size = std::max(size, 1);
    if (size == m_navigationIconSize) return;
    m_navigationIconSize = size;
    update();
    emit navigationIconSizeChanged(size);
}

void PipsPager::setSelectionAnimationEnabled(bool enabled) {
    if (enabled == m_selectionAnimationEnabled) return;
    m_selectionAnimationEnabled = enabled;
    // Turning animation off snaps both offsets to the model.
    if (!enabled) {
        m_selectionAnimation->stop();
        rebase();
    }
    emit selectionAnimationEnabledChanged(enabled);
}

void PipsPager::setSelectionAnimationDuration(int durationMs) {
    durationMs = std::max(durationMs, 0);
    if (durationMs == m_selectionAnimationDuration) return;
    m_selectionAnimationDuration = durationMs;
    // A duration of 0 makes animateOffset snap.
    m_selectionAnimation->setDuration(durationMs);
    m_windowAnimation->setDuration(durationMs);
    emit selectionAnimationDurationChanged(durationMs);
}

void PipsPager::setSelectedVisualOffset(double offset) {
    const int count = visibleCount();
    // Keeps the selected dot within the visible slots 0..count-1.
    offset = count > 0 ? std::clamp(offset, 0.0, double(count - 1)) : 0.0;
    if (sameOffset(offset, m_selectedVisualOffset)) return;
    m_selectedVisualOffset = offset;
    update();
}

void PipsPager::setVisibleWindowOffset(double offset) {
    // Limits the window start to 0..pages-count; for example, 10 pages with 5 visible allows 0..5.
    offset = std::clamp(offset, 0.0, double(std::max(m_numberOfPages - visibleCount(), 0)));
    if (sameOffset(offset, m_visibleWindowOffset)) return;
    m_visibleWindowOffset = offset;
    update();
}

void PipsPager::onThemeChanged() {
    for (QVariantAnimation* a : {m_selectionAnimation, m_windowAnimation})
        a->setEasingCurve(motionTokens().easeOutCubic);
    update();
}

bool PipsPager::buttonShown(bool previous) const {
    if (m_numberOfPages < 1) return false;
    // A button is never shown when it cannot move the selection. VisibleOnPointerOver shows it
    // while the pointer is inside or the pager has focus.
    if (previous ? m_selectedPageIndex <= 0 : m_selectedPageIndex >= m_numberOfPages - 1) return false;
    const PipsPagerButtonVisibility visibility = previous ? m_previousButtonVisibility : m_nextButtonVisibility;
    return visibility == PipsPagerButtonVisibility::Visible ||
           (visibility == PipsPagerButtonVisibility::VisibleOnPointerOver && (m_pointerInside || hasFocus()));
}

void PipsPager::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = themeColors();
    const bool enabled = isEnabled();
    p.setPen(Qt::NoPen);

    const auto drawPip = [&](double slot, int diameter, int page, const QColor& color) {
        if (enabled) {
            // A pressed pip shrinks by 1 and a hovered pip grows by 1, so a pip that is both
            // pressed and hovered keeps its size. Disabled pips ignore both.
            if (m_pressTarget == Target{TargetKind::Pip, page}) diameter = std::max(diameter - 1, 1);
            if (m_hoverTarget == Target{TargetKind::Pip, page}) diameter += 1;
        }
        const QPointF centre = cellRect(slot).center();
        p.setBrush(enabled ? color : c.textDisabled);
        p.drawEllipse(centre, diameter / 2.0, diameter / 2.0);
    };

    const int count = visibleCount();
    if (count > 0) {
        p.save();
        // Clips to the window's cells so dots sliding in or out during a window animation are cut
        // at the edges.
        p.setClipRect(cellRect(0).united(cellRect(count - 1)));
        const int first = std::max(int(std::floor(m_visibleWindowOffset)) - 1, 0);
        // One extra page is drawn on each side. For example, offset 2.4 with 5 visible gives first
        // 1 and last min(9, pages-1), and page 3 is drawn at slot 0.6.
        const int last = std::min(int(std::ceil(count + m_visibleWindowOffset)) + 1, m_numberOfPages - 1);
        for (int i = first; i <= last; ++i)
            if (i != m_selectedPageIndex) drawPip(i - m_visibleWindowOffset, m_inactivePipDiameter, i, c.textSecondary);
        p.restore();
        // The selected dot is skipped in the loop and drawn after the clip is restored, at its own
        // animated slot.
        const double slot = std::min(double(count - 1), std::max(m_selectedVisualOffset, 0.0));
        drawPip(slot, m_selectedPipDiameter, m_selectedPageIndex, c.textPrimary);
    }

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool vertical = m_orientation == Qt::Vertical;
    const auto drawButton = [&](bool previous) {
        if (!buttonShown(previous)) return;
        const QRect r = previous ? previousButtonRect() : nextButtonRect();
        const TargetKind kind = previous ? TargetKind::Previous : TargetKind::Next;
        const bool pressed = enabled && m_pressTarget.kind == kind;
        const bool hovered = enabled && m_hoverTarget.kind == kind;
        if (pressed || hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(pressed ? c.subtleTertiary : c.subtleSecondary);
            const double radius = radiusTokens().control;
            p.drawRoundedRect(QRectF(r), radius, radius);
        }
        char16_t glyph = 0;
        if (vertical)
            glyph = previous ? kChevronUp : kChevronDown;
        else
            glyph = (previous != rtl) ? kChevronLeft : kChevronRight;
        p.setPen(!enabled ? c.textDisabled : (pressed || hovered ? c.textPrimary : c.textSecondary));
        drawIconGlyph(&p, QRectF(r), QString(QChar(glyph)), m_navigationIconSize, Qt::AlignCenter);
    };
    drawButton(true);
    drawButton(false);
}

void PipsPager::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled()) return QWidget::mouseMoveEvent(event);
    const Target target = hitTest(event->position().toPoint());
    // Repaints only when the hovered target changes.
    if (target == m_hoverTarget) return;
    m_hoverTarget = target;
    if (target.kind == TargetKind::None)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    update();
}

void PipsPager::mousePressEvent(QMouseEvent* event) {
    const Target target = hitTest(event->position().toPoint());
    // A press on nothing, a press that is not the left button, or a press on a disabled pager goes
    // to the base class so it can propagate.
    if (!isEnabled() || event->button() != Qt::LeftButton || target.kind == TargetKind::None)
        return QWidget::mousePressEvent(event);
    m_pressTarget = target;
    setFocus(Qt::MouseFocusReason);
    update();
    event->accept();
}

void PipsPager::mouseReleaseEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const Target pressed = m_pressTarget;
    m_pressTarget = {};
    update();
    // Activation requires the release to land on the same target as the press, so dragging off
    // cancels it.
    if (pressed.kind == TargetKind::None || hitTest(event->position().toPoint()) != pressed)
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    switch (pressed.kind) {
        case TargetKind::Previous:
            selectPreviousPage();
            break;
        case TargetKind::Next:
            selectNextPage();
            break;
        case TargetKind::Pip:
            setSelectedPageIndex(pressed.index);
            break;
        case TargetKind::None:
            break;
    }
}

void PipsPager::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled() || m_numberOfPages < 1) return QWidget::keyPressEvent(event);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Home:
            setSelectedPageIndex(0);
            event->accept();
            return;
        case Qt::Key_End:
            setSelectedPageIndex(m_numberOfPages - 1);
            event->accept();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (!horizontal) return QWidget::keyPressEvent(event);
            // Right moves forward in left-to-right layouts and backward in right-to-left ones.
            // Arrows off the pager's axis go to the base class.
            step = (event->key() == Qt::Key_Right) != rtl ? 1 : -1;
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (horizontal) return QWidget::keyPressEvent(event);
            step = event->key() == Qt::Key_Down ? 1 : -1;
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    if (step > 0)
        selectNextPage();
    else
        selectPreviousPage();
    event->accept();  // the pager's own axis, even when the selection cannot move
}

void PipsPager::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    // Tells assistive technology that focus rests on the selected page.
    if (m_numberOfPages > 0) accessibility::detail::notifyLogicalItemFocused(this, m_selectedPageIndex);
}

void PipsPager::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Dropping the press on focus loss keeps a button from staying drawn as pressed.
    m_pressTarget = {};
    update();
}

void PipsPager::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!isEnabled()) return;
    // The inside flag is set only while enabled; leaveEvent clears it either way.
    m_pointerInside = true;
    update();
}

void PipsPager::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hoverTarget = {};
    m_pointerInside = false;
    unsetCursor();
    update();
}

void PipsPager::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        clearPointerState();
        update();
        // Reports the state change with -1 rather than a page index.
        accessibility::detail::notifyLogicalItemStateChanged(this, -1);
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        clearPointerState();
        update();
    }
}

}  // namespace fluent::scrolling
