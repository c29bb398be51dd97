#pragma once

// The calendar's wheel gate: one page per notch of a classic wheel, one page
// per burst or gesture of a high-resolution device, and nothing while a page
// or level animation runs. Pure state, fed one event at a time.

#include <QtGlobal>

namespace fluent::date_time::detail {

enum class WheelSource { None = 0, Gesture = 1, Pixels = 2, Angle = 3 };

struct CalendarWheelState {
    double accumulator = 0.0;
    int direction = 0;  // -1, +1, 0 none
    WheelSource source = WheelSource::None;
    bool latched = false;
    qint64 lastMs = 0;  // 0: none

    void reset() { *this = CalendarWheelState(); }
};

struct CalendarWheelEvent {
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
    bool hasPixelDelta = false;
    double pixelDy = 0.0;
    double angleDy = 0.0;
};

struct CalendarWheelStep {
    int direction = 0;  // 0: no page step
    WheelSource source = WheelSource::None;
};

// Feeds one event (already known to lie over the content area). A returned
// direction asks for one page step; after the step the caller calls
// latchAfterStep, because a page change resets the state.
CalendarWheelStep feedCalendarWheel(CalendarWheelState& state, const CalendarWheelEvent& event, qint64 nowMs,
                                    bool transitionRunning);
void latchAfterStep(CalendarWheelState& state, const CalendarWheelStep& step, qint64 nowMs);

}  // namespace fluent::date_time::detail
