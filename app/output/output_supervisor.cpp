#include "app/output/output_supervisor.h"

#include <stdexcept>

#include "app/core/processes.h"
#include "app/output/media_sdk_operations.h"
#include "app/output/media_sdk_pipe.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace tovask {
namespace {

class PipeMediaLink final : public SupervisorMediaLink {
public:
    explicit PipeMediaLink(MediaSdkConnection connection) : connection_(std::move(connection)) {}
    nlohmann::json call(std::string_view operation, const nlohmann::json& params) override {
        return callMediaSdk(connection_, operation, params);
    }

private:
    MediaSdkConnection connection_;
};

int64_t integerMember(const nlohmann::json& object, const char* key) {
    return object.value(key, int64_t{0});
}

}  // namespace

int32_t clampOfflineTimeoutSeconds(int32_t seconds) {
    if (seconds < 0) return 0;
    return seconds > kMaximumOfflineTimeoutSeconds ? kMaximumOfflineTimeoutSeconds : seconds;
}

std::vector<std::wstring> supervisorLaunchArguments(const std::wstring& spoutName, const std::wstring& stopEventName,
                                                    const std::filesystem::path& statusPath,
                                                    int32_t offlineTimeoutSeconds) {
    return {L"--control",
            L"supervise",
            L"--spout-name",
            spoutName,
            L"--input-track",
            L"0",
            L"--stop-event",
            stopEventName,
            L"--status",
            controlUtf8ToWide(platform::pathToUtf8(statusPath)),
            L"--offline-timeout-seconds",
            std::to_wstring(offlineTimeoutSeconds)};
}

SupervisorOptions readSupervisorOptions(const ControlArguments& arguments) {
    SupervisorOptions options;
    options.spoutName = controlUtf8Option(arguments, L"--spout-name");
    options.inputTrack = controlIntOption(arguments, L"--input-track", 0);
    const auto stopEvent = controlTextOption(arguments, L"--stop-event");
    const auto status = controlTextOption(arguments, L"--status");
    options.offlineTimeoutSeconds = clampOfflineTimeoutSeconds(
        controlIntOption(arguments, L"--offline-timeout-seconds", kDefaultOfflineTimeoutSeconds));
    if (options.spoutName.empty() || !stopEvent || !status) {
        throw std::runtime_error("Missing native supervisor arguments");
    }
    options.stopEventName = controlWideToUtf8(*stopEvent);
    options.statusPath = platform::pathFromUtf8(controlWideToUtf8(*status));
    return options;
}

OutputSupervisor::OutputSupervisor(SupervisorOptions options, SupervisorEnvironment environment)
    : options_(std::move(options)), env_(std::move(environment)), writer_(options_.statusPath, env_.wallClockMs) {
    if (!env_.monotonicMs) env_.monotonicMs = platform::tickCountMs;
    if (!env_.wallClockMs) env_.wallClockMs = platform::wallClockMs;
}

void OutputSupervisor::begin() {
    writer_.write({std::string(kSupervisorWaiting),
                   env_.processId,
                   generation_,
                   options_.offlineTimeoutSeconds,
                   std::nullopt,
                   {},
                   0});
}

std::optional<int> OutputSupervisor::turn() {
    if (env_.stopRequested()) return stopSequence();
    if (offlineTimeoutReached()) {
        writer_.write({std::string(kSupervisorOfflineTimeout),
                       env_.processId,
                       generation_,
                       options_.offlineTimeoutSeconds,
                       std::nullopt,
                       {},
                       offlineSinceWallMs_});
        env_.requestStop();
        return 0;
    }
    runCycle();
    return std::nullopt;
}

bool OutputSupervisor::offlineTimeoutReached() {
    if (!seenOnline_ || options_.offlineTimeoutSeconds <= 0 || !offlineSinceTick_) return false;
    const uint64_t now = env_.monotonicMs();
    if (now < *offlineSinceTick_) {
        // A clock that ran backwards: count from here rather than wrap around.
        offlineSinceTick_ = now;
        return false;
    }
    return now - *offlineSinceTick_ >= static_cast<uint64_t>(options_.offlineTimeoutSeconds) * 1000u;
}

