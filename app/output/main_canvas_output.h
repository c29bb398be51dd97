#pragma once

// Starting and stopping the main-canvas output session: the elevated output
// supervisor has Webcast Mate publish its canvas as a Spout sender, and the
// frame publisher copies that sender into a Loomcam instance. Both calls block
// their caller and report failures as std::runtime_error with the user's text.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/core/app_settings.h"
#include "platform/process.h"

namespace tovask {

// One reading of the publisher's status file with "healthSchema" 1.
struct StartupHealthSample {
    uint32_t publisherPid = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fps = 0;
    uint64_t producerStartedQpc = 0;
    uint64_t sessionGeneration = 0;
    uint64_t committedGeneration = 0;
    uint64_t committedFrames = 0;
    bool connected = false;
    bool confirmedFrame = false;
};
StartupHealthSample startupHealthSample(const nlohmann::json& publisherStatus);

enum class StartupHealthVerdict { Waiting = 0, Ready = 1, ReadyLowThroughput = 2, Inconsistent = 3 };

// Judges whether the first frames are confirmed: at least 3000 ms of
// consistent samples; below 15 fps on average over that time is low throughput.
class StartupHealthCheck {
public:
    explicit StartupHealthCheck(uint32_t publisherPid) : m_expectedPid(publisherPid) {}
    StartupHealthVerdict evaluate(const StartupHealthSample& sample, uint64_t nowMs);

private:
    uint32_t m_expectedPid;
    uint64_t m_lastProducerStarted = 0;
    uint64_t m_firstFrames = 0;
    uint64_t m_lastFrames = 0;
    uint64_t m_firstTickMs = 0;
    uint64_t m_countedFrames = 0;
    bool m_counted = false;
};

// Where the start finds its programs and how long it waits. Tests point the
// programs at the built vantrel; the variable VANTREL_TEST_OUTPUT_START_WAIT_MS
// shortens both start-up waits in tests.
struct OutputStartOptions {
    std::filesystem::path supervisorProgram;  // empty: the running program
    std::filesystem::path programFolder;      // empty: the running program's folder
    std::chrono::milliseconds startupWait{25000};
    std::chrono::milliseconds pollInterval{250};
    // Stores the session record; empty: the record file. Tests make it fail.
    std::function<void(const nlohmann::json&)> storeRecord;
};
OutputStartOptions defaultOutputStartOptions();

void startMainCanvasOutput(const AppSettings& settings);
void startMainCanvasOutput(const AppSettings& settings, const OutputStartOptions& options);
// Webcast Mate's Spout library, handed to the publisher.
std::filesystem::path resolveSpoutLibraryPath(const AppSettings& settings);

// Sets the stop events in order and waits for each process: the publisher
// first, which must then be proven ended, and only then the supervisor. The
// processes are the handles this process launched, or null. True when both
// recorded processes are proven ended. Throws only for a record of the wrong shape.
bool signalOutputStop(const nlohmann::json& record, const platform::Process* publisher,
                      const platform::Process* supervisor);
// Stops the recorded session, if any; leaves every file in place when it
// cannot prove the session ended.
void stopMainCanvasOutput();
// The "error" of a control result file, else `fallback`.
std::wstring readControlResultError(const std::filesystem::path& path, const std::wstring& fallback);

}  // namespace tovask
