/*
 * Turns wheel and touchpad events into at most one page step per burst. Deltas accumulate until
 * they reach a 120-unit notch, and the caller, after acting on a returned step, calls
 * latchAfterStep so the rest of that burst is swallowed. Gesture begin and end phases reset the
 * state, momentum is ignored, and any event during a running transition latches and is discarded.
 */
#include "kit/date_time/calendar_wheel.h"

#include <cmath>

namespace fluent::date_time::detail {

namespace {

// One standard wheel notch in angle units; it is also the pixel threshold.
constexpr double kNotch = 120.0;
constexpr qint64 kPixelBurstMs = 220;
constexpr qint64 kAngleBurstMs = 120;
constexpr qint64 kStaleMs = 120;

}  // namespace

CalendarWheelStep feedCalendarWheel(CalendarWheelState& state, const CalendarWheelEvent& event, qint64 nowMs,
                                    bool transitionRunning) {
    WheelSource source = WheelSource::None;
    qint64 burstWindow = 0;
    switch (event.phase) {
        case Qt::ScrollBegin:
            state.reset();
            state.source = WheelSource::Gesture;
            return {};
        case Qt::ScrollMomentum:
            return {};
        case Qt::ScrollEnd:
            state.reset();
            return {};
        case Qt::ScrollUpdate:
            source = WheelSource::Gesture;
            break;
        case Qt::NoScrollPhase:
            source = event.hasPixelDelta ? WheelSource::Pixels : WheelSource::Angle;
            burstWindow = event.hasPixelDelta ? kPixelBurstMs : kAngleBurstMs;
            break;
    }
    const double dy = event.hasPixelDelta ? event.pixelDy : event.angleDy;
    if (std::abs(dy) <= 1e-12) return {};

    // A positive delta, scrolling up, steps backward with direction -1.
    const int dir = dy > 0 ? -1 : +1;
    const qint64 elapsed = state.lastMs != 0 ? nowMs - state.lastMs : 0;
    const bool burstSource = source == WheelSource::Pixels || source == WheelSource::Angle;

    const bool latchedInTransition = transitionRunning && state.latched;
    const bool inBurst =
        burstSource && state.latched && state.source == source && state.direction == dir && elapsed <= burstWindow;
    const bool freshNotch =
        !transitionRunning && state.latched && source == WheelSource::Angle && std::abs(dy) >= kNotch;
    const bool sourceChanged = state.source != WheelSource::None && state.source != source;
    const bool stale = burstSource && state.lastMs != 0 && elapsed > kStaleMs;
    const bool reversed = state.direction != 0 && state.direction != dir;

    // The burst starts over on a fresh notch, on the first event, on a source change, after 120 ms
    // of silence outside a burst, or on an unlatched reversal.
    if (freshNotch || state.lastMs == 0 || (sourceChanged && !latchedInTransition) ||
        (stale && !latchedInTransition && !inBurst) || (reversed && !state.latched))
        state.reset();
    // A reversal during a transition that this burst already latched is ignored.
    if (latchedInTransition && reversed) return {};

    state.lastMs = nowMs;
    state.direction = dir;
    state.source = source;
    // Events during a transition latch the burst and clear any partial accumulation.
    if (transitionRunning) {
        state.latched = true;
        state.accumulator = 0.0;
        return {};
    }
    if (state.latched) return {};
    state.accumulator += std::abs(dy);
    // Pixel deltas of 50, 50 and 30 step on the third event, at 130; one 120-unit angle notch
    // steps at once.
    if (state.accumulator < kNotch) return {};
    return {dir, source};
}

void latchAfterStep(CalendarWheelState& state, const CalendarWheelStep& step, qint64 nowMs) {
    state.direction = step.direction;
    state.source = step.source;
    state.lastMs = nowMs;
    state.latched = true;
    state.accumulator = 0.0;
}

}  // namespace fluent::date_time::detail
