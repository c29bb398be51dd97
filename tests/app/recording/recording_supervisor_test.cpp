// The supervisor's loop on a fake clock against a scripted companion: the
// 20 s confirmations, the 2 s gap, and how every failure ends.

#include "app/recording/recording_supervisor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <tuple>

#include "app/core/json_files.h"
#include "platform/strings.h"
#include "tests/app/recording/recording_test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace recordingtest;

namespace {

// Runs the whole segmented-recording supervisor against a simulated Webcast Mate and a fake clock.
// World holds the companion's state, the tick and hooks the tests set; FakeMedia answers the
// supervisor's requests from World, and supervise wires World into the supervisor's system
// callbacks, runs it to the end and reads back the status file and the recording_phase lines of
// the trace. Time moves only when the supervisor waits or sleeps, so the 20 s confirmations, the
// 60 s segments and the 2 s gap are checked to within one turn. The detail text below is the
// general failure message expected when a request fails with a text that is not shown to the user.
const std::string kGeneral = "录制模块操作失败，请检查录像保存目录、剩余空间和 Webcast Mate 状态";
// Appended to a failure detail in the cases where the recorder may have been left running: start
// or save never confirmed, or the cleanup requests failing too.
const std::string kSuffix = "；请检查 Webcast Mate，必要时手动结束录制";

// Webcast Mate as the supervisor sees it, and a clock that moves only when it waits.
struct World {
    // Folder the fake companion reports as its record folder; it may be changed mid-run.
    fs::path recordFolder;
    // Simulated milliseconds; advanced only by waitForStop and sleep.
    uint64_t tick = 100000;
    bool companion = true;
    bool recording = false;
    bool startActivates = true;  // a start makes the recorder active
    bool stopDeactivates = true;
    bool fileHeld = false;  // someone holds the last file after the stop
    bool stop = false;
    // Value returned under rtmp.action by the stream status; the live-following test switches it
    // to drive waiting and ending.
    int liveAction = 2;
    fs::path file;
    fs::path reportFolder;  // where started files are reported; the record folder when empty
    int files = 0;
    std::vector<uint64_t> starts;
    std::vector<uint64_t> stops;
    std::function<void(World&)> onTurn;          // runs at each turn's stop check
    std::function<void(const char*)> onRequest;  // runs before every request; may throw
};

// Every method passes through request first, so a test's onRequest can throw at any chosen request
// to simulate a failing pipe.
class FakeMedia final : public tovask::RecordingMediaService {
public:
    explicit FakeMedia(World& world) : m_world(world) {}
    json readStreamStatus() override {
        request("status");
        return {{"rtmp", {{"action", m_world.liveAction}}}};
    }
    bool recordingActive() override {
        request("active");
        return m_world.recording;
    }
    json recordStreamInfo() override {
        request("info");
        // No recording means a null record, not an empty object.
        if (!m_world.recording) return nullptr;
        return {{"file", platform::pathToUtf8(m_world.file)}, {"id", "recording_output"}};
    }
    std::string recordFolder() override {
        request("settings");
        return platform::pathToUtf8(m_world.recordFolder);
    }
    // Records the start tick and creates a real seg-N.mp4 file, numbered from 1, so later renaming
    // and listing have a file to act on.
    json startRecord(const json&) override {
        request("start");
        m_world.starts.push_back(m_world.tick);
        const fs::path folder = m_world.reportFolder.empty() ? m_world.recordFolder : m_world.reportFolder;
        // The file goes into reportFolder when set, which lets a test report a file outside the
        // record folder.
        m_world.file = record(folder, "seg-" + std::to_string(++m_world.files) + ".mp4");
        if (m_world.startActivates) m_world.recording = true;
        return {{"file", platform::pathToUtf8(m_world.file)}, {"id", "recording_output"}};
    }
    void stopRecord() override {
        request("stop");
        m_world.stops.push_back(m_world.tick);
        if (m_world.stopDeactivates) m_world.recording = false;
    }

private:
    // Runs the test's request hook, if any, before answering.
    void request(const char* name) {
        if (m_world.onRequest) m_world.onRequest(name);
    }
    World& m_world;
};

struct Outcome {
    int exitCode;
    json status;
    std::vector<std::string> phases;
};

// Builds the system callbacks over World, runs the supervisor once to completion and returns its
// exit code, final status and phase sequence.
Outcome supervise(World& world, const fs::path& folder, int32_t intervalSeconds = 60, bool followLive = false,
                  const std::optional<json>& naming = std::nullopt) {
    tovask::RecordingSupervisorSystem system;
    system.tickMs = [&] { return world.tick; };
    // Wall time is a fixed base plus the tick at UTC+8, so file names derived from it move with
    // the fake clock.
    system.now = [&] { return tovask::materials::DateTime::fromUnixMs(1790000000000 + world.tick, 8 * 3600); };
    system.companionRunning = [&] { return world.companion; };
    system.connect = [&] {
        if (world.onRequest) world.onRequest("connect");
        return std::make_unique<FakeMedia>(world);
    };
    // The supervisor asks this once per turn, which makes it the place where tests change World
    // over time.
    system.stopRequested = [&] {
        if (world.onTurn) world.onTurn(world);
        // Nothing runs for ever: a run is stopped after ten simulated minutes.
        if (world.tick > 100000 + 600000) world.stop = true;
        return world.stop;
    };
    system.waitForStop = [&](uint32_t ms) { world.tick += ms; };
    system.sleep = [&](uint32_t ms) { world.tick += ms; };
    // The file counts as closed unless the test holds it.
    system.fileClosed = [&](const fs::path&) { return !world.fileHeld; };
    tovask::RecordingSupervisorOptions options;
    options.statusPath = folder / "segmented-recording-status.json";
    options.intervalSeconds = intervalSeconds;
    options.followLive = followLive;
    // When a naming rule is given it is written as a request file next to the status file and
    // passed to the supervisor.
    if (naming) {
        options.namingRequest = folder / "recording-naming-T1.json";
        testsupport::writeFile(*options.namingRequest, naming->dump());
    }
    Outcome out;
    out.exitCode = tovask::superviseSegmentedRecording(options, system);
    out.status = tovask::readJsonFile(options.statusPath);
    std::ifstream trace(folder / "recording-diagnostic.jsonl");
    std::string line;
    // Keeps only the recording_phase records, so the phases list is the sequence of state words.
    while (std::getline(trace, line)) {
        const json record = json::parse(line);
        if (record["event"] == "recording_phase") out.phases.push_back(record["phase"]);
    }
    return out;
}

}  // namespace

