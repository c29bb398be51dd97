/*
 * Exercises named pipe connections between connectPipe clients and servers, either an echo-pipe
 * helper child or an in-process PipeServer. Reads and writes take a timeout and return a status
 * with a byte count; accept and connect results test as true or false. connectError and readText
 * reduce failures to an error code or a status string so expectations read simply. The tests cover
 * round trips, large writes, timeouts, cancellation, peer close, and which servers hold a pipe
 * name.
 */
#include "platform/pipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/strings.h"
#include "tests/platform/child_process.h"

using platform::IoStatus;
using platform::PipeConnection;
using platform::PipeServer;
using platformtest::startChild;

namespace {

// Returns 0 when the connection succeeds, and drops it at once; otherwise returns the SystemError
// code.
uint32_t connectError(std::string_view name, uint32_t waitMs) {
    try {
        platform::connectPipe(name, waitMs);
    } catch (const platform::SystemError& e) {
        return e.code();
    }
    return 0;
}

std::string readText(PipeConnection& connection) {
    char buffer[256];
    const auto r = connection.read(buffer, sizeof buffer, 10000);
    // One read of up to 256 bytes; any status other than Ok becomes "<status N>" with the enum's
    // number, so a failed expectation shows what came back.
    return r.status == IoStatus::Ok ? std::string(buffer, r.bytes) : "<status " + std::to_string(int(r.status)) + ">";
}

TEST(Pipe, RoundTripWithATimeoutAndACancel) {
    testsupport::TestEnvironment env;
    // A long folder path must not matter: socket addresses are short.
    env.setEnv("VANTREL_RUNTIME_DIR", platform::pathToUtf8(env.root() / std::string(150, 'r')));
    const auto ready = env.temp() / "ready";
    // The child serves the pipe, echoes each chunk with an "echo:" prefix and touches the ready
    // file once listening.
    auto server = startChild({"echo-pipe", "\\\\.\\pipe\\mate-test-pipe", ready.string()});
    ASSERT_TRUE(platformtest::waitForFile(ready));
    auto connection = platform::connectPipe("\\\\.\\pipe\\mate-test-pipe", 10000);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection.peerProcessId(), server->pid());

    char buffer[64];
    // Nothing has been sent yet, so a 30 ms read times out.
    const auto idle = connection.read(buffer, sizeof buffer, 30);
    EXPECT_EQ(idle.status, IoStatus::Timeout);

    ASSERT_EQ(connection.write("hello", 5, 10000).status, IoStatus::Ok);
    EXPECT_EQ(readText(connection), "echo:hello");
    const std::string big(200000, 'x');  // more than a socket buffer holds
    // The whole 200000 bytes must be reported written with status Ok, even though the echo comes
    // back while writing.
    const auto wrote = connection.write(big.data(), big.size(), 10000);
    EXPECT_EQ(wrote.status, IoStatus::Ok);
    EXPECT_EQ(wrote.bytes, big.size());
    // Each echoed chunk carries its own prefix; all is back once every 'x' is.
    std::size_t echoed = 0;
    // Only the 'x' bytes are counted, because prefixes are mixed into the stream; the loop ends
    // when all 200000 have returned.
    while (echoed < big.size()) {
        char chunk[65536];
        const auto r = connection.read(chunk, sizeof chunk, 10000);
        ASSERT_EQ(r.status, IoStatus::Ok);
        echoed += static_cast<std::size_t>(std::count(chunk, chunk + r.bytes, 'x'));
    }
    EXPECT_EQ(echoed, big.size());

    IoStatus pending = IoStatus::Ok;
    // The reader blocks without a timeout until cancel on the main thread ends it. The cancel
    // stays in effect afterwards, as the next reads and writes show, so it gives Cancelled
    // whichever thread runs first.
    std::thread reader([&] { pending = connection.read(buffer, sizeof buffer, platform::kWaitInfinite).status; });
    connection.cancel();
    reader.join();
    EXPECT_EQ(pending, IoStatus::Cancelled);
    EXPECT_EQ(connection.read(buffer, sizeof buffer, 0).status, IoStatus::Cancelled);
    EXPECT_EQ(connection.write("x", 1, 1000).status, IoStatus::Cancelled);

