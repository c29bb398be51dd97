#pragma once

// Milliseconds on a steady clock for the kit's gesture and wheel timing, where
// only differences count. Widgets take it as their default clock so that tests
// can inject their own.

#include <QtGlobal>

namespace fluent {

qint64 monotonicMs();

}  // namespace fluent
