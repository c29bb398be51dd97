/*
 * Runs the supervise loop. runOutputSupervisor reads the options and opens the existing stop
 * event. It then builds an environment of lambdas around the media pipe and that event, and calls
 * turn() every kSupervisorTurnMs until turn() yields an exit code. Each turn does one of three
 * things: it runs the stop sequence, gives up on the offline time-out, or runs one cycle that
 * reads the canvas mode and starts or updates the Spout stream. From the third failed cycle in a
 * row, the stream state is dropped and the offline clock starts. Every state goes to the status
 * writer, which skips content equal to its last write.
 */
#include "app/output/output_supervisor.h"

#include <stdexcept>

#include "app/core/json_files.h"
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

// Adapts one media pipe connection to SupervisorMediaLink. runCycle and stopSequence each connect
// anew, so a connection lasts only one round.
class PipeMediaLink final : public SupervisorMediaLink {
public:
    explicit PipeMediaLink(MediaSdkConnection connection) : m_connection(std::move(connection)) {}
    nlohmann::json call(std::string_view operation, const nlohmann::json& params) override {
        return callMediaSdk(m_connection, operation, params);
    }

private:
    MediaSdkConnection m_connection;
};

// An absent member reads as 0, which the range check in runCycle then rejects, since it is below
// the minimum of 16 or 1.
int64_t integerMember(const nlohmann::json& object, const char* key) {
    return truncatedJsonIntegerMember<int64_t>(object, key).value_or(0);
}

}  // namespace

// A negative value becomes 0, which means the supervisor never times out. A value above the
// maximum is capped, so 100000 becomes 86400.
int32_t clampOfflineTimeoutSeconds(int32_t seconds) {
    if (seconds < 0) return 0;
    return seconds > kMaximumOfflineTimeoutSeconds ? kMaximumOfflineTimeoutSeconds : seconds;
}

// The input track is always passed as "0". The status path goes through UTF-8 to reach the wide
// argument list.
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

// The input track defaults to 0 and the time-out to kDefaultOfflineTimeoutSeconds, which is then
// clamped. A missing spout name, stop event or status path throws before either text is converted.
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

// Members are built in declaration order, so m_writer takes m_env.wallClockMs before the body
// fills the default in. A null clock there falls back inside the writer itself.
OutputSupervisor::OutputSupervisor(SupervisorOptions options, SupervisorEnvironment environment)
    : m_options(std::move(options)), m_env(std::move(environment)), m_writer(m_options.statusPath, m_env.wallClockMs) {
    if (!m_env.monotonicMs) m_env.monotonicMs = platform::tickCountMs;
    if (!m_env.wallClockMs) m_env.wallClockMs = platform::wallClockMs;
}

// Generation 0, no canvas, no error and no offline time.
void OutputSupervisor::begin() {
    m_writer.write({std::string(kSupervisorWaiting),
                    m_env.processId,
                    m_generation,
                    m_options.offlineTimeoutSeconds,
                    std::nullopt,
                    {},
                    0});
}

std::optional<int> OutputSupervisor::turn() {
    // A stop request wins over the time-out and the cycle, and the stop sequence's code ends the
    // loop.
    if (m_env.stopRequested()) return stopSequence();
    // The stream was already marked not started when the offline clock began, so nothing is
    // stopped here. The status carries the wall time the outage began, the supervisor sets its own
    // stop event, and it exits with 0.
    if (offlineTimeoutReached()) {
        m_writer.write({std::string(kSupervisorOfflineTimeout),
                        m_env.processId,
                        m_generation,
                        m_options.offlineTimeoutSeconds,
                        std::nullopt,
                        {},
                        m_offlineSinceWallMs});
        m_env.requestStop();
        return 0;
    }
    runCycle();
    return std::nullopt;
}

bool OutputSupervisor::offlineTimeoutReached() {
    // The time-out counts only after at least one online cycle, with a positive time-out and a
    // running offline clock. For example, 300 seconds needs 300000 ms on the monotonic clock since
    // the give-up.
    if (!m_seenOnline || m_options.offlineTimeoutSeconds <= 0 || !m_offlineSinceTick) return false;
    const uint64_t now = m_env.monotonicMs();
    if (now < *m_offlineSinceTick) {
        // A clock that ran backwards: count from here rather than wrap around.
        m_offlineSinceTick = now;
        return false;
    }
    return now - *m_offlineSinceTick >= static_cast<uint64_t>(m_options.offlineTimeoutSeconds) * 1000u;
}

