// The session record's queries, the start-up health check, the occupancy probe
// and the start's refusals, in process.

#include "app/output/output_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/app_paths.h"
#include "app/core/json_files.h"
#include "app/core/processes.h"
#include "app/output/main_canvas_output.h"
#include "app/output/vcam_installation.h"
#include "app/output/vcam_occupancy.h"
#include "platform/kernel_objects.h"
#include "publisher/records/loomcam_records.h"
#include "tests/app/output/session/output_chain.h"

using namespace sessiontest;
using tovask::SessionProcessState;

namespace {

// Sixteen upper-case hex characters, used as the session in records and in proofs. The cases
// compare lower-case, longer and non-hex variants against it.
constexpr char kSession[] = "0123456789ABCDEF";

// Returns the whole SafeExitProof struct as raw bytes, as a proof file would hold it. The result
// is exactly sizeof proof long, so the "97 bytes" case, which appends one byte, is one byte longer
// than any valid proof.
std::string proofBytes(uint32_t pid, uint64_t time, const std::string& session) {
    // Value-initialised, so every session character past the copied string, and any padding, is
    // zero.
    loomcam::SafeExitProof proof{};
    proof.magic = loomcam::kProofMagic;
    proof.version = loomcam::kProofVersion;
    proof.size = loomcam::kProofSize;
    proof.processId = pid;
    proof.creationTime = time;
    // Each char goes through uint8_t before widening, so a byte at or above 0x80 is not
    // sign-extended into the uint16_t. The copy stops at 32 characters. A 17-character session is
    // copied whole, so it still differs from the record's 16.
    for (std::size_t i = 0; i < session.size() && i < 32; ++i) proof.session[i] = uint16_t(uint8_t(session[i]));
    // The bytes are copied into the string, so the returned value does not depend on the local
    // struct after return.
    return std::string(reinterpret_cast<const char*>(&proof), sizeof proof);
}

// A minimal record with no publisher (id and time 0) and no pending launch. It names the proof
// file and kSession. Schema 5 is the default, the schema whose publisher needs a proof in these
// tests.
nlohmann::json recordWithProof(const fs::path& proof, int schema = 5) {
    return {{"schema", schema},
            {"publisherPid", 0},
            {"publisherCreationTime", 0},
            {"publisherLaunchPending", false},
            {"safeExitProofPath", platform::pathToUtf8(proof)},
            {"safeExitSession", kSession}};
}

}  // namespace

