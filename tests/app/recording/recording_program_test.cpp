// vantrel's recording supervisor for real: a child process driving the
// media-service simulator, stopped through its event, its parent or a kill.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "app/core/json_files.h"
#include "app/output/control_dispatcher.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "tests/app/output/supervisor/media_sim_process.h"
#include "tests/app/recording/recording_test_support.h"
#include "tests/support/child_guard.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace recordingtest;

namespace {

// Sets up one supervised recording: the test environment, the status and rule paths, the stop
// event, and a running simulator that records into records. user, status and rule derive from env,
// so declaration order matters.
struct Recording {
    testsupport::TestEnvironment env;
    fs::path user = userFolder(env);
    fs::path status = user / "segmented-recording-status.json";
    fs::path records = env.root() / "records";
    fs::path rule = user / "recording-naming-T1.json";
    std::string stopName = "Local\\Tovask.RecordingStop.T1";
    // The event is manual-reset and starts clear. The supervisor is given its name, and the test
    // sets it to request a stop.
    platform::Event stop = platform::Event::create(stopName, platform::Event::Reset::Manual, false);
    std::unique_ptr<testsupport::MediaSimProcess> sim;

    Recording() {
        fs::create_directories(records);
        fs::create_directories(user);
        testsupport::writeFile(rule, namingRule().dump());
        // The script sets the simulator's record folder to records, so its file lands where
        // recordings() looks.
        json script = {{"renderer",
                        {{"baseEnv", {{"sdk", {{"streamStatus", {{"rtmp", {{"action", 2}}}}}}}}},
                         {"sourceStore",
                          {{"settings", {{"videoEnc", "x264"}, {"recordFolder", platform::pathToUtf8(records)}}}}}}}};
        sim = std::make_unique<testsupport::MediaSimProcess>(env.temp() / "sim", script);
    }

    // Builds the command line for recording-supervise with a 60-second interval. withParent adds
    // this process's ID as the parent the supervisor checks.
    std::vector<std::string> arguments(const fs::path& statusPath, bool withParent = true) const {
        std::vector<std::string> out = {"--control",          "recording-supervise",
                                        "--status",           platform::pathToUtf8(statusPath),
                                        "--stop-event",       stopName,
                                        "--interval-seconds", "60",
                                        "--follow-live",      "1",
                                        "--naming-request",   platform::pathToUtf8(rule)};
        if (withParent) {
            out.push_back("--parent-pid");
            out.push_back(std::to_string(platform::currentProcessId()));
        }
        return out;
    }

    testsupport::ChildGuard start() const {
        // Uses the shared status path. Tests that need a different status file call arguments
        // directly.
        return testsupport::launchChild(testsupport::program("vantrel"), arguments(status));
    }

    // A missing or unreadable status file gives a null json, which waitForState treats as not yet
    // in the state.
    json readStatus() const { return tovask::tryReadJsonFile(status).value_or(json()); }
    // Polls the status file for up to 20 seconds until its "state" field equals the wanted one.
    bool waitForState(const std::string& state) const {
        return testsupport::waitUntil(
            [&] {
                const json status = readStatus();
                return status.is_object() && status.value("state", "") == state;
            },
            std::chrono::seconds(20));
    }

    std::vector<fs::path> recordings() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(records)) {
            if (entry.path().extension() == ".mp4") out.push_back(entry.path());
        }
        return out;
    }
};

// Reads the diagnostic log one JSON object per line. It drops every status_ event and renders
// phase events as "phase:<name>", giving a sequence the tests can compare exactly.
std::vector<std::string> traceEvents(const fs::path& folder) {
    std::vector<std::string> out;
    std::ifstream in(folder / "recording-diagnostic.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        const json record = json::parse(line);
        const std::string event = record["event"];
        if (event.rfind("status_", 0) == 0) continue;
        out.push_back(event == "recording_phase" ? "phase:" + record["phase"].get<std::string>() : event);
    }
    return out;
}

