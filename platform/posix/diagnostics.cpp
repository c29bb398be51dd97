/*
 * Reports the kernel thread id via gettid. LastErrorPreserver saves errno on construction and
 * writes it back on destruction.
 */
#include "platform/diagnostics.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

uint32_t currentThreadId() noexcept {
    return static_cast<uint32_t>(::gettid());
}

LastErrorPreserver::LastErrorPreserver() noexcept : m_saved(static_cast<uint32_t>(errno)) {}

LastErrorPreserver::~LastErrorPreserver() {
    errno = static_cast<int>(m_saved);
}

}  // namespace platform
