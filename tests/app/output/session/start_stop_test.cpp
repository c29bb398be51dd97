// vantrel --start-output / --stop-output over the whole chain of real
// processes: supervisor, media-service simulator, Spout sender, publisher, probe.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include "app/output/main_canvas_output.h"
#include "platform/kernel_objects.h"
#include "publisher/records/loomcam_records.h"
#include "tests/app/output/session/output_chain.h"

using namespace sessiontest;

namespace {

constexpr char kStartFailedLine[] = "主画布输出启动失败，请打开主界面查看提示。";
constexpr char kStopFailedLine[] = "主画布输出停止失败，请打开主界面重试。";
constexpr char kStopKeptLine[] = "停止主画布输出未完成，已保留恢复状态。请在界面中重试。";
constexpr char kEndedWithoutCleanExitLine[] = "画面输出组件未能正常退出；已确认它已结束，输出会话随之释放。";

// A folder holding a copy of vantrel and, as asked, the console programs.
fs::path programFolder(const fs::path& folder, bool publisher, bool publisherExecutable) {
    fs::create_directories(folder);
    const std::string suffix = platform::executableSuffix();
    fs::copy_file(testsupport::program("vantrel"), folder / ("vantrel" + suffix));
    fs::copy_file(testsupport::program("loomcam-shared-frame-probe"), folder / ("loomcam-shared-frame-probe" + suffix));
    if (publisher) {
        fs::copy_file(testsupport::program("loomcam-spout-publisher"), folder / ("loomcam-spout-publisher" + suffix));
        if (!publisherExecutable) {
            fs::permissions(folder / ("loomcam-spout-publisher" + suffix),
                            fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    return folder / ("vantrel" + suffix);
}

}  // namespace

TEST(OutputSession, StartsFeedsTheCameraAndStopsWithoutATrace) {
    OutputChain chain;
    ASSERT_TRUE(chain.media->ready());
    const nlohmann::json videoBefore = chain.media->state().value("video", nlohmann::json());

    ASSERT_EQ(runVantrel({"--start-output"}), 0u) << testsupport::readFile(chain.userEvents());
    const auto record = chain.readRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["phase"], "running");
    EXPECT_EQ((*record)["schema"], 5);
    EXPECT_TRUE(alive(*record, "publisherPid", "publisherCreationTime"));
    EXPECT_TRUE(alive(*record, "supervisorPid", "supervisorCreationTime"));
    EXPECT_TRUE(
        contains(testsupport::readFile(chain.userEvents()), "主画布输出已启动：1920 × 1080，30 fps，Loomcam 2"));

    OwnedProcess probe = launch(testsupport::program("loomcam-shared-frame-probe"),
                                {"--instance", "2", "--accept-any-size", "--seconds", "2"});
    EXPECT_EQ(probe.waitExit(30000), 0u);

    // A second start is refused while the session runs.
    EXPECT_EQ(runVantrel({"--start-output"}), 1u);

    ASSERT_EQ(runVantrel({"--stop-output"}), 0u) << testsupport::readFile(chain.userEvents());
    EXPECT_FALSE(alive(*record, "publisherPid", "publisherCreationTime"));
    EXPECT_FALSE(alive(*record, "supervisorPid", "supervisorCreationTime"));
    chain.expectNothingLeft();
    EXPECT_TRUE(contains(testsupport::readFile(chain.userEvents()), "主画布输出已停止，Loomcam 实例已经释放。"));

    const std::string spoutName = (*record)["spoutName"];
    const auto stops = chain.media->requests("msapi.SpoutOutput.StopSpoutOutputStream");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]["params"]["spoutName"], spoutName);
    EXPECT_FALSE(chain.media->state()["spoutOutputs"].contains(spoutName));
    EXPECT_EQ(chain.media->state()["video"], videoBefore) << "the video parameters are as they were";
}

