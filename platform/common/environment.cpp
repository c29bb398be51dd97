/*
 * Reads the environment only in builds with VANTREL_TEST_SWITCHES; otherwise always none.
 */
#include "platform/environment.h"

namespace platform {

std::optional<std::string> testSwitch([[maybe_unused]] const char* name) {
#if VANTREL_TEST_SWITCHES
    return environmentVariable(name);
#else
    return std::nullopt;
#endif
}

}  // namespace platform
