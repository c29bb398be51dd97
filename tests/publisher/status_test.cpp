/*
 * Checks the publisher's option parsing, the supervisor status reader and rate rule, the status
 * file writer and the consumer request check. Values come from argument lists, JSON documents and
 * a mapped request block. Each case feeds an input through the function and compares the outcome.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "publisher/publisher_options.h"
#include "publisher/publisher_status.h"
#include "publisher/spout_connection.h"
#include "tests/publisher/publisher_test_support.h"

using namespace tovask::vcam;
using namespace loomcam;
using nlohmann::json;

TEST(PublisherOptions, NumbersReadLikeWcstol) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"30abc", 30},
                 {"  -7", -7},
                 {"+12", 12},
                 {"x", 0},
                 {"", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    // Leading spaces and a sign are taken and reading stops at the first non-digit; no digits give
    // 0. Overflow saturates at the int32 limits.
    for (const auto& c : cases) EXPECT_EQ(parseDecimalPrefix(c.text), c.value) << c.text;
}

TEST(PublisherOptions, ValuesFollowTheFirstMatchingNameAndValuesCanBeNames) {
    const std::vector<std::string> args = {"p", "--fps", "--instance", "3", "--instance", "4", "--seconds"};
    // The value is whatever follows the first match, even another option name.
    EXPECT_EQ(findArgumentValue(args, "--fps"), "--instance");
    EXPECT_EQ(findArgumentValue(args, "--instance"), "3");
    EXPECT_EQ(findArgumentValue(args, "--seconds"), "");  // last position: no value
    // Index 0 is skipped as the program name, so "--fps" there is never matched.
    EXPECT_EQ(findArgumentValue({"--fps", "5"}, "--fps"), "") << "the program name is never an option";
}

// Only an online document with a numeric fps gives a rate. It is truncated (29.97 gives 29), true
// counts as 1, only the low 32 bits are kept (4294967326 gives 30), and the result is clamped to
// 1..120.
TEST(PublisherSupervisorStatus, OnlineFpsIsClampedAndOtherDocumentsKeepTheRate) {
    const struct {
        const char* doc;
        std::optional<uint32_t> rate;
    } cases[] = {
        {R"({"state":"online","fps":200})", 120},
        {R"({"state":"online","fps":0})", 1},
        {R"({"state":"online","fps":29.97})", 29},
        {R"({"state":"online","fps":true})", 1},
        {R"({"state":"online","fps":4294967326})", 30},  // low 32 bits
        {R"({"state":"online","fps":-5})", 1},
        {R"({"state":"online"})", std::nullopt},
        {R"({"state":"online","fps":"60"})", std::nullopt},
        {R"({"state":"waiting-for-webcast","fps":30})", std::nullopt},
        {R"([1,2])", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(supervisorFrameRate(json::parse(c.doc)), c.rate) << c.doc;
    EXPECT_EQ(supervisorFrameRate(std::nullopt), std::nullopt);
}

TEST(PublisherSupervisorStatus, MissingOrBrokenFilesGiveNoValue) {
    testsupport::TempDir dir;
    EXPECT_FALSE(readSupervisorStatus(""));
    EXPECT_FALSE(readSupervisorStatus(platform::pathToUtf8(dir.path() / "none.json")));
    // Comments are not valid JSON, so this file gives no value.
    testsupport::writeFile(dir.path() / "bad.json", "{\"state\": // comment\n\"online\"}");
    EXPECT_FALSE(readSupervisorStatus(platform::pathToUtf8(dir.path() / "bad.json")));
    testsupport::writeFile(dir.path() / "ok.json", "{\"state\":\"online\",\"fps\":25}");
    EXPECT_EQ(supervisorFrameRate(readSupervisorStatus(platform::pathToUtf8(dir.path() / "ok.json"))), 25u);
}

TEST(PublisherStatusFile, SortedIndentedDocumentWrittenOnlyOnChange) {
    testsupport::TempDir dir;
    // The parent folders do not exist yet, so the writer has to create them.
    const auto path = dir.path() / "new" / "folder" / "native-publisher-status.json";
    const std::string p = platform::pathToUtf8(path);
    json health = {{"recentSuccessfulFps", 60.0}, {"committedFrames", 7u}};
    writePublisherStatus(p, "online", 1, 1920, 1080, 60, "", health);
    const std::string text = testsupport::readFile(path);
    EXPECT_EQ(text.back(), '\n');
    // Keys are sorted and indented by two spaces, and the document ends with a newline.
    EXPECT_NE(text.find("\n  \"committedFrames\": 7,"), std::string::npos);
    EXPECT_NE(text.find("\"recentSuccessfulFps\": 60.0"), std::string::npos);
    EXPECT_LT(text.find("\"committedFrames\""), text.find("\"detail\""));
    const json doc = json::parse(text);
    // The instance index 1 passed in is written as 2.
    EXPECT_EQ(doc["instance"], 2);
    EXPECT_EQ(doc["publisherPid"], platform::currentProcessId());
    EXPECT_EQ(doc["schema"], 1);

    std::filesystem::remove(path);
    writePublisherStatus(p, "online", 1, 1920, 1080, 60, "", health);
    // After the file is deleted, the same content is still not rewritten. The writer therefore
    // compares with what it last wrote in this process, not with the disk.
    EXPECT_FALSE(std::filesystem::exists(path)) << "the same content is not written again";
    writePublisherStatus(p, "stopped", 1, 0, 0, 60, "", health);
    EXPECT_EQ(pubtest::stateOf(path), "stopped");
}

TEST(PublisherConsumerRequest, OnlyALiveActiveRequestOfThisInstanceCounts) {
    testsupport::TestEnvironment env;
    // Without any request mapping, the request is accepted.
    EXPECT_TRUE(readConsumerRequest(1, 1920, 1080, 30)) << "no camera client at all";
    auto mapping = platform::FileMapping::create(consumerRequestName(1), kRequestSize);
    auto* request = reinterpret_cast<ConsumerRequest*>(mapping.data());
    // The only fully counting request: active, instance 1, the shared-texture transport and a live
    // pid, asking 1920x1080 at 30000/1001, which rounds to the publisher's 30.
    const ConsumerRequest good{
        kRequestMagic, kRequestVersion, kRequestSize, 1, 1, kTransportSharedTexture, platform::currentProcessId(), 1920,
        1080,          30000,           1001,         {}};
    const struct {
        const char* what;
        void (*change)(ConsumerRequest&);
        bool accepted;
    } cases[] = {
        {"matching 30000/1001", [](ConsumerRequest&) {}, true},
        {"other size", [](ConsumerRequest& r) { r.requestedWidth = 1280; }, false},
        {"other rate",
         [](ConsumerRequest& r) {
             r.fpsNumerator = 60;
             r.fpsDenominator = 1;
         },
         false},
        {"transport 2", [](ConsumerRequest& r) { r.transport = 2; }, false},
        {"inactive",
         [](ConsumerRequest& r) {
             r.active = 0;
             r.transport = 2;
         },
         true},
        {"other instance",
         [](ConsumerRequest& r) {
             r.instanceIndex = 2;
             r.transport = 2;
         },
         true},
        {"consumer gone",
         [](ConsumerRequest& r) {
             r.consumerProcessId = 0;
             r.transport = 2;
         },
         true},
        {"bad magic",
         [](ConsumerRequest& r) {
             r.magic = kStateMagic;
             r.transport = 2;
         },
         true},
    };
    for (const auto& c : cases) {
        ConsumerRequest r = good;
        c.change(r);
        std::memcpy(request, &r, sizeof r);
        // A counting request is accepted only if its size, rate and transport match. A request
        // that does not count (inactive, another instance, pid 0 or a bad magic) is accepted even
        // with transport 2.
        EXPECT_EQ(readConsumerRequest(1, 1920, 1080, 30), c.accepted) << c.what;
    }
}
