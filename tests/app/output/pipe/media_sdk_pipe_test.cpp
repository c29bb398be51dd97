// The media-service pipe client: framing, call-id matching, limits, cancel and
// the check of who serves the pipe.

#include "app/output/media_sdk_pipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/output/control_options.h"
#include "app/output/media_sdk_operations.h"
#include "platform/pipe.h"
#include "tests/app/output/supervisor/media_sim_process.h"
#include "tests/support/test_env.h"

using nlohmann::json;
using tovask::MediaSdkReplyScanner;

namespace {

// The call id the scanner waits for. Replies that carry any other callId are skipped.
const std::string kCall = "11111111-2222-3333-4444-555555555555";

// Prefixes the write marker to compact JSON. Every message in these tests is built this way.
std::string framed(const json& message) {
    return std::string(tovask::kSocketWriteMarker) + message.dump();
}
std::string reply(const std::string& callId, const json& data) {
    return framed({{"callId", callId}, {"type", "invoke-res"}, {"data", data}});
}

// Returns what() of any std::exception that fn throws, or "(no error)". A case that should have
// failed then shows that text in the mismatch.
template <typename Fn>
std::string errorOf(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace

// Whatever way the bytes are split, only the final chunk completes the awaited reply.
TEST(MediaSdkReplyScanner, FindsTheAwaitedReplyInAnyChunking) {
    const std::string awaited = reply(kCall, {{"value", 7}});
    const std::string other = reply("99999999-0000-0000-0000-000000000000", {{"value", 1}});
    const std::string event = framed({{"type", "event"}, {"callId", kCall}});
    struct Case {
        const char* name;
        std::vector<std::string> chunks;  // the reply is complete only after the last chunk
    };
    const std::vector<Case> cases = {
        {"one message", {awaited}},
        {"several messages in one read", {other + event + awaited}},
        {"split across reads", {awaited.substr(0, 5), awaited.substr(5, 20), awaited.substr(25)}},
        {"marker split across reads", {other + "#socket", awaited.substr(7)}},
        {"garbage before the marker", {"\r\n\x01noise" + awaited}},
        {"unparsable message before the reply", {framed({{"a", 1}}).substr(0, 15) + awaited}},
        {"blanks after the JSON", {awaited + " \r\n"}},
    };
    // Each case gets a new scanner, because a scanner keeps buffered bytes between appends.
    for (const auto& c : cases) {
        MediaSdkReplyScanner scanner(kCall);
        // Every chunk except the last must return nullopt. A one-chunk case skips this loop.
        for (std::size_t i = 0; i + 1 < c.chunks.size(); ++i) {
            EXPECT_EQ(scanner.append(c.chunks[i]), std::nullopt) << c.name << ", chunk " << i;
        }
        EXPECT_EQ(scanner.append(c.chunks.back()), (json{{"value", 7}})) << c.name;
    }
}

TEST(MediaSdkReplyScanner, UnrelatedAndBrokenMessagesAreDropped) {
    MediaSdkReplyScanner scanner(kCall);
    // An unrelated message that is the last one in the buffer takes everything buffered with it.
    EXPECT_EQ(scanner.append("junk" + reply("other", 1)), std::nullopt);
    // Nothing stays buffered: the leading junk is dropped together with the unrelated message.
    EXPECT_EQ(scanner.pendingSize(), 0u);

    // A reply whose JSON holds the marker in a string is cut there and never matched.
    EXPECT_EQ(scanner.append(reply(kCall, "a#socketWrite b")), std::nullopt);
    // After dropping the cut reply, the scanner still finds the next reply for the same call.
    EXPECT_EQ(scanner.append(reply(kCall, "second")), json("second"));

    MediaSdkReplyScanner noData(kCall);
    // A reply without data gives a null json, not nullopt, so completion differs from still
    // waiting.
    EXPECT_EQ(noData.append(framed({{"callId", kCall}, {"type", "invoke-res"}})), json());
}

// An error field, even a null one, gives kMediaSdkRefusedText, even when data is present. A
// non-object message, or a callId that is not a string, passes nlohmann's exception text through
// unchanged.
TEST(MediaSdkReplyScanner, ErrorsOfTheReply) {
    struct Case {
        std::string bytes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {framed({{"callId", kCall}, {"type", "invoke-res"}, {"error", nullptr}}), tovask::kMediaSdkRefusedText},
        {framed({{"callId", kCall}, {"type", "invoke-res"}, {"error", {{"code", 5}}}, {"data", 1}}),
         tovask::kMediaSdkRefusedText},
        {framed(json::array({1})), "[json.exception.type_error.306] cannot use value() with array"},
        {framed({{"callId", 5}, {"type", "invoke-res"}}),
         "[json.exception.type_error.302] type must be string, but is number"},
    };
    for (const auto& c : cases) {
        MediaSdkReplyScanner scanner(kCall);
        EXPECT_EQ(errorOf([&] { scanner.append(c.bytes); }), c.error) << c.bytes;
    }
}

namespace {

// A pipe server inside the test, scripted per test; the client connects
// without the server check, which would refuse this test program.
class InProcessService {
public:
    // Listens before starting the thread, so the test's connectPipe finds the pipe. The thread
    // accepts one connection, reads until a whole request parses, then runs the behaviour.
    explicit InProcessService(std::function<void(platform::PipeConnection&, const json& request)> behaviour) {
        m_server = platform::PipeServer::listen(tovask::kMediaSdkPipeName);
        m_thread = std::thread([this, behaviour] {
            platform::PipeConnection connection = m_server.accept(10000);
            // If accept fails, the thread ends and the client sees the failure.
            if (!connection) return;
            std::string bytes;
            std::vector<char> buffer(65536);
            json request;
            while (true) {
                const auto r = connection.read(buffer.data(), buffer.size(), 10000);
                if (r.status != platform::IoStatus::Ok) return;
                bytes.append(buffer.data(), r.bytes);
                // Skips the marker's length of bytes. The min keeps substr in range while fewer
                // bytes have arrived. Parsing without exceptions returns a discarded value until
                // the request is whole.
                request = json::parse(bytes.substr(std::min(bytes.size(), tovask::kSocketWriteMarker.size())), nullptr,
                                      false);
                if (!request.is_discarded()) break;
            }
            // Keeps the bytes including the marker, for the form check in
            // RequestFormAndOutOfOrderReply.
            m_rawRequest = bytes;
            behaviour(connection, request);
            // Hold the connection until the client is done with it.
            connection.read(buffer.data(), buffer.size(), 10000);
        });
    }
    // Cancels the server before joining, so a thread still waiting in accept can end.
    ~InProcessService() {
        m_server.cancel();
        if (m_thread.joinable()) m_thread.join();
    }
    const std::string& rawRequest() const { return m_rawRequest; }

private:
    platform::PipeServer m_server;
    std::thread m_thread;
    std::string m_rawRequest;
};

void send(platform::PipeConnection& connection, const std::string& bytes) {
    connection.write(bytes.data(), bytes.size(), 5000);
}

// A 300 ms transfer timeout and a 5000 ms exchange timeout keep the timeout cases short.
tovask::MediaSdkLimits shortLimits() {
    tovask::MediaSdkLimits limits;
    limits.transferTimeoutMs = 300;
    limits.exchangeTimeoutMs = 5000;
    return limits;
}

}  // namespace

TEST(MediaSdkPipe, RequestFormAndOutOfOrderReply) {
    testsupport::TestEnvironment env;
    InProcessService service([](platform::PipeConnection& c, const json& request) {
        const std::string id = request["callId"];
        // The client must skip this foreign reply and wait for the one carrying its own call id.
        send(c, reply("00000000-0000-0000-0000-000000000000", "early"));  // someone else's reply first
        send(c, framed({{"type", "invoke-res"}, {"callId", id}, {"data", {{"answer", "mine"}}}}));
    });
    auto connection = platform::connectPipe(tovask::kMediaSdkPipeName, 3000);
    // The data is given as b then a. The regex expects a first, because nlohmann::json objects
    // keep their keys sorted.
    const json data = tovask::mediaSdkPipeInvoke(connection, "CHANNEL", {{"b", "ü"}, {"a", 1}}, shortLimits());
    EXPECT_EQ(data, (json{{"answer", "mine"}}));

    // The request carries an uppercase GUID call id and the keys in sorted order.
    const std::regex form(
        R"(#socketWrite\{"callId":"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}","channel":"CHANNEL",)"
        R"("data":\{"a":1,"b":"ü"\},"type":"invoke"\})");
    EXPECT_TRUE(std::regex_match(service.rawRequest(), form)) << service.rawRequest();
}

TEST(MediaSdkPipe, FailuresOfTheExchange) {
    struct Case {
        const char* name;
        std::function<void(platform::PipeConnection&, const json&)> behaviour;
        std::string error;
        // 4194304 bytes is 4 × 1024 × 1024. Only the last case lowers it.
        std::size_t maxPending = 4194304;
    };
    const std::vector<Case> cases = {
        {"no answer", [](auto&, const json&) {}, "MediaSDK pipe response timed out"},
        {"closed", [](platform::PipeConnection& c, const json&) { c.close(); }, "ReadFile failed, win32=109"},
        {"only other messages",
         [](platform::PipeConnection& c, const json&) {
             // Writes 1000-character replies for another call until a write fails, so the client
             // only ever sees other messages.
             const std::string noise = reply("other", std::string(1000, 'x'));
             while (c.write(noise.data(), noise.size(), 2000).status == platform::IoStatus::Ok) {
             }
         },
         tovask::kMediaSdkTimeoutText},
        {"more unconsumed bytes than allowed",
         [](platform::PipeConnection& c, const json&) { send(c, std::string(1001, 'x')); },
         "MediaSDK pipe response exceeded 4 MiB", 1000},
    };
    for (const auto& c : cases) {
        testsupport::TestEnvironment env;
        InProcessService service(c.behaviour);
        auto connection = platform::connectPipe(tovask::kMediaSdkPipeName, 3000);
        auto limits = shortLimits();
        // Lowered to 1000 ms so the cases that wait for a reply end quickly.
        limits.exchangeTimeoutMs = 1000;
        limits.maxPendingBytes = c.maxPending;
        EXPECT_EQ(errorOf([&] { tovask::mediaSdkPipeInvoke(connection, "C", nullptr, limits); }), c.error) << c.name;
        // Closing lets the server thread's final read return before the service is destroyed.
        connection.close();
    }
}

// 1000 unconsumed bytes with a limit of 1000 are accepted, while 1001 fail in the case above. The
// transfer timeout is raised so the two writes are not cut short.
TEST(MediaSdkPipe, ExactlyTheUnconsumedLimitIsAccepted) {
    testsupport::TestEnvironment env;
    InProcessService service([](platform::PipeConnection& c, const json& request) {
        send(c, std::string(1000, 'x'));
        send(c, reply(request["callId"], 5));
    });
    auto connection = platform::connectPipe(tovask::kMediaSdkPipeName, 3000);
    auto limits = shortLimits();
    limits.transferTimeoutMs = 5000;
    limits.maxPendingBytes = 1000;
    EXPECT_EQ(tovask::mediaSdkPipeInvoke(connection, "C", nullptr, limits), json(5));
}

TEST(MediaSdkPipe, CancelEndsAWaitingExchange) {
    testsupport::TestEnvironment env;
    std::atomic<bool> requestSeen{false};
    InProcessService service([&](auto&, const json&) { requestSeen = true; });
    auto connection = platform::connectPipe(tovask::kMediaSdkPipeName, 3000);
    std::thread canceller([&] {
        // The flag is set only after the server has parsed the request, so the cancel arrives
        // while the client awaits the reply.
        testsupport::waitUntil([&] { return requestSeen.load(); });
        connection.cancel();
    });
    tovask::MediaSdkLimits limits;  // the full limits: only the cancel can end this in time
    EXPECT_EQ(errorOf([&] { tovask::mediaSdkPipeInvoke(connection, "C", nullptr, limits); }),
              "MediaSDK pipe operation cancelled");
    canceller.join();
}

TEST(MediaSdkPipe, OnlyWebcastMateMayServeThePipe) {
    // Case differs freely, but only these exact file names pass.
    for (const char* name : {"MediaSDK_Server.exe", "mediasdk_server.EXE", "Webcast Mate.exe", "webcast_mate.exe"}) {
        EXPECT_TRUE(tovask::isWebcastMateServerImage(name)) << name;
    }
    for (const char* name : {"MediaSDK_Server", "MediaSDK_Server.exe.bak", "evil.exe", ""}) {
        EXPECT_FALSE(tovask::isWebcastMateServerImage(name)) << name;
    }

    testsupport::TestEnvironment env;
    // With nothing listening, the open fails inside WaitNamedPipe.
    EXPECT_EQ(errorOf([] { tovask::openMediaSdkPipe(); }), "WaitNamedPipe failed, win32=2");
    {
        // This test program is not Webcast Mate.
        auto impostor = platform::PipeServer::listen(tovask::kMediaSdkPipeName);
        // The refusal text names the image that serves the pipe, here the test program itself.
        const std::string error = errorOf([] { tovask::openMediaSdkPipe(); });
        EXPECT_NE(error.find("not by Webcast Mate; connection refused"), std::string::npos) << error;
        EXPECT_NE(error.find("vantrel_output_pipe_tests"), std::string::npos) << error;
    }
    // The simulator process passes the server check, and a real call returns the default script's
    // 1920×1080 output size.
    testsupport::MediaSimProcess sim(env.temp(), testsupport::defaultMediaScript());
    ASSERT_TRUE(sim.ready());
    auto connection = tovask::openMediaSdkPipe();
    EXPECT_EQ(tovask::getVideoParameter(connection, 0)["video"]["outputSize"], (json{{"x", 1920}, {"y", 1080}}));
}

TEST(ControlHelpers, CallIdTextsAndIntegerOptions) {
    const std::regex guid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    const std::string a = tovask::newCallId();
    EXPECT_TRUE(std::regex_match(a, guid)) << a;
    // Each call produces a new id.
    EXPECT_NE(a, tovask::newCallId());

    // Invalid UTF-8 maps to a fixed text instead of throwing.
    EXPECT_EQ(tovask::controlUtf8ToWide("\xff\xfe"), L"Invalid UTF-8 error");
    EXPECT_EQ(tovask::controlUtf8ToWide("ä"), L"ä");
    EXPECT_EQ(tovask::win32ErrorText("ReadFile", 109), "ReadFile failed, win32=109");
    EXPECT_EQ(errorOf([] { tovask::controlReadJsonFile("/nonexistent/x.json"); }),
              "Could not read JSON file: /nonexistent/x.json");

    struct Case {
        std::vector<std::wstring> arguments;
        std::string expected;  // the value, or the error text
    };
    // The flag match is exact and case-sensitive. The value is parsed as std::stoi would parse it,
    // so leading blanks and trailing junk are allowed and "25abc" gives 25. A missing flag or
    // value gives the default 42. Parse failures surface the standard library's exception text.
    const std::vector<Case> cases = {
        {{L"vantrel", L"--n", L"25abc"}, "25"},
        {{L"vantrel", L"--n", L"  -7"}, "-7"},
        {{L"vantrel", L"--n", L"abc"}, "invalid stoi argument"},
        {{L"vantrel", L"--n", L"99999999999"}, "stoi argument out of range"},
        {{L"vantrel", L"--other", L"5"}, "42"},
        {{L"vantrel", L"--n"}, "42"},
        {{L"vantrel", L"--N", L"5"}, "42"},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            got = std::to_string(tovask::controlIntOption(c.arguments, L"--n", 42));
        } catch (const std::exception& error) {
            got = error.what();
        }
        EXPECT_EQ(got, c.expected);
    }
}
