/*
 * Thin wrappers over findOptionValue that give a control option as wide text, as UTF-8 text or as
 * a 32-bit integer.
 */
#include "app/output/control_options.h"

#include <stdexcept>

#include "app/core/startup_modes.h"
#include "app/output/media_sdk_pipe.h"

namespace tovask {

std::optional<std::wstring> controlTextOption(const ControlArguments& arguments, std::wstring_view name) {
    return findOptionValue(arguments, name);
}

std::string controlUtf8Option(const ControlArguments& arguments, std::wstring_view name) {
    auto value = controlTextOption(arguments, name);
    return value ? controlWideToUtf8(*value) : std::string();
}

int32_t controlIntOption(const ControlArguments& arguments, std::wstring_view name, int32_t fallback) {
    auto value = controlTextOption(arguments, name);
    if (!value) return fallback;
    // The library's exceptions are rethrown with fixed messages, so the text callers see does not
    // depend on the library; e.g. "abc" throws invalid_argument and "3000000000" throws
    // out_of_range.
    try {
        return std::stoi(*value);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoi argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    }
}

}  // namespace tovask
