#pragma once

// The recording supervisor, `vantrel --control recording-supervise`: drives
// Webcast Mate's recorder over its media-service pipe in segments of the
// chosen length, has every finished segment renamed and listed through the
// naming journal, and rewrites the status file once per turn. Ends "finished"
// (exit code 0) or "failed" (exit code 1).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/output/control_options.h"
#include "app/recording/naming/date_time.h"
#include "app/recording/naming/naming_config.h"

namespace tovask {

// What one turn asks of Webcast Mate's media service, over one connection.
class RecordingMediaService {
public:
    virtual ~RecordingMediaService() = default;
    virtual nlohmann::json readStreamStatus() = 0;
    virtual bool recordingActive() = 0;
    // The "RECORD" stream info; not an object while nothing records.
    virtual nlohmann::json recordStreamInfo() = 0;
    // The record folder of Webcast Mate's recording settings (UTF-8).
    virtual std::string recordFolder() = 0;
    // Checks the settings and the naming rule, starts the recorder and returns the stream info.
    virtual nlohmann::json startRecord(const materials::NamingConfig& config) = 0;
    virtual void stopRecord() = 0;
};

// Everything the supervisor's loop takes from the system; tests give a fake clock.
struct RecordingSupervisorSystem {
    std::function<uint64_t()> tickMs;
    std::function<materials::DateTime()> now;
    std::function<bool()> companionRunning;
    std::function<std::unique_ptr<RecordingMediaService>()> connect;
    // The stop event is set, or the parent process has ended.
    std::function<bool()> stopRequested;
    // Up to `ms`, returning early when the stop event is set.
    std::function<void(uint32_t ms)> waitForStop;
    std::function<void(uint32_t ms)> sleep;
    // Nobody holds the file open any more (naming off).
    std::function<bool(const std::filesystem::path&)> fileClosed;
};

struct RecordingSupervisorOptions {
    std::filesystem::path statusPath;
    int32_t intervalSeconds = 300;
    bool followLive = true;
    std::optional<std::filesystem::path> namingRequest;
};

// The run after its start-up checks: the loop and its failure cleanup.
int superviseSegmentedRecording(const RecordingSupervisorOptions& options, const RecordingSupervisorSystem& system);

// The whole command with its start-up checks. Throws "录制模块启动参数不完整"
// without --status or --stop-event, and the number errors of the options.
int runSegmentedRecording(const ControlArguments& arguments);

}  // namespace tovask
