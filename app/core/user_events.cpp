#include "app/core/user_events.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "app/core/app_paths.h"
#include "app/core/text.h"

namespace tovask {

std::string localTimeStamp() {
    // std::localtime shares one buffer per process.
    static std::mutex localTimeMutex;
    const std::time_t now = std::time(nullptr);
    char buffer[32] = {};
    std::lock_guard lock(localTimeMutex);
    if (const std::tm* local = std::localtime(&now)) std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", local);
    return buffer;
}

void appendUserEvent(std::wstring_view text) noexcept {
    try {
        const auto folder = appDataDirectory();
        std::filesystem::create_directories(folder);
        // Convert first: a text that cannot be converted writes nothing at all.
        std::string line = localTimeStamp();
        line.push_back(' ');
        line += wideToUtf8(text);
        line.push_back('\n');
        std::ofstream out(userEventLogPath(), std::ios::binary | std::ios::app);
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    } catch (...) {
    }
}

}  // namespace tovask