// Refusals before anything is created: no record, no supervisor, no stream.
TEST(OutputSession, RefusedStartsLeaveNothingBehind) {
    enum class Case { NoMediaService, ForeignProducer, PublisherMissing, ElevationDeclined };
    for (Case c : {Case::NoMediaService, Case::ForeignProducer, Case::PublisherMissing, Case::ElevationDeclined}) {
        SCOPED_TRACE(int(c));
        OutputChain chain(c != Case::NoMediaService);
        fs::path program = testsupport::program("vantrel");
        platform::FileMapping foreign;
        if (c == Case::ForeignProducer) {
            // Another application's live NV12 block on instance 2.
            foreign = platform::FileMapping::create(loomcam::sharedFrameStateName(1, "NV12"), loomcam::kStateSize);
            auto& block = *reinterpret_cast<loomcam::SharedFrameState*>(foreign.data());
            block.magic = loomcam::kStateMagic;
            block.version = loomcam::kStateVersion;
            block.size = loomcam::kStateSize;
            block.instanceIndex = 1;
            block.state = loomcam::kStateLive;
            block.producerProcessId = platform::currentProcessId();
        }
        if (c == Case::PublisherMissing) program = programFolder(chain.env.temp() / "bare", false, false);
        if (c == Case::ElevationDeclined) chain.env.setEnv("VANTREL_TEST_ELEVATION", "refuse");

        EXPECT_EQ(runVantrel({"--start-output"}, program), 1u);
        EXPECT_TRUE(contains(testsupport::readFile(chain.userEvents()), kStartFailedLine));
        chain.expectNothingLeft();
        if (chain.media) {
            EXPECT_TRUE(chain.media->requests("msapi.SpoutOutput.StartSpoutOutputStream").empty());
        }
    }
}

// Failures after the supervisor was launched: the start stops what it started
// and removes the session's files.
TEST(OutputSession, FailedStartsCleanUpAfterThemselves) {
    enum class Case { SupervisorNeverOnline, PublisherLaunchFails };
    for (Case c : {Case::SupervisorNeverOnline, Case::PublisherLaunchFails}) {
        SCOPED_TRACE(int(c));
        OutputChain chain;
        ASSERT_TRUE(chain.media->ready());
        fs::path program = testsupport::program("vantrel");
        if (c == Case::SupervisorNeverOnline) {
            nlohmann::json script = testsupport::defaultMediaScript();
            script["faults"] = {{{"operation", "msapi.GetVideoParameter"}, {"action", "refuse"}, {"times", -1}}};
            chain.media->setScript(script);
            chain.env.setEnv("VANTREL_TEST_OUTPUT_START_WAIT_MS", "2000");
        } else {
            program = programFolder(chain.env.temp() / "broken", true, false);
        }

        EXPECT_EQ(runVantrel({"--start-output"}, program), 1u);
        EXPECT_TRUE(contains(testsupport::readFile(chain.userEvents()), kStartFailedLine));
        chain.expectNothingLeft();
        EXPECT_TRUE(chain.media->state().value("spoutOutputs", nlohmann::json::object()).empty());
    }
}

// A publisher that cannot prove its safe exit keeps the session while it may
// still feed the camera: its process still runs (stopped, here), or it is gone
// but another process holds its instance's producer lease. The supervisor then
// keeps running and every file stays; once the reason is gone, a stop releases
// the session and says it ended without a clean exit.
TEST(OutputSession, UnprovenPublisherKeepsTheSessionWhileItMayRun) {
#ifdef _WIN32
    GTEST_SKIP() << "holds the publisher still and kills it with POSIX signals";
#else
    enum class Case { PublisherStopped, LeaseHeldElsewhere };
    for (Case c : {Case::PublisherStopped, Case::LeaseHeldElsewhere}) {
        SCOPED_TRACE(int(c));
        OutputChain chain;
        ASSERT_TRUE(chain.media->ready());
        ASSERT_EQ(runVantrel({"--start-output"}), 0u) << testsupport::readFile(chain.userEvents());
        const nlohmann::json record = *chain.readRecord();
        const auto publisherPid = static_cast<pid_t>(record["publisherPid"].get<uint32_t>());
        platform::Mutex lease;
        if (c == Case::PublisherStopped) {
            ASSERT_EQ(::kill(publisherPid, SIGSTOP), 0);
        } else {
            ASSERT_EQ(::kill(publisherPid, SIGKILL), 0);
            ASSERT_TRUE(
                testsupport::waitUntil([&] { return !alive(record, "publisherPid", "publisherCreationTime"); }));
            lease = platform::Mutex::create(loomcam::producerLeaseName(1), true);
            ASSERT_NE(lease.wait(0), platform::WaitStatus::Timeout);
        }

        EXPECT_EQ(runVantrel({"--stop-output"}), 1u);
        const std::string events = testsupport::readFile(chain.userEvents());
        EXPECT_TRUE(contains(events, kStopKeptLine));
        EXPECT_TRUE(contains(events, kStopFailedLine));
        EXPECT_EQ(chain.readRecord(), record);
        EXPECT_TRUE(fs::exists(chain.supervisorStatus()));
        EXPECT_TRUE(alive(record, "supervisorPid", "supervisorCreationTime")) << "its stop event was not set";
        EXPECT_EQ(runVantrel({"--start-output"}), 1u) << "the kept record blocks a new start";

        if (c == Case::PublisherStopped) {
            ASSERT_EQ(::kill(publisherPid, SIGCONT), 0);
        } else {
            lease.release();
            lease.close();
        }
        EXPECT_EQ(runVantrel({"--stop-output"}), 0u) << testsupport::readFile(chain.userEvents());
        EXPECT_EQ(contains(testsupport::readFile(chain.userEvents()), kEndedWithoutCleanExitLine),
                  c == Case::LeaseHeldElsewhere);
        chain.expectNothingLeft();
        EXPECT_TRUE(chain.spoutOutputs().empty());
    }
#endif
}

