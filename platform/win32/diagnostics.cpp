/*
 * Gives the current thread id, and a guard that saves the thread's last-error value when built and
 * restores it when destroyed.
 */
#include "platform/diagnostics.h"

#include "platform/win32/win32_util.h"

namespace platform {

uint32_t currentThreadId() noexcept {
    return ::GetCurrentThreadId();
}

LastErrorPreserver::LastErrorPreserver() noexcept : m_saved(::GetLastError()) {}

LastErrorPreserver::~LastErrorPreserver() {
    ::SetLastError(m_saved);
}

}  // namespace platform
