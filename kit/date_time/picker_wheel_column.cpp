/*
 * Draws one picker wheel: a navigation strip at the top and bottom around seven rows whose middle
 * row is the selected item, and turns clicks, wheel bursts and keys into whole steps passed to the
 * subclass's stepBy. The value questions (row text, enabled and selectable state, whether a step
 * is possible) all go through the virtual hooks, so this code only handles geometry, hover and
 * painting. Mouse moves record which part is under the pointer; paintEvent reads that state, and
 * publishStyleProperties mirrors it into dynamic properties after each change. Hovering the column
 * fades the strips in and out through one QVariantAnimation whose current value is the strips'
 * painted opacity.
 */
#include "kit/date_time/picker_wheel_column.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/core/theme_tokens.h"
#include "kit/date_time/picker_shared.h"

namespace fluent::date_time::detail {

namespace {

constexpr char16_t kPreviousGlyph = 0xEDDB;
constexpr char16_t kNextGlyph = 0xEDDC;
// One standard mouse-wheel notch in QWheelEvent::angleDelta units; the accumulated delta must
// reach this before a step is taken.
constexpr int kWheelNotch = 120;
// Wheel events further apart than this many milliseconds start a new burst, discarding any partial
// accumulation.
constexpr qint64 kWheelGestureGapMs = 120;
constexpr int kFadeMs = 150;

}  // namespace

// Corners on the left use radius rl and corners on the right use rr; each rounded corner is a
// quadratic curve whose control point is the sharp corner itself, and a zero radius falls back to
// straight lines meeting at the corner.
QPainterPath selectedBandPath(const QRectF& r, double rl, double rr) {
    QPainterPath path;
    const double left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    path.moveTo(left + rl, top);
    path.lineTo(right - rr, top);
    if (rr > 0)
        path.quadTo(right, top, right, top + rr);
    else
        path.lineTo(right, top);
    path.lineTo(right, bottom - rr);
    if (rr > 0)
        path.quadTo(right, bottom, right - rr, bottom);
    else
        path.lineTo(right, bottom);
    path.lineTo(left + rl, bottom);
    if (rl > 0)
        path.quadTo(left, bottom, left, bottom - rl);
    else
        path.lineTo(left, bottom);
    path.lineTo(left, top + rl);
    if (rl > 0)
        path.quadTo(left, top, left + rl, top);
    else
        path.lineTo(left, top);
    path.closeSubpath();
    return path;
}

PickerWheelColumn::PickerWheelColumn(int preferredWidth, QWidget* parent)
    : QWidget(parent), m_preferredWidth(preferredWidth) {
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    m_opacityAnimation = new QVariantAnimation(this);
    const MotionTokens tokens = motionTokens();
    m_opacityAnimation->setDuration(tokens.fastDuration);
    m_opacityAnimation->setEasingCurve(tokens.easeOutCubic);
    // Each animation tick becomes the strips' opacity, is republished as a property and triggers a
    // repaint, so the fade is visible frame by frame.
    connect(m_opacityAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_navButtonOpacity = value.toDouble();
        publishStyleProperties();
        update();
    });
}

PickerWheelColumn::~PickerWheelColumn() = default;

// Example: with a range of 0 to 23, a requested 30 yields target 23 and -4 yields 0; a non-integer
// value or any invalid minimum, maximum or current value returns false and leaves target and
// current untouched.
bool PickerWheelColumn::clampedValueTarget(const QVariant& value, int& target, int& current) const {
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok) return false;
    const QVariant minimum = columnMinimumValue(), maximum = columnMaximumValue(), currentValue = columnCurrentValue();
    if (!minimum.isValid() || !maximum.isValid() || !currentValue.isValid()) return false;
    target = std::max(minimum.toInt(), std::min(maximum.toInt(), v));
    current = currentValue.toInt();
    return true;
}

int PickerWheelColumn::rowHeight() const {
    return pickerRowHeight(font());
}

QSize PickerWheelColumn::sizeHint() const {
    return {m_preferredWidth, kRowCount * rowHeight() + 2 * kNavStripHeight};
}

// The strips are tested first, so a point in a strip never counts as a row; strips report their
// step (-1 up, +1 down) as the offset.
PickerWheelColumn::Hit PickerWheelColumn::hitTest(const QPoint& pos) const {
    if (QRect(0, 0, width(), kNavStripHeight).contains(pos)) return {PreviousButton, -1};
    if (QRect(0, height() - kNavStripHeight, width(), kNavStripHeight).contains(pos)) return {NextButton, 1};
    const int y = pos.y() - kNavStripHeight;
    const int rows = kRowCount * rowHeight();
    // Row index 0..6 minus 3 gives offsets -3..3 with the selected row at 0; for example, with
    // rowHeight 40 a y of 130 below the top strip is row 3, offset 0. Points outside every area
    // return a default Hit with part None.
    if (y >= 0 && y < rows) return {Row, y / rowHeight() - 3};
    return {};
}

