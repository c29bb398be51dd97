#pragma once

// The output supervisor (`vantrel --control supervise`): asks Webcast Mate's
// media service to publish the main canvas as a Spout sender under the
// session's name, keeps that stream in step with the canvas, reports in its
// status file, and stops the stream when the session's stop event is set. Once
// the stream has been online, a companion that stays unreachable longer than
// the offline time-out makes it give up and set the stop event itself.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/output/control_options.h"
#include "app/output/supervisor_status.h"

namespace tovask {

inline constexpr int32_t kDefaultOfflineTimeoutSeconds = 300;
inline constexpr int32_t kMaximumOfflineTimeoutSeconds = 86400;
inline constexpr uint32_t kSupervisorTurnMs = 500;
inline constexpr int kFailuresBeforeGivingUp = 3;

struct SupervisorOptions {
    std::string spoutName;  // UTF-8
    int32_t inputTrack = 0;
    std::string stopEventName;  // UTF-8
    std::filesystem::path statusPath;
    int32_t offlineTimeoutSeconds = kDefaultOfflineTimeoutSeconds;  // clamped; 0 means never
};

// Options "--spout-name", "--input-track", "--stop-event", "--status",
// "--offline-timeout-seconds". Throws "Missing native supervisor arguments".
SupervisorOptions readSupervisorOptions(const ControlArguments& arguments);
int32_t clampOfflineTimeoutSeconds(int32_t seconds);
// The twelve arguments the output start passes to the elevated supervisor:
// "--control" "supervise" "--spout-name" <name> "--input-track" "0" "--stop-event" <event>
// "--status" <path> "--offline-timeout-seconds" <seconds>.
std::vector<std::wstring> supervisorLaunchArguments(const std::wstring& spoutName, const std::wstring& stopEventName,
                                                    const std::filesystem::path& statusPath,
                                                    int32_t offlineTimeoutSeconds);

// One connection to the media service, as the supervisor uses it.
class SupervisorMediaLink {
public:
    virtual ~SupervisorMediaLink() = default;
    // A service call; returns its result or throws.
    virtual nlohmann::json call(std::string_view operation, const nlohmann::json& params) = 0;
};

struct SupervisorEnvironment {
    std::function<std::unique_ptr<SupervisorMediaLink>()> connect;
    std::function<bool()> stopRequested;  // the stop event, tested without waiting
    std::function<void()> requestStop;    // sets the stop event
    std::function<bool()> webcastMateRunning;
    // The offline time-out counts on the monotonic clock, so a wall clock set
    // back (or forward) neither ends a live output at once nor keeps a dead one.
    std::function<uint64_t()> monotonicMs;
    std::function<int64_t()> wallClockMs;  // the status file's time stamps
    uint32_t processId = 0;
};

class OutputSupervisor {
public:
    OutputSupervisor(SupervisorOptions options, SupervisorEnvironment environment);

    // Writes the first "waiting-for-webcast".
    void begin();
    // One round of the loop, without its pause. Returns the exit code once the
    // supervisor is done: 0 after a clean stop or the offline time-out, 2 when
    // the stream's stop failed while Webcast Mate still runs.
    std::optional<int> turn();

    uint64_t generation() const noexcept { return m_generation; }
    bool started() const noexcept { return m_started; }

private:
    void runCycle();
    void cycleFailed(const std::string& error);
    int stopSequence();
    bool offlineTimeoutReached();

    SupervisorOptions m_options;
    SupervisorEnvironment m_env;
    SupervisorStatusWriter m_writer;
    bool m_started = false;
    bool m_seenOnline = false;
    int m_failures = 0;
    uint64_t m_generation = 0;
    std::optional<uint64_t> m_offlineSinceTick;
    uint64_t m_offlineSinceWallMs = 0;
    std::optional<CanvasInfo> m_lastCanvas;
};

// The body of `--control supervise`. Failures before the loop throw
// ("Missing native supervisor arguments", "OpenEvent(supervisor stop) failed, win32=<n>").
int runOutputSupervisor(const ControlArguments& arguments);

}  // namespace tovask
