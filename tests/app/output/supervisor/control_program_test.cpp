// vantrel's control modes run for real against the media-service simulator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/json_files.h"
#include "app/output/control_dispatcher.h"
#include "app/output/media_sdk_operations.h"
#include "app/output/media_sdk_pipe.h"
#include "app/output/spout_output_commands.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "tests/app/output/supervisor/media_sim_process.h"
#include "tests/support/child_guard.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A vantrel child that is ended when the test ends, also on failure.
testsupport::ChildGuard startVantrel(const std::vector<std::string>& arguments) {
    return testsupport::launchChild(testsupport::program("vantrel"), arguments);
}

// Starts the child and blocks up to 60000 ms for its exit code; the guard is a temporary, so it is
// destroyed right after the wait returns.
std::optional<uint32_t> runVantrel(const std::vector<std::string>& arguments) {
    return startVantrel(arguments).waitExit(60000);
}

// Child arguments are narrow strings, so paths go in as UTF-8 text.
std::string pathText(const fs::path& path) {
    return platform::pathToUtf8(path);
}

// The control children take their file options only inside the per-user folder.
fs::path userFile(const testsupport::TestEnvironment& env, const std::string& name) {
    // Tests that pass a path outside this folder, such as "/j" below, expect the child to refuse
    // it.
    return env.localAppData() / "Tovask" / "Vantrel" / name;
}

}  // namespace

TEST(SupervisorProgram, GoesOnlineAndStopsOnItsEvent) {
    testsupport::TestEnvironment env;
    testsupport::MediaSimProcess sim(env.temp() / "sim", testsupport::defaultMediaScript());
    ASSERT_TRUE(sim.ready());

    // The same session id goes into both the spout name and the stop event name, so the two belong
    // to one session.
    const std::string sessionId = "0123456789ABCDEF";
    const std::string spoutName = "TovaskWMC_" + sessionId;
    const std::string stopEventName = "Local\\Tovask.Loomcam.WebcastMate.Spout.Stop." + sessionId;
    // The event is created before the child starts, because the supervisor opens an existing
    // event; the dispatcher test shows that a missing one fails with an OpenEvent error.
    auto stopEvent = platform::Event::create(stopEventName, platform::Event::Reset::Manual, false);
    const fs::path status = env.localAppData() / "Tovask" / "Vantrel" / "native-supervisor-status.json";

    // The 300 s offline timeout is long enough that it cannot fire during this test, so only the
    // stop event ends the child.
    testsupport::ChildGuard supervisor =
        startVantrel({"--control", "supervise", "--spout-name", spoutName, "--input-track", "0", "--stop-event",
                      stopEventName, "--status", pathText(status), "--offline-timeout-seconds", "300", "--result",
                      pathText(userFile(env, "result.json"))});
    // The file may be absent or half written while the child starts, so tryReadJsonFile is polled;
    // on failure the raw file text is printed.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto document = tovask::tryReadJsonFile(status);
        return document && document->value("state", "") == "online";
    })) << testsupport::readFile(status);
    const json online = tovask::readJsonFile(status);
    // These numbers are the canvas of defaultMediaScript, 1920x1080 at 30 fps.
    EXPECT_EQ(online["width"], 1920);
    EXPECT_EQ(online["height"], 1080);
    EXPECT_EQ(online["fps"], 30);
    EXPECT_EQ(online["supervisorPid"], supervisor.process.pid());
    // The first online session is generation 1; a lost companion raises it, as the offline-timeout
    // test shows.
    EXPECT_EQ(online["sessionGeneration"], 1);

    // The simulator logs every request, so exactly one Start proves the supervisor did not repeat
    // it.
    const auto starts = sim.requests("msapi.SpoutOutput.StartSpoutOutputStream");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["params"], (json{{"fps", 30}, {"inputTrack", 0}, {"spoutName", spoutName}}));
    // The simulator's state keeps the live outputs keyed by spout name, with the parameters that
    // started them.
    EXPECT_EQ(sim.state()["spoutOutputs"], (json{{spoutName, {{"fps", 30}, {"inputTrack", 0}}}}));

    // A new canvas size reaches the stream as an Update.
    json script = testsupport::defaultMediaScript();
    // Swapping to 1080x1920 turns the canvas to portrait; the simulator picks up the rewritten
    // script on its next read.
    script["video"]["0"]["outputSize"] = {{"x", 1080}, {"y", 1920}};
    sim.setScript(script);
    // Polls until the supervisor's status follows the new width, before the Update count is
    // checked.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tovask::readJsonFile(status)["width"] == 1080; }));
    EXPECT_EQ(sim.requests("msapi.SpoutOutput.UpdateSpoutOutputStream").size(), 1u);

    // Setting the event is the normal stop path, and it must end with exit code 0.
    stopEvent.set();
    EXPECT_EQ(supervisor.waitExit(60000), 0u);
    const json stopped = tovask::readJsonFile(status);
    EXPECT_EQ(stopped["state"], "stopped");
    EXPECT_FALSE(stopped.contains("error"));
    // The stopped status keeps the last canvas, which is now 1920 high after the swap.
    EXPECT_EQ(stopped["height"], 1920);
    const auto stops = sim.requests("msapi.SpoutOutput.StopSpoutOutputStream");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]["params"], (json{{"spoutName", spoutName}}));
    EXPECT_EQ(sim.state()["spoutOutputs"], json::object());
    EXPECT_FALSE(fs::exists(userFile(env, "result.json"))) << "a supervisor that ends normally writes no result";
}