// Two segments, stopped by the test 10 s into the second, must follow the 60 s interval and the 2
// s gap.
TEST(RecordingSupervisor, SegmentsFollowTheIntervalWithATwoSecondGap) {
    testsupport::TempDir dir;
    World world;
    world.recordFolder = dir.path() / "records";
    fs::create_directories(world.recordFolder);
    // Stop is asked once the second file exists and 10 s have passed since its start.
    world.onTurn = [](World& w) { w.stop = w.files == 2 && w.tick >= w.starts.back() + 10000; };
    const Outcome out = supervise(world, dir.path());

    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.phases, (std::vector<std::string>{"starting", "recording", "saving", "gap", "starting", "recording",
                                                    "saving", "finished"}));
    ASSERT_EQ(world.starts.size(), 2u);
    ASSERT_EQ(world.stops.size(), 2u);
    // The segment is stopped at the first turn 60 s after it was seen recording.
    EXPECT_GE(world.stops[0] - world.starts[0], 60000u);
    EXPECT_LE(world.stops[0] - world.starts[0], 61000u);
    // The next start comes 2 s after the save was confirmed, at the first turn that may.
    EXPECT_GE(world.starts[1] - world.stops[0], 2000u);
    EXPECT_LE(world.starts[1] - world.stops[0], 3000u);
    EXPECT_EQ(out.status["state"], "finished");
    EXPECT_EQ(out.status["detail"], "分段录制已结束，已保存的文件会保留");
    EXPECT_EQ(out.status["segments"], 2);
    EXPECT_EQ(out.status["completedFiles"], (json{platform::pathToUtf8(world.recordFolder / "seg-1.mp4"),
                                                  platform::pathToUtf8(world.recordFolder / "seg-2.mp4")}));
}

