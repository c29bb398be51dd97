// The output supervisor's loop, driven turn by turn with a scripted media
// service and injected clocks.

#include "app/output/output_supervisor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/json_files.h"
#include "tests/support/test_env.h"

using nlohmann::json;
using tovask::CanvasInfo;

namespace {

// One call the supervisor made through the fake link, kept in order.
struct Call {
    std::string operation;
    json params;
};

// The companion as the supervisor sees it: a canvas, or a failure for every call.
struct FakeCompanion {
    // An empty canvas makes connect fail with a pipe error. failStop makes only the Stop call
    // throw, and running is what the supervisor sees as the companion being alive.
    std::optional<CanvasInfo> canvas = CanvasInfo{1920, 1080, 30};
    bool failStop = false;
    bool running = true;
    std::vector<Call> calls;
};

class FakeLink final : public tovask::SupervisorMediaLink {
public:
    explicit FakeLink(FakeCompanion& companion) : m_companion(companion) {}
    json call(std::string_view operation, const json& params) override {
        m_companion.calls.push_back({std::string(operation), params});
        if (operation == "msapi.GetVideoParameter") {
            const auto& c = *m_companion.canvas;
            // Answers with just outputSize and fps, the members the supervisor reads.
            return {{"video", {{"outputSize", {{"x", c.width}, {"y", c.height}}}, {"fps", c.fps}}}};
        }
        if (operation == "msapi.SpoutOutput.StopSpoutOutputStream" && m_companion.failStop) {
            throw std::runtime_error("stop refused");
        }
        return json::object();
    }

private:
    FakeCompanion& m_companion;
};

// env and companion are declared before supervisor, so they are already built when the constructor
// passes them into options() and environment().
struct Harness {
    testsupport::TestEnvironment env;
    FakeCompanion companion;
    bool stop = false;
    bool stopSetBySupervisor = false;
    // Both clocks start high, so tests can step them backwards without going below zero.
    uint64_t tick = 1'000'000;
    int64_t wall = 1'700'000'000'000;
    tovask::OutputSupervisor supervisor;

    explicit Harness(int32_t timeoutSeconds = 60) : supervisor(options(env, timeoutSeconds), environment()) {
        // begin() writes the first status, which the tests read before any turn.
        supervisor.begin();
    }

    static tovask::SupervisorOptions options(const testsupport::TestEnvironment& env, int32_t timeoutSeconds) {
        tovask::SupervisorOptions o;
        o.spoutName = "TovaskWMC_0123456789ABCDEF";
        o.inputTrack = 0;
        o.stopEventName = "unused";
        o.statusPath = env.root() / "native-supervisor-status.json";
        o.offlineTimeoutSeconds = timeoutSeconds;
        return o;
    }

    tovask::SupervisorEnvironment environment() {
        tovask::SupervisorEnvironment e;
        e.connect = [this]() -> std::unique_ptr<tovask::SupervisorMediaLink> {
            if (!companion.canvas) throw std::runtime_error("WaitNamedPipe failed, win32=2");
            return std::make_unique<FakeLink>(companion);
        };
        e.stopRequested = [this] { return stop; };
        e.requestStop = [this] { stopSetBySupervisor = true; };
        e.webcastMateRunning = [this] { return companion.running; };
        e.monotonicMs = [this] { return tick; };
        e.wallClockMs = [this] { return wall; };
        e.processId = 4242;
        return e;
    }

    // Both clocks move by the same amount; turn() returns an exit code only when the loop ends.
    std::optional<int> turn(uint64_t advanceMs = 500) {
        tick += advanceMs;
        wall += static_cast<int64_t>(advanceMs);
        return supervisor.turn();
    }
    json status() const { return tovask::readJsonFile(env.root() / "native-supervisor-status.json"); }
    // GetVideoParameter polling is left out, so only stream commands remain.
    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (const auto& c : companion.calls) {
            if (c.operation != "msapi.GetVideoParameter") out.push_back(c.operation);
        }
        return out;
    }
    // Three failed cycles: the stream is given up.
    void loseCompanion() {
        companion.canvas.reset();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(turn(), std::nullopt);
    }
};

const std::string kStart = "msapi.SpoutOutput.StartSpoutOutputStream";
const std::string kUpdate = "msapi.SpoutOutput.UpdateSpoutOutputStream";
const std::string kStop = "msapi.SpoutOutput.StopSpoutOutputStream";

}  // namespace

