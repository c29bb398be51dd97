/*
 * Builds the program's per-user paths from two platform lookups, the running module's path and the
 * local application data folder, and rethrows their failures as fixed runtime_error texts. Every
 * other path is appDataDirectory plus one fixed name, so each call repeats the folder lookup.
 */
#include "app/core/app_paths.h"

#include <stdexcept>

#include "platform/folders.h"
#include "platform/process.h"

namespace tovask {

std::filesystem::path modulePath() {
    try {
        return platform::modulePath();
    } catch (const std::exception&) {
        // Any std::exception from the lookup is replaced by this fixed text and its own message is
        // dropped; exceptions not derived from std::exception pass through unchanged.
        throw std::runtime_error("GetModuleFileName failed");
    }
}

std::filesystem::path localAppDataDirectory() {
    try {
        return platform::knownFolder(platform::KnownFolder::LocalAppData);
    } catch (const std::exception&) {
        throw std::runtime_error("SHGetKnownFolderPath failed");
    }
}

std::filesystem::path appDataDirectory() {
    return localAppDataDirectory() / L"Tovask" / L"Vantrel";
}

std::filesystem::path outputSessionRecordPath() {
    return appDataDirectory() / L"spout-bridge-state.json";
}
std::filesystem::path settingsPath() {
    return appDataDirectory() / L"native-tray-settings.json";
}
std::filesystem::path supervisorStatusPath() {
    return appDataDirectory() / L"native-supervisor-status.json";
}
std::filesystem::path publisherStatusPath() {
    return appDataDirectory() / L"native-publisher-status.json";
}
std::filesystem::path webcast4kBackupDirectory() {
    return appDataDirectory() / L"4k-backups";
}
std::filesystem::path userEventLogPath() {
    return appDataDirectory() / L"user-events.log";
}

}  // namespace tovask