// verifySafeExitProof is asked about process 42 created at 777, which is what the good proof
// holds. Each case changes either the file bytes or one record member.
TEST(SessionRecord, SafeExitProofCases) {
    testsupport::TestEnvironment env;
    const fs::path proof = env.temp() / "proof.bin";
    // The proof file is written into the test's temp folder, which is created here first.
    fs::create_directories(env.temp());
    const std::string good = proofBytes(42, 777, kSession);
    struct Case {
        const char* name;
        std::string bytes;
        nlohmann::json patch;
        bool accepted;
    };
    // Every case differs from the valid one in exactly one respect, so a rejection can only come
    // from that difference.
    const std::vector<Case> cases = {
        {"valid", good, nlohmann::json::object(), true},
        {"97 bytes", good + '\0', nlohmann::json::object(), false},
        {"other process", proofBytes(43, 777, kSession), nlohmann::json::object(), false},
        {"other creation time", proofBytes(42, 778, kSession), nlohmann::json::object(), false},
        {"session differs in case", proofBytes(42, 777, "0123456789abcdef"), nlohmann::json::object(), false},
        {"session longer in the file", proofBytes(42, 777, std::string(kSession) + "0"), nlohmann::json::object(),
         false},
        {"schema 4", good, {{"schema", 4}}, false},
        {"33-character session", good, {{"safeExitSession", std::string(33, 'A')}}, false},
        {"non-hex session", good, {{"safeExitSession", "0123456789ABCDEG"}}, false},
        {"no launch-pending key", good, {{"publisherLaunchPending", nullptr}}, false},
        // A schema no integer reading can hold counts as a wrongly typed one.
        {"schema -1", good, {{"schema", -1}}, false},
        {"schema 5.5", good, {{"schema", 5.5}}, false},
        {"schema 1e20", good, {{"schema", 1e20}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(proof, c.bytes);
        nlohmann::json record = recordWithProof(proof);
        // A null patch value means "drop this key". Assigning null with nlohmann::json would store
        // a null member instead of removing it. The "no launch-pending key" case relies on this.
        for (const auto& [key, value] : c.patch.items()) {
            if (value.is_null()) {
                record.erase(key);
            } else {
                record[key] = value;
            }
        }
        // The expected id and time passed here are the pair the good proof carries. A proof built
        // for 43 or 778 must fail against them.
        EXPECT_EQ(tovask::verifySafeExitProof(record, 42, 777), c.accepted);
    }
    // No publisher launched: no proof needed, unless a launch was pending.
    nlohmann::json record = recordWithProof(proof);
    // With publisherPid 0, no publisher was launched. The test expects Finished even at schema 5
    // and with no proof file check.
    EXPECT_EQ(tovask::sessionProcessState(record, "publisherPid", "publisherCreationTime"),
              SessionProcessState::Finished);
    // The same record with a launch pending can no longer be called finished, because a publisher
    // may have started without being recorded.
    record["publisherLaunchPending"] = true;
    EXPECT_EQ(tovask::sessionProcessState(record, "publisherPid", "publisherCreationTime"),
              SessionProcessState::Unproven);
}

// Uses real processes: one kept running and one already ended. Their ids and creation times are
// genuine for the Running and Finished cases.
TEST(SessionRecord, ProcessStates) {
    testsupport::TestEnvironment env;
    // The guard ends this sleeper when the test returns, so 600 s is only an upper bound.
    OwnedProcess running = launch("/bin/sleep", {"600"});
    OwnedProcess ended = launch("/bin/true", {});
    // The ended process must really be gone before its id is used. An ASSERT stops the test if it
    // is not gone within 10 s.
    ASSERT_TRUE(ended.waitExit(10000));
    // This process's own id is certainly live. It is paired with creation time 1 to stand for an
    // id now held by a different process.
    const uint32_t self = platform::currentProcessId();

    struct Case {
        const char* name;
        nlohmann::json record;
        const char* idKey;
        SessionProcessState expected;
    };
    // The id key selects which pair of members is read. Schema only matters for publisher ids,
    // where schema 5 also demands a proof.
    const std::vector<Case> cases = {
        {"running supervisor",
         {{"supervisorPid", running.process.pid()}, {"supervisorCreationTime", running.process.creationTime()}},
         "supervisorPid",
         SessionProcessState::Running},
        {"supervisor id reused",
         {{"supervisorPid", self}, {"supervisorCreationTime", 1}},
         "supervisorPid",
         SessionProcessState::Finished},
        {"ended supervisor",
         {{"supervisorPid", ended.process.pid()}, {"supervisorCreationTime", ended.process.creationTime()}},
         "supervisorPid",
         SessionProcessState::Finished},
        {"running supervisor without creation time",
         {{"supervisorPid", self}},
         "supervisorPid",
         SessionProcessState::Unproven},
        // Records from before the proof existed can never show one: a publisher
        // that is gone is enough, as it is for the stop that releases them.
        {"schema 4 publisher that ended",
         {{"schema", 4},
          {"publisherPid", ended.process.pid()},
          {"publisherCreationTime", ended.process.creationTime()},
          {"publisherLaunchPending", false}},
         "publisherPid",
         SessionProcessState::Finished},
        {"schema 4 publisher still running",
         {{"schema", 4},
          {"publisherPid", running.process.pid()},
          {"publisherCreationTime", running.process.creationTime()},
          {"publisherLaunchPending", false}},
         "publisherPid",
         SessionProcessState::Running},
        {"schema 5 publisher that ended without its proof",
         {{"schema", 5},
          {"publisherPid", ended.process.pid()},
          {"publisherCreationTime", ended.process.creationTime()},
          {"publisherLaunchPending", false}},
         "publisherPid",
         SessionProcessState::Unproven},
        // Ids and times no integer reading can hold prove nothing, as a wrongly typed one.
        {"publisher id -1",
         {{"schema", 4}, {"publisherPid", -1}, {"publisherCreationTime", 1}, {"publisherLaunchPending", false}},
         "publisherPid",
         SessionProcessState::Unproven},
        {"supervisor id 2.5",
         {{"supervisorPid", 2.5}, {"supervisorCreationTime", 1}},
         "supervisorPid",
         SessionProcessState::Unproven},
        {"supervisor id 1e20",
         {{"supervisorPid", 1e20}, {"supervisorCreationTime", 1}},
         "supervisorPid",
         SessionProcessState::Unproven},
        {"supervisor creation time -1",
         {{"supervisorPid", self}, {"supervisorCreationTime", -1}},
         "supervisorPid",
         SessionProcessState::Unproven},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string idKey = c.idKey;
        // Only two id keys appear in the cases, so any key other than publisherPid maps to the
        // supervisor's creation-time member.
        const std::string timeKey = idKey == "publisherPid" ? "publisherCreationTime" : "supervisorCreationTime";
        EXPECT_EQ(tovask::sessionProcessState(c.record, idKey, timeKey), c.expected);
    }

    // Liveness reads the record file; none means no session.
    EXPECT_FALSE(tovask::isOutputSessionLive());
    // The first case's record names the running sleeper. Liveness is then expected to be true, and
    // the parsed record is handed back through the out pointer unchanged.
    testsupport::writeFile(tovask::outputSessionRecordPath(), cases[0].record.dump());
    nlohmann::json out;
    EXPECT_TRUE(tovask::isOutputSessionLive(&out));
    EXPECT_EQ(out, cases[0].record);
    // A record file that does not parse is treated as no live session, not as an error.
    testsupport::writeFile(tovask::outputSessionRecordPath(), "{broken");
    EXPECT_FALSE(tovask::isOutputSessionLive());
}

// The beacon is created as a publisher would create it. Its shared-memory name is derived from the
// id and creation time given here, so readers find it by the same pair.
TEST(SessionRecord, PendingBeacon) {
    testsupport::TestEnvironment env;
    const uint32_t pid = 4242;
    const uint64_t time = 99;
    auto mapping = platform::FileMapping::create(loomcam::pendingBeaconName(pid, time), loomcam::kBeaconSize);
    // The struct lives directly in the mapping. Each assignment below is seen by the reader at
    // once, without any rewrite or flush step.
    auto& beacon = *reinterpret_cast<loomcam::PendingBeacon*>(mapping.data());
    beacon.magic = loomcam::kBeaconMagic;
    beacon.version = loomcam::kBeaconVersion;
    beacon.size = loomcam::kBeaconSize;
    beacon.processId = pid;
    beacon.creationTime = time;
    beacon.pendingKind = loomcam::kPendingQuery;
    // Sequence 2 is paired with a readable beacon; the sequence-3 step below stands for one that
    // is being written.
    beacon.sequence = 2;
    EXPECT_EQ(tovask::readPendingBeacon(pid, time), loomcam::kPendingQuery);
    // This variant takes the id and creation time from a record's publisher members instead of
    // from arguments.
    EXPECT_EQ(tovask::readPublisherPendingState({{"publisherPid", pid}, {"publisherCreationTime", time}}),
              loomcam::kPendingQuery);
    beacon.sequence = 3;  // being written
    EXPECT_EQ(tovask::readPendingBeacon(pid, time), loomcam::kPendingUnreadable);
    // Restoring a complete sequence means the next unreadable results come only from a missing
    // mapping, a missing id key or a foreign header.
    beacon.sequence = 4;
    EXPECT_EQ(tovask::readPendingBeacon(pid, time + 1), loomcam::kPendingUnreadable) << "no such beacon";
    EXPECT_EQ(tovask::readPublisherPendingState({{"publisherCreationTime", time}}), loomcam::kPendingUnreadable);
    // The mapping is found by name, but its header names another process, so its contents are not
    // trusted.
    beacon.processId = pid + 1;
    EXPECT_EQ(tovask::readPendingBeacon(pid, time), loomcam::kPendingUnreadable) << "header of another process";
}

// Each sample is consistent: same publisher, same generations, connected, frame confirmed. Only
// the frame count varies unless a scope overrides a field.
TEST(StartupHealth, Verdicts) {
    const uint32_t pid = 7;
    auto sample = [&](uint64_t frames) {
        tovask::StartupHealthSample s;
        s.publisherPid = pid;
        s.width = 1920;
        s.height = 1080;
        s.fps = 30;
        s.producerStartedQpc = 100;
        s.sessionGeneration = 1;
        s.committedGeneration = 1;
        s.committedFrames = frames;
        s.connected = true;
        s.confirmedFrame = true;
        return s;
    };
    using V = tovask::StartupHealthVerdict;
    {
        // Both checks see 10 frames at 1000 ms. At 4000 ms, 53 frames gives ReadyLowThroughput and
        // 54 gives Ready. This places the throughput threshold between those two counts for that
        // interval.
        SCOPED_TRACE("44 frames in 3000 ms is below 15 fps, 45 is not");
        // Two separate checks, so the second sample of each is judged against the same first
        // sample and not against the other check's history.
        tovask::StartupHealthCheck low(pid), ready(pid);
        EXPECT_EQ(low.evaluate(sample(10), 1000), V::Waiting);
        EXPECT_EQ(low.evaluate(sample(53), 4000), V::ReadyLowThroughput);
        EXPECT_EQ(ready.evaluate(sample(10), 1000), V::Waiting);
        EXPECT_EQ(ready.evaluate(sample(54), 4000), V::Ready);
    }
    {
        // A sample from another publisher id is Inconsistent on its first evaluation. No timing
        // history is needed.
        SCOPED_TRACE("another publisher");
        tovask::StartupHealthCheck check(pid);
        auto other = sample(1);
        other.publisherPid = pid + 1;
        EXPECT_EQ(check.evaluate(other, 0), V::Inconsistent);
    }
    {
        // The drop from 10 to 9 frames is Inconsistent even though the later sample reports itself
        // disconnected. The count is checked regardless of connection.
        SCOPED_TRACE("frames going down, even while disconnected");
        tovask::StartupHealthCheck check(pid);
        EXPECT_EQ(check.evaluate(sample(10), 0), V::Waiting);
        auto later = sample(9);
        later.connected = false;
        EXPECT_EQ(check.evaluate(later, 100), V::Inconsistent);
    }
    {
        // The 9000-wide sample at 0 ms only keeps the check waiting. The clock then goes from 5000
        // back to 1000, and that counts as no elapsed time. Only the sample at 8000 ms, with 600
        // frames, is Ready.
        SCOPED_TRACE("out-of-range samples never count; a clock going back counts as no time");
        tovask::StartupHealthCheck check(pid);
        auto huge = sample(10);
        huge.width = 9000;
        EXPECT_EQ(check.evaluate(huge, 0), V::Waiting);
        EXPECT_EQ(check.evaluate(sample(10), 5000), V::Waiting);
        EXPECT_EQ(check.evaluate(sample(500), 1000), V::Waiting);
        EXPECT_EQ(check.evaluate(sample(600), 8000), V::Ready);
    }
    // Members missing from the document are left at their defaults. The one present counter is
    // read as given.
    EXPECT_EQ(
        tovask::startupHealthSample({{"publisherPid", 7}, {"committedFrames", 5}, {"connected", true}}).committedFrames,
        5u);
}

// Each value is put into every member. The width column is the expected result for the 32-bit
// members and frames for the 64-bit ones. 4294967296.0 is 2^32, which only a 64-bit member holds.
// The largest uint64_t also fits only there. Fractions, negatives, ±1e20 and the string "12" read
// as 0.
TEST(StartupHealth, NumbersTheirFieldsCannotHoldReadAsMissing) {
    const struct {
        nlohmann::json value;
        uint32_t width;
        uint64_t frames;
    } cases[] = {
        {1920, 1920, 1920},
        {1920.0, 1920, 1920},
        {-1, 0, 0},
        {2.5, 0, 0},
        {1e20, 0, 0},
        {-1e20, 0, 0},
        {4294967296.0, 0, 4294967296},
        {"12", 0, 0},
        {18446744073709551615u, 0, 18446744073709551615u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const tovask::StartupHealthSample s = tovask::startupHealthSample({{"publisherPid", c.value},
                                                                           {"width", c.value},
                                                                           {"height", c.value},
                                                                           {"fps", c.value},
                                                                           {"producerStartedQpc", c.value},
                                                                           {"sessionGeneration", c.value},
                                                                           {"committedGeneration", c.value},
                                                                           {"committedFrames", c.value}});
        // publisherPid is a 32-bit member like width, so it is checked against the same column.
        EXPECT_EQ(s.publisherPid, c.width);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.width);
        EXPECT_EQ(s.fps, c.width);
        EXPECT_EQ(s.producerStartedQpc, c.frames);
        EXPECT_EQ(s.sessionGeneration, c.frames);
        EXPECT_EQ(s.committedGeneration, c.frames);
        EXPECT_EQ(s.committedFrames, c.frames);
    }
}

// An ended child gives an id that is certainly not running. This process's id is certainly
// running.
TEST(OccupancyProbe, Cases) {
    testsupport::TestEnvironment env;
    OwnedProcess ended = launch("/bin/true", {});
    ASSERT_TRUE(ended.waitExit(10000));
    const uint32_t self = platform::currentProcessId();
    // Creates a shared frame state named by instance index and pixel format and marks it live for
    // the given producer and source name. The mapping is returned, so the block exists only while
    // the caller holds it.
    auto block = [](uint32_t index, const char* format, uint32_t producer, uint32_t blockIndex, const char* source) {
        // The name's index and the block's instanceIndex field are set separately, so a block can
        // sit under one index while claiming another, as otherIndex does.
        auto mapping = platform::FileMapping::create(loomcam::sharedFrameStateName(index, format), loomcam::kStateSize);
        auto& b = *reinterpret_cast<loomcam::SharedFrameState*>(mapping.data());
        b.magic = loomcam::kStateMagic;
        b.version = loomcam::kStateVersion;
        b.size = loomcam::kStateSize;
        b.instanceIndex = blockIndex;
        b.state = loomcam::kStateLive;
        b.producerProcessId = producer;
        // The copy is capped at the field size. A source as long as the field is stored with no
        // terminator.
        std::memcpy(b.sourceName, source, std::min(std::strlen(source), sizeof b.sourceName));
        return mapping;
    };
    // Checked before any block exists, so later results come from the blocks created below.
    EXPECT_EQ(tovask::probeVcamInstance(2), std::nullopt);
    {
        auto dead = block(1, "RGB32", ended.process.pid(), 1, "Dead");
        auto otherIndex = block(1, "NV12", self, 3, "Elsewhere");
        // A live block whose producer has exited does not occupy the instance. Neither does a
        // block whose header names another index.
        EXPECT_EQ(tovask::probeVcamInstance(2), std::nullopt) << "exited producer, block of another index";
        // A live block of a running producer with an empty source name is reported with a generic
        // label and that producer's id.
        auto live = block(1, "YUY2", self, 1, "");
        EXPECT_EQ(tovask::probeVcamInstance(2), L"another application (PID " + std::to_wstring(self) + L")");
    }
    {
        // The source name appears in the text. Leaving the previous scope destroyed the index-1
        // blocks, so they no longer interfere.
        auto named = block(3, "NV12", self, 3, "Studio");
        EXPECT_EQ(tovask::probeVcamInstance(0), L"Studio (PID " + std::to_wstring(self) + L")");
        EXPECT_EQ(tovask::probeVcamInstance(7), L"Studio (PID " + std::to_wstring(self) + L")");
    }
    {
        // A lease held elsewhere (here: another thread) is occupied; a free one is left free.
        platform::Event release = platform::Event::create("", platform::Event::Reset::Manual, false);
        // Manual-reset and unsignalled: held tells the test that the lease is owned, and release
        // tells the thread to give it up.
        platform::Event held = platform::Event::create("", platform::Event::Reset::Manual, false);
        // The lease is created already owned by the thread. The probe, running on this thread,
        // cannot acquire it while the thread waits.
        std::thread holder([&] {
            platform::Mutex lease = platform::Mutex::create(loomcam::producerLeaseName(0), true);
            held.set();
            release.wait(platform::kWaitInfinite);
            lease.release();
        });
        // The probe must not run before the thread owns the lease, or it would find the lease
        // free.
        held.wait(10000);
        EXPECT_EQ(tovask::probeVcamInstance(1), L"another producer (Producer Lease occupied)");
        release.set();
        holder.join();
        // Opened without taking ownership, after the thread released it. The probe must find it
        // free and leave it free.
        platform::Mutex lease = platform::Mutex::create(loomcam::producerLeaseName(0), false);
        EXPECT_EQ(tovask::probeVcamInstance(1), std::nullopt);
        // A zero-timeout wait that succeeds shows no one still owns the lease after the probe. The
        // release undoes this wait's own acquisition.
        EXPECT_EQ(lease.wait(0), platform::WaitStatus::Signaled) << "the probe released it again";
        lease.release();
    }
}

// The start's checks come first and create nothing; each has its own text.
TEST(OutputStart, RefusalTexts) {
    // The cases follow the start's checks in order. Each sets up everything the earlier checks
    // need and breaks only its own check.
    enum class Case {
        NotInstalled,
        InstanceUnusable,
        NoMediaService,
        LiveRecord,
        LeftoverRecord,
        Occupied,
        ProgramsMissing
    };
    for (Case c : {Case::NotInstalled, Case::InstanceUnusable, Case::NoMediaService, Case::LiveRecord,
                   Case::LeftoverRecord, Case::Occupied, Case::ProgramsMissing}) {
        SCOPED_TRACE(int(c));
        // A fresh environment per case, so a record, registry value or lease from one case cannot
        // decide another.
        testsupport::TestEnvironment env;
        tovask::AppSettings settings;
        tovask::OutputStartOptions options;
        options.programFolder = testsupport::binDir();
        std::string expected;
        if (c != Case::NotInstalled) installCamera();
        std::optional<fakewebcast::FakeWebcastProcess> media;
        if (c != Case::NoMediaService) {
            media.emplace(env.temp(), "MediaSDK_Server.exe");
            // Every refusal after the media-service check needs the stand-in in the process list.
            ASSERT_TRUE(testsupport::waitUntil([] { return tovask::isProcessRunning(L"MediaSDK_Server.exe"); },
                                               std::chrono::seconds(10)));
        }
        switch (c) {
            case Case::NotInstalled:
                // The expected text is built from the guidance for the not-installed state and
                // converted to UTF-8. value() throws if that conversion fails.
                expected = platform::wideToUtf8Checked(
                               tovask::vcam::installationGuidanceText(tovask::vcam::Installation::State::NotInstalled))
                               .value();
                break;
            case Case::InstanceUnusable:
                // Overwrites the mask of 15 that installCamera wrote with 1, leaving the chosen
                // instance disabled.
                platform::writeRegistryValue(platform::RegistryHive::LocalMachine, tovask::vcam::kCameraSettingsKey,
                                             "EnabledMask", uint32_t{1}, platform::RegistryView::Force64);
                expected = "Loomcam 所选实例不可用，请重新检测并选择输出实例。";
                break;
            case Case::NoMediaService:
                // The process list is the machine's, and tests running beside this one start
                // their own media-service simulators: wait until none runs.
                ASSERT_TRUE(testsupport::waitUntil([] { return !tovask::isProcessRunning(L"MediaSDK_Server.exe"); },
                                                   std::chrono::seconds(120)));
                expected = "Webcast Mate 画面尚未准备完成，请稍后重试";
                break;
            case Case::LiveRecord:
                // A launch that was pending when its start ended can never be proven over.
                {
                    // The proof path "none" names no file, and the launch is pending, so the
                    // record cannot be proven finished. The start treats it as an output already
                    // running.
                    nlohmann::json pending = recordWithProof("none", 5);
                    pending["publisherLaunchPending"] = true;
                    testsupport::writeFile(tovask::outputSessionRecordPath(), pending.dump());
                }
                expected = "主画布输出已经启动";
                break;
            case Case::LeftoverRecord:
                // Not pending, but its proof is missing, so the schema-5 publisher is unproven.
                // The start refuses to overwrite the record.
                testsupport::writeFile(tovask::outputSessionRecordPath(), recordWithProof("none", 5).dump());
                expected = "上次输出尚未完成安全清理，请先停止输出；会话状态不会被覆盖。";
                break;
            case Case::Occupied:
                // Instance 3 is paired with lease index 2 below, the same one-lower relation as
                // probe 1 and lease 0 in the occupancy test.
                settings.instance = 3;
                expected = "Loomcam 3 已被其他画面来源占用";
                break;
            case Case::ProgramsMissing:
                // The temp folder holds none of the programs the start looks for in the program
                // folder.
                options.programFolder = env.temp();
                expected = "程序文件不完整，请重新解压完整安装包";
                break;
        }
        std::optional<std::thread> holder;
        // Created every iteration but used only by the Occupied case's holder thread.
        platform::Event release = platform::Event::create("", platform::Event::Reset::Manual, false);
        platform::Event held = platform::Event::create("", platform::Event::Reset::Manual, false);
        if (c == Case::Occupied) {
            // Another process's lease: a thread of this one holds it, which the probe cannot take.
            holder.emplace([&] {
                platform::Mutex lease = platform::Mutex::create(loomcam::producerLeaseName(2), true);
                held.set();
                release.wait(platform::kWaitInfinite);
                lease.release();
            });
            held.wait(10000);
        }
        // Only runtime_error is caught, so any other exception fails the test. A start that
        // returns is reported through ADD_FAILURE.
        try {
            tovask::startMainCanvasOutput(settings, options);
            ADD_FAILURE() << "the start went through";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), expected);
        }
        // The thread is joined before the next iteration, so its lease is released and the
        // std::thread is not destroyed while joinable.
        if (holder) {
            release.set();
            holder->join();
        }
        // The two record cases wrote the record themselves. Every other refusal must leave no
        // record behind.
        if (c != Case::LeftoverRecord && c != Case::LiveRecord) {
            EXPECT_FALSE(fs::exists(tovask::outputSessionRecordPath()));
        }
    }
}

