#include "kit/status_info/progress_animation.h"

#include <algorithm>

#include "kit/core/motion_policy.h"
#include "kit/core/theme_tokens.h"

namespace fluent::status_info::detail {

int progressCyclePeriod(const MotionTokens& tokens) {
    return std::max(1, 4 * tokens.normalDuration);
}

bool continuousMotionAllowed(bool enabled) {
    return MotionPolicy::instance()->shouldAnimate(enabled, MotionPolicy::Kind::Continuous);
}

QColor withMinimumAlpha(QColor color, int alpha) {
    if (color.alpha() < alpha) color.setAlpha(alpha);
    return color;
}

}  // namespace fluent::status_info::detail
