/*
 * Holds the small helpers the animated progress widgets share. They derive the animation cycle
 * period from the motion tokens and ask the motion policy whether continuous motion may run. They
 * also start and stop the shared tick timer, send accessibility state-change events and raise a
 * colour's alpha to a floor.
 */
#include "kit/status_info/progress_animation.h"

#include <QBasicTimer>
#include <algorithm>

#include "kit/accessibility/accessible_events.h"
#include "kit/core/motion_policy.h"
#include "kit/core/theme_tokens.h"

namespace fluent::status_info::detail {

int progressCyclePeriod(const MotionTokens& tokens) {
    // For example, a normalDuration of 250 gives a cycle of 1000 ms. The floor of 1 keeps this
    // usable as a divisor when the duration is zero or negative.
    return std::max(1, 4 * tokens.normalDuration);
}

bool continuousMotionAllowed(bool enabled) {
    return MotionPolicy::instance()->shouldAnimate(enabled, MotionPolicy::Kind::Continuous);
}

bool syncContinuousTimer(QBasicTimer& timer, bool shouldRun, QObject* owner) {
    if (!shouldRun) {
        timer.stop();
        return false;
    }
    // A running timer is left untouched so its tick spacing is not reset; returning false tells
    // callers that nothing started.
    if (timer.isActive()) return false;
    timer.start(kProgressTickMs, Qt::CoarseTimer, owner);
    return true;
}

void syncProgressTimer(QBasicTimer& timer, bool shouldRun, QObject* owner, int& cyclePeriodMs,
                       const MotionTokens& tokens) {
    // The period is read before the first tick can run.
    const int period = progressCyclePeriod(tokens);
    // The period is adopted only when the timer starts now; an already running animation keeps the
    // period it started with.
    if (syncContinuousTimer(timer, shouldRun, owner)) cyclePeriodMs = period;
}

void notifyProgressStates(QObject* widget, bool disabled, bool busy, bool animated) {
    QAccessible::State changes;
    // Only flags set to true are named as changed; false flags leave those states out of the
    // event.
    changes.disabled = disabled;
    changes.busy = busy;
    changes.animated = animated;
    accessibility::detail::notifyStateChanged(widget, changes);
}

QColor withMinimumAlpha(QColor color, int alpha) {
    if (color.alpha() < alpha) color.setAlpha(alpha);
    return color;
}

}  // namespace fluent::status_info::detail