TEST(ControlProgram, DispatcherOutcomes) {
    testsupport::TestEnvironment env;
    const fs::path result = userFile(env, "result.json");
    // Each case lists the arguments without "--result"; the loop appends the result path.
    struct Case {
        std::vector<std::string> arguments;
        uint32_t exitCode;
        json document;  // null: no document
    };
    // Every case exits with 1 and an ok=false document: a missing or miscased command name
    // ("Start"), a supervise call lacking arguments, a stop event that does not exist, a probe
    // with no service listening, and an fps of 61.
    const std::vector<Case> cases = {
        {{"--control"}, 1, {{"ok", false}, {"error", "Unknown --control command"}}},
        {{"--control", "Start"}, 1, {{"ok", false}, {"error", "Unknown --control command"}}},
        {{"--control", "supervise", "--spout-name", "S"},
         1,
         {{"ok", false}, {"error", "Missing native supervisor arguments"}}},
        {{"--control", "supervise", "--spout-name", "S", "--stop-event", "Local\\Missing", "--status",
          pathText(userFile(env, "x.json"))},
         1,
         {{"ok", false}, {"error", "OpenEvent(supervisor stop) failed, win32=2"}}},
        {{"--control", "probe"}, 1, {{"ok", false}, {"error", "WaitNamedPipe failed, win32=2"}}},
        {{"--control", "start", "--spout-name", "S", "--fps", "61"},
         1,
         {{"ok", false}, {"error", "Invalid native Spout start arguments"}}},
    };
    for (const auto& c : cases) {
        // Removing the file first keeps a stale document from an earlier case from passing this
        // one.
        fs::remove(result);
        auto arguments = c.arguments;
        arguments.insert(arguments.end(), {"--result", pathText(result)});
        // The command name is streamed so a failure shows which case it was.
        EXPECT_EQ(runVantrel(arguments), c.exitCode) << arguments[1];
        EXPECT_EQ(tovask::readJsonFile(result), c.document) << c.arguments.back();
    }

    // "--result" as the last argument writes nothing; a result that cannot be written gives 2.
    EXPECT_EQ(runVantrel({"--control", "nothing", "--result"}), 1u);
    // A plain file named "file" makes the result path beneath it impossible to create, which is
    // the exit code 2 case.
    testsupport::writeFile(userFile(env, "file"), "x");
    EXPECT_EQ(runVantrel({"--control", "nothing", "--result", pathText(userFile(env, "file") / "result.json")}), 2u);
}

