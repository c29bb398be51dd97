#pragma once

// Helpers shared by the POSIX backend files.

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/errors.h"

namespace platform::posix {

// errno -> the Win32 numbering of errors.h.
uint32_t win32FromErrno(int e) noexcept;

[[noreturn]] inline void throwCode(const std::string& context, uint32_t code) {
    throwSystemError(context, code);
}
[[noreturn]] inline void throwErrno(const std::string& context, int e) {
    throwCode(context, win32FromErrno(e));
}

// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) reset(std::exchange(o.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    explicit operator bool() const noexcept { return valid(); }
    int release() noexcept { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) noexcept;

private:
    int m_fd = -1;
};

// Retries on EINTR.
template <typename F>
auto retryEintr(F f) {
    decltype(f()) r;
    do {
        r = f();
    } while (r == -1 && errno == EINTR);
    return r;
}

// Boot time as a FILETIME number, read once.
uint64_t bootFileTime() noexcept;

}  // namespace platform::posix