void PickerWheelColumn::setColumnHovered(bool hovered) {
    const double target = hovered ? 1.0 : 0.0;
    // qFuzzyCompare cannot compare against 0.0 directly, so both sides are shifted by 1.0; the
    // early return keeps repeated mouse moves from restarting the fade.
    if (m_columnHovered == hovered && qFuzzyCompare(target + 1.0, m_navButtonTargetOpacity + 1.0)) return;
    m_columnHovered = hovered;
    m_navButtonTargetOpacity = target;
    m_opacityAnimation->stop();
    // The fade starts from the current painted opacity rather than 0 or 1, so reversing hover
    // halfway through continues smoothly from where it was.
    m_opacityAnimation->setStartValue(m_navButtonOpacity);
    m_opacityAnimation->setEndValue(target);
    startAnimation(m_opacityAnimation, kFadeMs, true);
    publishStyleProperties();
}

void PickerWheelColumn::publishStyleProperties() {
    setProperty("previousButtonGlyph", QString(QChar(kPreviousGlyph)));
    setProperty("nextButtonGlyph", QString(QChar(kNextGlyph)));
    setProperty("textAlignment", int(textAlignment()));
    // Only a positive count is published, so the default of -1 leaves any earlier value of the
    // property in place.
    if (const int count = visibleItemCount(); count > 0) setProperty("visibleItemCount", count);
    setProperty("navButtonOpacity", m_navButtonOpacity);
    setProperty("navButtonTargetOpacity", m_navButtonTargetOpacity);
    setProperty("columnHovered", m_columnHovered);
    setProperty("focusFrameVisible", false);
    setProperty("selectedRowHasBackground", true);
    setProperty("selectedRowContinuous", true);
    // The 4 px outer insets match the ones paintEvent applies to the selected band, so only the
    // band's outermost columns are inset.
    setProperty("selectedRowLeftInset", isFirstVisibleColumn() ? 4 : 0);
    setProperty("selectedRowRightInset", isLastVisibleColumn() ? 4 : 0);
    setProperty("selectedRowHeight", rowHeight());
}

void PickerWheelColumn::mouseMoveEvent(QMouseEvent* event) {
    setColumnHovered(true);
    const Hit hit = hitTest(event->position().toPoint());
    m_hoverPart = hit.part;
    m_hoverRowOffset = hit.offset;
    publishStyleProperties();
    update();
    QWidget::mouseMoveEvent(event);
}

void PickerWheelColumn::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const Hit hit = hitTest(event->position().toPoint());
        // A click on the selected row (offset 0) or outside every part is not handled here and
        // reaches QWidget; a strip or another row steps by its offset, so clicking the row two
        // below the selection moves two items.
        if (hit.part == PreviousButton || hit.part == NextButton || (hit.part == Row && hit.offset != 0)) {
            stepBy(hit.offset);
            event->accept();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void PickerWheelColumn::enterEvent(QEnterEvent* event) {
    setColumnHovered(true);
    QWidget::enterEvent(event);
}

void PickerWheelColumn::leaveEvent(QEvent* event) {
    setColumnHovered(false);
    m_hoverPart = None;
    m_hoverRowOffset = 0;
    publishStyleProperties();
    update();
    QWidget::leaveEvent(event);
}

void PickerWheelColumn::wheelEvent(QWheelEvent* event) {
    // Pixel deltas from touchpads are preferred when present; otherwise angleDelta is used. The
    // event is accepted even for a zero vertical delta so it does not reach the parent.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    const int y = delta.y();
    event->accept();
    if (y == 0) return;
    // Scrolling up (positive y) moves toward the top, which is a negative step.
    const int direction = y > 0 ? -1 : 1;
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    // A zero timestamp means no burst is in progress; a gap longer than kWheelGestureGapMs or a
    // reversal of direction also discards the partial accumulation before this delta is counted.
    if (m_lastWheelTime == 0 || now - m_lastWheelTime > kWheelGestureGapMs ||
        (m_wheelDirection != 0 && m_wheelDirection != direction)) {
        m_wheelAccumulator = 0.0;
        m_wheelDirection = 0;
        m_lastWheelTime = 0;
    }
    m_lastWheelTime = now;
    m_wheelDirection = direction;
    // Example: touchpad deltas of 40, 40 and 40 within the gap reach 120 on the third event and
    // produce one step; a single delta of 360 also produces one step, as the accumulator is reset
    // instead of reduced.
    m_wheelAccumulator += std::abs(double(y));
    if (m_wheelAccumulator >= kWheelNotch) {
        // One step per burst: a single large delta is still one step.
        m_wheelAccumulator = 0.0;
        stepBy(direction);
    }
}

void PickerWheelColumn::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            cancelSelection();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            acceptSelection();
            break;
        case Qt::Key_Up:
            stepBy(-1);
            break;
        case Qt::Key_Down:
            stepBy(1);
            break;
        case Qt::Key_PageUp:
            stepBy(-5);
            break;
        case Qt::Key_PageDown:
            stepBy(5);
            break;
        // Keys not handled here go to QWidget and return early, so only the handled keys are
        // accepted.
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void PickerWheelColumn::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The style properties are republished only for columns that opt in through
    // refreshesOnFocusChange; every column repaints either way.
    if (refreshesOnFocusChange()) publishStyleProperties();
    update();
}