TEST(ControlProgram, SizedStartAndStopRestoreTheVideoParameters) {
    testsupport::TestEnvironment env;
    testsupport::MediaSimProcess sim(env.temp() / "sim", testsupport::defaultMediaScript());
    ASSERT_TRUE(sim.ready());
    const json original = testsupport::defaultMediaScript()["video"]["0"];
    const fs::path backup = userFile(env, "video-backup.json");
    const fs::path result = userFile(env, "result.json");

    // A sized start first saves the current video parameters to the backup file, then applies
    // 1280x720 with a video fps of 60.
    ASSERT_EQ(
        runVantrel({"--control", "start", "--spout-name", "TovaskWMC_A", "--fps", "60", "--width", "1280", "--height",
                    "720", "--video-fps", "60", "--backup", pathText(backup), "--result", pathText(result)}),
        0u)
        << testsupport::readFile(result);
    // The backup holds the input index and the untouched video block from the script.
    EXPECT_EQ(tovask::readJsonFile(backup), (json{{"ioIndex", 0}, {"video", original}}));
    // The expected change sets both outputSize and logicalRect to 1280x720 and fps to 60; bitrate
    // stays at 6000.
    json changed = original;
    changed["outputSize"] = {{"x", 1280}, {"y", 720}};
    changed["logicalRect"] = {{"left", 0}, {"top", 0}, {"width", 1280}, {"height", 720}};
    changed["fps"] = 60;
    EXPECT_EQ(sim.state()["video"]["0"], changed);
    // The result reports the stream request and both sides of the parameter change.
    const json started = tovask::readJsonFile(result)["data"];
    EXPECT_EQ(started["request"], (json{{"fps", 60}, {"inputTrack", 0}, {"spoutName", "TovaskWMC_A"}}));
    EXPECT_EQ(started["parameterChange"]["requested"], changed);
    EXPECT_EQ(started["parameterChange"]["original"], (json{{"video", original}}));

    // A stop given the same backup file stops the stream, then writes the saved parameters back.
    ASSERT_EQ(runVantrel({"--control", "stop", "--spout-name", "TovaskWMC_A", "--backup", pathText(backup), "--result",
                          pathText(result)}),
              0u)
        << testsupport::readFile(result);
    EXPECT_EQ(sim.requests("msapi.SpoutOutput.StopSpoutOutputStream").back()["params"],
              (json{{"spoutName", "TovaskWMC_A"}}));
    // SetVideoParameter takes its index and video block as one-element arrays.
    EXPECT_EQ(sim.requests("msapi.SetVideoParameter").back()["params"],
              (json{{"ioIndex", {0}}, {"video", {original}}}));
    EXPECT_EQ(sim.state()["video"]["0"], original);
    EXPECT_EQ(sim.state()["spoutOutputs"], json::object());
    EXPECT_EQ(tovask::readJsonFile(result)["data"]["parameterRestore"]["restored"], (json{{"video", original}}));

    // Without a backup file the stop restores nothing; a stream that is gone fails the stop.
    fs::remove(backup);
    EXPECT_EQ(runVantrel({"--control", "stop", "--spout-name", "TovaskWMC_A", "--backup", pathText(backup), "--result",
                          pathText(result)}),
              1u);
    // rfind with position 0 is a prefix test; the rest of the message comes from the service.
    EXPECT_EQ(tovask::readJsonFile(result)["error"].get<std::string>().rfind("Spout stop failed: MediaSDK ", 0), 0u);
}

TEST(ControlProgram, StartThatIsNotAppliedIsRolledBack) {
    testsupport::TestEnvironment env;
    json script = testsupport::defaultMediaScript();
    // With keepVideoParameters set, the size change is expected not to take effect, which is what
    // makes the start fail.
    script["keepVideoParameters"] = true;
    testsupport::MediaSimProcess sim(env.temp() / "sim", script);
    ASSERT_TRUE(sim.ready());
    const fs::path result = userFile(env, "result.json");
    const fs::path backup = userFile(env, "backup.json");
    EXPECT_EQ(runVantrel({"--control", "start", "--spout-name", "S", "--width", "1280", "--height", "720", "--backup",
                          pathText(backup), "--result", pathText(result)}),
              1u);
    EXPECT_EQ(tovask::readJsonFile(result)["error"], "MediaSDK did not apply 1280x720");
    const auto sets = sim.requests("msapi.SetVideoParameter");
    // One SetVideoParameter for the change and a second that writes the script's original block
    // back; no stream is started after the rollback.
    ASSERT_EQ(sets.size(), 2u) << "the change, then the restore";
    EXPECT_EQ(sets[1]["params"]["video"][0], script["video"]["0"]);
    EXPECT_TRUE(sim.requests("msapi.SpoutOutput.StartSpoutOutputStream").empty());
}

