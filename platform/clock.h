#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, never going backwards (GetTickCount64).
uint64_t tickCountMs() noexcept;
// High-resolution monotonic counter and its ticks per second (QueryPerformanceCounter).
int64_t performanceCounter() noexcept;
int64_t performanceFrequency() noexcept;
// Wall clock, milliseconds since 1970-01-01 UTC.
int64_t wallClockMs() noexcept;
// Wall clock as a FILETIME number: 100 ns units since 1601-01-01 UTC.
uint64_t fileTimeNow() noexcept;

inline constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ull;

}  // namespace platform