TEST(OutputSupervisor, GoesOnlineAndFollowsTheCanvas) {
    Harness h;
    // Before any turn the status is already written, with no error.
    EXPECT_EQ(h.status()["state"], "waiting-for-webcast");
    EXPECT_FALSE(h.status().contains("error"));

    // One turn reads the canvas and starts the stream, which puts the supervisor online.
    EXPECT_EQ(h.turn(), std::nullopt);
    const json online = h.status();
    EXPECT_EQ(online, (json{{"schema", 1},
                            {"state", "online"},
                            {"supervisorPid", 4242},
                            {"sessionGeneration", 1},
                            {"offlineTimeoutSeconds", 60},
                            {"width", 1920},
                            {"height", 1080},
                            {"fps", 30},
                            {"updatedAtMs", h.wall}}));
    const auto parsed = tovask::parseSupervisorStatus(online);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->content.canvas, (CanvasInfo{1920, 1080, 30}));
    EXPECT_EQ(parsed->updatedAtMs, static_cast<uint64_t>(h.wall));
    // A state the parser does not know makes the document unreadable.
    EXPECT_FALSE(tovask::parseSupervisorStatus(json{{"schema", 1}, {"state", "running"}}));
    // The first call reads the canvas and the second is the Start whose parameters are checked.
    ASSERT_EQ(h.companion.calls.size(), 2u);
    EXPECT_EQ(h.companion.calls[1].params,
              (json{{"fps", 30}, {"inputTrack", 0}, {"spoutName", "TovaskWMC_0123456789ABCDEF"}}));

    // A steady canvas sends nothing and leaves the file (and its time stamp) alone.
    EXPECT_EQ(h.turn(), std::nullopt);
    // The whole document is unchanged even though the wall clock moved 500 ms, so the file was not
    // rewritten.
    EXPECT_EQ(h.status(), online);

    // Turning the canvas round sends one Update; the generation stays.
    h.companion.canvas = CanvasInfo{1080, 1920, 30};
    EXPECT_EQ(h.turn(), std::nullopt);
    EXPECT_EQ(h.operations(), (std::vector<std::string>{kStart, kUpdate}));
    // An Update names the track as newInputTrack, where a Start uses inputTrack.
    EXPECT_EQ(h.companion.calls.back().params,
              (json{{"fps", 30}, {"newInputTrack", 0}, {"spoutName", "TovaskWMC_0123456789ABCDEF"}}));
    EXPECT_EQ(h.status()["width"], 1080);
    EXPECT_EQ(h.status()["sessionGeneration"], 1);
    EXPECT_EQ(h.status()["updatedAtMs"], h.wall);
}

TEST(OutputSupervisor, StatusNumbersTheirFieldsCannotHoldRejectTheDocument) {
    const json online = {{"schema", 1},
                         {"state", "online"},
                         {"supervisorPid", 4242},
                         {"sessionGeneration", 1},
                         {"offlineTimeoutSeconds", 60},
                         {"width", 1920},
                         {"height", 1080},
                         {"fps", 30},
                         {"offlineSinceMs", 5},
                         {"updatedAtMs", 1000}};
    ASSERT_TRUE(tovask::parseSupervisorStatus(online));
    json whole = online;
    whole["width"] = 1920.0;
    ASSERT_TRUE(tovask::parseSupervisorStatus(whole)) << "an integer written as a float is still one";
    const char* const keys[] = {
        "schema", "supervisorPid",  "sessionGeneration", "offlineTimeoutSeconds", "width", "height",
        "fps",    "offlineSinceMs", "updatedAtMs"};
    // As a wrongly typed member does, each of these makes the document unreadable.
    for (const char* key : keys) {
        // sessionGeneration and the Ms fields take 64-bit values, so 4294967296, which is 2^32, is
        // only refused for the other, 32-bit fields.
        const bool wide = std::string(key) == "sessionGeneration" || std::string(key).ends_with("Ms");
        // A fraction and the out-of-range ±1e20 are refused for every field.
        std::vector<json> bad = {1.5, 1e20, -1e20};
        if (!wide) bad.push_back(4294967296u);
        for (const json& value : bad) {
            SCOPED_TRACE(std::string(key) + " = " + value.dump());
            json document = online;
            document[key] = value;
            EXPECT_FALSE(tovask::parseSupervisorStatus(document));
        }
    }
    // A negative value is refused for these four fields.
    for (const char* key : {"supervisorPid", "sessionGeneration", "offlineSinceMs", "updatedAtMs"}) {
        SCOPED_TRACE(std::string(key) + " = -1");
        json document = online;
        document[key] = -1;
        EXPECT_FALSE(tovask::parseSupervisorStatus(document));
    }
}

