#pragma once

// Command-line reading shared by the simulators and demo programs.

#include <string>

namespace toolargs {

// The value after `name`, or `fallback` when the option is absent or last.
inline std::string option(int argc, char** argv, const std::string& name, const std::string& fallback = {}) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) return argv[i + 1];
    }
    return fallback;
}

inline bool flag(int argc, char** argv, const std::string& name) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == name) return true;
    }
    return false;
}

}  // namespace toolargs
