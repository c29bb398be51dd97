/*
 * Implements the circular indicator. It has an int range and value whose fix for an inverted range
 * avoids overflow. Properties that affect the tick re-sync it and notify accessibility.
 * arcGeometry turns the state into a square, a pen width and a start and span in sixteenths of a
 * degree for QPainter::drawArc. Indeterminate rings spin a fixed clockwise 105° arc moved by the
 * ticked phase, and determinate rings sweep clockwise from 12 o'clock by the value. paintEvent
 * draws the optional full track, then the arc in the state colour.
 */
#include "kit/status_info/progress_ring.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/accessibility/accessible_events.h"
#include "kit/core/theme_tokens.h"
#include "kit/status_info/progress_animation.h"

namespace fluent::status_info {

namespace {

constexpr double kChangeEpsilon = 0.001;
// Negative so the arc runs clockwise from its start.
constexpr int kIndeterminateSpan = -105 * 16;

// Angles in sixteenths of a degree, clamped before the conversion to int.
int toSixteenths(double degrees) {
    // Truncation goes toward zero. Clamping to ±5760 before the cast avoids undefined conversion,
    // and NaN or infinity gives 0.
    const double sixteenths = std::trunc(degrees * 16.0);
    if (!std::isfinite(sixteenths)) return 0;
    return static_cast<int>(std::clamp(sixteenths, -360.0 * 16.0, 360.0 * 16.0));
}

}  // namespace

ProgressRing::ProgressRing(QWidget* parent) : ProgressIndicator(parent, true) {
    refreshColors();
}

ProgressRing::~ProgressRing() = default;

void ProgressRing::setIsActive(bool active) {
    if (m_isActive == active) return;
    m_isActive = active;
    busyStateChanged();
    emit isActiveChanged(active);
}

void ProgressRing::setAnimationEnabled(bool enabled) {
    if (m_animationEnabled == enabled) return;
    m_animationEnabled = enabled;
    // A reset phase puts the next spin's start back at 12 o'clock.
    if (!enabled) m_indeterminatePhase = 0.0;
    updateAnimationTimer();
    update();
    detail::notifyProgressStates(this, false, false, true);
    emit animationEnabledChanged(enabled);
}

void ProgressRing::setMinimum(int minimum) {
    applyRange(minimum, m_maximum);
}

void ProgressRing::setMaximum(int maximum) {
    applyRange(m_minimum, maximum);
}

void ProgressRing::applyRange(int lo, int hi) {
    if (lo >= hi) {
        // lo + 1 would overflow at INT_MAX, so the range is built below hi instead. Otherwise it
        // starts at lo: setMinimum(150) with maximum 100 gives 150..151.
        if (lo == std::numeric_limits<int>::max())
            lo = hi - 1;
        else
            hi = lo + 1;
    }
    const int oldMin = m_minimum, oldMax = m_maximum, oldValue = m_value;
    m_minimum = lo;
    m_maximum = hi;
    m_value = std::clamp(m_value, lo, hi);
    if (oldMin == m_minimum && oldMax == m_maximum && oldValue == m_value) return;
    update();
    accessibility::detail::notifyValueChanged(this, QVariant(m_value));
    if (oldMin != m_minimum) emit minimumChanged(m_minimum);
    if (oldMax != m_maximum) emit maximumChanged(m_maximum);
    if (oldValue != m_value) emit valueChanged(m_value);
}

void ProgressRing::setValue(int value) {
    const int v = std::clamp(value, m_minimum, m_maximum);
    if (v == m_value) return;
    m_value = v;
    update();
    accessibility::detail::notifyValueChanged(this, QVariant(v));
    emit valueChanged(v);
}

void ProgressRing::setRingSize(ProgressRingSize size) {
    if (m_ringSize == size) return;
    m_ringSize = size;
    updateGeometry();
    update();
    emit ringSizeChanged(size);
}

void ProgressRing::setStrokeWidth(double width) {
    // The !(> 0) form also rejects NaN; changes below 0.001 are ignored.
    if (!(width > 0.0) || !std::isfinite(width) || std::abs(m_strokeWidth - width) < kChangeEpsilon) return;
    m_strokeWidth = width;
    update();
    emit strokeWidthChanged(width);
}

void ProgressRing::setStatus(ProgressRingStatus status) {
    if (m_status == status) return;
    m_status = status;
    busyStateChanged();
    emit statusChanged(status);
}

void ProgressRing::setBackgroundVisible(bool visible) {
    if (m_backgroundVisible == visible) return;
    m_backgroundVisible = visible;
    update();
    emit backgroundVisibleChanged(visible);
}

QSize ProgressRing::sizeHint() const {
    switch (m_ringSize) {
        case ProgressRingSize::Small:
            return {16, 16};
        case ProgressRingSize::Large:
            return {64, 64};
        // Medium and any unlisted value use 32 × 32.
        default:
            return {32, 32};
    }
}

QSize ProgressRing::minimumSizeHint() const {
    // Minimum equals the hint, so the ring never shrinks below its size class.
    return sizeHint();
}

void ProgressRing::refreshColors() {
    refreshStateColors();
    const ThemeColors& colors = themeColors();
    // The track keeps an alpha of at least 64.
    m_trackColor = detail::withMinimumAlpha(isDarkTheme() ? colors.strokeSurface : colors.strokeSecondary, 64);
}

void ProgressRing::onThemeChanged() {
    refreshColors();
    update();
}

bool ProgressRing::shouldRunAnimation() const {
    // The ring's own animationEnabled flag goes to the motion policy, and the ring must also be
    // active and Running.
    return m_isActive && detail::continuousMotionAllowed(m_animationEnabled) && m_isIndeterminate &&
           m_status == ProgressRingStatus::Running && isEnabled() && isVisible();
}

void ProgressRing::advancePhase() {
    // The phase is in degrees: each tick adds 5760 / period, that is 360 × 16 ms per period. A
    // 1000 ms period gives 5.76° per tick and one turn per period; syncProgressTimer sets the
    // period before the first tick.
    m_indeterminatePhase = std::fmod(m_indeterminatePhase + 5760.0 / std::max(1, m_cyclePeriodMs), 360.0);
}

ProgressRing::ArcGeometry ProgressRing::arcGeometry() const {
    ArcGeometry arc;
    const int side = std::min(width(), height());
    if (side <= 0) return arc;
    // The pen is at most side − 1 and at least 1, so the inset square keeps a positive size. For
    // example, side 16 with stroke 3 gives a 13 px square.
    arc.pen = std::min(std::max(double(side - 1), 1.0), m_strokeWidth);
    const QRectF outer((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const double half = arc.pen / 2.0;
    const QRectF square = outer.adjusted(half, half, -half, -half);
    if (!square.isValid() || square.isEmpty()) return arc;
    arc.square = square;
    // An inactive ring keeps a valid square so the background track can still be drawn, but its
    // span stays 0.
    if (!m_isActive) return arc;
    if (m_isIndeterminate) {
        // The start moves clockwise as the phase grows; phase 90 moves it from 12 o'clock to 3
        // o'clock.
        arc.start = toSixteenths(90.0 - m_indeterminatePhase);
        arc.span = kIndeterminateSpan;
        return arc;
    }
    arc.start = 90 * 16;
    // In double: maximum - minimum overflows int for ranges wider than half of it.
    const double range = double(m_maximum) - double(m_minimum);
    if (range < 1.0) return arc;
    // For example, range 0..100 at value 25 gives −90°, which is −1440 sixteenths, a quarter turn
    // clockwise.
    arc.span = toSixteenths((double(m_value) - double(m_minimum)) / range * -360.0);
    return arc;
}

void ProgressRing::paintEvent(QPaintEvent*) {
    const ArcGeometry arc = arcGeometry();
    if (arc.square.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPen pen(m_trackColor, arc.pen);
    pen.setCapStyle(Qt::RoundCap);
    if (m_backgroundVisible) {
        painter.setPen(pen);
        painter.drawArc(arc.square, 0, 360 * 16);
    }
    // An inactive ring, or a determinate value at the minimum, shows only the track.
    if (!m_isActive || arc.span == 0) return;
    pen.setColor(stateColor(m_status == ProgressRingStatus::Paused, m_status == ProgressRingStatus::Error));
    painter.setPen(pen);
    painter.drawArc(arc.square, arc.start, arc.span);
}

}  // namespace fluent::status_info
