/*
 * Exposes the calling thread's last system error code.
 */
#include "platform/errors.h"

#include "platform/win32/win32_util.h"

namespace platform {

uint32_t lastError() noexcept {
    return ::GetLastError();
}

}  // namespace platform
