#include "platform/posix/posix_util.h"

#include <unistd.h>

namespace platform::posix {

void UniqueFd::reset(int fd) noexcept {
    if (m_fd >= 0) ::close(m_fd);  // never retried: Linux frees the descriptor even on EINTR
    m_fd = fd;
}

}  // namespace platform::posix
