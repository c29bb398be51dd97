/*
 * A one-shot timer on the monotonic clock: setRelative stores an absolute deadline in Impl, and
 * wait sleeps until that deadline or its own timeout, whichever comes first, then reports whether
 * the deadline passed. Under the test switch value none, the timer has no Impl and every call
 * fails.
 */
#include "platform/waitable_timer.h"

#include <errno.h>
#include <time.h>

#include <optional>

#include "platform/environment.h"

namespace platform {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

int64_t monotonicNs() noexcept {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNanosecondsPerSecond + ts.tv_nsec;
}

// Sleeps until the monotonic clock reaches `at`; a signal does not shorten it.
void sleepUntil(int64_t at) noexcept {
    timespec ts{};
    ts.tv_sec = time_t(at / kNanosecondsPerSecond);
    ts.tv_nsec = long(at % kNanosecondsPerSecond);
    // Because the time is absolute, a retry after EINTR sleeps toward the same instant instead of
    // starting over.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace

struct WaitableTimer::Impl {
    std::optional<int64_t> dueNs;  // absolute, monotonic; none while not set
    bool highResolution = true;
};

void deleteBackendImpl(WaitableTimer::Impl* impl) noexcept {
    delete impl;
}

WaitableTimer WaitableTimer::create() noexcept {
    WaitableTimer timer;
    std::optional<std::string> mode;
    try {
        // A switch lookup that throws is ignored, which leaves mode unset and the timer normal.
        mode = testSwitch("VANTREL_TEST_TIMER");
    } catch (...) {
    }
    if (mode == "none") return timer;
    try {
        timer.m_impl = std::make_unique<Impl>();
    } catch (...) {
        return timer;
    }
    // Linux has one kind of timer, as exact as the high-resolution one; the
    // switch only changes what is reported.
    timer.m_impl->highResolution = mode != "no-high-resolution";
    return timer;
}

bool WaitableTimer::highResolution() const noexcept {
    return m_impl && m_impl->highResolution;
}

bool WaitableTimer::setRelative(std::chrono::microseconds due) noexcept {
    if (!m_impl) return false;
    // A zero or negative delay makes the timer due at once; 1500 microseconds puts the deadline
    // 1,500,000 ns ahead.
    m_impl->dueNs = monotonicNs() + (due.count() > 0 ? int64_t(due.count()) * 1000 : 0);
    return true;
}

WaitStatus WaitableTimer::wait(uint32_t timeoutMs) noexcept {
    if (!m_impl) return WaitStatus::Failed;
    ++m_waits;
    const auto& due = m_impl->dueNs;
    if (timeoutMs == kWaitInfinite) {
        if (!due) {
            // With no deadline set, an infinite wait never returns and sleeps an hour at a time.
            for (;;) sleepUntil(monotonicNs() + 3600 * kNanosecondsPerSecond);
        }
        sleepUntil(*due);
    } else {
        const int64_t limit = monotonicNs() + int64_t(timeoutMs) * 1000000;
        // A 250 ms timeout sets the limit 250,000,000 ns ahead; an earlier deadline ends the sleep
        // sooner.
        sleepUntil(due && *due < limit ? *due : limit);
    }
    if (due && monotonicNs() >= *due) {
        // Clearing the deadline makes the timer one-shot: a later wait does not signal again until
        // setRelative is called.
        m_impl->dueNs.reset();
        return WaitStatus::Signaled;
    }
    return WaitStatus::Timeout;
}

}  // namespace platform