TEST(ControlProgram, StartValidation) {
    // runNativeSpoutStart runs in this process and reports failures as exceptions.
    testsupport::TestEnvironment env;  // no service: every case fails before connecting
    struct Case {
        std::vector<std::wstring> options;
        std::string error;
    };
    // Going by the cases: fps 0 is invalid, width needs height, a negative video fps is refused,
    // 15 is below the smallest size, and a size needs --backup. The last two cases pass
    // validation, so they reach the pipe and fail there; 16x16 shows that 16 is accepted where 15
    // is not.
    const std::vector<Case> cases = {
        {{L"--fps", L"0"}, "Invalid native Spout start arguments"},
        {{L"--width", L"1280"}, "Width and height must both be zero or specified"},
        {{L"--video-fps", L"-1"}, "Invalid optional MediaSDK video fps"},
        {{L"--width", L"15", L"--height", L"720", L"--backup", L"/b"},
         "A sized start requires valid dimensions and --backup"},
        {{L"--width", L"1280", L"--height", L"720"}, "A sized start requires valid dimensions and --backup"},
        {{L"--fps", L"60"}, "WaitNamedPipe failed, win32=2"},
        {{L"--width", L"16", L"--height", L"16", L"--backup", L"/b"}, "WaitNamedPipe failed, win32=2"},
    };
    for (const auto& c : cases) {
        // args[0] stands for the program name, as in a real command line.
        std::vector<std::wstring> args = {L"vantrel", L"--control", L"start", L"--spout-name", L"S"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // If nothing is thrown the error stays empty, so a case that wrongly succeeds fails the
        // comparison.
        std::string error;
        try {
            tovask::runNativeSpoutStart(args);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
    }
}

TEST(MediaOperations, RecordingCallsAgainstTheService) {
    testsupport::TestEnvironment env;
    const fs::path records = env.temp() / "records";
    fs::create_directories(records);
    json script = testsupport::defaultMediaScript();
    // The renderer answers the stream status only under baseEnv, not under stage, and its settings
    // carry videoEnc x264, an empty newVideoEnc and useBFrame.
    script["renderer"] = json::parse(R"({"baseEnv": {"sdk": {"streamStatus": {"rtmp": {"action": 2}}}},
        "sourceStore": {"settings": {"newVideoEnc": "", "videoEnc": "x264", "useBFrame": true}}})");
    // The record folder is the directory created above, so the folder check passes.
    script["renderer"]["sourceStore"]["settings"]["recordFolder"] = pathText(records);
    testsupport::MediaSimProcess sim(env.temp() / "sim", script);
    ASSERT_TRUE(sim.ready());
    auto connection = tovask::openMediaSdkPipe();

    // The stage path answers null, so the second path is used.
    EXPECT_EQ(tovask::readCanvasStreamStatus(connection), (json{{"rtmp", {{"action", 2}}}}));
    EXPECT_FALSE(tovask::queryRecordingOutputStatistic(connection));
    EXPECT_EQ(sim.requests("msapi.GetActiveStatistic").size(), 3u);

    std::wstring checkedFolder;
    // The naming check receives the record folder; returning an empty string lets the start go
    // ahead.
    const json stream =
        tovask::startRecordStream(connection, json{{"enabled", true}}, [&](const json&, const std::wstring& folder) {
            checkedFolder = folder;
            return std::string();
        });
    EXPECT_EQ(stream["id"], "recording_output");
    EXPECT_EQ(checkedFolder, records.wstring());
    // The start request carries enableBFrame from useBFrame, a gopSec of 2 and the encoder name
    // x264 from videoEnc.
    EXPECT_EQ(sim.requests("startRecord").back()["params"],
              json::parse(R"([{"params":{"PushBase":{"enableBFrame":true,"gopSec":2}},)"
                          R"("videoEnc":{"deviceName":"","name":"x264"}}])"));
    // Once the start is sent, the statistic query sees the recording.
    EXPECT_TRUE(tovask::queryRecordingOutputStatistic(connection));

    // A naming check that objects stops the start before anything is sent.
    const auto startsBefore = sim.requests("startRecord").size();
    EXPECT_THROW(
        tovask::startRecordStream(connection, json::object(),
                                  [](const json&, const std::wstring&) { return std::string("命名规则无效"); }),
        std::runtime_error);
    EXPECT_EQ(sim.requests("startRecord").size(), startsBefore);

    // An RTC recording mode and a missing folder are refused.
    struct Case {
        // Each change edits a copy of the base script, so the cases do not build on one another.
        std::function<void(json&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {[](json& s) { s["renderer"]["stage"]["baseEnv"]["sourceStore"]["settings"]["glRTCRecord"] = true; },
         "当前特殊录制模式暂不支持自动分段"},
        {[&](json& s) { s["renderer"]["sourceStore"]["settings"]["recordFolder"] = pathText(records / "gone"); },
         "请先在 Webcast Mate 中设置有效的录像保存目录"},
        {[](json& s) { s["renderer"]["sourceStore"]["settings"]["videoEnc"] = ""; },
         "Webcast Mate 尚未确定录像编码器，请先设置录像质量"},
        {[](json& s) {
             // A refused statistic request is reported as the error text below.
             s["faults"] = {{{"operation", "msapi.GetActiveStatistic"}, {"action", "refuse"}}};
         },
         "暂时无法确认录制状态，请勿重复启动录制"},
    };
    for (const auto& c : cases) {
        json changed = script;
        c.change(changed);
        sim.setScript(changed);
        std::string error;
        try {
            // The fault case goes through the statistic query, where the refusal is raised; the
            // others go through startRecordStream with no naming check.
            if (changed.contains("faults")) {
                tovask::queryRecordingOutputStatistic(connection);
            } else {
                tovask::startRecordStream(connection, std::nullopt);
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
    }
}

TEST(SupervisorProgram, OfflineTimeoutSetsTheSessionStopEvent) {
    testsupport::TestEnvironment env;
    testsupport::MediaSimProcess sim(env.temp() / "sim", testsupport::defaultMediaScript());
    ASSERT_TRUE(sim.ready());
    // A session id of its own keeps this event apart from the one in the first supervisor test.
    const std::string stopEventName = "Local\\Tovask.Loomcam.WebcastMate.Spout.Stop.00000000000000AA";
    auto stopEvent = platform::Event::create(stopEventName, platform::Event::Reset::Manual, false);
    const fs::path status = userFile(env, "status.json");
    testsupport::ChildGuard supervisor =
        startVantrel({"--control", "supervise", "--spout-name", "TovaskWMC_00000000000000AA", "--stop-event",
                      stopEventName, "--status", pathText(status), "--offline-timeout-seconds", "1"});
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto document = tovask::tryReadJsonFile(status);
        return document && document->value("state", "") == "online";
    }));

    // The companion stops answering: three failed cycles, then one second offline.
    json script = testsupport::defaultMediaScript();
    // Dropping every GetVideoParameter makes each supervisor cycle fail.
    script["faults"] = {{{"operation", "msapi.GetVideoParameter"}, {"action", "drop"}}};
    sim.setScript(script);
    // On timeout the supervisor sets the session stop event itself, and it then exits with 0.
    EXPECT_EQ(stopEvent.wait(30000), platform::WaitStatus::Signaled);
    EXPECT_EQ(supervisor.waitExit(60000), 0u);
    const json ended = tovask::readJsonFile(status);
    EXPECT_EQ(ended["state"], "offline-timeout");
    // Generation 2 shows that the loss was counted before the timeout.
    EXPECT_EQ(ended["sessionGeneration"], 2);
    EXPECT_GT(ended.value("offlineSinceMs", uint64_t{0}), 0u);
}

TEST(MediaServiceSimulator, ScriptedFaultsReachTheClientAsTheyWould) {
    testsupport::TestEnvironment env;
    testsupport::MediaSimProcess sim(env.temp() / "sim", testsupport::defaultMediaScript());
    ASSERT_TRUE(sim.ready());
    struct Case {
        // The action names one way the simulator misbehaves on the faulted operation.
        std::string action;
        std::string error;  // empty: the call succeeds
    };
    // The first four actions are absorbed by the client and the call still succeeds. "error" and
    // "refuse" surface as a refusal text and an ok=false document, "no-answer" runs into the 1000
    // ms transfer timeout, and "drop" and "exit" break the pipe.
    const std::vector<Case> cases = {
        {"unrelated", ""},
        {"garbage", ""},
        {"split", ""},
        {"late", ""},
        {"error", tovask::kMediaSdkRefusedText},
        {"refuse", R"(MediaSDK msapi.GetVideoParameter failed: {"error":{"errorCode":2147500037},"ok":false})"},
        {"no-answer", "MediaSDK pipe response timed out"},
        {"drop", "ReadFile failed, win32=109"},
        {"exit", "ReadFile failed, win32=109"},
    };
    for (const auto& c : cases) {
        json script = testsupport::defaultMediaScript();
        // The 100 ms delay and exit code 7 apply to the actions that use them; "exit" is last, so
        // the earlier cases still have a running simulator.
        script["faults"] = {
            {{"operation", "msapi.GetVideoParameter"}, {"action", c.action}, {"delayMs", 100}, {"exitCode", 7}}};
        sim.setScript(script);
        std::string error;
        try {
            // A new connection per case, because some actions leave the previous pipe broken.
            auto connection = tovask::openMediaSdkPipe();
            tovask::MediaSdkLimits limits;
            limits.transferTimeoutMs = 1000;
            const json payload = tovask::mediaSdkRequest("msapi.GetVideoParameter", {{"ioIndex", 0}}, "c", 1);
            const json data = tovask::mediaSdkPipeInvoke(connection, tovask::kPbCallChannel, payload, limits);
            // Mirrors the check a caller makes on the reply, so "refuse" reaches the test as an
            // exception.
            if (!data.value("ok", false)) {
                throw std::runtime_error("MediaSDK msapi.GetVideoParameter failed: " + data.dump());
            }
            EXPECT_EQ(data["deserializedData"]["video"]["fps"], 30) << c.action;
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.action;
    }
    // The "exit" case ended the simulator with the scripted code 7.
    EXPECT_EQ(sim.process().wait(10000), platform::WaitStatus::Signaled);
    EXPECT_EQ(sim.process().exitCode(), 7u);
}

TEST(ControlProgram, RecordingProbeReportsWhatItCouldRead) {
    testsupport::TestEnvironment env;
    json script = testsupport::defaultMediaScript();
    script["renderer"] = json::parse(R"({"baseEnv": {"sdk": {"streamStatus": {"rtmp": {"action": 3}}}}})");
    // getSettings answers with an extra "other" member, which the probe is expected to leave out
    // of encoderSettings.
    script["apply"] = {{"getSettings", {{"fps", 30}, {"other", 1}}}};
    // A renderer that knows only the paths without "stage".
    script["faults"] = {
        {{"operation", "CANVAS_CALL"}, {"path", {"stage", "baseEnv", "sdk", "streamStatus"}}, {"action", "error"}},
        {{"operation", "CANVAS_CALL"},
         {"path", {"stage", "baseEnv", "sourceStore", "settings", "recordFolder"}},
         {"action", "error"}},
    };
    testsupport::MediaSimProcess sim(env.temp() / "sim", script);
    ASSERT_TRUE(sim.ready());
    const fs::path result = userFile(env, "probe.json");
    // The probe succeeds even though some paths fail, and records what each path gave.
    ASSERT_EQ(runVantrel({"--control", "recording-probe", "--result", pathText(result)}), 0u);
    const json data = tovask::readJsonFile(result)["data"];
    // Each data key is the JSON text of the path that was read; a path that errors is reported as
    // "unavailable".
    EXPECT_EQ(data[R"(["stage","baseEnv","sdk","streamStatus"])"], "unavailable");
    EXPECT_EQ(data[R"(["stage","baseEnv","sourceStore","settings","recordFolder"])"], "unavailable");
    EXPECT_EQ(data[R"(["baseEnv","sdk","streamStatus"])"], (json{{"rtmp", {{"action", 3}}}}));
    EXPECT_EQ(data["encoderSettings"], (json{{"fps", 30}}));
    EXPECT_EQ(data["recordingStatistics"], "inactive-or-unavailable");
    EXPECT_EQ(data["canvasScene"], (json{{"scenes", json::array()}}));
    // The statistic query asks for the recording stream on view 0.
    EXPECT_EQ(sim.requests("msapi.GetActiveStatistic").at(0)["params"],
              (json{{"streamId", "recording_output"}, {"viewIndex", 0}}));
}

TEST(ControlDispatcher, RecordingCommandsGoThroughTheirHooks) {
    testsupport::TestEnvironment env;
    const fs::path result = userFile(env, "result.json");
    const std::wstring resultText = result.wstring();
    const std::wstring journalRoot = userFile(env, "naming-sessions").wstring();
    std::vector<std::wstring> journalRoots;
    tovask::ControlCommandHooks hooks;
    // The hook returns the argument count, so an exit code of 5 for five arguments proves the
    // value is passed through.
    hooks.runSegmentedRecording = [](const tovask::ControlArguments& arguments) {
        return static_cast<int>(arguments.size());
    };
    // Records each root it is given and returns a warning, which the dispatcher puts into the
    // result as data.warning.
    hooks.recoverUnfinishedNaming = [&](const std::wstring& root) {
        journalRoots.push_back(root);
        return std::wstring(L"两个文件未能改名");
    };

    // The recording supervisor's own exit code passes through, and it writes no document.
    EXPECT_EQ(
        tovask::dispatchControlCommand({L"v", L"--control", L"recording-supervise", L"--result", resultText}, hooks),
        5);
    EXPECT_FALSE(fs::exists(result));

    EXPECT_EQ(tovask::dispatchControlCommand({L"v", L"--control", L"recording-naming-recover", L"--journal-root",
                                              journalRoot, L"--result", resultText},
                                             hooks),
              0);
    // The hook's warning ends up under data, with ok true.
    EXPECT_EQ(tovask::readJsonFile(result), (json{{"ok", true}, {"data", {{"warning", "两个文件未能改名"}}}}));
    EXPECT_EQ(journalRoots, std::vector<std::wstring>{journalRoot});

    // The elevated recovery reads journals only inside the per-user folder.
    EXPECT_EQ(tovask::dispatchControlCommand(
                  {L"v", L"--control", L"recording-naming-recover", L"--journal-root", L"/j", L"--result", resultText},
                  hooks),
              1);
    EXPECT_EQ(journalRoots.size(), 1u);

    EXPECT_EQ(tovask::dispatchControlCommand(
                  {L"v", L"--control", L"recording-naming-recover", L"--result", resultText, L"--journal-root"}, hooks),
              1);
    EXPECT_EQ(tovask::readJsonFile(result)["error"], "素材对应记录位置无效");

    // While a segmented recording holds its mutex, nothing is renamed.
    auto recording = platform::Mutex::create(tovask::kSegmentedRecordingMutexName, false);
    EXPECT_EQ(tovask::dispatchControlCommand({L"v", L"--control", L"recording-naming-recover", L"--journal-root",
                                              journalRoot, L"--result", resultText},
                                             hooks),
              1);
    EXPECT_EQ(tovask::readJsonFile(result)["error"], "请先停止分段录制，再重试未完成的命名");
    EXPECT_EQ(journalRoots.size(), 1u);
}
