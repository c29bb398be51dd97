#pragma once

// The output supervisor's status file, "native-supervisor-status.json" in the
// per-user folder. The supervisor writes it; the output start polls it for
// "online" and the canvas, the publisher reads "state" and "fps", the stop
// reads "error".

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tovask {

inline constexpr std::string_view kSupervisorWaiting = "waiting-for-webcast";
inline constexpr std::string_view kSupervisorOnline = "online";
inline constexpr std::string_view kSupervisorOfflineTimeout = "offline-timeout";
inline constexpr std::string_view kSupervisorStopped = "stopped";
inline constexpr int kSupervisorStatusSchema = 1;

struct CanvasInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 0;
    bool operator==(const CanvasInfo&) const = default;
};

// Everything in the file but "schema" and "updatedAtMs".
struct SupervisorStatusContent {
    std::string state;
    uint32_t supervisorPid = 0;
    uint64_t sessionGeneration = 0;
    int32_t offlineTimeoutSeconds = 0;
    std::optional<CanvasInfo> canvas;
    std::string error;            // written only when not empty
    uint64_t offlineSinceMs = 0;  // wall clock; written only when not 0
};

struct SupervisorStatus {
    SupervisorStatusContent content;
    uint64_t updatedAtMs = 0;
};

// The document without "updatedAtMs".
nlohmann::json supervisorStatusDocument(const SupervisorStatusContent& content);
// Reads a status document; none when it is not one of schema 1 with a known state.
std::optional<SupervisorStatus> parseSupervisorStatus(const nlohmann::json& document);

// Rewrites the file only when its content changes, so "updatedAtMs" (wall
// clock) tells when the content last changed.
class SupervisorStatusWriter {
public:
    explicit SupervisorStatusWriter(std::filesystem::path path, std::function<int64_t()> wallClockMs = {});

    // True when the file was written; throws what writeJsonFile throws.
    bool write(const SupervisorStatusContent& content);

private:
    std::filesystem::path m_path;
    std::function<int64_t()> m_wallClockMs;
    std::optional<std::string> m_last;
};

}  // namespace tovask
