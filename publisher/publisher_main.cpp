#include "publisher/publisher_main.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

#include "platform/console_stop.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/spout.h"
#include "platform/strings.h"
#include "publisher/publisher_context.h"
#include "publisher/publisher_options.h"
#include "publisher/publisher_status.h"
#include "publisher/spout_connection.h"

namespace tovask::vcam {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kIdleWait = std::chrono::milliseconds(100);
constexpr auto kPollInterval = std::chrono::seconds(1);
// A stop request ends the run at the latest this long after it was seen, even
// when a copy never resolves; the system releases the locks with the process.
constexpr auto kInFlightStopGrace = std::chrono::milliseconds(3000);
// A proof that cannot be written is tried this often, 100 ms apart.
constexpr int kProofAttempts = 20;

constexpr char kDetailMismatch[] =
    "The producer is online; reopen the camera client to negotiate the current canvas mode";
constexpr char kDetailOccupied[] = "Another producer owns this Loomcam instance";
constexpr char kDetailConnectFailed[] = "Could not open the Spout D3D11 texture";
constexpr char kDetailSpoutFailed[] = "SpoutLibrary initialization failed";

std::atomic<bool> gRunning{true};
// Set once the safe-exit proof has been written (or given up).
std::atomic<bool> gFinished{false};

bool signaled(const platform::Event& e) {
    return e.valid() && e.wait(0) == platform::WaitStatus::Signaled;
}

// Opens a session event for waiting only. An absent option is not watched.
bool openStopEvent(const std::string& name, platform::Event& out) {
    if (name.empty()) return true;
    try {
        out = platform::Event::open(name, platform::ObjectAccess::Synchronize);
    } catch (const std::exception&) {
        return false;
    }
    return out.valid();
}

// Writes the proof, giving up after a bounded number of attempts: it can
// never succeed with an invalid session id or a missing folder.
bool writeProofBounded(const PublisherOptions& o) {
    if (o.safeExitProof.empty()) return true;
    if (!loomcam::isValidSessionId(o.safeExitSession)) return false;
    for (int attempt = 0; attempt < kProofAttempts; ++attempt) {
        if (writeSafeExitProof(o.safeExitProof, o.safeExitSession)) return true;
        if (attempt + 1 < kProofAttempts) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Nothing of the program reaches the console on any path.
void silenceConsole() {
    std::cout.setstate(std::ios::failbit);
    std::cerr.setstate(std::ios::failbit);
    std::clog.setstate(std::ios::failbit);
}

class Run {
public:
    explicit Run(const PublisherOptions& o) : m_o(o) {}

    int execute() {
        PublisherContext& ctx = m_ctx;
        initPublisherContext(ctx, m_o.instanceIndex, m_o.fps);
        ctx.publisherStop = &m_publisherStop;
        ctx.userStop = &m_userStop;
        ctx.spoutStop = &m_spoutStop;
        ctx.running = &gRunning;

        std::string loadError;
        m_spout = platform::SpoutLibrary::load(platform::pathFromUtf8(m_o.spoutLibrary), &loadError);
        if (!m_spout) {
            writeHealthStatus(ctx, m_o.publisherStatus, "error", 0, 0, fps(), kDetailSpoutFailed);
            finish();
            return kExitSpoutLibrary;
        }
        writeHealthStatus(ctx, m_o.publisherStatus, "waiting-for-webcast", 0, 0, fps(), "");

        const auto start = Clock::now();
        const std::optional<Clock::time_point> deadline =
            m_o.seconds == 0 ? std::nullopt : std::optional(start + std::chrono::seconds(m_o.seconds));
        auto nextPoll = start;
        auto schedule = start;
        std::optional<Clock::time_point> stopSeenInFlight;

        for (;;) {
            if (copyInFlight(ctx)) {
                if (resolveInFlightCopy(ctx)) {
                    stopSeenInFlight.reset();
                    loseOutput();
                    nextPoll = schedule = Clock::now();
                    continue;
                }
                // The stop conditions still count while a copy hangs, but only
                // after a grace period, so a slow copy can finish in order.
                if (stopCondition(deadline)) {
                    if (!stopSeenInFlight) stopSeenInFlight = Clock::now();
                    if (Clock::now() - *stopSeenInFlight >= kInFlightStopGrace) {
                        ctx.copyAbandoned = true;
                        break;
                    }
                }
                std::this_thread::sleep_for(kIdleWait);
                continue;
            }
            if (stopCondition(deadline)) break;

            const auto now = Clock::now();
            if (now >= nextPoll) {
                poll();
                nextPoll = now + kPollInterval;
            }

            if (isConnected(ctx)) {
                if (publishFrame(ctx)) {
                    rollStatisticsWindow(ctx, false);
                    schedule = paceFrameStep(ctx, schedule);
                } else if (!copyInFlight(ctx)) {
                    rollStatisticsWindow(ctx, false);
                    loseOutput();
                    writeHealthStatus(ctx, m_o.publisherStatus, "reconnecting", 0, 0, fps(), "");
                }
            } else {
                rollStatisticsWindow(ctx, false);
                if (m_publisherStop.valid()) {
                    m_publisherStop.wait(uint32_t(kIdleWait.count()));
                } else {
                    std::this_thread::sleep_for(kIdleWait);
                }
                schedule = Clock::now();
            }
        }

        rollStatisticsWindow(ctx, true);
        if (signaled(m_userStop) && acquireProducerLease(m_lease, m_o.instanceIndex) && !copyInFlight(ctx)) {
            releaseOnUserStop(ctx, m_lease.held);
        }
        retireSharedFrameState(ctx);
        releaseProducerLease(m_lease);
        writeHealthStatus(ctx, m_o.publisherStatus, "stopped", 0, 0, fps(), "");
        finish();
        return kExitOk;
    }

    // Events of the session; false (with the exit code) when one cannot be opened.
    bool openEvents(int& exitCode) {
        if (!openStopEvent(m_o.upstreamStopEvent, m_spoutStop)) {
            exitCode = kExitBadArguments;
            return false;
        }
        if (!openStopEvent(m_o.stopEvent, m_publisherStop) || !openStopEvent(m_o.userStopEvent, m_userStop)) {
            m_spoutStop.close();
            m_publisherStop.close();
            m_userStop.close();
            exitCode = kExitRefused;
            return false;
        }
        return true;
    }

private:
    uint32_t fps() const { return m_ctx.fps; }

    bool stopCondition(const std::optional<Clock::time_point>& deadline) const {
        return !gRunning.load(std::memory_order_relaxed) || (deadline && Clock::now() >= *deadline) ||
               signaled(m_publisherStop) || signaled(m_spoutStop);
    }

    // Every way back to the unconnected state: retire, then give up the lease.
    void loseOutput() {
        retireSharedFrameState(m_ctx);
        releaseProducerLease(m_lease);
    }

    void poll() {
        PublisherContext& ctx = m_ctx;
        if (auto rate = supervisorFrameRate(readSupervisorStatus(m_o.supervisorStatus))) ctx.fps = *rate;

        SpoutSenderInfo sender;
        if (!findSpoutSender(m_spout, m_o.spoutName, sender)) {
            ++m_misses;
            if (m_misses >= 2 && isConnected(ctx)) loseOutput();
            if (!isConnected(ctx)) writeHealthStatus(ctx, m_o.publisherStatus, "waiting-for-webcast", 0, 0, fps(), "");
            return;
        }
        m_misses = 0;
        const bool match = readConsumerRequest(m_o.instanceIndex, sender.width, sender.height, fps());
        if (isConnected(ctx) && !senderMatchesConnection(ctx, sender)) loseOutput();  // texture replaced
        if (isConnected(ctx)) {
            setPublisherFps(ctx, fps());
        } else {
            if (!acquireProducerLease(m_lease, m_o.instanceIndex)) {
                writeHealthStatus(ctx, m_o.publisherStatus, "instance-occupied", sender.width, sender.height, fps(),
                                  kDetailOccupied);
                return;
            }
            if (!connectSpoutSender(ctx, sender)) {
                releaseProducerLease(m_lease);
                writeHealthStatus(ctx, m_o.publisherStatus, "connect-failed", sender.width, sender.height, fps(),
                                  kDetailConnectFailed);
                return;
            }
            setPublisherFps(ctx, fps());
        }
        if (match) {
            writeHealthStatus(ctx, m_o.publisherStatus, "online", sender.width, sender.height, fps(), "");
        } else {
            writeHealthStatus(ctx, m_o.publisherStatus, "online-consumer-mode-mismatch", sender.width, sender.height,
                              fps(), kDetailMismatch);
        }
    }

    void finish() {
        m_spout.unload();
        teardownOutput(m_ctx);
        releaseProducerLease(m_lease);
        m_publisherStop.close();
        m_userStop.close();
        m_spoutStop.close();
    }

    const PublisherOptions& m_o;
    PublisherContext m_ctx;
    ProducerLease m_lease;
    platform::SpoutLibrary m_spout;
    platform::Event m_publisherStop;
    platform::Event m_userStop;
    platform::Event m_spoutStop;
    uint32_t m_misses = 0;
};

}  // namespace

int publisherMain(const std::vector<std::string>& args) {
    silenceConsole();
    // Every stop signal, log-off and shut-down (SIGTERM) included, ends the run
    // the orderly way: the default action would end the process without its
    // safe-exit proof and keep the session from ever being released.
    platform::setConsoleStopHandler([](platform::ConsoleSignal signal) {
        gRunning.store(false, std::memory_order_relaxed);
        // A closed console, log-off and shut-down end the process once the
        // handler returns: hold it until the proof is written, within the
        // few seconds the system grants.
        if (signal == platform::ConsoleSignal::Close || signal == platform::ConsoleSignal::Logoff ||
            signal == platform::ConsoleSignal::Shutdown) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
            while (!gFinished.load() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return true;
    });

    bool numbersValid = false;
    const PublisherOptions options = readPublisherOptions(args, numbersValid);
    int code = kExitOk;
    try {
        if (hasDiagnosticOption(args)) {
            code = kExitRefused;
        } else if (options.spoutName.empty() || options.spoutLibrary.empty() || !numbersValid) {
            code = kExitBadArguments;
        } else {
            Run run(options);
            if (run.openEvents(code)) code = run.execute();
        }
    } catch (...) {
        // The proof below is still written; the run ended in an unexpected way.
        code = kExitBadArguments;
    }
    // Last, on every way out: the safe-exit proof. When it cannot be written
    // the run cannot be proven safe, so a clean run reports failure.
    if (!writeProofBounded(options) && code == kExitOk) code = kExitBadArguments;
    gFinished.store(true);
    return code;
}

}  // namespace tovask::vcam