TEST(OutputSupervisor, ThirdFailureGivesTheStreamUpAndTheNextSuccessStartsAgain) {
    Harness h;
    h.turn();
    h.companion.canvas.reset();
    h.turn();
    h.turn();
    // Two failures in a row leave the status untouched.
    EXPECT_EQ(h.status()["state"], "online") << "two failures in a row are tolerated silently";
    // The third failure stamps offlineSinceMs with this turn's wall time, raises the generation to
    // 2 and drops the canvas.
    h.turn();
    const json lost = h.status();
    EXPECT_EQ(lost["state"], "waiting-for-webcast");
    EXPECT_EQ(lost["error"], "WaitNamedPipe failed, win32=2");
    EXPECT_EQ(lost["offlineSinceMs"], h.wall);
    EXPECT_EQ(lost["sessionGeneration"], 2);
    EXPECT_FALSE(lost.contains("width"));

    h.companion.canvas = CanvasInfo{1280, 720, 60};
    // The next success starts the stream again as generation 3 and clears the offline stamp.
    h.turn();
    EXPECT_EQ(h.operations(), (std::vector<std::string>{kStart, kStart}));
    EXPECT_EQ(h.status()["sessionGeneration"], 3);
    EXPECT_FALSE(h.status().contains("offlineSinceMs"));
}

TEST(OutputSupervisor, CanvasLimits) {
    struct Case {
        CanvasInfo canvas;
        bool accepted;
    };
    // Going by the cases, width and height are accepted from 16 to 8192 and fps from 1 to 120.
    const std::vector<Case> cases = {
        {{8192, 16, 120}, true}, {{16, 8192, 1}, true},    {{8193, 1080, 30}, false},
        {{1920, 15, 30}, false}, {{1920, 1080, 0}, false}, {{1920, 1080, 121}, false},
    };
    for (const auto& c : cases) {
        Harness h;
        h.companion.canvas = c.canvas;
        // Three turns, so a refused canvas counts as three failures and reaches the error state.
        for (int i = 0; i < 3; ++i) h.turn();
        const json status = h.status();
        if (c.accepted) {
            EXPECT_EQ(status["state"], "online") << c.canvas.width << "x" << c.canvas.height;
        } else {
            EXPECT_EQ(status["error"], "MediaSDK returned an invalid canvas mode") << c.canvas.width;
            EXPECT_FALSE(status.contains("offlineSinceMs")) << "never online, so no offline time";
        }
    }
}