// Records of earlier versions carry no proof; once their processes are
// provably gone a stop releases them.
TEST(OutputSession, StopReleasesEarlierRecordsWhoseProcessesAreGone) {
    for (int schema : {2, 4}) {
        SCOPED_TRACE(schema);
        OutputChain chain;
        ASSERT_TRUE(chain.media->ready());
        const nlohmann::json videoBefore = chain.media->state()["video"];
        fs::create_directories(chain.userFolder());
        nlohmann::json record = {{"schema", schema}, {"spoutName", "TovaskWMC_EARLIER"}};
        if (schema == 2) {
            // The earlier start changed the companion's canvas and kept a backup.
            const fs::path backup = chain.userFolder() / "native-parameter-backup.json";
            ASSERT_EQ(runVantrel({"--control", "start", "--spout-name", "TovaskWMC_EARLIER", "--width", "1280",
                                  "--height", "720", "--backup", platform::pathToUtf8(backup)}),
                      0u);
            ASSERT_NE(chain.media->state()["video"], videoBefore);
            record["parameterBackupPath"] = platform::pathToUtf8(backup);
        } else {
            OwnedProcess ended = launch("/bin/true", {});
            ASSERT_TRUE(ended.waitExit(10000));
            record["publisherPid"] = ended.process.pid();
            record["publisherCreationTime"] = ended.process.creationTime();
            record["publisherLaunchPending"] = false;
        }
        testsupport::writeFile(chain.record(), record.dump());

        EXPECT_EQ(runVantrel({"--stop-output"}), 0u) << testsupport::readFile(chain.userEvents());
        EXPECT_FALSE(fs::exists(chain.record()));
        if (schema == 2) {
            EXPECT_EQ(chain.media->requests("msapi.SpoutOutput.StopSpoutOutputStream").size(), 1u);
            EXPECT_EQ(chain.media->state()["video"], videoBefore) << "the video parameters were restored";
            EXPECT_FALSE(fs::exists(record["parameterBackupPath"].get<std::string>()));
        }
    }
}

// A caller that captures the start's output (out=$(vantrel --start-output))
// gets it back as soon as the start ends: the session's background children
// hold none of its streams.
TEST(OutputSession, CapturedStartReturnsWhenTheStartDoes) {
    OutputChain chain;
    ASSERT_TRUE(chain.media->ready());
    const fs::path done = chain.env.temp() / "start-returned";
    OwnedProcess shell =
        launch("/bin/sh", {"-c", "out=$(\"$0\" --start-output); echo $? > \"$1\"",
                           platform::pathToUtf8(testsupport::program("vantrel")), platform::pathToUtf8(done)});
    EXPECT_EQ(shell.waitExit(60000), 0u) << "the captured start never returned";
    EXPECT_EQ(testsupport::readFile(done), "0\n") << testsupport::readFile(chain.userEvents());
    const auto record = chain.readRecord();
    ASSERT_TRUE(record);
    EXPECT_TRUE(alive(*record, "supervisorPid", "supervisorCreationTime"));
    EXPECT_EQ(runVantrel({"--stop-output"}), 0u) << testsupport::readFile(chain.userEvents());
    chain.expectNothingLeft();
}

