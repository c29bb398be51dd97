/*
 * Translates errno into the Win32-style err:: numbers, so lastError() reports the same codes on
 * Linux as on Windows. setLastErrorCode stores a chosen code in a thread-local and marks errno
 * with a sentinel. lastError returns that code while errno still holds the sentinel and maps errno
 * otherwise.
 */
#include "platform/errors.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/object_store.h"
#include "platform/posix/posix_util.h"

namespace platform {
namespace posix {

// Several errno values share one code (EACCES, EPERM and EROFS all give kAccessDenied), so the
// mapping cannot be reversed.
uint32_t win32FromErrno(int e) noexcept {
    switch (e) {
        case 0:
            return err::kSuccess;
        case ENOENT:
            return err::kFileNotFound;
        case ENOTDIR:
            return err::kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return err::kAccessDenied;
        case EBADF:
            return err::kInvalidHandle;
        case ENOMEM:
            return err::kNotEnoughMemory;
        case EBUSY:
        case ETXTBSY:
            return err::kSharingViolation;
        case EEXIST:
        case ENOTEMPTY:
            return err::kAlreadyExists;
        case EINVAL:
            return err::kInvalidParameter;
        case EPIPE:
        case ECONNRESET:
            return err::kBrokenPipe;
        case ENOSPC:
        case EDQUOT:
            return err::kDiskFull;
        case ENAMETOOLONG:
            return err::kInvalidName;
        case ECONNREFUSED:
            return err::kPipeBusy;
        case ENOTCONN:
            return err::kPipeNotConnected;
        case ETIMEDOUT:
            return err::kTimeout;
        case ECANCELED:
            return err::kCancelled;
        case EINTR:
            return err::kOperationAborted;
        case ENOSYS:
        case EOPNOTSUPP:
            return err::kNotSupported;
        case ESRCH:
            return err::kInvalidParameter;  // OpenProcess on a gone pid
        // An unlisted errno such as 200 becomes 0x20000000 | 200.
        default:
            // Keep unknown values apart from every Win32 number (customer bit).
            return 0x20000000u | static_cast<uint32_t>(e);
    }
}

}  // namespace posix

namespace {
constexpr int kOverrideErrno = 0x7A11;  // never produced by the system
thread_local uint32_t tlOverride = 0;
}  // namespace

void posix::setLastErrorCode(uint32_t code) noexcept {
    tlOverride = code;
    // Any later call that sets errno replaces the sentinel, after which the stored code is
    // ignored.
    errno = kOverrideErrno;
}

uint32_t lastError() noexcept {
    const int e = errno;
    return e == kOverrideErrno ? tlOverride : posix::win32FromErrno(e);
}

}  // namespace platform
