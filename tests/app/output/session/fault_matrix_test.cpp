// The output chain killed and starved at every step, over the real processes:
// after each fault one --stop-output leaves no process of ours, no Spout output
// in Webcast Mate (the media-service simulator) and no session file, and a new
// start works. Where a session is kept on purpose, the stop says so and a later
// stop releases it once the reason is gone.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/kernel_objects.h"
#include "tests/app/output/session/output_chain.h"

using namespace sessiontest;

#ifdef _WIN32
// The faults are POSIX signals: killing by id, holding a process still and
// letting it go on (Windows has no stop and continue signals).
TEST(OutputFaults, KilledAndStarved) {
    GTEST_SKIP() << "the faults are POSIX signals (kill, stop and continue by process id)";
}
#else
namespace {

enum class Target { Publisher, Supervisor, Starter, Stopper };
enum class When { SupervisorWait, HealthWait, Running, DuringStop };

struct FaultCase {
    const char* name;
    Target target;
    int signal;
    When when;
    // The first stop keeps the session (the publisher may still run); it is
    // released by a later stop once the publisher continues.
    bool keptUntilContinued = false;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

const FaultCase kCases[] = {
    {"PublisherKilledWhileRunning", Target::Publisher, SIGKILL, When::Running},
    {"PublisherTerminatedWhileRunning", Target::Publisher, SIGTERM, When::Running},
    {"SupervisorKilledWhileRunning", Target::Supervisor, SIGKILL, When::Running},
    {"SupervisorTerminatedWhileRunning", Target::Supervisor, SIGTERM, When::Running},
    {"PublisherStoppedWhileRunning", Target::Publisher, SIGSTOP, When::Running, true},
    {"PublisherKilledDuringHealthWait", Target::Publisher, SIGKILL, When::HealthWait},
    {"PublisherTerminatedDuringHealthWait", Target::Publisher, SIGTERM, When::HealthWait},
    {"SupervisorKilledDuringHealthWait", Target::Supervisor, SIGKILL, When::HealthWait},
    {"StarterKilledDuringHealthWait", Target::Starter, SIGKILL, When::HealthWait},
    {"StarterTerminatedDuringHealthWait", Target::Starter, SIGTERM, When::HealthWait},
    {"StarterInterruptedDuringHealthWait", Target::Starter, SIGINT, When::HealthWait},
    {"StarterKilledDuringSupervisorWait", Target::Starter, SIGKILL, When::SupervisorWait},
    {"SupervisorKilledDuringSupervisorWait", Target::Supervisor, SIGKILL, When::SupervisorWait},
    {"PublisherKilledDuringStop", Target::Publisher, SIGKILL, When::DuringStop},
    {"SupervisorKilledDuringStop", Target::Supervisor, SIGKILL, When::DuringStop},
    {"StopperKilledDuringStop", Target::Stopper, SIGKILL, When::DuringStop},
};

class OutputFaults : public testing::TestWithParam<FaultCase> {};

uint32_t pidOf(const nlohmann::json& record, Target target) {
    return record.value(target == Target::Publisher ? "publisherPid" : "supervisorPid", 0u);
}

void sendSignal(uint32_t pid, int signal) {
    ASSERT_NE(pid, 0u);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), signal), 0);
}

bool eventIsSet(const nlohmann::json& record, const char* key) {
    const platform::Event event = platform::Event::open(record.value(key, std::string()));
    return event && event.wait(0) == platform::WaitStatus::Signaled;
}

}  // namespace

TEST_P(OutputFaults, OneStopReleasesEverythingAndANewStartWorks) {
    const FaultCase& c = GetParam();
    OutputChain chain;
    ASSERT_TRUE(chain.media->ready());
    chain.env.setEnv("VANTREL_TEST_OUTPUT_START_WAIT_MS", "15000");
    const nlohmann::json script = testsupport::defaultMediaScript();

    if (c.when == When::Running || c.when == When::DuringStop) {
        ASSERT_EQ(runVantrel({"--start-output"}), 0u) << testsupport::readFile(chain.userEvents());
        const nlohmann::json record = *chain.readRecord();
        if (c.when == When::Running) {
            sendSignal(pidOf(record, c.target), c.signal);
        } else {
            // The process to kill is held still, so the stop is certainly waiting on it.
            const Target held = c.target == Target::Stopper ? Target::Publisher : c.target;
            sendSignal(pidOf(record, held), SIGSTOP);
            OwnedProcess stop = launch(testsupport::program("vantrel"), {"--stop-output"});
            const char* awaited = held == Target::Publisher ? "publisherStopEventName" : "stopEventName";
            ASSERT_TRUE(testsupport::waitUntil([&] { return eventIsSet(record, awaited); }));
            if (c.target == Target::Stopper) {
                sendSignal(stop.process.pid(), c.signal);
                sendSignal(pidOf(record, held), SIGCONT);
            } else {
                sendSignal(pidOf(record, held), c.signal);
            }
            stop.waitExit(30000);
        }
    } else {
        if (c.when == When::SupervisorWait) {
            // Webcast Mate has no canvas yet: the start waits for the supervisor.
            nlohmann::json refusing = script;
            refusing["faults"] = {{{"operation", "msapi.GetVideoParameter"}, {"action", "refuse"}, {"times", -1}}};
            chain.media->setScript(refusing);
        }
        OwnedProcess start = launch(testsupport::program("vantrel"), {"--start-output"});
        std::optional<nlohmann::json> record;
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                record = chain.readRecord();
                if (!record || (*record)["phase"] != "starting") return false;
                return c.when == When::SupervisorWait || (*record)["publisherPid"] != 0;
            },
            std::chrono::milliseconds(20000)))
            << testsupport::readFile(chain.userEvents());
        if (c.target == Target::Starter && c.signal == SIGINT) {
            // Ctrl+C on a terminal reaches the starter's whole process group.
            ASSERT_EQ(::kill(-static_cast<pid_t>(start.process.pid()), SIGINT), 0);
        } else {
            sendSignal(c.target == Target::Starter ? start.process.pid() : pidOf(*record, c.target), c.signal);
        }
        start.waitExit(60000);
        chain.media->setScript(script);
    }

    const auto firstStop = runVantrel({"--stop-output"});
    if (c.keptUntilContinued) {
        EXPECT_EQ(firstStop, 1u);
        EXPECT_TRUE(fs::exists(chain.record()));
        sendSignal(pidOf(*chain.readRecord(), c.target), SIGCONT);
        EXPECT_EQ(runVantrel({"--stop-output"}), 0u) << testsupport::readFile(chain.userEvents());
    } else {
        EXPECT_EQ(firstStop, 0u) << testsupport::readFile(chain.userEvents());
    }
    chain.expectNothingLeft();
    EXPECT_TRUE(chain.spoutOutputs().empty()) << chain.spoutOutputs().dump();

    ASSERT_EQ(runVantrel({"--start-output"}), 0u) << testsupport::readFile(chain.userEvents());
    EXPECT_EQ(runVantrel({"--stop-output"}), 0u) << testsupport::readFile(chain.userEvents());
    chain.expectNothingLeft();
    EXPECT_TRUE(chain.spoutOutputs().empty()) << chain.spoutOutputs().dump();
}

INSTANTIATE_TEST_SUITE_P(KilledAndStarved, OutputFaults, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
#endif
