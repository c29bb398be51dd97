// The publisher's frame step (take the slot, take Spout's lock, copy, wait for
// completion, commit, hand over) against a plain memcpy of the same bytes,
// which is the limit for a copy on the shared-memory backend.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/environment.h"
#include "platform/gpu.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "publisher/publisher_context.h"

namespace gpu = platform::gpu;
using namespace tovask::vcam;

namespace {

// Objects of a run live in a private folder and namespace, in memory as the
// runtime folder of a session is.
void isolate() {
    static bool done = false;
    if (done) return;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    const auto dir = base / ("vantrel-bench-" + std::to_string(platform::currentProcessId()));
    std::filesystem::create_directories(dir);
    platform::setEnvironmentVariable("VANTREL_RUNTIME_DIR", platform::pathToUtf8(dir));
    platform::setEnvironmentVariable("VANTREL_OBJECT_NAMESPACE",
                                     "bench" + std::to_string(platform::currentProcessId()));
    done = true;
}

void BM_FrameStep(benchmark::State& state) {
    isolate();
    const auto width = uint32_t(state.range(0));
    const auto height = uint32_t(state.range(1));
    PublisherContext ctx;
    initPublisherContext(ctx, 0, 60);
    std::shared_ptr<gpu::Factory> factory;
    std::shared_ptr<gpu::Adapter> adapter;
    gpu::AdapterDesc desc;
    static constexpr gpu::FeatureLevel kLevels[] = {gpu::FeatureLevel::Level11_0};
    gpu::createFactory(factory);
    factory->enumAdapters1(0, adapter);
    adapter->getDesc1(desc);
    gpu::createDevice(adapter, kLevels, ctx.device, ctx.immediate);
    ctx.adapterLuid = desc.luid;
    gpu::TextureDesc t;
    t.width = width;
    t.height = height;
    t.miscFlags = gpu::misc::kShared;
    std::shared_ptr<gpu::Texture> sender;
    uint64_t handle = 0;
    ctx.device->createTexture2D(t, sender);
    sender->sharedHandle(handle);
    ctx.device->openSharedResource(handle, ctx.senderTexture);
    ctx.spoutAccessMutex = platform::Mutex::create("Local\\Bench_SpoutAccessMutex", false);
    ctx.device->createEventQuery(ctx.eventQuery);
    if (!prepareOutputTexture(ctx, width, height)) {
        state.SkipWithError("no output");
        return;
    }
    // The camera side: takes each committed frame and gives the slot back.
    std::shared_ptr<gpu::Texture> output;
    std::shared_ptr<gpu::KeyedMutex> camera;
    ctx.device->openSharedResource(ctx.outputSharedHandle, output);
    output->keyedMutex(camera);
    // One frame first, so that the shared pages exist before the timing starts.
    publishFrame(ctx);
    camera->acquireSync(1, 0);
    camera->releaseSync(0);
    for (auto _ : state) {
        if (!publishFrame(ctx)) {
            state.SkipWithError("frame step failed");
            break;
        }
        camera->acquireSync(1, 0);
        camera->releaseSync(0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    teardownOutput(ctx);
}

void cleanUp() {
    std::error_code ec;
    const auto dir = platform::environmentVariable("VANTREL_RUNTIME_DIR");
    if (dir) std::filesystem::remove_all(platform::pathFromUtf8(*dir), ec);
}

void BM_Memcpy(benchmark::State& state) {
    const std::size_t bytes = std::size_t(state.range(0)) * std::size_t(state.range(1)) * 4;
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_FrameStep)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cleanUp();
    return 0;
}
