#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// Error numbers follow the Win32 values, so the Windows backend passes
// GetLastError() through unchanged and the POSIX backend maps errno onto them.
namespace err {
inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kPathNotFound = 3;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kInvalidHandle = 6;
inline constexpr uint32_t kNotEnoughMemory = 8;
inline constexpr uint32_t kSharingViolation = 32;
inline constexpr uint32_t kFileExists = 80;
inline constexpr uint32_t kInvalidParameter = 87;
inline constexpr uint32_t kBrokenPipe = 109;
inline constexpr uint32_t kDiskFull = 112;
inline constexpr uint32_t kSemTimeout = 121;
inline constexpr uint32_t kInvalidName = 123;
inline constexpr uint32_t kAlreadyExists = 183;
inline constexpr uint32_t kPipeBusy = 231;
inline constexpr uint32_t kNoData = 232;
inline constexpr uint32_t kPipeNotConnected = 233;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kNotOwner = 288;
inline constexpr uint32_t kOperationAborted = 995;
inline constexpr uint32_t kCancelled = 1223;
inline constexpr uint32_t kTimeout = 1460;
inline constexpr uint32_t kNotSupported = 50;
}  // namespace err

class SystemError : public std::runtime_error {
public:
    SystemError(const std::string& what, uint32_t code) : std::runtime_error(what), m_code(code) {}
    uint32_t code() const noexcept { return m_code; }

private:
    uint32_t m_code;
};

// The calling thread's last error, in the numbering above.
uint32_t lastError() noexcept;

// Throws SystemError with "<context>: <number>".
[[noreturn]] void throwSystemError(const std::string& context, uint32_t code);
// The same for the calling thread's last error.
[[noreturn]] void throwLastError(const std::string& context);

}  // namespace platform