// A record folder changed while a segment is saved applies to the next segment, and each file is
// renamed and listed in its own folder.
TEST(RecordingSupervisor, ARecordFolderChangedBetweenSegmentsTakesTheNextSegment) {
    testsupport::TempDir dir;
    World world;
    const fs::path first = dir.path() / "records";
    const fs::path second = dir.path() / "records-2";
    fs::create_directories(first);
    fs::create_directories(second);
    world.recordFolder = first;
    world.onTurn = [&](World& w) {
        // The user picks another folder in Webcast Mate while the first segment is saved.
        if (w.stops.size() == 1) w.recordFolder = second;
        w.stop = w.files == 2 && w.tick >= w.starts.back() + 10000;
    };
    // The naming rule makes the supervisor rename segments to
    // Launch_Lin_<date>_P<segment>_<time>.mp4.
    const Outcome out = supervise(world, dir.path(), 60, false, namingRule());

    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.status["state"], "finished");
    EXPECT_EQ(out.status["segments"], 2);
    EXPECT_EQ(out.status["materialWarning"], "");
    // Each segment is renamed where it was recorded and listed there.
    const auto mp4s = [](const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".mp4") names.push_back(entry.path().filename().string());
        return names;
    };
    const std::vector<std::string> inFirst = mp4s(first);
    const std::vector<std::string> inSecond = mp4s(second);
    ASSERT_EQ(inFirst.size(), 1u);
    ASSERT_EQ(inSecond.size(), 1u);
    // The first segment gets P001 in the first folder and the second P002 in the second.
    EXPECT_TRUE(std::regex_match(inFirst[0], std::regex("Launch_Lin_\\d{8}_P001_\\d{6}\\.mp4"))) << inFirst[0];
    EXPECT_TRUE(std::regex_match(inSecond[0], std::regex("Launch_Lin_\\d{8}_P002_\\d{6}\\.mp4"))) << inSecond[0];
    EXPECT_EQ(out.status["completedFiles"],
              (json{platform::pathToUtf8(first / inFirst[0]), platform::pathToUtf8(second / inSecond[0])}));
    for (const auto& [folder, original, renamed] :
         {std::tuple{first, "seg-1.mp4", inFirst[0]}, std::tuple{second, "seg-2.mp4", inSecond[0]}}) {
        const fs::path list = onlyList(folder);
        ASSERT_FALSE(list.empty()) << folder;
        const std::string csv = testsupport::readFile(list);
        // Each folder's CSV holds a quoted row with the original name followed by the new name,
        // and none of the text checked against just below.
        EXPECT_NE(csv.find("\"" + std::string(original) + "\",\"" + renamed + "\""), std::string::npos) << csv;
        EXPECT_EQ(csv.find("待完成"), std::string::npos) << csv;
    }
    // The status points at the list in the folder of the last segment.
    EXPECT_EQ(out.status["inventoryFile"], platform::pathToUtf8(onlyList(second)));
    const json journal = tovask::readJsonFile(platform::pathFromUtf8(out.status["namingJournal"].get<std::string>()));
    // The naming journal records both folders in the order they were used.
    EXPECT_EQ(journal["recordFolders"], (json{first.generic_string(), second.generic_string()}));
}

