/*
 * Helpers shared by the 4K tests: errorOf turns a call into the text of the std::exception it
 * throws, or "no error"; snapshot maps a folder's files to their bytes; notRunning always answers
 * false.
 */
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tests/support/test_env.h"

namespace webcast4ktest {

inline std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// Every file below a folder with its bytes, for "nothing changed" checks.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Keys are forward-slash paths relative to the folder. A missing folder gives an empty
            // map, and empty directories are not recorded.
            files[entry.path().lexically_relative(folder).generic_string()] = testsupport::readFile(entry.path());
        }
    }
    return files;
}

inline bool notRunning() {
    return false;
}

}  // namespace webcast4ktest
