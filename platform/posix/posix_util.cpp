#include "platform/posix/posix_util.h"

#include <unistd.h>

namespace platform::posix {

void UniqueFd::reset(int fd) noexcept {
    if (fd_ >= 0) ::close(fd_);  // never retried: Linux frees the descriptor even on EINTR
    fd_ = fd;
}

}  // namespace platform::posix