// Each way a run can end writes its own final state and detail, and that state appears once, as
// the last phase.
TEST(RecordingSupervisor, EveryEndOfARunHasItsStatus) {
    struct Case {
        const char* name;
        std::function<void(World&)> setup;
        int exitCode;
        std::string state;
        std::string detail;
    };
    // The English pipe error is replaced by the general message without the suffix, while a
    // failure text in Chinese is passed through as the detail.
    const std::vector<Case> cases = {
        {"start never confirmed", [](World& w) { w.startActivates = false; }, 1, "failed",
         "已有录制正在运行或开始录制未获确认。请先停止已有录制，检查录像设置后重试" + kSuffix},
        {"save never confirmed", [](World& w) { w.fileHeld = true; }, 1, "failed",
         "录制状态或文件保存未在规定时间内确认，已停止自动分段。请在 Webcast Mate 中检查录制状态" + kSuffix},
        {"stop while starting",
         [](World& w) {
             w.startActivates = false;
             w.onTurn = [](World& x) { x.stop = x.stop || !x.starts.empty(); };
         },
         0, "finished", "分段录制已结束，已保存的文件会保留"},
        {"companion closed", [](World& w) { w.onTurn = [](World& x) { x.companion = x.starts.empty(); }; }, 0,
         "finished", "Webcast Mate 已关闭，分段录制已结束"},
        {"someone else's recording",
         [](World& w) {
             w.recording = true;
             w.file = w.recordFolder / "theirs.mp4";
         },
         1, "failed", "已有录制正在运行，未接管该录制。请先结束原录制再启用分段"},
        {"an English error, our recording stopped",
         [](World& w) {
             w.onRequest = [&w](const char* request) {
                 if (w.files == 1 && w.tick > w.starts[0] + 5000 && std::string(request) == "status" && w.stops.empty())
                     throw std::runtime_error("WaitNamedPipe failed, win32=2");
             };
         },
         1, "failed", kGeneral},
        {"a Chinese text beginning with W is kept",
         [](World& w) {
             w.onRequest = [](const char* request) {
                 if (std::string(request) == "start")
                     throw std::runtime_error("Webcast Mate 未接受录制请求，请在官方界面检查录像设置");
             };
         },
         1, "failed", "Webcast Mate 未接受录制请求，请在官方界面检查录像设置"},
        {"the pipe gone for the cleanup too",
         [](World& w) {
             w.onRequest = [&w](const char*) {
                 if (w.files == 1 && w.tick > w.starts[0] + 5000) throw std::runtime_error("broken pipe");
             };
         },
         1, "failed", kGeneral + kSuffix},
        {"a file reported outside the record folder",
         [](World& w) { w.reportFolder = w.recordFolder.parent_path() / "elsewhere"; }, 1, "failed",
         "录像文件不在录像保存目录中，已停止自动分段"},
    };
    // Each case gets a fresh folder and World so no state carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        World world;
        world.recordFolder = dir.path() / "records";
        fs::create_directories(world.recordFolder);
        c.setup(world);
        const Outcome out = supervise(world, dir.path());
        EXPECT_EQ(out.exitCode, c.exitCode);
        EXPECT_EQ(out.status["state"], c.state);
        EXPECT_EQ(out.status["detail"], c.detail);
        // The final phase is the final state and it is reached only once.
        EXPECT_EQ(out.phases.back(), c.state);
        EXPECT_EQ(std::count(out.phases.begin(), out.phases.end(), c.state), 1);
    }
}

// The 20 s start confirmation is measured from the start request, not from an earlier turn.
TEST(RecordingSupervisor, StartTimeOutCountsFromTheStartRequest) {
    testsupport::TempDir dir;
    World world;
    world.recordFolder = dir.path() / "records";
    fs::create_directories(world.recordFolder);
    world.startActivates = false;
    uint64_t failedAt = 0;
    // Every request stamps the tick, so after the run failedAt holds the tick of the last request
    // made.
    world.onRequest = [&](const char*) { failedAt = world.tick; };
    supervise(world, dir.path());
    ASSERT_EQ(world.starts.size(), 1u);
    // The last request lands 20 to 20.5 s after the start request.
    EXPECT_GE(failedAt - world.starts[0], 20000u);
    EXPECT_LE(failedAt - world.starts[0], 20500u);
}

// Following the live, the supervisor waits until the stream status changes, records one segment
// and ends when it changes again, long before the 600 s interval.
TEST(RecordingSupervisor, FollowingTheLiveWaitsForThePushAndEndsWithIt) {
    testsupport::TempDir dir;
    World world;
    world.recordFolder = dir.path() / "records";
    fs::create_directories(world.recordFolder);
    world.liveAction = 0;
    world.onTurn = [](World& w) {
        // The stream status changes 30 s into the run, before any start; 5 s after the first start
        // it changes again.
        if (w.tick >= 130000 && w.starts.empty()) w.liveAction = 5;
        if (!w.starts.empty() && w.tick >= w.starts[0] + 5000) w.liveAction = 4;
    };
    // A 600 s interval keeps the segment timer from ending the only segment.
    const Outcome out = supervise(world, dir.path(), 600, true);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.phases, (std::vector<std::string>{"waiting", "starting", "recording", "saving", "finished"}));
    ASSERT_EQ(world.starts.size(), 1u);
    EXPECT_GE(world.starts[0], 130000u);
    EXPECT_EQ(world.stops.size(), 1u);
    EXPECT_EQ(out.status["segments"], 1);
}
