#pragma once

// Small pieces the progress bar and the progress ring share.

#include <QColor>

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

// The colour with its alpha raised to at least `alpha`.
QColor withMinimumAlpha(QColor color, int alpha);

}  // namespace fluent::status_info::detail