void PickerWheelColumn::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (refreshesOnFocusChange()) publishStyleProperties();
    update();
}

void PickerWheelColumn::paintStrip(QPainter& painter, const QRect& rect, const QString& glyph, bool enabled,
                                   bool hovered) const {
    const ThemeColors& colors = themeColors();
    painter.save();
    painter.setOpacity(m_navButtonOpacity);
    // The hover background is drawn only for a strip that can step, inset 5 px horizontally and 2
    // px vertically; the glyph colour falls to textDisabled when canStep is false.
    if (hovered && enabled) {
        const double radius = radiusTokens().control;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.subtleSecondary);
        painter.drawRoundedRect(QRectF(rect.adjusted(5, 2, -5, -2)), radius, radius);
    }
    painter.setPen(hovered && enabled ? colors.textPrimary : enabled ? colors.textSecondary : colors.textDisabled);
    drawIconGlyph(&painter, QRectF(rect), glyph, 12, Qt::AlignCenter);
    painter.restore();
}

void PickerWheelColumn::paintEvent(QPaintEvent*) {
    const ThemeColors& colors = themeColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colors.bgLayer);
    // Below this opacity the strips are skipped entirely rather than drawn almost transparent.
    if (m_navButtonOpacity > 0.01) {
        paintStrip(painter, QRect(0, 0, width(), kNavStripHeight), QString(QChar(kPreviousGlyph)), canStep(-1),
                   m_hoverPart == PreviousButton);
        paintStrip(painter, QRect(0, height() - kNavStripHeight, width(), kNavStripHeight), QString(QChar(kNextGlyph)),
                   canStep(1), m_hoverPart == NextButton);
    }
    painter.setFont(font());
    const Qt::Alignment alignment = textAlignment();
    const bool roundLeft = isFirstVisibleColumn();
    const bool roundRight = isLastVisibleColumn();
    const double radius = radiusTokens().control;
    const int rh = rowHeight();
    const QFontMetrics metrics(font());
    for (int r = 0; r < kRowCount; ++r) {
        const int offset = r - 3;
        const QRect row(0, kNavStripHeight + r * rh, width(), rh);
        QRect box;
        QColor textColor;
        // Unselected rows get an inset box and a hover fill only when the item is selectable and
        // the theme colour is not fully transparent.
        if (offset != 0) {
            box = row.adjusted(4, 2, -4, -2);
            const bool hovered = m_hoverPart == Row && m_hoverRowOffset == offset && isItemSelectable(offset);
            if (hovered && colors.subtleSecondary.alpha() > 0) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(colors.subtleSecondary);
                painter.drawRoundedRect(QRectF(box), radius, radius);
            }
            textColor = isItemEnabled(offset) ? colors.textPrimary : colors.textDisabled;
        } else {
            // The selected band reaches the column edges except on the first and last visible
            // columns, so bands in neighbouring columns line up edge to edge with rounded ends
            // only at the outside.
            box = row.adjusted(roundLeft ? 4 : 0, 0, roundRight ? -4 : 0, 0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.accentDefault);
            painter.drawPath(selectedBandPath(QRectF(box), roundLeft ? radius : 0, roundRight ? radius : 0));
            textColor = colors.textOnAccent;
        }
        // The 16 px taken off the box width equals the 8 px text padding on each side used by
        // drawText, and the width never goes below 0 for very narrow columns.
        const QString text = metrics.elidedText(itemText(offset), Qt::ElideRight, std::max(0, box.width() - 16));
        painter.setPen(textColor);
        painter.drawText(box.adjusted(8, 0, -8, 0), int(alignment | Qt::AlignVCenter), text);
    }
}

}  // namespace fluent::date_time::detail