// Matches Launch_Lin_ followed by 8 digits, _P001_, 6 digits and .mp4, which is a generated name
// without a clash number.
bool isGeneratedName(const fs::path& file) {
    static const std::regex name("Launch_Lin_\\d{8}_P001_\\d{6}\\.mp4");
    return std::regex_match(file.filename().string(), name);
}

}  // namespace

TEST(RecordingProgram, RecordsRenamesAndListsUntilItsStopEvent) {
    Recording r;
    ASSERT_TRUE(r.sim->ready());
    testsupport::ChildGuard supervisor = r.start();

    ASSERT_TRUE(r.waitForState("recording")) << r.readStatus().dump();
    const json recording = r.readStatus();
    // remainingSeconds lies in (0, 60] because the interval given on the command line is 60.
    EXPECT_GT(recording["remainingSeconds"].get<int>(), 0);
    EXPECT_LE(recording["remainingSeconds"].get<int>(), 60);
    EXPECT_EQ(recording["segments"], 1);
    // pid and creationTime together identify this exact supervisor process.
    EXPECT_EQ(recording["pid"], supervisor.process.pid());
    EXPECT_EQ(recording["creationTime"], supervisor.process.creationTime());
    // While recording, currentFile still shows the simulator's own file name; the rename comes
    // after saving.
    EXPECT_EQ(recording["currentFile"], platform::pathToUtf8(r.records / "sim-record-1.mp4"));
    EXPECT_FALSE(recording["namingJournal"].get<std::string>().empty());

    // Setting the event is the normal way to stop, and the supervisor is expected to exit with 0.
    r.stop.set();
    EXPECT_EQ(supervisor.waitExit(20000), 0u);
    const json finished = r.readStatus();
    EXPECT_EQ(finished["state"], "finished");
    EXPECT_EQ(finished["detail"], "分段录制已结束，已保存的文件会保留");
    EXPECT_EQ(finished["materialWarning"], "");

    // The segment is under its generated name and listed.
    const auto files = r.recordings();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(isGeneratedName(files[0])) << files[0];
    EXPECT_EQ(finished["completedFiles"], json::array({platform::pathToUtf8(files[0])}));
    const fs::path list = onlyList(r.records);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(finished["inventoryFile"], platform::pathToUtf8(list));
    const std::string csv = testsupport::readFile(list);
    EXPECT_NE(csv.find("\"sim-record-1.mp4\",\"" + files[0].filename().string() + "\""), std::string::npos);
    EXPECT_NE(csv.find("\"已命名\""), std::string::npos);

    EXPECT_EQ(
        traceEvents(r.user),
        (std::vector<std::string>{"recording_session_begin", "recording_start_request", "recording_start_returned",
                                  "phase:starting", "phase:recording", "recording_stop_request",
                                  "recording_stop_returned", "phase:saving", "segment_file_closed", "phase:finished"}));
    // The stop request reached the simulator exactly once.
    EXPECT_EQ(r.sim->requests("stopRecord").size(), 1u);
}

