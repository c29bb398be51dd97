// The publisher program's options and exit codes, run for real.

#include <gtest/gtest.h>

#include "platform/kernel_objects.h"
#include "platform/strings.h"
#include "publisher/records/loomcam_records.h"
#include "tests/publisher/publisher_test_support.h"

using pubtest::launch;

namespace {

// The two required options, with a sender name no sender uses and the real library path, followed
// by the case's own options.
std::vector<std::string> withRequired(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--spout-name", "NoSuchSender", "--spout-library", pubtest::spoutLibrary()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Waits up to 20 seconds for the child's exit code; the guard ends the child when the test leaves.
std::optional<uint32_t> runPublisher(const std::vector<std::string>& args) {
    auto child = launch("loomcam-spout-publisher", args);
    return child.waitExit(20000);
}

}  // namespace

TEST(PublisherProgram, ArgumentErrorsEndWithTheirCodes) {
    testsupport::TestEnvironment env;
    // The event is created set and kept open through the loop. Only the last case names it: it is
    // found set, and the run ends with 0 without publishing.
    platform::Event upstream = platform::Event::create("Local\\Test.Upstream", platform::Event::Reset::Manual, true);
    const struct {
        const char* what;
        std::vector<std::string> args;
        uint32_t code;
    } cases[] = {
        {"no arguments", {}, 1},
        {"name without value", {"--spout-library", "x", "--spout-name"}, 1},
        {"library missing", {"--spout-name", "S"}, 1},
        {"instance 0", withRequired({"--instance", "0"}), 1},
        {"instance 5", withRequired({"--instance", "5"}), 1},
        {"instance x", withRequired({"--instance", "x"}), 1},
        {"fps 0", withRequired({"--fps", "0"}), 1},
        {"fps 121", withRequired({"--fps", "121"}), 1},
        {"seconds -1", withRequired({"--seconds", "-1"}), 1},
        {"seconds 86401", withRequired({"--seconds", "86401"}), 1},
        {"diagnostic option as a value", {"--spout-library", "--diagnostic-log"}, 2},
        {"diagnostic option", withRequired({"--cpu-wall-diagnostics", "1"}), 2},
        {"stop event missing", withRequired({"--stop-event", "Local\\Test.None"}), 2},
        {"user stop event missing", withRequired({"--user-stop-event", "Local\\Test.None"}), 2},
        {"upstream stop event missing", withRequired({"--upstream-stop-event", "Local\\Test.None"}), 1},
        {"library not found", {"--spout-name", "S", "--spout-library", "/nonexistent/SpoutLibrary.dll"}, 4},
        {"library without the entries",
         {"--spout-name", "S", "--spout-library",
          platform::pathToUtf8(testsupport::program("loomcam-spout-publisher"))},
         4},
        {"upstream stop already set", withRequired({"--upstream-stop-event", "Local\\Test.Upstream"}), 0},
    };
    // The codes are 1 for argument errors and a missing upstream event, 2 for diagnostic options
    // and a missing stop or user-stop event, 4 for library failures, and 0 for a stop that was
    // requested before the run.
    for (const auto& c : cases) EXPECT_EQ(runPublisher(c.args), c.code) << c.what;
}

TEST(PublisherProgram, DiagnosticRefusalStillLeavesTheProof) {
    testsupport::TestEnvironment env;
    const auto proof = env.localAppData() / "proof.bin";
    // Refused diagnostic runs still end with 2 after writing the 96-byte proof.
    EXPECT_EQ(runPublisher({"--diagnostic-session", "--safe-exit-proof", platform::pathToUtf8(proof),
                            "--safe-exit-session", "00AA"}),
              2u);
    const std::string bytes = testsupport::readFile(proof);
    ASSERT_EQ(bytes.size(), 96u);
    loomcam::SafeExitProof p;
    std::memcpy(&p, bytes.data(), sizeof p);
    EXPECT_EQ(p.magic, loomcam::kProofMagic);
    EXPECT_EQ(p.size, 96u);
    // The session is kept as UTF-16 characters; "00AA" fills four of them and the fifth is the
    // terminator.
    EXPECT_EQ(p.session[0], u'0');
    EXPECT_EQ(p.session[3], u'A');
    EXPECT_EQ(p.session[4], 0);
}

TEST(PublisherProgram, TimedRunWithoutSenderWaitsThenStops) {
    testsupport::TestEnvironment env;
    const auto status = env.localAppData() / "native-publisher-status.json";
    // "30abc" reads as 30, as parseDecimalPrefix does. With no sender, the one-second run ends
    // with 0 and the status file says stopped.
    EXPECT_EQ(runPublisher(withRequired(
                  {"--seconds", "1", "--fps", "30abc", "--publisher-status", platform::pathToUtf8(status)})),
              0u);
    const auto doc = pubtest::readJson(status);
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["state"], "stopped");
    EXPECT_EQ((*doc)["fps"], 30);
    EXPECT_EQ((*doc)["connected"], false);
    EXPECT_EQ((*doc)["committedFrames"], 0);
}

TEST(PublisherProgram, SpoutLibraryFailureWritesTheErrorStatus) {
    testsupport::TestEnvironment env;
    const auto status = env.localAppData() / "native-publisher-status.json";
    // A library that cannot be loaded ends with 4 and still leaves an error status with its
    // detail.
    EXPECT_EQ(runPublisher({"--spout-name", "S", "--spout-library", "/nonexistent/SpoutLibrary.dll",
                            "--publisher-status", platform::pathToUtf8(status)}),
              4u);
    const auto doc = pubtest::readJson(status);
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["state"], "error");
    EXPECT_EQ((*doc)["detail"], "SpoutLibrary initialization failed");
}

// A proof that can never be written ends the run with a failure after bounded tries.
TEST(PublisherProgram, UnwritableProofFailsTheRun) {
    testsupport::TestEnvironment env;
    const struct {
        const char* what;
        std::string path;
        std::string session;
    } cases[] = {
        {"session with g", platform::pathToUtf8(env.localAppData() / "p.bin"), "00g0"},
        {"session of 33", platform::pathToUtf8(env.localAppData() / "p.bin"), std::string(33, 'a')},
        {"missing folder", platform::pathToUtf8(env.localAppData() / "missing" / "p.bin"), "00AA"},
    };
    // A non-hex digit, 33 digits or a missing folder each end the run with 1, and no proof file is
    // left behind.
    for (const auto& c : cases) {
        EXPECT_EQ(runPublisher(
                      withRequired({"--seconds", "1", "--safe-exit-proof", c.path, "--safe-exit-session", c.session})),
                  1u)
            << c.what;
        EXPECT_FALSE(std::filesystem::exists(platform::pathFromUtf8(c.path))) << c.what;
    }
}
