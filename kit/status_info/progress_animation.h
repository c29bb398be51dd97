#pragma once

// Small pieces the continuously animated status widgets (progress bar and
// ring, shimmer) share.

#include <QAccessible>
#include <QColor>

class QBasicTimer;
class QObject;

namespace fluent {
struct MotionTokens;
}

namespace fluent::status_info::detail {

// Tick of the indeterminate animations.
constexpr int kProgressTickMs = 16;

// One pass of an indeterminate animation: four normal durations, never below 1 ms.
int progressCyclePeriod(const MotionTokens& tokens);

// Continuous motion allowed by the process-wide policy for this flag.
bool continuousMotionAllowed(bool enabled);

// Starts the 16 ms tick when it should run and is stopped, stops it when it should not.
// Returns whether it was started now.
bool syncContinuousTimer(QBasicTimer& timer, bool shouldRun, QObject* owner);

// Starts the tick when it should run and is stopped (re-reading the cycle
// period first), stops it when it should not run.
void syncProgressTimer(QBasicTimer& timer, bool shouldRun, QObject* owner, int& cyclePeriodMs,
                       const MotionTokens& tokens);

// A state change naming exactly the given flags.
void notifyProgressStates(QObject* widget, bool disabled, bool busy, bool animated);

// The colour with its alpha raised to at least `alpha`.
QColor withMinimumAlpha(QColor color, int alpha);

}  // namespace fluent::status_info::detail
