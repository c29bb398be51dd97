#pragma once

// The user's settings, "native-tray-settings.json" in the per-user folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace tovask {

struct AppSettings {
    int32_t instance = 2;                 // Loomcam instance 1..4
    int32_t offlineTimeoutSeconds = 300;  // 60, 300, 900 or 0 (no limit)
    bool vcamFollowWebcast = false;
    int32_t recordingIntervalMinutes = 5;  // 1..180
    bool recordingFollowLive = true;
    nlohmann::json recordingNaming;  // the naming rules, stored unchanged
    std::wstring webcastInstallRoot;

    bool operator==(const AppSettings&) const = default;
};

// The naming rules belong to the recording side, which sits above the core:
// it installs the provider of their default at start-up. Until then the
// default is an empty JSON object.
void setNamingDefaultsProvider(std::function<nlohmann::json()> provider);
nlohmann::json namingDefaults();

// The file the settings lived in before the per-user folder got its current name.
std::filesystem::path earlierSettingsPath();

// Never throws: a missing or damaged file gives the defaults. Reading stops at
// the first key whose value has the wrong type; later keys keep their defaults.
AppSettings loadSettings();
// Always writes the current location; throws what writeJsonFile throws.
void saveSettings(const AppSettings& settings);

}  // namespace tovask
