/*
 * Serves milliseconds elapsed since the first call, read from one process-wide steady timer.
 */
#include "kit/core/monotonic_clock.h"

#include <QElapsedTimer>

namespace fluent {

qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

}  // namespace fluent