// Tests ask for Webcast Mate right after they start its stand-in, as the stop
// below does. A process list shows a process of this test only once its
// environment, which names the test's object namespace, can be read: on Linux
// that is empty for a while after the launch returns (milliseconds, tens of
// them under load). The stand-in must be past that when it is constructed.
TEST(FakeWebcast, StandInIsListedOnceStarted) {
#ifdef _WIN32
    // On Windows the test ends here, because the check below reads /proc.
    GTEST_SKIP() << "the environment of a process is read from /proc";
#endif
    testsupport::TestEnvironment env;
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        fakewebcast::FakeWebcastProcess webcast(env.temp(), "MediaSDK_Server.exe");
        // environ holds NUL-separated entries, so it is read in binary as one string and searched
        // for the namespace entry.
        std::ifstream in("/proc/" + std::to_string(webcast.process().pid()) + "/environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_NE(environment.find("VANTREL_OBJECT_NAMESPACE=" + platform::objectNamespace()), std::string::npos);
        ASSERT_TRUE(tovask::isWebcastMateRunning());
    }
}

// The stop's decisions for a session whose processes are already gone.
TEST(OutputStop, SupervisorErrorKeepsTheSessionOnlyWhileWebcastMateRuns) {
    // Both runs use the same record, a schema-5 session whose proof file is never written, and a
    // stopped supervisor status with an error.
    for (bool webcastRunning : {true, false}) {
        SCOPED_TRACE(webcastRunning);
        testsupport::TestEnvironment env;
        // Only the path is recorded; no file is written there, so the stop finds no proof.
        const fs::path proof = tovask::appDataDirectory() / "native-output-retired-0123456789ABCDEF.bin";
        const nlohmann::json record = recordWithProof(proof);
        testsupport::writeFile(tovask::outputSessionRecordPath(), record.dump());
        testsupport::writeFile(tovask::supervisorStatusPath(), R"({"error": "Spout stop failed", "state": "stopped"})");
        std::optional<fakewebcast::FakeWebcastProcess> webcast;
        if (webcastRunning) webcast.emplace(env.temp(), "MediaSDK_Server.exe");

        // Stays empty when the stop does not throw, so the not-running branch can expect "".
        std::string error;
        try {
            tovask::stopMainCanvasOutput();
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        const std::string events = testsupport::readFile(tovask::userEventLogPath());
        // With Webcast Mate running, the stop throws, keeps the record and the status, and logs
        // the retry message. Without it, it releases both and logs that the instance was released.
        if (webcastRunning) {
            EXPECT_EQ(error,
                      "Webcast Mate 仍在运行，但未能完成画面输出清理。请重试；如问题持续，请先退出 Webcast Mate。");
            EXPECT_TRUE(fs::exists(tovask::outputSessionRecordPath()));
            EXPECT_TRUE(fs::exists(tovask::supervisorStatusPath()));
            EXPECT_NE(events.find("停止主画布输出未完成，已保留恢复状态。请在界面中重试。"), std::string::npos);
        } else {
            EXPECT_EQ(error, "");
            EXPECT_FALSE(fs::exists(tovask::outputSessionRecordPath()));
            EXPECT_FALSE(fs::exists(tovask::supervisorStatusPath()));
            EXPECT_NE(events.find("主画布输出已停止，Loomcam 实例已经释放。"), std::string::npos);
        }
    }
}

// The recorded supervisor is gone and its id now belongs to an unrelated
// process: the stop releases the session and leaves that process alone.
TEST(OutputStop, ARecycledSupervisorIdDoesNotHoldTheSession) {
    testsupport::TestEnvironment env;
    OwnedProcess unrelated = launch("/bin/sleep", {"600"});
    const fs::path proof = tovask::appDataDirectory() / "native-output-retired-0123456789ABCDEF.bin";
    nlohmann::json record = recordWithProof(proof);
    record["supervisorPid"] = unrelated.process.pid();
    // The id belongs to a running process, but one second off in creation time, so the record does
    // not name that process.
    record["supervisorCreationTime"] = unrelated.process.creationTime() - 1;
    testsupport::writeFile(tovask::outputSessionRecordPath(), record.dump());

    EXPECT_NO_THROW(tovask::stopMainCanvasOutput());
    EXPECT_FALSE(fs::exists(tovask::outputSessionRecordPath()));
    EXPECT_NE(testsupport::readFile(tovask::userEventLogPath()).find("主画布输出已停止，Loomcam 实例已经释放。"),
              std::string::npos);
    // The stop released the session without ending the process that now holds the recorded id.
    EXPECT_TRUE(unrelated.process.running());
}

// A record that a stop would act on, with a running stand-in supervisor and
// the session's three stop events for real: a damaged copy of it must be
// refused before anything is set, launched or waited on.
class OutputStopOfDamagedRecord : public ::testing::Test {
protected:
    // The good record names a real, running supervisor and three real stop events, all
    // unsignalled. A stop that acted on it would have something to signal and wait on.
    OutputStopOfDamagedRecord() {
        good["supervisorPid"] = supervisor.process.pid();
        good["supervisorCreationTime"] = supervisor.process.creationTime();
        for (const char* key : {"stopEventName", "publisherStopEventName", "userStopEventName"}) {
            const std::string name = std::string("Local\\Tovask.Test.") + key;
            good[key] = name;
            events.push_back(platform::Event::create(name, platform::Event::Reset::Manual, false));
        }
        // The legacy stop's child, should a damaged record of schema 2 get as far.
        testsupport::writeFile(legacyChild, "#!/bin/sh\ntouch \"$0.ran\"\n");
        // owner_all gives the owner execute permission, so the script can be launched.
        fs::permissions(legacyChild, fs::perms::owner_all);
        env.setEnv("VANTREL_TEST_ELEVATED_PROGRAM", platform::pathToUtf8(legacyChild));
    }
    // The body runs before the members are destroyed, so the log path is still that of this test's
    // environment.
    ~OutputStopOfDamagedRecord() override {
        EXPECT_FALSE(fs::exists(tovask::userEventLogPath())) << "a damaged record is not a failed stop";
    }

    // Both entry points are tried on the same stored record. The stop reads it from disk, and
    // signalOutputStop takes it directly.
    void expectRefused(const nlohmann::json& record) {
        testsupport::writeFile(tovask::outputSessionRecordPath(), record.dump());
        // Timing starts before both calls, so any wait in either one counts against the 4 s bound.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THROW(tovask::signalOutputStop(record, nullptr, nullptr), nlohmann::json::type_error);
        EXPECT_THROW(tovask::stopMainCanvasOutput(), nlohmann::json::type_error);
        // A wait on the running stand-in would last its full 8 s.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << "a process was waited on";
        // The record on disk must equal what was written, so the refused stop neither released nor
        // rewrote it.
        EXPECT_EQ(tovask::tryReadJsonFile(tovask::outputSessionRecordPath()), record) << "the record was released";
        EXPECT_TRUE(supervisor.process.running());
        // Each event is reset even though it should be unset, so one wrongly set event fails only
        // the case that set it.
        for (platform::Event& event : events) {
            EXPECT_EQ(event.wait(0), platform::WaitStatus::Timeout) << "a stop event was set";
            event.reset();
        }
        EXPECT_FALSE(fs::exists(legacyChild.string() + ".ran")) << "the legacy stop ran";
    }

    // Members are built in declaration order, so env exists before the members whose paths come
    // from the test's folders.
    testsupport::TestEnvironment env;
    OwnedProcess supervisor = launch("/bin/sleep", {"600"});
    nlohmann::json good = recordWithProof(tovask::appDataDirectory() / "native-output-retired-0123456789ABCDEF.bin");
    std::vector<platform::Event> events;
    const fs::path legacyChild = env.temp() / "legacy-stop";
};

// A process id or creation time that no integer reading can hold is a damaged
// record: the stop refuses it as a wrongly typed one, and waits on, releases and
// signals nothing. Read as a plain conversion, 2.5 names another process, -1
// names none (so the supervisor would count as ended) and 1e20 is undefined.
TEST_F(OutputStopOfDamagedRecord, NumbersTheRecordCannotHoldAreRefused) {
    // For a supervisor id of 1234 this gives 1234.5. Rounded or truncated to an integer, it would
    // point at a different process id.
    const double pidAndAHalf = double(supervisor.process.pid()) + 0.5;
    const struct {
        const char* key;
        nlohmann::json value;
    } cases[] = {
        {"supervisorPid", pidAndAHalf},   {"supervisorPid", -1},          {"supervisorPid", 1e20},
        {"supervisorPid", 4294967296u},   {"supervisorCreationTime", -1}, {"supervisorCreationTime", 2.5},
        {"supervisorCreationTime", 1e20}, {"publisherPid", -1},           {"publisherPid", 0.5},
        {"publisherPid", 1e20},           {"publisherCreationTime", -1},  {"publisherCreationTime", 1e20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        nlohmann::json record = good;
        record[c.key] = c.value;
        // good has publisherPid 0. The live supervisor's id is put there so the record names a
        // running publisher and its bad creation time is the only fault.
        if (std::string(c.key) == "publisherCreationTime") record["publisherPid"] = supervisor.process.pid();
        expectRefused(record);
    }
}

// Every other member the stop reads, of the wrong type (null included, which
// no reading takes for a missing member), in a current record and in one of
// schema 2, whose stop first runs the legacy stop command: refused before any
// event is set, the legacy command run or a process waited on, not half-way
// through the stop.
TEST_F(OutputStopOfDamagedRecord, MembersOfTheWrongTypeAreRefused) {
    // Members the stop reads that are not numbers, each given a value of the wrong kind.
    std::vector<std::pair<std::string, nlohmann::json>> cases = {
        {"publisherLaunchPending", 1},
        {"publisherLaunchPending", "false"},
        {"publisherLaunchPending", nullptr},
        {"instance", "1"},
        {"instance", 1.5},
        {"schema", "5"},
    };
    // Seven string members, each tried with a number, an object, an array, a boolean and null.
    for (const char* key : {"stopEventName", "publisherStopEventName", "userStopEventName", "spoutName",
                            "parameterBackupPath", "safeExitProofPath", "safeExitSession"}) {
        for (const nlohmann::json& value : {nlohmann::json(5), nlohmann::json::object(), nlohmann::json::array({"a"}),
                                            nlohmann::json(true), nlohmann::json()}) {
            cases.emplace_back(key, value);
        }
    }
    // Schema 2 is included because its stop runs the legacy command first. A refusal must come
    // before that command.
    for (int schema : {5, 2}) {
        for (const auto& [key, value] : cases) {
            SCOPED_TRACE("schema " + std::to_string(schema) + ", " + key + " = " + value.dump());
            nlohmann::json record = good;
            record["schema"] = schema;
            record[key] = value;
            expectRefused(record);
        }
    }
}

// With no record, the stop has nothing to do and logs nothing.
TEST(OutputStop, NothingToStopAndBrokenRecords) {
    testsupport::TestEnvironment env;
    EXPECT_NO_THROW(tovask::stopMainCanvasOutput());
    EXPECT_FALSE(fs::exists(tovask::userEventLogPath())) << "no record: nothing logged";
    // A record that is an array, not an object, makes both calls throw type_error. The record is
    // kept and nothing is logged.
    testsupport::writeFile(tovask::outputSessionRecordPath(), "[1, 2]");
    EXPECT_THROW(tovask::stopMainCanvasOutput(), nlohmann::json::type_error);
    EXPECT_THROW(tovask::signalOutputStop(nlohmann::json::array(), nullptr, nullptr), nlohmann::json::type_error);
    EXPECT_TRUE(fs::exists(tovask::outputSessionRecordPath()));
    EXPECT_FALSE(fs::exists(tovask::userEventLogPath()));
}

// A start whose first record cannot be stored has launched a supervisor that no
// record names: it stops it before it reports the failure.
TEST(OutputStart, UnrecordedSupervisorIsStopped) {
    // Real processes: camera, Webcast Mate tree, media simulator and follower. The media service
    // must be ready before the start is tried.
    OutputChain chain;
    ASSERT_TRUE(chain.media->ready());
    tovask::OutputStartOptions options;
    options.supervisorProgram = testsupport::program("vantrel");
    options.programFolder = testsupport::binDir();
    // Every attempt to store the first record fails, after the supervisor has been launched.
    options.storeRecord = [](const nlohmann::json&) { throw std::runtime_error("disk full"); };
    EXPECT_THROW(tovask::startMainCanvasOutput(tovask::AppSettings{}, options), std::runtime_error);
    // Only a supervisor that this start launched can be running here, so none may remain once the
    // start has failed.
    EXPECT_TRUE(testsupport::waitUntil([] {
        return platform::findProcessesByImageName(std::string("vantrel") + platform::executableSuffix()).empty();
    })) << "the supervisor runs on";
    EXPECT_FALSE(fs::exists(chain.record()));
}

// A supervisor status that is not an object, or whose state is not a string,
// only keeps the start waiting: it ends with the wait's own text. An online
// status whose canvas numbers cannot be read is refused.
TEST(OutputStart, MalformedSupervisorStatusKeepsTheStartWaiting) {
    OutputChain chain;
    ASSERT_TRUE(chain.media->ready());
    // A stand-in supervisor that writes the document, lives a little and ends.
    const fs::path supervisor = chain.env.temp() / "bad-supervisor";
    testsupport::writeFile(supervisor,
                           "#!/bin/sh\n"
                           "[ \"$2\" = supervise ] || exit 1\n"
                           "while [ $# -gt 0 ]; do [ \"$1\" = --status ] && status=$2; shift; done\n"
                           "printf '%s' \"$BAD_STATUS\" > \"$status\"\n"
                           "exec sleep 3\n");
    fs::permissions(supervisor, fs::perms::owner_all);
    tovask::OutputStartOptions options;
    options.supervisorProgram = supervisor;
    options.programFolder = testsupport::binDir();
    options.startupWait = std::chrono::milliseconds(1500);
    constexpr const char* kTimedOut = "等待 Webcast Mate 当前画布超时，请确认主画面已经出现";
    // A canvas number no 32-bit reading can hold reads as none, as a wrongly
    // typed one does: the canvas is refused.
    constexpr const char* kInvalid = "Webcast Mate 返回的当前画布参数无效";
    // The first four are not usable online statuses and leave the start waiting until timeout. The
    // last four are online with a canvas number of the wrong type or out of range. 4294969216 is
    // 2^32 + 1920, which a 32-bit conversion would wrap to 1920.
    const std::pair<const char*, const char*> cases[] = {
        {"[1, 2]", kTimedOut},
        {"\"online\"", kTimedOut},
        {R"({"state": 5})", kTimedOut},
        {R"({"state": null, "width": 1920})", kTimedOut},
        {R"({"state": "online", "width": "1920", "height": 1080, "fps": 30})", kInvalid},
        {R"({"state": "online", "width": 1920.5, "height": 1080, "fps": 30})", kInvalid},
        {R"({"state": "online", "width": 4294969216, "height": 1080, "fps": 30})", kInvalid},
        {R"({"state": "online", "width": 1920, "height": 1e20, "fps": 30})", kInvalid},
    };
    for (const auto& [document, expected] : cases) {
        SCOPED_TRACE(document);
        chain.env.setEnv("BAD_STATUS", document);
        try {
            tovask::startMainCanvasOutput(tovask::AppSettings{}, options);
            ADD_FAILURE() << "the start went through";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), expected);
        }
        EXPECT_FALSE(fs::exists(chain.record())) << "the clean-up released the session";
    }
}
