// A Spout sender as Webcast Mate runs one: it registers a name and a shared
// BGRA texture with the stand-in Spout library's registry and writes moving
// frames at a set size and rate under Spout's access lock. Frame counters start
// at 1; the status file names the last one produced. The timeline, written at
// the end, holds a line "<counter> <performance counter>" for every frame, taken
// as the frame became visible, for measuring latency down the frame path.
//
// spout-sender-sim --name <sender> [--width 1920] [--height 1080] [--fps 60]
//   [--seconds 0 (no limit)] [--adapter 0] [--format 87] [--status <file>]
//   [--stop-event <name>] [--timeline <file>]

#include <algorithm>
#include <atomic>
#include <chrono>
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
#include "tools/common/status_writer.h"
#include "tools/common/tool_arguments.h"
#include "tools/spout_sender_sim/test_pattern.h"
#include "tools/spout_stub/spout_registry.h"

namespace gpu = platform::gpu;

using toolargs::option;

namespace {

std::atomic<bool> gRunning{true};

std::string statusText(uint32_t lastCounter, bool running) {
    return std::string("{\"lastCounter\":") + std::to_string(lastCounter) +
           ",\"running\":" + (running ? "true" : "false") + "}\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string name = option(argc, argv, "--name", "");
    const uint32_t width = uint32_t(std::stoul(option(argc, argv, "--width", "1920")));
    const uint32_t height = uint32_t(std::stoul(option(argc, argv, "--height", "1080")));
    const uint32_t fps = std::max(1u, uint32_t(std::stoul(option(argc, argv, "--fps", "60"))));
    const uint32_t seconds = uint32_t(std::stoul(option(argc, argv, "--seconds", "0")));
    const uint32_t adapterIndex = uint32_t(std::stoul(option(argc, argv, "--adapter", "0")));
    const uint32_t format = uint32_t(std::stoul(option(argc, argv, "--format", "87")));
    const std::string statusPath = option(argc, argv, "--status", "");
    const std::string stopEventName = option(argc, argv, "--stop-event", "");
    const std::string timelinePath = option(argc, argv, "--timeline", "");
    if (name.empty()) return 1;

    platform::setConsoleStopHandler([](platform::ConsoleSignal) {
        gRunning = false;
        return true;
    });

    std::shared_ptr<gpu::Factory> factory;
    std::shared_ptr<gpu::Adapter> adapter;
    if (gpu::hr::failed(gpu::createFactory(factory)) ||
        gpu::hr::failed(factory->enumAdapters1(adapterIndex, adapter))) {
        return 2;
    }
    static constexpr gpu::FeatureLevel kLevels[] = {gpu::FeatureLevel::Level11_0};
    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::DeviceContext> context;
    if (gpu::hr::failed(gpu::createDevice(adapter, kLevels, device, context))) return 2;
    gpu::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.bindFlags = gpu::bind::kShaderResource | gpu::bind::kRenderTarget;
    desc.miscFlags = gpu::misc::kShared;
    std::shared_ptr<gpu::Texture> texture;
    uint64_t handle = 0;
    if (gpu::hr::failed(device->createTexture2D(desc, texture)) || gpu::hr::failed(texture->sharedHandle(handle))) {
        return 2;
    }
    platform::Mutex access = platform::Mutex::create(name + "_SpoutAccessMutex", false);
    platform::Event stopEvent;
    if (!stopEventName.empty())
        stopEvent = platform::Event::create(stopEventName, platform::Event::Reset::Manual, false);

    spoutstub::SenderEntry entry;
    entry.name = name;
    entry.width = width;
    entry.height = height;
    entry.shareHandle = handle;
    entry.format = format;
    entry.processId = platform::currentProcessId();
    entry.processCreationTime = platform::currentProcessCreationTime();
    // Written off the frame loop: a status write must not delay a frame.
    toolstatus::StatusWriter status(statusPath);
    std::vector<uint8_t> frame(std::size_t(width) * height * 4);
    bool registered = false;
    const auto period = std::chrono::nanoseconds(1000000000LL / fps);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    uint32_t counter = 0;
    std::vector<int64_t> shownAt;
    if (!timelinePath.empty()) shownAt.reserve(std::size_t(fps) * (seconds ? seconds + 1 : 600));
    auto lastStatus = start;
    while (gRunning && (seconds == 0 || std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))) {
        if (stopEvent && stopEvent.wait(0) == platform::WaitStatus::Signaled) break;
        simulators::fillPattern(frame.data(), std::size_t(width) * 4, width, height, counter + 1);
        const auto locked = access.wait(1000);
        if (locked == platform::WaitStatus::Signaled || locked == platform::WaitStatus::Abandoned) {
            context->updateSubresource(*texture, frame.data(), width * 4);
            access.release();
            ++counter;
            if (!timelinePath.empty()) shownAt.push_back(platform::performanceCounter());
            // As a Spout sender does, it becomes visible with its first frame.
            if (!registered) {
                spoutstub::registerSender(entry);
                registered = true;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastStatus >= std::chrono::milliseconds(100)) {
            status.post(statusText(counter, true));
            lastStatus = now;
        }
        next += period;
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else if (now - next > 2 * period) {
            next = now;
        }
    }
    if (registered) spoutstub::unregisterSender(name);
    status.post(statusText(counter, false));
    status.finish();
    if (!timelinePath.empty()) {
        std::string text;
        text.reserve(shownAt.size() * 24);
        for (std::size_t i = 0; i < shownAt.size(); ++i)
            text += std::to_string(i + 1) + ' ' + std::to_string(shownAt[i]) + '\n';
        try {
            platform::replaceFileContents(platform::pathFromUtf8(timelinePath), text);
        } catch (const std::exception&) {
            return 3;
        }
    }
    return 0;
}
