/*
 * Implements the horizontal progress bar. Its range and value setters reject or replace non-finite
 * input, clamp, and signal only on changes of at least 0.001. contentRect centres a band no wider
 * than barWidth. segmentRect turns that band into the filled part, sized by the value when
 * determinate or placed by the phase that the base class's tick advances when indeterminate.
 * paintEvent and filledRectForTesting both go through segmentRect, so tests see the same rectangle
 * paint uses.
 */
#include "kit/status_info/progress_bar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/accessibility/accessible_events.h"
#include "kit/core/theme_tokens.h"
#include "kit/status_info/progress_animation.h"

namespace fluent::status_info {

namespace {

// Differences below this count as no change; for example, setValue(50.0004) while at 50 emits
// nothing.
constexpr double kChangeEpsilon = 0.001;
constexpr int kBandHeight = 32;

bool moved(double before, double after) {
    // The negated less-than makes a NaN difference count as moved.
    return !(std::abs(before - after) < kChangeEpsilon);
}

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : ProgressIndicator(parent, false) {
    refreshColors();
    // Reads the period up front so advancePhase never divides by the base class's placeholder
    // before the timer has been synced.
    m_cyclePeriodMs = detail::progressCyclePeriod(motionTokens());
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::setMinimum(double minimum) {
    applyRange(minimum, m_maximum);
}

void ProgressBar::setMaximum(double maximum) {
    applyRange(m_minimum, maximum);
}

void ProgressBar::applyRange(double lo, double hi) {
    // A non-finite bound rejects the whole call, leaving range and value as they were.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    if (lo >= hi) {
        // An empty or inverted range becomes one unit wide from lo; for example, setMinimum(150)
        // with maximum 100 gives 150..151.
        hi = lo + 1.0;
        // Near the ends of double precision lo + 1 rounds back to lo or overflows.
        if (!std::isfinite(hi) || lo >= hi) lo = hi - 1.0;
    }
    const double oldMin = m_minimum, oldMax = m_maximum, oldValue = m_value;
    m_minimum = lo;
    m_maximum = hi;
    // The value is pulled into the new range. In the example above it becomes 150, and
    // valueChanged fires.
    m_value = std::isfinite(m_value) ? std::clamp(m_value, lo, hi) : lo;
    const bool minChanged = moved(oldMin, m_minimum);
    const bool maxChanged = moved(oldMax, m_maximum);
    const bool valueMoved = moved(oldValue, m_value);
    if (!minChanged && !maxChanged && !valueMoved) return;
    update();
    // Accessibility is told once, then one signal per changed property. The signals come after all
    // three fields are set, so handlers read a consistent range and value.
    accessibility::detail::notifyValueChanged(this, QVariant(m_value));
    if (minChanged) emit minimumChanged(m_minimum);
    if (maxChanged) emit maximumChanged(m_maximum);
    if (valueMoved) emit valueChanged(m_value);
}

void ProgressBar::setValue(double value) {
    // NaN or infinity falls to the minimum rather than being rejected.
    const double v = std::isfinite(value) ? std::clamp(value, m_minimum, m_maximum) : m_minimum;
    if (!moved(m_value, v)) return;
    m_value = v;
    update();
    accessibility::detail::notifyValueChanged(this, QVariant(v));
    emit valueChanged(v);
}

void ProgressBar::setShowPaused(bool paused) {
    if (m_showPaused == paused) return;
    m_showPaused = paused;
    busyStateChanged();
    emit showPausedChanged(paused);
}

void ProgressBar::setShowError(bool error) {
    if (m_showError == error) return;
    m_showError = error;
    busyStateChanged();
    emit showErrorChanged(error);
}

void ProgressBar::setBarWidth(int width) {
    // Widths below 1 are ignored.
    if (width < 1 || width == m_barWidth) return;
    m_barWidth = width;
    updateGeometry();
    update();
    emit barWidthChanged(width);
}

void ProgressBar::setTrackThickness(double thickness) {
    // The !(> 0) form also rejects NaN, which fails every comparison.
    if (!(thickness > 0.0) || !std::isfinite(thickness) || !moved(m_trackThickness, thickness)) return;
    m_trackThickness = thickness;
    update();
    emit trackThicknessChanged(thickness);
}

void ProgressBar::setRailVisible(bool visible) {
    if (m_railVisible == visible) return;
    m_railVisible = visible;
    update();
    emit railVisibleChanged(visible);
}

QString ProgressBar::valueText() const {
    // The value is finite and within the range; clamp to int so huge ranges cannot overflow.
    const double rounded = m_value >= 0.0 ? m_value + 0.5 : m_value - 0.5;
    // Clamps before the cast because converting an out-of-range double to int is undefined.
    const double limited = std::clamp(std::trunc(rounded), double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max()));
    return QString::number(static_cast<int>(limited));
}

QSize ProgressBar::sizeHint() const {
    return {m_barWidth, kBandHeight};
}

QSize ProgressBar::minimumSizeHint() const {
    return {16, kBandHeight};
}

void ProgressBar::refreshColors() {
    refreshStateColors();
    const ThemeColors& colors = themeColors();
    // The rail keeps an alpha of at least 138 on dark themes and 112 on light ones, so it stays
    // visible.
    m_railColor = detail::withMinimumAlpha(colors.strokeStrong, isDarkTheme() ? 138 : 112);
}

void ProgressBar::onThemeChanged() {
    refreshColors();
    // The theme can change the motion tokens, so the period is re-read here; the timer itself is
    // not restarted.
    m_cyclePeriodMs = detail::progressCyclePeriod(motionTokens());
    update();
}

bool ProgressBar::shouldRunAnimation() const {
    // The bar has no animation switch of its own, so only the process-wide policy, state and
    // visibility decide.
    return detail::continuousMotionAllowed(true) && m_isIndeterminate && !m_showPaused && !m_showError && isEnabled() &&
           isVisible();
}

void ProgressBar::advancePhase() {
    // The phase runs in [0, 1). With a 1000 ms period each 16 ms tick adds 0.016, so one pass
    // takes about 63 ticks.
    m_indeterminatePhase =
        std::fmod(m_indeterminatePhase + double(detail::kProgressTickMs) / std::max(1, m_cyclePeriodMs), 1.0);
}

QRectF ProgressBar::contentRect() const {
    const double w = std::max(width(), 0);
    const double drawn = std::min(w, double(m_barWidth));
    // The band is at least 32 px tall, or the thickness if that is larger, and is centred
    // vertically; its top goes negative when the widget is shorter.
    const double band = std::max(double(kBandHeight), m_trackThickness);
    return QRectF((w - drawn) / 2.0, (height() - band) / 2.0, drawn, band);
}

QRectF ProgressBar::segmentRect(const QRectF& r, double t) const {
    const double cy = r.center().y();
    const QRectF track(r.left(), cy - t / 2.0, r.width(), t);
    if (m_isIndeterminate) {
        // The indeterminate segment is 44% of the width but never shorter than the thickness, so
        // its round caps fit.
        const double s = std::max(0.44 * r.width(), t);
        const bool still = m_showPaused || m_showError || !isEnabled();
        const double left =
            still ? r.left() + (r.width() - s) / 2.0 : r.left() - s + (r.width() + s) * m_indeterminatePhase;
        return QRectF(left, track.top(), s, track.height());
    }
    const double span = m_maximum - m_minimum;
    // The fill is the value's fraction of the range. For example, 0..200 at 50 gives 0.25 of the
    // width, but never less than the thickness, so a tiny value still shows a round dot.
    double f = (span > 0.0 && std::isfinite(span)) ? (m_value - m_minimum) / span : 0.0;
    f = std::clamp(std::isfinite(f) ? f : 0.0, 0.0, 1.0);
    // A zero fraction yields an empty rect, which paint treats as nothing to fill.
    if (!(f > 0.0)) return {};
    return QRectF(track.left(), track.top(), std::min(r.width(), std::max(r.width() * f, t)), track.height());
}

QRectF ProgressBar::filledRectForTesting() const {
    const QRectF r = contentRect();
    if (!r.isValid() || r.isEmpty()) return {};
    // Because the band is at least as tall as the thickness, t is normally the thickness itself;
    // the clamp only matters if the height is smaller.
    const double t = std::min(std::max(r.height(), 1.0), m_trackThickness);
    const QRectF track(r.left(), r.center().y() - t / 2.0, r.width(), t);
    // Paint clips the sliding segment to the track.
    return segmentRect(r, t).intersected(track.adjusted(0, -1, 0, 1));
}

void ProgressBar::paintEvent(QPaintEvent*) {
    const QRectF r = contentRect();
    if (!r.isValid() || r.isEmpty()) return;
    const double t = std::min(std::max(r.height(), 1.0), m_trackThickness);
    const double cy = r.center().y();
    const double radius = t / 2.0;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_railVisible) {
        painter.setBrush(m_railColor);
        // The rail is a 1 px line through the centre, drawn under the fill.
        painter.drawRoundedRect(QRectF(r.left(), cy - 0.5, r.width(), 1.0), 0.5, 0.5);
    }
    painter.setBrush(stateColor(m_showPaused, m_showError));

    const QRectF track(r.left(), cy - t / 2.0, r.width(), t);
    const QRectF fill = segmentRect(r, t);
    if (fill.isEmpty()) return;
    if (m_isIndeterminate) {
        painter.save();
        // The clip cuts the sliding segment off at both track ends and is 1 px taller on each
        // side, so antialiased edges are not shaved.
        painter.setClipRect(track.adjusted(0, -1, 0, 1));
        painter.drawRoundedRect(fill, radius, radius);
        painter.restore();
        return;
    }
    painter.drawRoundedRect(fill, radius, radius);
}

}  // namespace fluent::status_info
