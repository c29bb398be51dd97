// The frame path end to end, as real processes: the Spout sender simulator,
// loomcam-spout-publisher and a camera consumer (the camera stand-in or the
// shared-frame probe), at a given size and rate. After a warm-up it measures a
// window of the run and reports per stage what went through and what was lost,
// the latency from the sender's frame to the consumer, the interval between
// the publisher's frame steps, the processor time of every process, and, in
// the same run, a bare memcpy of the same frames at the same rate. The
// machine's load average stands beside every figure: a shared machine makes
// the figures move.
//
// bench_frame_path [--size 1920x1080] [--size 3840x2160] [--fps 60]
//   [--seconds 10] [--warmup 2] [--consumer camera|probe|both]
//   [--objects-dir <folder for the shared objects, as VANTREL_RUNTIME_DIR>]
//   [--files-dir <folder for status files and timelines, default the temporary folder>]
//   [--keep-files (keeps the timelines and status files of the runs)]
//   [--publisher LABEL=PATH]... (publishers to compare, each run in turn;
//     default the one built beside the bench) [--repeat N (rounds of all runs)]
//   [--copy-ms N (the publisher's copies complete N ms after they are issued,
//     as a GPU's do; the Linux stand-in's complete at once, so its waits for
//     a copy never sleep; needs the test switches)]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/system_info.h"
#include "publisher/records/loomcam_records.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kSenderName[] = "BenchFramePathSender";
constexpr char kSenderStop[] = "Local\\Bench.FramePath.Sender.Stop";
constexpr char kPublisherStop[] = "Local\\Bench.FramePath.Publisher.Stop";
constexpr uint32_t kInstance = 1;

struct Options {
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    uint32_t fps = 60;
    uint32_t seconds = 10;
    uint32_t warmup = 2;
    std::vector<std::string> consumers{"camera", "probe"};
    std::string objectsDir;  // empty: where the platform puts them
    bool keepFiles = false;
    std::string filesDir;                                         // empty: the temporary folder
    std::vector<std::pair<std::string, std::string>> publishers;  // label, program path
    uint32_t repeat = 1;
    uint32_t copyMs = 0;
};

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    if (!(in >> one >> five >> fifteen)) return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

std::optional<nlohmann::json> readJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

