/*
 * Thin wrappers over the system clocks: a millisecond tick count, the performance counter and its
 * frequency, and the precise system time as a FILETIME count.
 */
#include "platform/clock.h"

#include "platform/win32/win32_util.h"

namespace platform {

uint64_t tickCountMs() noexcept {
    return ::GetTickCount64();
}

int64_t performanceCounter() noexcept {
    LARGE_INTEGER value;
    ::QueryPerformanceCounter(&value);
    return value.QuadPart;
}

int64_t performanceFrequency() noexcept {
    LARGE_INTEGER value;
    ::QueryPerformanceFrequency(&value);
    return value.QuadPart;
}

uint64_t fileTimeNow() noexcept {
    FILETIME ft;
    ::GetSystemTimePreciseAsFileTime(&ft);
    return win32::fileTimeValue(ft);
}

// FILETIME counts 100-nanosecond units, so subtracting kFileTimeUnixEpoch and dividing by 10000
// gives milliseconds since the Unix epoch.
int64_t wallClockMs() noexcept {
    return static_cast<int64_t>((fileTimeNow() - kFileTimeUnixEpoch) / 10000);
}

}  // namespace platform