TEST(RecordingProgram, ASecondInstanceAndABadStartAreRefused) {
    Recording r;
    ASSERT_TRUE(r.sim->ready());
    // Without its parent a supervisor refuses to start.
    {
        // Without --parent-pid, the supervisor exits with 1 and writes its detail into the shared
        // status file.
        auto orphan = testsupport::launchChild(testsupport::program("vantrel"), r.arguments(r.status, false));
        EXPECT_EQ(orphan.waitExit(20000), 1u);
        EXPECT_EQ(r.readStatus()["detail"], "录制控制窗口已关闭");
    }
    // A parent id that is not ours (pid 1 is alive, but not our parent).
    {
        auto arguments = r.arguments(r.status, false);
        // pid 1 exists but is not this test process, so the check fails just as it does with no
        // parent.
        arguments.insert(arguments.end(), {"--parent-pid", "1"});
        EXPECT_EQ(testsupport::launchChild(testsupport::program("vantrel"), arguments).waitExit(20000), 1u);
        EXPECT_EQ(r.readStatus()["detail"], "录制控制窗口已关闭");
    }

    testsupport::ChildGuard first = r.start();
    ASSERT_TRUE(r.waitForState("recording"));
    const fs::path secondStatus = r.user / "second" / "segmented-recording-status.json";
    // A second supervisor with its own status path is refused while the first runs. It writes a
    // failed status with zero segments, and the first keeps running.
    auto second = testsupport::launchChild(testsupport::program("vantrel"), r.arguments(secondStatus));
    EXPECT_EQ(second.waitExit(20000), 1u);
    const json refused = tovask::readJsonFile(secondStatus);
    EXPECT_EQ(refused["state"], "failed");
    EXPECT_EQ(refused["detail"], "已有分段录制任务在运行，请先停止原任务");
    EXPECT_EQ(refused["segments"], 0);
    EXPECT_TRUE(first.process.running());

    // The recovery command is refused while the recording runs.
    const RecoverResult refusedRecovery = runRecoveryCommand(r.env);
    EXPECT_EQ(refusedRecovery.exitCode, 1u);
    EXPECT_EQ(refusedRecovery.document["error"], "请先停止分段录制，再重试未完成的命名");

    r.stop.set();
    EXPECT_EQ(first.waitExit(20000), 0u);
}

// The supervisor is launched through the crash-child program with --spawn and its own command
// line. Terminating that program therefore takes away the supervisor's parent, not this test.
TEST(RecordingProgram, EndsCleanlyWhenItsParentDies) {
    Recording r;
    ASSERT_TRUE(r.sim->ready());
    std::vector<std::string> arguments = {platform::pathToUtf8(testsupport::program("vantrel"))};
    const auto own = r.arguments(r.status, false);
    arguments.insert(arguments.begin(), "--spawn");
    arguments.insert(arguments.end(), own.begin(), own.end());
    testsupport::ChildGuard parent = testsupport::launchChild(testsupport::program("recording_crash_child"), arguments);
    ASSERT_TRUE(r.waitForState("recording")) << r.readStatus().dump();
    // The supervisor's pid is read from its status file, because it is not a direct child of this
    // test.
    const uint32_t supervisorPid = r.readStatus()["pid"];
    platform::Process supervisor = platform::Process::open(supervisorPid);
    ASSERT_TRUE(supervisor.valid());

    parent.process.terminate();
    // The expected wait result is Signaled, yet the status still reads finished and the single
    // file carries a generated name.
    ASSERT_EQ(supervisor.wait(20000), platform::WaitStatus::Signaled);
    const json finished = r.readStatus();
    EXPECT_EQ(finished["state"], "finished");
    const auto files = r.recordings();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(isGeneratedName(files[0]));
}

// The supervisor is terminated mid-recording without a stop request. Its file keeps the
// simulator's name until the recovery command renames it and writes the list.
TEST(RecordingProgram, AKilledSupervisorLosesNoRecording) {
    Recording r;
    ASSERT_TRUE(r.sim->ready());
    testsupport::ChildGuard supervisor = r.start();
    ASSERT_TRUE(r.waitForState("recording"));
    supervisor.process.terminate();
    supervisor.process.wait(10000);
    // Webcast Mate closes its file when it ends.
    r.sim.reset();
    // Before recovery, the single file still has its simulator name.
    ASSERT_EQ(r.recordings(), std::vector<fs::path>{r.records / "sim-record-1.mp4"});

    const RecoverResult recovered = runRecoveryCommand(r.env);
    EXPECT_EQ(recovered.exitCode, 0u);
    EXPECT_EQ(recovered.document, (json{{"data", {{"warning", ""}}}, {"ok", true}}));
    const auto files = r.recordings();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(isGeneratedName(files[0])) << files[0];
    // The renamed file still begins with "rec", so its content came through the rename unchanged.
    EXPECT_EQ(testsupport::readFile(files[0]).rfind("rec", 0), 0u);
    EXPECT_FALSE(onlyList(r.records).empty());
}