    // Closing the client ends the echo server, which must exit with code 0.
    connection.close();
    ASSERT_EQ(server->wait(10000), platform::WaitStatus::Signaled);
    EXPECT_EQ(server->exitCode(), 0u);
}

TEST(Pipe, ServerSideSeesClientAndClosing) {
    testsupport::TestEnvironment env;
    auto server = PipeServer::listen("\\\\.\\pipe\\local");
    // No client has connected, so a 20 ms accept returns an empty result.
    EXPECT_FALSE(server.accept(20));
    // A zero wait succeeds because the server is already listening; accept then takes the waiting
    // client.
    auto client = platform::connectPipe("\\\\.\\pipe\\local", 0);
    auto accepted = server.accept(10000);
    ASSERT_TRUE(accepted);
    // Both ends are in this process, so each reports the current process as its peer.
    EXPECT_EQ(accepted.peerProcessId(), platform::currentProcessId());
    EXPECT_EQ(client.peerProcessId(), platform::currentProcessId());
    ASSERT_EQ(client.write("ping", 4, 1000).status, IoStatus::Ok);
    EXPECT_EQ(readText(accepted), "ping");
    // Once the server side closes, the client's read and write both report Closed.
    accepted.close();
    char buffer[8];
    EXPECT_EQ(client.read(buffer, sizeof buffer, 10000).status, IoStatus::Closed);
    EXPECT_EQ(client.write("x", 1, 1000).status, IoStatus::Closed);

    // Cancel from another thread makes the unbounded accept return empty.
    std::thread canceller([&] { server.cancel(); });
    EXPECT_FALSE(server.accept(platform::kWaitInfinite));
    canceller.join();
}

TEST(Pipe, NamesAreHeldByLiveServersOnly) {
    testsupport::TestEnvironment env;
    const auto before = platform::tickCountMs();
    // No server exists, so the error is FileNotFound and comes back well inside the 60 s allowed.
    EXPECT_EQ(connectError("\\\\.\\pipe\\nobody", 60000), platform::err::kFileNotFound);
    EXPECT_LT(platform::tickCountMs() - before, 30000u);  // no waiting when no server exists
    {
        auto server = PipeServer::listen("\\\\.\\pipe\\taken");
        try {
            // A second listen on a name a live server holds must throw; the code differs by
            // platform.
            PipeServer::listen("\\\\.\\pipe\\taken");
            FAIL() << "a second server took a live name";
        } catch (const platform::SystemError& e) {
#ifdef _WIN32
            EXPECT_EQ(e.code(), platform::err::kAccessDenied);  // FILE_FLAG_FIRST_PIPE_INSTANCE refused
#else
            EXPECT_EQ(e.code(), platform::err::kPipeBusy);
#endif
        }
    }
    // Closing the server removed its socket.
    EXPECT_EQ(connectError("\\\\.\\pipe\\taken", 0), platform::err::kFileNotFound);

    // A killed server leaves its socket file behind; it serves no one and the name is free again.
    const auto ready = env.temp() / "ready";
    // The child listens on the name, touches the ready file and hangs until killed.
    auto crashed = startChild({"listen-pipe", "\\\\.\\pipe\\stale", "touch", ready.string(), "hang"});
    ASSERT_TRUE(platformtest::waitForFile(ready));
    crashed->terminate();
    ASSERT_EQ(crashed->wait(10000), platform::WaitStatus::Signaled);
    if (!platform::runtimeObjectDirectory().empty()) {
        EXPECT_TRUE(std::filesystem::exists(platform::runtimeObjectDirectory() / "stale.pipe"));
    }
    // The leftover file serves no one: connecting fails with FileNotFound.
    EXPECT_EQ(connectError("\\\\.\\pipe\\stale", 20), platform::err::kFileNotFound);
    // A new server can take the name even though the old socket file is still there.
    auto replacement = PipeServer::listen("\\\\.\\pipe\\stale");
    EXPECT_TRUE(platform::connectPipe("\\\\.\\pipe\\stale", 1000));
}

}  // namespace
