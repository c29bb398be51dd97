#pragma once

// Small pieces diagnostic traces need: the calling thread's id, and keeping
// the thread's last error as it was while a trace line is written between a
// failing system call and the reading of its error.

#include <cstdint>

namespace platform {

// GetCurrentThreadId; gettid on Linux.
uint32_t currentThreadId() noexcept;

// Saves the calling thread's last error (GetLastError; errno on Linux) and
// puts it back when destroyed.
class LastErrorPreserver {
public:
    LastErrorPreserver() noexcept;
    ~LastErrorPreserver();
    LastErrorPreserver(const LastErrorPreserver&) = delete;
    LastErrorPreserver& operator=(const LastErrorPreserver&) = delete;

    uint32_t saved() const noexcept { return m_saved; }

private:
    uint32_t m_saved;
};

}  // namespace platform