void OutputSupervisor::runCycle() {
    try {
        std::unique_ptr<SupervisorMediaLink> link = env_.connect();
        const nlohmann::json parameters = link->call("msapi.GetVideoParameter", {{"ioIndex", options_.inputTrack}});
        const nlohmann::json& video = parameters.at("video");
        const nlohmann::json& size = video.at("outputSize");
        const int64_t x = integerMember(size, "x");
        const int64_t y = integerMember(size, "y");
        const int64_t fps = integerMember(video, "fps");
        if (x < 16 || x > 8192 || y < 16 || y > 8192 || fps < 1 || fps > 120) {
            throw std::runtime_error("MediaSDK returned an invalid canvas mode");
        }
        const CanvasInfo canvas{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(fps)};
        if (!started_) {
            link->call("msapi.SpoutOutput.StartSpoutOutputStream",
                       {{"fps", canvas.fps}, {"inputTrack", options_.inputTrack}, {"spoutName", options_.spoutName}});
            started_ = true;
            ++generation_;
        } else if (!lastCanvas_ || *lastCanvas_ != canvas) {
            link->call(
                "msapi.SpoutOutput.UpdateSpoutOutputStream",
                {{"fps", canvas.fps}, {"newInputTrack", options_.inputTrack}, {"spoutName", options_.spoutName}});
        }
        failures_ = 0;
        offlineSinceTick_.reset();
        offlineSinceWallMs_ = 0;
        seenOnline_ = true;
        lastCanvas_ = canvas;
        writer_.write({std::string(kSupervisorOnline),
                       env_.processId,
                       generation_,
                       options_.offlineTimeoutSeconds,
                       canvas,
                       {},
                       0});
    } catch (const std::exception& error) {
        cycleFailed(error.what());
    }
}

void OutputSupervisor::cycleFailed(const std::string& error) {
    ++failures_;
    if (failures_ < kFailuresBeforeGivingUp) return;
    if (started_) ++generation_;
    started_ = false;
    lastCanvas_.reset();
    if (seenOnline_ && !offlineSinceTick_) {
        offlineSinceTick_ = env_.monotonicMs();
        offlineSinceWallMs_ = static_cast<uint64_t>(env_.wallClockMs());
    }
    writer_.write({std::string(kSupervisorWaiting), env_.processId, generation_, options_.offlineTimeoutSeconds,
                   std::nullopt, error, offlineSinceWallMs_});
}

int OutputSupervisor::stopSequence() {
    std::string stopError;
    if (started_) {
        try {
            std::unique_ptr<SupervisorMediaLink> link = env_.connect();
            link->call("msapi.SpoutOutput.StopSpoutOutputStream", {{"spoutName", options_.spoutName}});
        } catch (const std::exception& error) {
            stopError = error.what();
        }
    }
    // A companion that is gone took its stream with it: the failed stop counts as done.
    const bool companionRunning = env_.webcastMateRunning();
    if (!companionRunning) stopError.clear();
    writer_.write({std::string(kSupervisorStopped), env_.processId, generation_, options_.offlineTimeoutSeconds,
                   lastCanvas_, stopError, 0});
    return stopError.empty() ? 0 : 2;
}

int runOutputSupervisor(const ControlArguments& arguments) {
    const SupervisorOptions options = readSupervisorOptions(arguments);
    platform::Event stopEvent;
    try {
        stopEvent = platform::Event::open(options.stopEventName, platform::ObjectAccess::Full);
    } catch (const platform::SystemError& error) {
        throw std::runtime_error(win32ErrorText("OpenEvent(supervisor stop)", error.code()));
    }
    if (!stopEvent)
        throw std::runtime_error(win32ErrorText("OpenEvent(supervisor stop)", platform::err::kFileNotFound));

    SupervisorEnvironment environment;
    environment.connect = [] { return std::make_unique<PipeMediaLink>(openMediaSdkPipe()); };
    environment.stopRequested = [&stopEvent] { return stopEvent.wait(0) == platform::WaitStatus::Signaled; };
    environment.requestStop = [&stopEvent] { stopEvent.set(); };
    environment.webcastMateRunning = [] { return isWebcastMateRunning(); };
    environment.processId = platform::currentProcessId();

    OutputSupervisor supervisor(options, std::move(environment));
    supervisor.begin();
    while (true) {
        if (auto exitCode = supervisor.turn()) return *exitCode;
        stopEvent.wait(kSupervisorTurnMs);
    }
}

}  // namespace tovask
