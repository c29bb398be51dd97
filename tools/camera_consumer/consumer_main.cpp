// The camera side of a Loomcam instance: writes the consumer request for the
// mode it negotiated and, with --read, takes frames from the shared texture
// as the camera does (acquire key 1, copy, release key 0). The timeline,
// written at the end, has a line per frame taken: "<counter> <frame serial>
// <commit time> <last step> <acquired> <released> <dropped at acquire>
// <dropped at release>", the times on the performance counter (commit time and
// the start of the publisher's last frame step as the state block holds them)
// and the drops as the state block counted them.
//
// camera-consumer --instance <1-4> [--width 1920] [--height 1080]
//   [--fps-num 60] [--fps-den 1] [--transport 1] [--inactive]
//   [--read] [--seconds 0 (until stopped)] [--status <file>] [--timeline <file>]

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/console_stop.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "publisher/records/loomcam_records.h"
#include "tools/common/status_writer.h"
#include "tools/common/tool_arguments.h"
#include "tools/spout_sender_sim/test_pattern.h"

namespace gpu = platform::gpu;
using namespace loomcam;

using toolargs::flag;
using toolargs::option;

namespace {

// The console stop handler clears this flag, and the frame loop checks it on every pass.
std::atomic<bool> gRunning{true};

// The block's heartbeat is on the performance counter, as the commit time is in nanoseconds.
int64_t qpcToNs(int64_t ticks) {
    const int64_t frequency = platform::performanceFrequency();
    // Splitting the ticks into whole seconds and a remainder keeps ticks × 1e9 from overflowing.
    // For example, with a frequency of 10,000,000 and 25,000,003 ticks: 2 × 1e9 + 5,000,003 × 1e9
    // / 1e7 = 2,500,000,300 ns.
    return ticks / frequency * 1000000000 + ticks % frequency * 1000000000 / frequency;
}

struct TakenFrame {
    uint32_t counter = 0;
    int64_t serial = 0;
    int64_t committed = 0;
    int64_t lastStep = 0;
    // acquired and released stay raw performance-counter ticks; only lastStep is converted to
    // nanoseconds.
    int64_t acquired = 0;
    int64_t released = 0;
    int64_t droppedAtAcquire = 0;
    int64_t droppedAtRelease = 0;
};

bool writeTimeline(const std::string& path, const std::vector<TakenFrame>& frames) {
    std::string text;
    // Each line holds eight space-separated numbers ending in a newline, and 80 bytes per line is
    // only the reserve estimate. The text is written in a single replace, and any exception turns
    // into false, which becomes exit code 3.
    text.reserve(frames.size() * 80);
    for (const TakenFrame& f : frames) {
        for (int64_t v :
             {int64_t(f.counter), f.serial, f.committed, f.lastStep, f.acquired, f.released, f.droppedAtAcquire}) {
            text += std::to_string(v);
            text += ' ';
        }
        text += std::to_string(f.droppedAtRelease) + '\n';
    }
    try {
        platform::replaceFileContents(platform::pathFromUtf8(path), text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

struct Reader {
    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::DeviceContext> context;
    std::shared_ptr<gpu::Texture> shared;
    std::shared_ptr<gpu::KeyedMutex> keyed;
    std::shared_ptr<gpu::Texture> staging;
    // Every object belongs to the shared handle stored here; 0 means none is open.
    uint32_t handle = 0;
};

// Opens the texture the block names, on the adapter it names.
bool openFrame(SharedFrameState& block, Reader& r) {
    // A false result makes the caller close the block mapping and try again after 50 ms.
    if (load(block.state) != kStateLive || block.sharedHandle == 0) return false;
    // The already opened objects are reused only while the block still names the same handle.
    if (r.handle == block.sharedHandle && r.keyed) return true;
    // Starting from an empty Reader means objects from an earlier handle never mix with new ones.
    r = Reader{};
    std::shared_ptr<gpu::Factory> factory;
    if (gpu::hr::failed(gpu::createFactory(factory))) return false;
    // Adapters are enumerated until enumAdapters1 fails, which means no adapter has the block's
    // LUID. Adapters whose description fails or whose LUID differs are skipped.
    for (uint32_t i = 0;; ++i) {
        std::shared_ptr<gpu::Adapter> adapter;
        if (gpu::hr::failed(factory->enumAdapters1(i, adapter))) return false;
        gpu::AdapterDesc desc;
        if (gpu::hr::failed(adapter->getDesc1(desc)) ||
            desc.luid != gpu::Luid{block.adapterLuidLow, block.adapterLuidHigh}) {
            continue;
        }
        static constexpr gpu::FeatureLevel kLevels[] = {gpu::FeatureLevel::Level11_0};
        if (gpu::hr::failed(gpu::createDevice(adapter, kLevels, r.device, r.context))) return false;
        break;
    }
    if (gpu::hr::failed(r.device->openSharedResource(block.sharedHandle, r.shared)) ||
        gpu::hr::failed(r.shared->keyedMutex(r.keyed))) {
        return false;
    }
    // The staging copy takes the shared texture's description but is CPU-readable, unbound and has
    // its misc flags cleared, so copyResource can target it and map can read it.
    auto desc = r.shared->desc();
    desc.usage = gpu::Usage::Staging;
    desc.bindFlags = 0;
    desc.miscFlags = 0;
    desc.cpuAccessFlags = gpu::cpu::kRead;
    if (gpu::hr::failed(r.device->createTexture2D(desc, r.staging))) return false;
    // The handle is stored only after every step succeeded. After any failure it stays 0, so the
    // next call opens everything again.
    r.handle = block.sharedHandle;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t instance = uint32_t(std::stoul(option(argc, argv, "--instance", "1")));
    // An instance outside 1 to kMaxInstances exits with 1. Index 0 names the first instance's
    // objects.
    if (instance < 1 || instance > kMaxInstances) return 1;
    const uint32_t index = instance - 1;
    const uint32_t seconds = uint32_t(std::stoul(option(argc, argv, "--seconds", "0")));
    const std::string statusPath = option(argc, argv, "--status", "");
    platform::setConsoleStopHandler([](platform::ConsoleSignal) {
        gRunning = false;
        return true;
    });

    auto requestMapping = platform::FileMapping::create(consumerRequestName(index), kRequestSize);
    if (!requestMapping) return 2;
    ConsumerRequest request;
    // Zeroing first leaves every field that is not set below, and any padding, at 0.
    std::memset(&request, 0, sizeof request);
    request.magic = kRequestMagic;
    request.version = kRequestVersion;
    request.size = kRequestSize;
    request.instanceIndex = index;
    request.active = flag(argc, argv, "--inactive") ? 0 : 1;
    request.transport = uint32_t(std::stoul(option(argc, argv, "--transport", "1")));
    request.consumerProcessId = platform::currentProcessId();
    request.requestedWidth = uint32_t(std::stoul(option(argc, argv, "--width", "1920")));
    request.requestedHeight = uint32_t(std::stoul(option(argc, argv, "--height", "1080")));
    request.fpsNumerator = uint32_t(std::stoul(option(argc, argv, "--fps-num", "60")));
    request.fpsDenominator = uint32_t(std::stoul(option(argc, argv, "--fps-den", "1")));
    // The request reaches the mapping in a single copy, after all of its fields are filled.
    std::memcpy(requestMapping.data(), &request, sizeof request);

    const bool read = flag(argc, argv, "--read");
    const std::string timelinePath = option(argc, argv, "--timeline", "");
    std::vector<TakenFrame> timeline;
    uint64_t frames = 0;
    uint64_t verified = 0;
    uint32_t lastCounter = 0;
    // The frame loop never waits for the disk.
    toolstatus::StatusWriter status(statusPath);
    const auto writeStatus = [&](bool running) {
        status.post("{\"frames\":" + std::to_string(frames) + ",\"verified\":" + std::to_string(verified) +
                    ",\"lastCounter\":" + std::to_string(lastCounter) + ",\"running\":" + (running ? "true" : "false") +
                    "}\n");
    };
    // A status is posted before the first frame, so a watcher sees the process running at once.
    writeStatus(true);

    const auto start = std::chrono::steady_clock::now();
    auto lastStatus = start;
    Reader reader;
    platform::FileMapping block;
    // With seconds = 0, the loop runs until the console stop handler clears gRunning.
    while (gRunning && (seconds == 0 || std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))) {
        if (!read) {
            // Without --read, the process only keeps its request mapping alive.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (!block) block = platform::FileMapping::open(sharedFrameStateName(index), true);
        auto* state = block ? reinterpret_cast<SharedFrameState*>(block.data()) : nullptr;
        if (!state || !openFrame(*state, reader)) {
            // Closing the mapping makes the next pass open the block afresh.
            block.close();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // The wait for key 1 lasts up to 100 ms. A timeout retries without counting a frame.
        const auto got = reader.keyed->acquireSync(1, 100);
        if (got == gpu::hr::kWaitTimeout) continue;
        if (gpu::hr::failed(got)) {
            // Any other failure drops every GPU object, so openFrame reopens them on the next
            // pass.
            reader = Reader{};
            continue;
        }
        TakenFrame taken;
        taken.acquired = platform::performanceCounter();
        // These state fields are read while key 1 is held, between acquire and release.
        taken.serial = load(state->frameSerial);
        taken.committed = load(state->commitTimeNs);
        taken.lastStep = qpcToNs(load(state->heartbeat));
        taken.droppedAtAcquire = load(state->droppedFrames);
        reader.context->copyResource(*reader.staging, *reader.shared);
        // Key 0 is released right after the GPU copy and before the map, so the publisher does not
        // wait for the CPU read.
        reader.keyed->releaseSync(0);
        taken.released = platform::performanceCounter();
        // Drops are read again at release; the difference from the acquire reading is the drops
        // counted while the texture was held.
        taken.droppedAtRelease = load(state->droppedFrames);
        gpu::MappedSubresource mapped;
        // If map fails, the frame still counts in frames and appears in the timeline with counter
        // 0.
        if (gpu::hr::succeeded(reader.context->map(*reader.staging, false, mapped))) {
            const auto desc = reader.staging->desc();
            const uint32_t counter = simulators::verifyPattern(static_cast<const uint8_t*>(mapped.data),
                                                               mapped.rowPitch, desc.width, desc.height);
            // verifyPattern returns 0 for a torn frame or one that is not the pattern, so such a
            // frame counts in frames but not in verified.
            if (counter != 0) {
                ++verified;
                lastCounter = counter;
            }
            taken.counter = counter;
            reader.context->unmap(*reader.staging);
        }
        ++frames;
        // The timeline is kept in memory only when --timeline was given, and it is written once,
        // after the loop.
        if (!timelinePath.empty()) timeline.push_back(taken);
        const auto now = std::chrono::steady_clock::now();
        // Status is posted at most once every 100 ms.
        if (now - lastStatus >= std::chrono::milliseconds(100)) {
            writeStatus(true);
            lastStatus = now;
        }
    }
    // The final status says running false, and finish() is called before the timeline is written.
    writeStatus(false);
    status.finish();
    if (!timelinePath.empty() && !writeTimeline(timelinePath, timeline)) return 3;
    return 0;
}
