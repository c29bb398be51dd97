#include "app/core/app_settings.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "app/core/app_paths.h"
#include "app/core/json_files.h"
#include "app/core/text.h"

namespace tovask {
namespace {

std::mutex providerMutex;
std::function<nlohmann::json()> namingProvider;

// json::value for an int key, except that a number outside int's range fails
// the reading like a wrongly typed value instead of being narrowed (undefined
// for a floating-point number).
int32_t intValue(const nlohmann::json& doc, const char* key, int32_t fallback) {
    if (!doc.is_object()) throw std::domain_error("settings are not an object");
    const auto it = doc.find(key);
    if (it == doc.end()) return fallback;
    constexpr auto low = std::numeric_limits<int32_t>::min();
    constexpr auto high = std::numeric_limits<int32_t>::max();
    if (it->is_number_float()) {
        const double value = it->get<double>();
        if (!(value >= low && value <= high)) throw std::out_of_range(key);
        return static_cast<int32_t>(value);
    }
    if (it->is_number_unsigned()) {
        if (it->get<uint64_t>() > static_cast<uint64_t>(high)) throw std::out_of_range(key);
    } else if (it->is_number_integer()) {
        const int64_t value = it->get<int64_t>();
        if (value < low || value > high) throw std::out_of_range(key);
    }
    return it->get<int32_t>();
}

}  // namespace

void setNamingDefaultsProvider(std::function<nlohmann::json()> provider) {
    std::lock_guard lock(providerMutex);
    namingProvider = std::move(provider);
}

nlohmann::json namingDefaults() {
    std::function<nlohmann::json()> provider;
    {
        std::lock_guard lock(providerMutex);
        provider = namingProvider;
    }
    return provider ? provider() : nlohmann::json::object();
}

std::filesystem::path earlierSettingsPath() {
    return localAppDataDirectory() / L"Tovask" / L"LoomcamWebcastMate" / L"native-tray-settings.json";
}

AppSettings loadSettings() {
    AppSettings settings;
    try {
        settings.recordingNaming = namingDefaults();
    } catch (...) {
    }
    try {
        const auto current = settingsPath();
        const auto file = std::filesystem::exists(current) ? current : earlierSettingsPath();
        const nlohmann::json doc = readJsonFile(file);
        // json::value fails on a non-object document and on a wrongly typed
        // value; either ends the reading with what was read so far.
        settings.instance = std::clamp(intValue(doc, "instance", settings.instance), 1, 4);
        const int32_t timeout = intValue(doc, "offlineTimeoutSeconds", settings.offlineTimeoutSeconds);
        settings.offlineTimeoutSeconds =
            (timeout == 60 || timeout == 300 || timeout == 900 || timeout == 0) ? timeout : 300;
        settings.vcamFollowWebcast = doc.value("vcamFollowWebcast", settings.vcamFollowWebcast);
        settings.recordingIntervalMinutes =
            std::clamp(intValue(doc, "recordingIntervalMinutes", settings.recordingIntervalMinutes), 1, 180);
        settings.recordingFollowLive = doc.value("recordingFollowLive", settings.recordingFollowLive);
        if (auto it = doc.find("recordingNaming"); it != doc.end()) settings.recordingNaming = *it;
        settings.webcastInstallRoot = utf8ToWide(doc.value("webcastInstallRoot", std::string()));
    } catch (...) {
    }
    return settings;
}

void saveSettings(const AppSettings& settings) {
    nlohmann::json doc = nlohmann::json::object();
    doc["instance"] = settings.instance;
    doc["offlineTimeoutSeconds"] = settings.offlineTimeoutSeconds;
    doc["vcamFollowWebcast"] = settings.vcamFollowWebcast;
    doc["recordingIntervalMinutes"] = settings.recordingIntervalMinutes;
    doc["recordingFollowLive"] = settings.recordingFollowLive;
    doc["recordingNaming"] = settings.recordingNaming;
    doc["webcastInstallRoot"] = wideToUtf8(settings.webcastInstallRoot);
    writeJsonFile(settingsPath(), doc);
}

}  // namespace tovask
