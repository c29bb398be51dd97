/*
 * Handles wheel scrolling with an elastic offset at the scroll ends. handleWheel sorts each event
 * into phased, pixel or notched input. Inside the range it passes the delta to the scrollBy hook;
 * at an end it either ignores the event so it can chain to the parent, or moves m_offset, which
 * the view reads for drawing. A single-shot settle timer calls settle(), which animates m_offset
 * back to zero; every animation step writes m_offset and calls refresh. Notch timing, notch
 * direction and kick state decide whether repeated notches trigger a fresh bounce.
 */
#include "kit/scrolling/overscroll_controller.h"

#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "kit/core/monotonic_clock.h"
#include "kit/core/motion_policy.h"

namespace fluent::scrolling {

namespace {

// Returns -1, 0 or 1; zero stays zero, so it never counts as either direction.
int signOf(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

}  // namespace

OverscrollController::OverscrollController(QWidget* viewport, double wheelStep, Callbacks callbacks, QObject* parent)
    : QObject(parent),
      m_viewport(viewport),
      m_wheelStep(wheelStep),
      m_callbacks(std::move(callbacks)),
      m_clock(&monotonicMs) {
    m_settleAnimation = new QVariantAnimation(this);
    m_settleAnimation->setDuration(kSettleDurationMs);
    m_settleAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame writes the offset and repaints.
    connect(m_settleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_offset = value.toDouble();
        doRefresh();
    });
    // Once the spring-back finishes, the gesture and kick state are cleared so the next notch
    // starts fresh.
    connect(m_settleAnimation, &QVariantAnimation::finished, this, [this] {
        clearGesture();
        clearKick();
    });
    m_settleTimer = new QTimer(this);
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(kKickSettleMs);
    // kickActive is cleared before settle() runs so that a later notch in the same direction can
    // kick again.
    connect(m_settleTimer, &QTimer::timeout, this, [this] {
        m_kickActive = false;
        settle();
    });
}

OverscrollController::~OverscrollController() = default;

void OverscrollController::setClock(Clock clock) {
    m_clock = clock ? std::move(clock) : Clock(&monotonicMs);
}

void OverscrollController::doRefresh() {
    if (m_callbacks.refresh) m_callbacks.refresh();
}

void OverscrollController::clearGesture() {
    m_hasLastNotch = false;
    m_lastNotchTime = 0;
    m_lastNotchDirection = 0;
}

void OverscrollController::clearKick() {
    m_kickDirection = 0;
    m_kickActive = false;
}

bool OverscrollController::settleRunning() const {
    return m_settleAnimation->state() == QAbstractAnimation::Running;
}

// Treats a bar whose minimum equals its maximum as no bar, so a view that cannot scroll ignores
// the wheel and lets it propagate.
QScrollBar* OverscrollController::bar() const {
    if (!m_callbacks.scrollBar) return nullptr;
    QScrollBar* b = m_callbacks.scrollBar();
    return (b && b->minimum() < b->maximum()) ? b : nullptr;
}

// With no offset there is nothing to animate and only the kick is cleared. Otherwise the animation
// is stopped first, so its start value is the current offset, and then runs to zero.
void OverscrollController::settle() {
    m_settleTimer->stop();
    if (none(m_offset)) {
        clearKick();
        return;
    }
    clearGesture();
    m_settleAnimation->stop();
    m_settleAnimation->setStartValue(m_offset);
    m_settleAnimation->setEndValue(0.0);
    startAnimation(m_settleAnimation, kSettleDurationMs, true, QAbstractAnimation::KeepWhenStopped);
}

void OverscrollController::reset() {
    m_settleTimer->stop();
    m_settleAnimation->stop();
    clearGesture();
    clearKick();
    // Refresh is skipped when the offset is already zero, so calling reset while at rest does not
    // repaint.
    if (!none(m_offset)) {
        m_offset = 0.0;
        doRefresh();
    }
}

void OverscrollController::setOverscrollEnabled(bool enabled) {
    if (enabled == m_overscrollEnabled) return;
    m_overscrollEnabled = enabled;
    // Turning overscroll off drops any band that is currently showing.
    if (!enabled) reset();
}

void OverscrollController::setScrollChainingEnabled(bool enabled) {
    if (enabled == m_scrollChainingEnabled) return;
    m_scrollChainingEnabled = enabled;
    // Turning chaining on drops the band because ends will then pass events on instead.
    if (enabled) reset();
}

bool OverscrollController::handleWheel(QWheelEvent* event) {
    const Qt::ScrollPhase phase = event->phase();
    const QPoint pixel = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool hasPixel = !pixel.isNull();
    enum class Kind { Phased, Pixel, Notched };
    const Kind kind = phase != Qt::NoScrollPhase ? Kind::Phased : (hasPixel ? Kind::Pixel : Kind::Notched);
    // Momentum counts as ending, so a flick that reaches the end springs back rather than keeping
    // on pulling.
    const bool ending = phase == Qt::ScrollEnd || phase == Qt::ScrollMomentum;

    const bool horizontal = m_callbacks.isHorizontal && m_callbacks.isHorizontal();
    // A horizontal view takes x only when x dominates; for example (30,-10) gives 30. A vertical
    // view always takes y.
    const auto component = [horizontal](const QPoint& p) {
        if (horizontal && std::abs(p.x()) > std::abs(p.y())) return p.x();
        return p.y();
    };
    const int angleComponent = component(angle);
    double d = 0.0;
    if (hasPixel)
        d = component(pixel);
    else if (angleComponent != 0)
        d = angleComponent / 120.0 * m_wheelStep;

    const auto accept = [event] {
        event->accept();
        return true;
    };
    const auto ignore = [event] {
        event->ignore();
        return false;
    };

    // A delta-free event, such as a bare end phase, springs back an active band; otherwise it goes
    // to the view's own wheel handling.
    if (angleComponent == 0 && !hasPixel) {
        if (!none(m_offset) && ending) {
            settle();
            return accept();
        }
        if (m_callbacks.baseWheelEvent) {
            m_callbacks.baseWheelEvent(event);
            return event->isAccepted();
        }
        return ignore();
    }

    if (kind == Kind::Notched) {
        const qint64 now = m_clock();
        const int dir = signOf(d);
        // A notch counts as stale after more than 120 ms since the previous one, and as reversed
        // when its direction flips. Either case drops the kick so the bounce can repeat.
        const bool stale = m_hasLastNotch && now - m_lastNotchTime > kNotchWindowMs;
        const bool reversed = dir != 0 && m_lastNotchDirection != 0 && dir != m_lastNotchDirection;
        if (!m_hasLastNotch || stale || reversed) {
            m_lastNotchDirection = 0;
            if (stale || reversed) clearKick();
        }
        m_hasLastNotch = true;
        m_lastNotchTime = now;
        if (dir != 0) m_lastNotchDirection = dir;

        if (!none(m_offset)) {
            // A notch in the same direction as the band is swallowed. One in the opposite
            // direction drops the band at once and then scrolls normally.
            if (signOf(m_offset) == signOf(d)) {
                doRefresh();  // swallowed while the band is out
                return accept();
            }
            if (settleRunning()) m_settleAnimation->stop();
            m_settleTimer->stop();
            m_offset = 0.0;
            clearKick();
            doRefresh();
        }

        QScrollBar* b = bar();
        if (!b) {
            doRefresh();
            return ignore();
        }
        // Positive d moves toward the minimum, so the view is at an end when it is at the minimum
        // with d > 0 or at the maximum with d < 0.
        const bool atEnd = (b->value() <= b->minimum() && d > 0) || (b->value() >= b->maximum() && d < 0);
        if (atEnd) {
            if (m_scrollChainingEnabled) {
                clearKick();
                doRefresh();
                return ignore();
            }
            // A burst of notches in one direction gives a single bounce. A new kick needs a
            // different direction, or no active kick and no running spring-back.
            if (m_overscrollEnabled && (dir != m_kickDirection || (!m_kickActive && !settleRunning()))) {
                // Half the delta, bounded to 12..48: d=48 gives 24, d=10 gives 12, and d=200 gives
                // 48, with the sign taken from dir.
                m_offset = dir * std::min(std::max(std::abs(d) * 0.5, 12.0), 48.0);
                m_kickDirection = static_cast<std::int8_t>(dir);
                m_kickActive = true;
                doRefresh();
                if (!m_settleTimer->isActive()) m_settleTimer->start(kKickSettleMs);
            }
            doRefresh();
            return accept();
        }
        // Only a scroll that actually moved the bar ends the notch gesture.
        if (m_callbacks.scrollBy && m_callbacks.scrollBy(d)) {
            clearGesture();
            clearKick();
        }
        doRefresh();
        return accept();
    }

    // Phased and pixel input.
    if (none(m_offset)) {
        QScrollBar* b = bar();
        if (!b) {
            doRefresh();
            return ignore();
        }
        const bool atEnd = (b->value() <= b->minimum() && d > 0) || (b->value() >= b->maximum() && d < 0);
        if (atEnd) {
            if (m_scrollChainingEnabled) {
                doRefresh();
                return ignore();
            }
            // An ending event, or a disabled overscroll, is accepted at the end without starting a
            // band.
            if (ending || !m_overscrollEnabled) return accept();
            m_offset = d * 0.5;  // the first pull is not limited
            m_settleTimer->start(kBandSettleMs);
            doRefresh();
            return accept();
        }
        if (m_callbacks.scrollBy) m_callbacks.scrollBy(d);
        event->accept();
        doRefresh();
        return true;
    }

    // Pixel events are swallowed while the band springs back. A phased event stops the spring-back
    // and resumes pulling from the current offset.
    if (settleRunning()) {
        if (kind == Kind::Pixel) return accept();
        m_settleAnimation->stop();
    }
    m_settleTimer->stop();
    if (ending) {
        settle();
        return accept();
    }
    const double m = m_offset;
    // Resistance is (1 - |m|/100)^2 with a floor of 0.05. At m=50 it is 0.25, so d=20 gives next =
    // 50 + 0.25*10 = 52.5. Near the cap the floor keeps the band moving slightly.
    const double resistance = std::max(0.05, std::pow(1.0 - std::min(std::abs(m) / kMaxBand, 1.0), 2.0));
    const double next = std::clamp(m + resistance * d * 0.5, -kMaxBand, kMaxBand);
    // Crossing zero snaps to rest instead of flipping the sign, so pushing back cannot start a
    // band at the opposite end.
    if ((m > 0 && next <= 0) || (m < 0 && next >= 0))
        m_offset = 0.0;
    else
        m_offset = next;
    // The timer restarts on each event, so the band springs back 120 ms after the last input.
    if (!none(m_offset)) m_settleTimer->start(kBandSettleMs);
    doRefresh();
    return accept();
}

}  // namespace fluent::scrolling
