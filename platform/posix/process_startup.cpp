/*
 * POSIX startup helpers: argv is copied into strings, the DPI and COM steps do nothing or simply
 * succeed, and error messages are printed to standard error.
 */
#include "platform/process_startup.h"

#include <cstdio>

namespace platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    if (argc < 0 || argv == nullptr) return arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    // Stops early at a null entry, so a count larger than the filled array yields only the strings
    // before it.
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

void enablePerMonitorDpiAwareness() noexcept {}

bool initializeComApartment() noexcept {
    return true;
}

void uninitializeComApartment() noexcept {}

void showErrorMessage(std::string_view caption, std::string_view text) noexcept {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace platform