// Lines of whitespace-separated integers.
std::vector<std::vector<int64_t>> readTable(const fs::path& path) {
    std::vector<std::vector<int64_t>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<int64_t> row;
        int64_t v = 0;
        while (fields >> v) row.push_back(v);
        if (!row.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

struct Child {
    platform::Process process;
    std::string name;

    void stop(uint32_t graceMs) {
        if (!process) return;
        if (process.wait(graceMs) != platform::WaitStatus::Signaled) {
            std::fprintf(stderr, "%s did not end in time; ended by force\n", name.c_str());
            process.terminate();
            process.wait(5000);
        }
    }
};

Child launch(const fs::path& bin, const std::string& program, std::vector<std::string> args) {
    platform::LaunchRequest request;
    request.program = bin / program;
    request.arguments = std::move(args);
    return Child{platform::Process::launch(request), program};
}

struct Sample {
    int64_t at = 0;  // performance counter
    std::optional<uint64_t> cpu[3];
    int64_t serial = 0;
    int64_t dropped = 0;
    std::string load;
};

struct RunResult {
    double seconds = 0;
    double senderFps = 0;
    double committedFps = 0;
    double droppedPerSecond = 0;
    double readingDropsPerSecond = -1;  // camera only: the consumer was copying the frame out
    double untakenDropsPerSecond = -1;  // camera only: the last frame was not taken yet
    double lockDropsPerSecond = -1;     // camera only: the slot was free, so the Spout lock was not had
    double takenFps = 0;
    double newFramesFps = -1;
    double repeatsPerSecond = -1;
    double skippedPerSecond = -1;
    double badFrames = -1;
    double latencyMedianMs = -1, latencyP99Ms = -1;
    double senderToCommitMs = -1, commitToConsumerMs = -1;
    double stepIntervalMedianMs = -1, stepIntervalP99Ms = -1;
    int64_t stepsSeen = 0, stepsCounted = 0;
    double cpu[3] = {-1, -1, -1};
    std::string loadBefore, loadAfter;
    int consumerExit = -1;
};

class FramePathRun {
public:
    FramePathRun(const fs::path& bin, const fs::path& dir, uint32_t width, uint32_t height, const Options& o,
                 const std::string& consumer, const fs::path& publisher)
        : m_bin(bin),
          m_dir(dir),
          m_width(width),
          m_height(height),
          m_o(o),
          m_consumer(consumer),
          m_publisher(publisher) {}

    std::optional<RunResult> run() {
        fs::create_directories(m_dir);
        m_senderStop = platform::Event::create(kSenderStop, platform::Event::Reset::Manual, false);
        m_publisherStop = platform::Event::create(kPublisherStop, platform::Event::Reset::Manual, false);

        m_children[0] = launch(
            m_bin, "spout-sender-sim",
            {"--name", kSenderName, "--width", std::to_string(m_width), "--height", std::to_string(m_height), "--fps",
             std::to_string(m_o.fps), "--stop-event", kSenderStop, "--timeline", path("sender-timeline.txt")});
        platform::LaunchRequest publisher;
        publisher.program = m_publisher;
        publisher.arguments = {"--spout-name",
                               kSenderName,
                               "--spout-library",
                               platform::pathToUtf8(m_bin / "SpoutLibrary.dll"),
                               "--instance",
                               std::to_string(kInstance),
                               "--fps",
                               std::to_string(m_o.fps),
                               "--stop-event",
                               kPublisherStop,
                               "--publisher-status",
                               path("publisher.json")};
        // Only the publisher's queries are slowed: the variable is set for its launch alone.
        if (m_o.copyMs > 0) {
            platform::setEnvironmentVariable("VANTREL_TEST_GPU_QUERY", "delay=" + std::to_string(m_o.copyMs));
        }
        m_children[1] = Child{platform::Process::launch(publisher), "loomcam-spout-publisher"};
        platform::setEnvironmentVariable("VANTREL_TEST_GPU_QUERY", std::nullopt);
        if (!waitForFirstFrame()) {
            std::fprintf(stderr, "the publisher committed no frame within 20 s\n");
            endAll();
            return std::nullopt;
        }
        const std::string consumerSeconds = std::to_string(m_o.warmup + m_o.seconds + 1);
        if (m_consumer == "camera") {
            m_children[2] =
                launch(m_bin, "camera-consumer",
                       {"--instance", std::to_string(kInstance), "--width", std::to_string(m_width), "--height",
                        std::to_string(m_height), "--fps-num", std::to_string(m_o.fps), "--read", "--seconds",
                        consumerSeconds, "--timeline", path("consumer-timeline.txt")});
        } else {
            m_children[2] =
                launch(m_bin, "loomcam-shared-frame-probe",
                       {"--instance", std::to_string(kInstance), "--seconds", consumerSeconds, "--accept-any-size",
                        "--min-fps", std::to_string(std::max(1u, m_o.fps * 95 / 100))});
        }
        if (!openBlock()) {
            std::fprintf(stderr, "the state block cannot be opened\n");
            endAll();
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::seconds(m_o.warmup));
        const Sample first = sample();
        const std::vector<int64_t> steps = watchSteps(Clock::now() + std::chrono::seconds(m_o.seconds));
        const Sample last = sample();

        RunResult r;
        m_children[2].stop(uint32_t(m_o.seconds + 20) * 1000);
        if (auto code = m_children[2].process.exitCode()) r.consumerExit = int(*code);
        endAll();

        r.seconds = double(last.at - first.at) / double(platform::performanceFrequency());
        r.loadBefore = first.load;
        r.loadAfter = last.load;
        for (int i = 0; i < 3; ++i) {
            if (first.cpu[i] && last.cpu[i]) r.cpu[i] = double(*last.cpu[i] - *first.cpu[i]) / 1e9 / r.seconds * 100.0;
        }
        r.committedFps = double(last.serial - first.serial) / r.seconds;
        r.droppedPerSecond = double(last.dropped - first.dropped) / r.seconds;
        // Every commit after the first needs the frame before it taken: the
        // probe took as many frames as were committed in the window.
        r.takenFps = r.committedFps;
        analyseSteps(steps, first, last, r);
        analyseTimelines(first, last, r);
        return r;
    }

private:
    std::string path(const char* name) const { return platform::pathToUtf8(m_dir / name); }

    bool waitForFirstFrame() {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            const auto doc = readJson(m_dir / "publisher.json");
            if (doc && doc->value("confirmedFrame", false)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool openBlock() {
        try {
            m_block = platform::FileMapping::open(loomcam::sharedFrameStateName(kInstance - 1), true);
        } catch (const std::exception&) {
            return false;
        }
        return m_block && m_block.size() >= loomcam::kStateSize;
    }

    // When each frame step began, from the heartbeat the publisher writes at
    // the start of every step, read every 250 us: well within a period, so
    // only a step that starts within 250 us of the one before goes unseen.
    std::vector<int64_t> watchSteps(Clock::time_point until) {
        auto& block = *reinterpret_cast<loomcam::SharedFrameState*>(m_block.data());
        std::vector<int64_t> starts;
        starts.reserve(std::size_t(m_o.fps) * (m_o.seconds + 1));
        int64_t previous = loomcam::load(block.heartbeat);
        while (Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::microseconds(250));
            const int64_t beat = loomcam::load(block.heartbeat);
            if (beat != previous) starts.push_back(beat);
            previous = beat;
        }
        return starts;
    }

    static void analyseSteps(const std::vector<int64_t>& starts, const Sample& first, const Sample& last,
                             RunResult& r) {
        // Every step either commits its frame or counts a dropped one.
        r.stepsCounted = (last.serial - first.serial) + (last.dropped - first.dropped);
        r.stepsSeen = int64_t(starts.size());
        std::vector<double> intervals;
        for (std::size_t k = 1; k < starts.size(); ++k) {
            intervals.push_back(double(starts[k] - starts[k - 1]) * 1000.0 / double(platform::performanceFrequency()));
        }
        if (intervals.empty()) return;
        r.stepIntervalMedianMs = percentile(intervals, 0.5);
        r.stepIntervalP99Ms = percentile(intervals, 0.99);
    }

    Sample sample() {
        Sample s;
        s.load = loadAverage();
        auto& block = *reinterpret_cast<loomcam::SharedFrameState*>(m_block.data());
        s.serial = loomcam::load(block.frameSerial);
        s.dropped = loomcam::load(block.droppedFrames);
        s.at = platform::performanceCounter();
        for (int i = 0; i < 3; ++i) s.cpu[i] = platform::processCpuTimeNs(m_children[i].process.pid());
        return s;
    }

    void endAll() {
        if (m_publisherStop) m_publisherStop.set();
        m_children[1].stop(10000);
        if (m_senderStop) m_senderStop.set();
        m_children[0].stop(10000);
        m_children[2].stop(1000);
        m_block.close();
    }

    void analyseTimelines(const Sample& first, const Sample& last, RunResult& r) {
        std::map<int64_t, int64_t> shown;  // counter -> time it became visible
        const auto senderRows = readTable(m_dir / "sender-timeline.txt");
        uint64_t produced = 0;
        for (const auto& row : senderRows) {
            if (row.size() < 2) continue;
            shown[row[0]] = row[1];
            if (row[1] >= first.at && row[1] < last.at) ++produced;
        }
        r.senderFps = double(produced) / r.seconds;
        if (m_consumer != "camera") return;

        struct Taken {
            int64_t counter, serial, committed, lastStep, acquired, released, droppedAtAcquire, droppedAtRelease;
        };
        std::vector<Taken> frames;
        for (const auto& row : readTable(m_dir / "consumer-timeline.txt")) {
            if (row.size() < 8) continue;
            frames.push_back({row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7]});
        }
        const int64_t period = platform::performanceFrequency() / std::max<uint32_t>(m_o.fps, 1);
        uint64_t taken = 0, fresh = 0, repeats = 0, skipped = 0, bad = 0;
        int64_t reading = 0, untakenTotal = 0, lock = 0;
        std::vector<double> latency, toCommit, toConsumer;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            const Taken& f = frames[k];
            if (f.acquired < first.at || f.acquired >= last.at) continue;
            ++taken;
            if (f.counter == 0) {
                ++bad;
                continue;
            }
            const Taken* previous = k > 0 ? &frames[k - 1] : nullptr;
            if (previous && previous->counter == f.counter) {
                ++repeats;
            } else {
                ++fresh;
                if (previous && previous->counter != 0 && f.counter > previous->counter + 1)
                    skipped += uint64_t(f.counter - previous->counter - 1);
                const auto it = shown.find(f.counter);
                if (it != shown.end()) {
                    latency.push_back(double(f.acquired - it->second) / 1e6);
                    toCommit.push_back(double(f.committed - it->second) / 1e6);
                    toConsumer.push_back(double(f.acquired - f.committed) / 1e6);
                }
            }
            if (previous) {
                // While the consumer held the slot, and from the commit until
                // the consumer took the frame, the slot was busy; after the
                // consumer gave it back and before the commit, it was free.
                // Steps after the commit: those up to the last step the
                // consumer saw, a period apart, the first less than one
                // period after the commit.
                const int64_t held = previous->droppedAtRelease - previous->droppedAtAcquire;
                const int64_t after = f.droppedAtAcquire - previous->droppedAtRelease;
                const int64_t stepsSinceCommit =
                    f.lastStep > f.committed ? (f.lastStep - f.committed + period - 1) / period : 0;
                const int64_t untaken = std::min<int64_t>(after, stepsSinceCommit);
                reading += held;
                untakenTotal += untaken;
                lock += after - untaken;
            }
        }
        r.takenFps = double(taken) / r.seconds;
        r.newFramesFps = double(fresh) / r.seconds;
        r.repeatsPerSecond = double(repeats) / r.seconds;
        r.skippedPerSecond = double(skipped) / r.seconds;
        r.badFrames = double(bad);
        r.readingDropsPerSecond = double(reading) / r.seconds;
        r.untakenDropsPerSecond = double(untakenTotal) / r.seconds;
        r.lockDropsPerSecond = double(lock) / r.seconds;
        if (!latency.empty()) {
            r.latencyMedianMs = percentile(latency, 0.5);
            r.latencyP99Ms = percentile(latency, 0.99);
            r.senderToCommitMs = percentile(toCommit, 0.5);
            r.commitToConsumerMs = percentile(toConsumer, 0.5);
        }
    }

    fs::path m_bin;
    fs::path m_dir;
    uint32_t m_width;
    uint32_t m_height;
    const Options& m_o;
    std::string m_consumer;
    fs::path m_publisher;
    platform::Event m_senderStop;
    platform::Event m_publisherStop;
    Child m_children[3];
    platform::FileMapping m_block;
};

struct CopyResult {
    double cpuPercent = 0;
    double medianMs = 0;
    double fps = 0;
    std::string load;
};

// A bare memcpy of a frame once a period: the floor for one copy per stage.
CopyResult bareMemcpy(uint32_t width, uint32_t height, uint32_t fps, uint32_t seconds) {
    const std::size_t bytes = std::size_t(width) * height * 4;
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes, 0);
    std::memcpy(to.data(), from.data(), bytes);  // pages in before the clock starts
    const auto period = std::chrono::nanoseconds(1000000000LL / std::max<uint32_t>(fps, 1));
    std::vector<double> durations;
    const std::clock_t cpuStart = std::clock();
    const auto start = Clock::now();
    auto next = start;
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        const auto t0 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        durations.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        next += period;
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    CopyResult r;
    r.cpuPercent = double(std::clock() - cpuStart) / CLOCKS_PER_SEC / wall * 100.0;
    r.medianMs = percentile(durations, 0.5);
    r.fps = double(durations.size()) / wall;
    r.load = loadAverage();
    if (to[bytes / 2] != 1) r.fps = 0;
    return r;
}