TEST(OutputSupervisor, OfflineTimeoutRunsOnTheMonotonicClock) {
    struct Case {
        const char* name;
        int32_t timeoutSeconds;
        // The monotonic advance is signed, so a step can move that clock backwards.
        std::vector<std::pair<int64_t, int64_t>> steps;  // (monotonic, wall) advance per turn after the loss
        int expectTimeoutAtStep;                         // -1: never
    };
    const std::vector<Case> cases = {
        {"reached exactly", 60, {{59'999, 59'999}, {1, 1}}, 1},
        {"zero means never", 0, {{100'000'000, 100'000'000}}, -1},
        {"wall clock set back a day", 60, {{1'000, -86'400'000}, {1'000, 1'000}}, -1},
        {"wall clock set forward a day", 60, {{1'000, 86'400'000}}, -1},
        {"monotonic clock running backwards counts from there", 60, {{-30'000, 0}, {59'999, 0}, {1, 0}}, 2},
    };
    for (const auto& c : cases) {
        Harness h(c.timeoutSeconds);
        h.turn();
        h.loseCompanion();
        const json offline = h.status();
        int timedOutAt = -1;
        for (std::size_t i = 0; i < c.steps.size() && timedOutAt < 0; ++i) {
            // Going through int64_t lets a negative step lower the unsigned tick.
            h.tick = static_cast<uint64_t>(static_cast<int64_t>(h.tick) + c.steps[i].first);
            h.wall += c.steps[i].second;
            // supervisor.turn() is called directly, so the clocks move only by the step values.
            if (auto code = h.supervisor.turn()) {
                EXPECT_EQ(*code, 0) << c.name;
                timedOutAt = static_cast<int>(i);
            }
        }
        EXPECT_EQ(timedOutAt, c.expectTimeoutAtStep) << c.name;
        // The supervisor requests the stop itself only when the timeout fires.
        EXPECT_EQ(h.stopSetBySupervisor, timedOutAt >= 0) << c.name;
        if (timedOutAt >= 0) {
            const json status = h.status();
            EXPECT_EQ(status["state"], "offline-timeout") << c.name;
            EXPECT_EQ(status["offlineSinceMs"], offline["offlineSinceMs"]) << "wall-clock stamp kept";
            EXPECT_FALSE(status.contains("error"));
        }
    }
}

TEST(OutputSupervisor, NeverTimesOutBeforeTheFirstSuccess) {
    Harness h(1);
    h.companion.canvas.reset();
    // Ten turns of 10 s each pass a 1 s timeout many times over, but with no first success there
    // is no offline clock.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(h.turn(10'000), std::nullopt);
    EXPECT_FALSE(h.status().contains("offlineSinceMs"));
}

TEST(OutputSupervisor, StopSequence) {
    struct Case {
        const char* name;
        bool online;
        bool failStop;
        bool companionRunning;
        int exitCode;
        bool stopSent;
    };
    // A failed Stop gives exit code 2 only while the companion still runs; if nothing was started,
    // no Stop is sent.
    const std::vector<Case> cases = {
        {"clean stop", true, false, true, 0, true},
        {"failed stop while the companion runs", true, true, true, 2, true},
        {"failed stop after the companion closed", true, true, false, 0, true},
        {"nothing started", false, false, true, 0, false},
    };
    for (const auto& c : cases) {
        Harness h;
        if (!c.online) h.companion.canvas.reset();
        h.turn();
        h.companion.failStop = c.failStop;
        h.companion.running = c.companionRunning;
        h.stop = true;
        EXPECT_EQ(h.turn(), c.exitCode) << c.name;
        const auto ops = h.operations();
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kStop), c.stopSent ? 1 : 0) << c.name;
        const json status = h.status();
        EXPECT_EQ(status["state"], "stopped") << c.name;
        EXPECT_EQ(status.contains("error"), c.exitCode == 2) << c.name;
        EXPECT_EQ(status.contains("width"), c.online) << c.name << ": the last canvas stays";
        // Here the stop came from outside, so the supervisor does not set the event itself.
        EXPECT_FALSE(h.stopSetBySupervisor);
    }
}

TEST(OutputSupervisor, Options) {
    const auto parse = [](std::vector<std::wstring> extra) {
        std::vector<std::wstring> args = {L"vantrel", L"--control", L"supervise"};
        args.insert(args.end(), extra.begin(), extra.end());
        return tovask::readSupervisorOptions(args);
    };
    const std::vector<std::wstring> required = {L"--spout-name", L"S", L"--stop-event", L"E", L"--status", L"/x.json"};
    auto withTimeout = [&](const wchar_t* value) {
        auto a = required;
        a.insert(a.end(), {L"--offline-timeout-seconds", value});
        return parse(a).offlineTimeoutSeconds;
    };
    // Without the option, the timeout is 300 s.
    EXPECT_EQ(parse(required).offlineTimeoutSeconds, 300);
    // The arguments built for a launch read back to the same options.
    const auto launched = tovask::readSupervisorOptions(
        tovask::supervisorLaunchArguments(L"TovaskWMC_X", L"Local\\E", "/tmp/s.json", 900));
    EXPECT_EQ(launched.spoutName, "TovaskWMC_X");
    EXPECT_EQ(launched.stopEventName, "Local\\E");
    EXPECT_EQ(launched.statusPath, "/tmp/s.json");
    EXPECT_EQ(launched.offlineTimeoutSeconds, 900);
    EXPECT_EQ(tovask::supervisorLaunchArguments(L"S", L"E", "/s", 0).size(), 12u);
    // The timeout is capped at 86400 s, and negative values become 0.
    EXPECT_EQ(withTimeout(L"100000"), 86400);
    EXPECT_EQ(withTimeout(L"-5"), 0);
    EXPECT_EQ(withTimeout(L"0"), 0);
    // Each pass removes one required option together with its value.
    for (std::size_t drop = 0; drop < required.size(); drop += 2) {
        auto a = required;
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(drop), a.begin() + static_cast<std::ptrdiff_t>(drop) + 2);
        // The inner catch checks the message, then rethrows so that EXPECT_THROW still sees the
        // exception.
        EXPECT_THROW(
            {
                try {
                    parse(a);
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "Missing native supervisor arguments");
                    throw;
                }
            },
            std::runtime_error);
    }
}
