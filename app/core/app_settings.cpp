/*
 * Loads and saves AppSettings as JSON and fills recordingNaming from a provider that code above
 * the core installs. The provider is kept in a mutex-guarded std::function. loadSettings starts
 * from the struct defaults, reads the earlier file only when the current one is missing, and
 * clamps or normalises each numeric field. saveSettings writes every field, always to the current
 * path.
 */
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

// json::value for an int key, except that a number no int can hold, or one
// with a fraction, fails the reading like a wrongly typed value.
int32_t intValue(const nlohmann::json& doc, const char* key, int32_t fallback) {
    return jsonIntegerValue<int32_t>(doc, key, fallback);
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
        // Copied under the lock and called only after it is released, so setNamingDefaultsProvider
        // can run while a provider call is in progress.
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
        // A provider that throws is ignored, and recordingNaming stays the default-constructed
        // JSON null.
        settings.recordingNaming = namingDefaults();
    } catch (...) {
    }
    try {
        const auto current = settingsPath();
        // The earlier file is used only when the current one does not exist; a damaged current
        // file is not swapped for the earlier one, it just ends the reading with the defaults.
        const auto file = std::filesystem::exists(current) ? current : earlierSettingsPath();
        const nlohmann::json doc = readJsonFile(file);
        // json::value fails on a non-object document and on a wrongly typed
        // value; either ends the reading with what was read so far.
        settings.instance = std::clamp(intValue(doc, "instance", settings.instance), 1, 4);
        // An unlisted timeout becomes 300, not the previous value: 120 reads as 300, while 0 is
        // kept and means no limit.
        const int32_t timeout = intValue(doc, "offlineTimeoutSeconds", settings.offlineTimeoutSeconds);
        settings.offlineTimeoutSeconds =
            (timeout == 60 || timeout == 300 || timeout == 900 || timeout == 0) ? timeout : 300;
        settings.vcamFollowWebcast = doc.value("vcamFollowWebcast", settings.vcamFollowWebcast);
        // Clamped rather than rejected: 0 becomes 1 and 500 becomes 180.
        settings.recordingIntervalMinutes =
            std::clamp(intValue(doc, "recordingIntervalMinutes", settings.recordingIntervalMinutes), 1, 180);
        settings.recordingFollowLive = doc.value("recordingFollowLive", settings.recordingFollowLive);
        // Taken as is, of any JSON type, and it replaces the provider's default whenever the key
        // exists.
        if (auto it = doc.find("recordingNaming"); it != doc.end()) settings.recordingNaming = *it;
        // A missing key gives an empty install root; a value that is not a string throws here and
        // keeps the fields read before it.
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