std::string figure(double v, const char* format = "%.1f") {
    if (v < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

void printRun(uint32_t width, uint32_t height, uint32_t fps, const std::string& consumer, const std::string& label,
              const RunResult& r, const CopyResult& copy) {
    std::printf("\n%ux%u at %u fps, consumer %s, publisher %s, %.1f s measured\n", width, height, fps, consumer.c_str(),
                label.c_str(), r.seconds);
    std::printf("  load average before %s, after %s\n", r.loadBefore.c_str(), r.loadAfter.c_str());
    std::printf("  sender      produced %s/s                                 cpu %s%%\n", figure(r.senderFps).c_str(),
                figure(r.cpu[0]).c_str());
    std::printf(
        "  publisher   committed %s/s  dropped %s/s (slot busy: consumer reading %s, frame not taken %s; "
        "Spout lock %s)  cpu %s%%\n",
        figure(r.committedFps).c_str(), figure(r.droppedPerSecond).c_str(), figure(r.readingDropsPerSecond).c_str(),
        figure(r.untakenDropsPerSecond).c_str(), figure(r.lockDropsPerSecond).c_str(), figure(r.cpu[1]).c_str());
    std::printf("  consumer    taken %s/s  new %s/s  repeated %s/s  sender frames missed %s/s  torn %s  cpu %s%%%s\n",
                figure(r.takenFps).c_str(), figure(r.newFramesFps).c_str(), figure(r.repeatsPerSecond).c_str(),
                figure(r.skippedPerSecond).c_str(), figure(r.badFrames, "%.0f").c_str(), figure(r.cpu[2]).c_str(),
                consumer != "probe"   ? ""
                : r.consumerExit == 0 ? "  (probe's own check of 95% of the rate: passed)"
                                      : "  (probe's own check of 95% of the rate: failed)");
    std::printf(
        "  latency     sender to consumer median %s ms, p99 %s ms (sender to commit %s, commit to consumer %s)\n",
        figure(r.latencyMedianMs, "%.2f").c_str(), figure(r.latencyP99Ms, "%.2f").c_str(),
        figure(r.senderToCommitMs, "%.2f").c_str(), figure(r.commitToConsumerMs, "%.2f").c_str());
    std::printf("  steps       interval median %s ms, p99 %s ms (%lld of %lld steps seen)\n",
                figure(r.stepIntervalMedianMs, "%.2f").c_str(), figure(r.stepIntervalP99Ms, "%.2f").c_str(),
                static_cast<long long>(r.stepsSeen), static_cast<long long>(r.stepsCounted));
    std::printf("  bare memcpy %.1f/s, %.2f ms a frame, cpu %.1f%% (load %s)\n", copy.fps, copy.medianMs,
                copy.cpuPercent, copy.load.c_str());
    std::fflush(stdout);
}

// Over the rounds of one run: the median and the range of each figure.
void printSummary(const std::string& key, const std::vector<RunResult>& runs) {
    auto spread = [&](double RunResult::*field, const char* format) {
        std::vector<double> values;
        for (const RunResult& r : runs) values.push_back(r.*field);
        std::sort(values.begin(), values.end());
        return figure(percentile(values, 0.5), format) + " [" + figure(values.front(), format) + " to " +
               figure(values.back(), format) + "]";
    };
    std::printf(
        "%s (%zu rounds): committed %s/s, dropped %s/s, latency median %s ms, p99 %s ms, step interval median %s "
        "ms, p99 %s ms\n",
        key.c_str(), runs.size(), spread(&RunResult::committedFps, "%.1f").c_str(),
        spread(&RunResult::droppedPerSecond, "%.1f").c_str(), spread(&RunResult::latencyMedianMs, "%.2f").c_str(),
        spread(&RunResult::latencyP99Ms, "%.2f").c_str(), spread(&RunResult::stepIntervalMedianMs, "%.2f").c_str(),
        spread(&RunResult::stepIntervalP99Ms, "%.2f").c_str());
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--keep-files") {
            o.keepFiles = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) return false;
        ++i;
        if (arg == "--publisher") {
            const std::string v = value;
            const auto at = v.find('=');
            if (at == std::string::npos || at == 0 || at + 1 == v.size()) return false;
            o.publishers.emplace_back(v.substr(0, at), v.substr(at + 1));
        } else if (arg == "--copy-ms") {
            o.copyMs = uint32_t(std::clamp(std::atoi(value), 0, 50));
        } else if (arg == "--repeat") {
            o.repeat = uint32_t(std::clamp(std::atoi(value), 1, 50));
        } else if (arg == "--size") {
            unsigned w = 0, h = 0;
            if (std::sscanf(value, "%ux%u", &w, &h) != 2 || w == 0 || h == 0 || w > 8192 || h > 8192) return false;
            o.sizes.emplace_back(w, h);
        } else if (arg == "--fps") {
            o.fps = uint32_t(std::clamp(std::atoi(value), 1, 240));
        } else if (arg == "--seconds") {
            o.seconds = uint32_t(std::clamp(std::atoi(value), 1, 600));
        } else if (arg == "--warmup") {
            o.warmup = uint32_t(std::clamp(std::atoi(value), 0, 60));
        } else if (arg == "--files-dir") {
            o.filesDir = value;
        } else if (arg == "--objects-dir") {
            o.objectsDir = value;
        } else if (arg == "--consumer") {
            const std::string c = value;
            if (c == "both") {
                o.consumers = {"camera", "probe"};
            } else if (c == "camera" || c == "probe") {
                o.consumers = {c};
            } else {
                return false;
            }
        } else {
            return false;
        }
    }
    if (o.sizes.empty()) o.sizes = {{1920, 1080}, {3840, 2160}};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: bench_frame_path [--size WxH]... [--fps 60] [--seconds 10] [--warmup 2] "
                     "[--consumer camera|probe|both] [--objects-dir DIR] [--files-dir DIR] [--keep-files] "
                     "[--publisher LABEL=PATH]... [--repeat N] [--copy-ms N]\n");
        return 2;
    }
    const fs::path bin = platform::modulePath().parent_path();
    // The shared textures live where the product would put them, unless told
    // otherwise; the namespace keeps the run apart from everything else.
    if (!o.objectsDir.empty()) platform::setEnvironmentVariable("VANTREL_RUNTIME_DIR", o.objectsDir);
    platform::setEnvironmentVariable("VANTREL_OBJECT_NAMESPACE",
                                     "bench-frame-path-" + std::to_string(platform::currentProcessId()));
    const fs::path objects = platform::runtimeObjectDirectory();
    // Status files and timelines go to the temporary folder, a disk as the
    // product's status folder is: writing them is part of the frame loops.
    const fs::path base = o.filesDir.empty() ? fs::temp_directory_path() : fs::path(o.filesDir);
    const fs::path root = base / ("vantrel-frame-path-" + std::to_string(platform::currentProcessId()));
    std::printf("frame path: %u processors, load average %s, shared objects in %s\n", platform::logicalProcessorCount(),
                loadAverage().c_str(), platform::pathToUtf8(objects).c_str());
    if (o.publishers.empty()) o.publishers = {{"built", platform::pathToUtf8(bin / "loomcam-spout-publisher")}};
    int failures = 0;
    int index = 0;
    std::vector<std::string> order;
    std::map<std::string, std::vector<RunResult>> results;
    for (uint32_t round = 0; round < o.repeat; ++round) {
        std::printf("\nround %u of %u\n", round + 1, o.repeat);
        for (const auto& [width, height] : o.sizes) {
            for (const std::string& consumer : o.consumers) {
                // Each round starts with another publisher, so a change of the
                // machine's load does not always fall on the same one.
                for (std::size_t k = 0; k < o.publishers.size(); ++k) {
                    const auto& [label, program] = o.publishers[(k + round) % o.publishers.size()];
                    FramePathRun run(bin, root / std::to_string(index++), width, height, o, consumer,
                                     platform::pathFromUtf8(program));
                    const auto result = run.run();
                    if (!result) {
                        ++failures;
                        continue;
                    }
                    printRun(width, height, o.fps, consumer, label, *result,
                             bareMemcpy(width, height, o.fps, o.seconds));
                    const std::string key =
                        std::to_string(width) + "x" + std::to_string(height) + " " + consumer + ", publisher " + label;
                    if (!results.count(key)) order.push_back(key);
                    results[key].push_back(*result);
                }
            }
        }
    }
    std::printf("\nsummary\n");
    for (const std::string& key : order) printSummary(key, results[key]);
    std::error_code ec;
    if (o.keepFiles) {
        std::printf("\ntimelines and status files kept in %s\n", platform::pathToUtf8(root).c_str());
    } else {
        fs::remove_all(root, ec);
    }
    fs::remove_all(objects, ec);
    return failures == 0 ? 0 : 1;
}