void OutputSupervisor::runCycle() {
    try {
        // Any throw in this block lands in cycleFailed: from connecting, from either call, from a
        // missing "video" or "outputSize" member, or from the range check.
        std::unique_ptr<SupervisorMediaLink> link = m_env.connect();
        const nlohmann::json parameters = link->call("msapi.GetVideoParameter", {{"ioIndex", m_options.inputTrack}});
        const nlohmann::json& video = parameters.at("video");
        const nlohmann::json& size = video.at("outputSize");
        const int64_t x = integerMember(size, "x");
        const int64_t y = integerMember(size, "y");
        const int64_t fps = integerMember(video, "fps");
        if (x < 16 || x > 8192 || y < 16 || y > 8192 || fps < 1 || fps > 120) {
            throw std::runtime_error("MediaSDK returned an invalid canvas mode");
        }
        const CanvasInfo canvas{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(fps)};
        // The first good cycle after launch, or after a give-up, starts the stream and bumps the
        // generation. Later cycles send an update only when width, height or fps changed.
        if (!m_started) {
            link->call("msapi.SpoutOutput.StartSpoutOutputStream",
                       {{"fps", canvas.fps}, {"inputTrack", m_options.inputTrack}, {"spoutName", m_options.spoutName}});
            m_started = true;
            ++m_generation;
        } else if (!m_lastCanvas || *m_lastCanvas != canvas) {
            link->call(
                "msapi.SpoutOutput.UpdateSpoutOutputStream",
                {{"fps", canvas.fps}, {"newInputTrack", m_options.inputTrack}, {"spoutName", m_options.spoutName}});
        }
        // Success clears the failure count and the offline clock, so fewer than
        // kFailuresBeforeGivingUp failures in a row never start the clock.
        m_failures = 0;
        m_offlineSinceTick.reset();
        m_offlineSinceWallMs = 0;
        m_seenOnline = true;
        m_lastCanvas = canvas;
        m_writer.write({std::string(kSupervisorOnline),
                        m_env.processId,
                        m_generation,
                        m_options.offlineTimeoutSeconds,
                        canvas,
                        {},
                        0});
    } catch (const std::exception& error) {
        cycleFailed(error.what());
    }
}

// The first two failures in a row write nothing. From the third on, each failure writes
// waiting-for-webcast with the error. A start followed by a drop and a new start runs the
// generation through 1, 2 and 3.
void OutputSupervisor::cycleFailed(const std::string& error) {
    ++m_failures;
    if (m_failures < kFailuresBeforeGivingUp) return;
    if (m_started) ++m_generation;
    m_started = false;
    m_lastCanvas.reset();
    // The outage is dated once, at the first give-up after the stream had been online. Later
    // failures keep that start time until a cycle succeeds.
    if (m_seenOnline && !m_offlineSinceTick) {
        m_offlineSinceTick = m_env.monotonicMs();
        m_offlineSinceWallMs = static_cast<uint64_t>(m_env.wallClockMs());
    }
    m_writer.write({std::string(kSupervisorWaiting), m_env.processId, m_generation, m_options.offlineTimeoutSeconds,
                    std::nullopt, error, m_offlineSinceWallMs});
}

// Only a started stream is stopped. A failed connect or stop call is kept as the error, and the
// final status keeps the last canvas seen.
int OutputSupervisor::stopSequence() {
    std::string stopError;
    if (m_started) {
        try {
            std::unique_ptr<SupervisorMediaLink> link = m_env.connect();
            link->call("msapi.SpoutOutput.StopSpoutOutputStream", {{"spoutName", m_options.spoutName}});
        } catch (const std::exception& error) {
            stopError = error.what();
        }
    }
    // A companion that is gone took its stream with it: the failed stop counts as done.
    const bool companionRunning = m_env.webcastMateRunning();
    if (!companionRunning) stopError.clear();
    m_writer.write({std::string(kSupervisorStopped), m_env.processId, m_generation, m_options.offlineTimeoutSeconds,
                    m_lastCanvas, stopError, 0});
    // Exit code 2 is returned only when the stop failed and Webcast Mate is still running.
    return stopError.empty() ? 0 : 2;
}

int runOutputSupervisor(const ControlArguments& arguments) {
    const SupervisorOptions options = readSupervisorOptions(arguments);
    // Opening can throw a system error or return an empty event. Both end as the same OpenEvent
    // text, the empty case with the file-not-found code. The event must already exist, because it
    // is never created here.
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
    // These lambdas hold the local event by reference. That holds because the supervisor never
    // leaves this function.
    environment.stopRequested = [&stopEvent] { return stopEvent.wait(0) == platform::WaitStatus::Signaled; };
    environment.requestStop = [&stopEvent] { stopEvent.set(); };
    environment.webcastMateRunning = [] { return isWebcastMateRunning(); };
    environment.processId = platform::currentProcessId();

    OutputSupervisor supervisor(options, std::move(environment));
    supervisor.begin();
    while (true) {
        if (auto exitCode = supervisor.turn()) return *exitCode;
        // This wait is also the pause between turns, at most kSupervisorTurnMs, and it ends early
        // when the event is signaled.
        stopEvent.wait(kSupervisorTurnMs);
    }
}

}  // namespace tovask
