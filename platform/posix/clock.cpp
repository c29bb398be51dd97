/*
 * Implements the clock functions on clock_gettime: monotonic time for tick counts and the
 * nanosecond performance counter, and real time for wall-clock and FILETIME values. A failed call
 * leaves the zeroed timespec.
 */
#include "platform/clock.h"

#include <time.h>

namespace platform {
namespace {

timespec now(clockid_t clock) noexcept {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return ts;
}

}  // namespace

uint64_t tickCountMs() noexcept {
    const timespec ts = now(CLOCK_MONOTONIC);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

int64_t performanceCounter() noexcept {
    const timespec ts = now(CLOCK_MONOTONIC);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t performanceFrequency() noexcept {
    return 1000000000;
}

int64_t wallClockMs() noexcept {
    const timespec ts = now(CLOCK_REALTIME);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint64_t fileTimeNow() noexcept {
    const timespec ts = now(CLOCK_REALTIME);
    // FILETIME counts 100 ns units, so tv_sec 1 and tv_nsec 500 give kFileTimeUnixEpoch +
    // 10000005.
    return kFileTimeUnixEpoch + static_cast<uint64_t>(ts.tv_sec) * 10000000u + static_cast<uint64_t>(ts.tv_nsec) / 100u;
}

}  // namespace platform
