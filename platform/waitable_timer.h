#pragma once

// A timer for short waits that must end close to their due time, such as the
// frame path's waits for a GPU copy and for its next frame step. A plain
// sleep on Windows lasts until the next system tick (15.6 ms by default); a
// high-resolution waitable timer (CreateWaitableTimerExW with
// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION) does not. Where the system refuses
// that kind, an ordinary waitable timer is made instead.
//
// The timer resets itself when a wait on it is satisfied (a synchronization
// timer). On Linux the due time is a point on the monotonic clock fixed when
// the timer is set, and a wait sleeps until that point (clock_nanosleep with
// TIMER_ABSTIME), so an interrupted or late-started wait never stretches it.
//
// Test switch VANTREL_TEST_TIMER: "no-high-resolution" makes the
// high-resolution kind refused, "none" makes every creation fail.

#include <chrono>
#include <cstdint>

#include "platform/common/backend_impl.h"
#include "platform/kernel_objects.h"

namespace platform {

class WaitableTimer {
public:
    WaitableTimer() noexcept = default;
    WaitableTimer(WaitableTimer&&) noexcept = default;
    WaitableTimer& operator=(WaitableTimer&&) noexcept = default;
    ~WaitableTimer() = default;

    // Unnamed, with SYNCHRONIZE and TIMER_MODIFY_STATE access. High resolution
    // when the system offers it, else an ordinary timer; invalid when neither
    // can be made. Never throws.
    static WaitableTimer create() noexcept;

    bool valid() const noexcept { return m_impl != nullptr; }
    explicit operator bool() const noexcept { return valid(); }
    void close() noexcept { m_impl.reset(); }
    bool highResolution() const noexcept;

    // SetWaitableTimer with a relative due time (negative counts as 0) and no
    // period; replaces an earlier due time. False when it fails or the timer
    // is invalid.
    bool setRelative(std::chrono::microseconds due) noexcept;
    // Signaled once the due time has come (and resets the timer), Timeout when
    // `timeoutMs` passes first or the timer was never set, Failed for an
    // invalid timer.
    WaitStatus wait(uint32_t timeoutMs) noexcept;

    // Waits made on this timer while it was valid: lets a test see that a
    // caller slept on the timer rather than in a plain sleep.
    uint64_t waitsForTesting() const noexcept { return m_waits; }

    struct Impl;
    friend void deleteBackendImpl(Impl* impl) noexcept;

private:
    BackendImplPtr<Impl> m_impl;
    uint64_t m_waits = 0;
};

}  // namespace platform