// A per-user folder behind a symbolic link (a home on another disk) runs the
// output like any other.
TEST(OutputSession, PerUserFolderBehindALinkWorks) {
    OutputChain chain;
    ASSERT_TRUE(chain.media->ready());
    const fs::path real = chain.env.root() / "other-disk";
    fs::create_directories(real);
    fs::create_directory_symlink(real, chain.env.root() / "linked-appdata");
    chain.env.setEnv("VANTREL_LOCAL_APPDATA", platform::pathToUtf8(chain.env.root() / "linked-appdata"));
    const fs::path user = chain.env.root() / "linked-appdata" / "Tovask" / "Vantrel";

    ASSERT_EQ(runVantrel({"--start-output"}), 0u) << testsupport::readFile(user / "user-events.log");
    EXPECT_TRUE(fs::exists(real / "Tovask" / "Vantrel" / "spout-bridge-state.json"));
    EXPECT_EQ(runVantrel({"--stop-output"}), 0u) << testsupport::readFile(user / "user-events.log");
    EXPECT_FALSE(fs::exists(user / "spout-bridge-state.json"));
    EXPECT_TRUE(chain.spoutOutputs().empty());
}

// A start cut short between its record writes leaves a record with a pending
// publisher launch and no publisher id. Once nobody holds the session's
// publisher events any more, no publisher of it can run: a stop releases it.
TEST(OutputSession, StopReleasesARecordWithAPendingLaunch) {
    OutputChain chain;
    ASSERT_TRUE(chain.media->ready());
    tovask::OutputStartOptions options;
    options.supervisorProgram = testsupport::program("vantrel");
    options.programFolder = testsupport::binDir();
    int writes = 0;
    options.storeRecord = [&](const nlohmann::json& record) {
        if (++writes == 3) throw std::runtime_error("disk full");
        testsupport::writeFile(chain.record(), record.dump());
    };
    EXPECT_THROW(tovask::startMainCanvasOutput(tovask::AppSettings{}, options), std::runtime_error);
    const auto stored = chain.readRecord();
    ASSERT_TRUE(stored) << "the clean-up found the stored record changed and kept it";
    EXPECT_EQ((*stored)["publisherLaunchPending"], true);
    EXPECT_EQ((*stored)["publisherPid"], 0);

    EXPECT_EQ(runVantrel({"--stop-output"}), 0u) << testsupport::readFile(chain.userEvents());
    EXPECT_TRUE(contains(testsupport::readFile(chain.userEvents()), kEndedWithoutCleanExitLine));
    chain.expectNothingLeft();
    EXPECT_TRUE(chain.spoutOutputs().empty());
    EXPECT_EQ(runVantrel({"--start-output"}), 0u) << testsupport::readFile(chain.userEvents());
    EXPECT_EQ(runVantrel({"--stop-output"}), 0u);
}

// A Spout stop that timed out while Webcast Mate runs keeps the session; the
// retry that then stops the output succeeds, whatever error the supervisor
// left behind.
TEST(OutputSession, RetryAfterATimedOutSpoutStopSucceeds) {
    OutputChain chain;
    ASSERT_TRUE(chain.media->ready());
    ASSERT_EQ(runVantrel({"--start-output"}), 0u) << testsupport::readFile(chain.userEvents());
    nlohmann::json script = testsupport::defaultMediaScript();
    // The supervisor's stop and the stop's own attempt both go unanswered.
    script["faults"] = {
        {{"operation", "msapi.SpoutOutput.StopSpoutOutputStream"}, {"action", "no-answer"}, {"times", 2}}};
    chain.media->setScript(script);

    EXPECT_EQ(runVantrel({"--stop-output"}), 1u);
    EXPECT_TRUE(contains(testsupport::readFile(chain.userEvents()), kStopKeptLine));
    EXPECT_TRUE(fs::exists(chain.record()));
    EXPECT_FALSE(chain.spoutOutputs().empty());

    EXPECT_EQ(runVantrel({"--stop-output"}), 0u) << testsupport::readFile(chain.userEvents());
    chain.expectNothingLeft();
    EXPECT_TRUE(chain.spoutOutputs().empty());
}
