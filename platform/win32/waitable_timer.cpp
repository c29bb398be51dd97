/*
 * Wraps a one-shot Win32 waitable timer that is armed with a relative delay and then waited on.
 * create tries a high-resolution timer first and falls back to a standard one. It leaves the timer
 * without an Impl when creation fails or the test switch asks for none, and every other method
 * then reports failure. create does not throw: failures of the switch lookup or of the allocation
 * are caught.
 */
#include "platform/waitable_timer.h"

#include <optional>
#include <string>

#include "platform/environment.h"
#include "platform/win32/win32_util.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// Supplies the flag when the SDK headers do not define it.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform {

struct WaitableTimer::Impl {
    win32::UniqueHandle handle;
    bool highResolution = false;
};

void deleteBackendImpl(WaitableTimer::Impl* impl) noexcept {
    delete impl;
}

WaitableTimer WaitableTimer::create() noexcept {
    WaitableTimer timer;
    std::optional<std::string> mode;
    try {
        // A lookup error leaves mode empty, and the normal path runs.
        mode = testSwitch("VANTREL_TEST_TIMER");
    } catch (...) {
    }
    if (mode == "none") return timer;
    // Only the rights needed to wait on the timer and to set it.
    constexpr DWORD access = SYNCHRONIZE | TIMER_MODIFY_STATE;
    bool highResolution = false;
    HANDLE h = nullptr;
    // Systems before Windows 10 1803 refuse the flag.
    if (mode != "no-high-resolution") {
        h = ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, access);
        // Records whether the high-resolution timer was created, so that a fallback reports false.
        highResolution = h != nullptr;
    }
    if (!h) h = ::CreateWaitableTimerExW(nullptr, nullptr, 0, access);
    if (!h) return timer;
    try {
        // On allocation failure the handle is closed here, because nothing owns it yet.
        timer.m_impl = std::make_unique<Impl>();
    } catch (...) {
        ::CloseHandle(h);
        return timer;
    }
    timer.m_impl->handle.reset(h);
    timer.m_impl->highResolution = highResolution;
    return timer;
}

bool WaitableTimer::highResolution() const noexcept {
    return m_impl && m_impl->highResolution;
}

bool WaitableTimer::setRelative(std::chrono::microseconds due) noexcept {
    if (!m_impl) return false;
    // Negative: relative, in 100 ns units. A due time of 0 would mean the
    // absolute time 0, which has passed, and signals at once as well.
    LARGE_INTEGER dueTime;
    // For example, 1500 µs gives -15000 units of 100 ns, and 0 or a negative value gives 0.
    dueTime.QuadPart = -(due.count() > 0 ? int64_t(due.count()) * 10 : 0);
    // A period of 0 makes the timer fire once; no completion routine is used.
    return ::SetWaitableTimer(m_impl->handle.get(), &dueTime, 0, nullptr, nullptr, FALSE) != FALSE;
}

WaitStatus WaitableTimer::wait(uint32_t timeoutMs) noexcept {
    if (!m_impl) return WaitStatus::Failed;
    // Counts every call that reaches the wait, whatever its result.
    ++m_waits;
    return win32::waitOn(m_impl->handle.get(), timeoutMs);
}

}  // namespace platform
