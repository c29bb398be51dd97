/*
 * A message is the context, a colon and the decimal code, so throwSystemError("open", 5) says
 * "open: 5".
 */
#include "platform/errors.h"

namespace platform {

[[noreturn]] void throwSystemError(const std::string& context, uint32_t code) {
    throw SystemError(context + ": " + std::to_string(code), code);
}

[[noreturn]] void throwLastError(const std::string& context) {
    throwSystemError(context, lastError());
}

}  // namespace platform
