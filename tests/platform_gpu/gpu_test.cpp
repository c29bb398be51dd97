/*
 * Tests the GPU layer: handing a shared texture between this process and a child through a keyed
 * mutex, opening shared textures only on the adapter that made them, row pitch in staging copies,
 * and, on the Linux backend, faults injected through environment variables. makeDevice takes one
 * adapter, records its LUID and creates a device and context. Child-process tests pass the shared
 * handle and keys on the child's command line, then read back the pixel the child wrote through a
 * staging copy. Tests that need sharing across processes skip when the platform reports sharing as
 * not implemented.
 */
#include "platform/gpu.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/process.h"
#include "tests/support/child_guard.h"
#include "tests/support/test_env.h"

namespace gpu = platform::gpu;

namespace {

// This is compared with sharedHandle's result to tell an unsupported feature apart from a real
// failure before skipping.
constexpr gpu::HResult kNotImplemented = int32_t(0x80004001u);  // E_NOTIMPL

// Keeps the device and context together with the LUID of the adapter they were made on, so tests
// can compare adapters.
struct Gpu {
    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::DeviceContext> context;
    gpu::Luid luid;
};

// It uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
// that returns a value. A failure is recorded and the caller gets whatever was filled in.
Gpu makeDevice(uint32_t adapterIndex = 0) {
    Gpu g;
    std::shared_ptr<gpu::Factory> factory;
    std::shared_ptr<gpu::Adapter> adapter;
    EXPECT_EQ(gpu::createFactory(factory), gpu::hr::kOk);
    EXPECT_EQ(factory->enumAdapters1(adapterIndex, adapter), gpu::hr::kOk);
    gpu::AdapterDesc desc;
    EXPECT_EQ(adapter->getDesc1(desc), gpu::hr::kOk);
    g.luid = desc.luid;
    static constexpr gpu::FeatureLevel kLevels[] = {gpu::FeatureLevel::Level11_1, gpu::FeatureLevel::Level11_0};
    EXPECT_EQ(gpu::createDevice(adapter, kLevels, g.device, g.context), gpu::hr::kOk);
    return g;
}

gpu::TextureDesc sharedDesc(uint32_t w, uint32_t h) {
    gpu::TextureDesc d;
    d.width = w;
    d.height = h;
    // The texture can be sampled and rendered to, and is shared with a keyed mutex. The format is
    // left at the TextureDesc default, which the open test expects to be B8G8R8A8.
    d.bindFlags = gpu::bind::kShaderResource | gpu::bind::kRenderTarget;
    d.miscFlags = gpu::misc::kSharedKeyedMutex;
    return d;
}

// The guard ends the child when the test fails before waiting for it.
testsupport::ChildGuard launchChild(uint64_t handle, uint64_t acquireKey, const std::string& release, uint32_t value) {
    // Everything is passed as decimal text: the handle, the key to acquire, what to do on release
    // (a key, or the abandon setting), and the pixel value to write.
    return testsupport::launchChild(
        testsupport::program("gpu-keyed-mutex-child"),
        {std::to_string(handle), std::to_string(acquireKey), release, std::to_string(value)});
}

// Copies the texture into a staging texture of the same size and format that the CPU can read,
// maps it, and reads the first 32-bit texel.
uint32_t firstPixel(Gpu& g, gpu::Texture& texture) {
    auto desc = texture.desc();
    desc.usage = gpu::Usage::Staging;
    // Staging textures take no bind or misc flags, so both are cleared and CPU read access is set
    // instead.
    desc.bindFlags = desc.miscFlags = 0;
    desc.cpuAccessFlags = gpu::cpu::kRead;
    std::shared_ptr<gpu::Texture> staging;
    EXPECT_EQ(g.device->createTexture2D(desc, staging), gpu::hr::kOk);
    g.context->copyResource(*staging, texture);
    gpu::MappedSubresource mapped;
    EXPECT_EQ(g.context->map(*staging, false, mapped), gpu::hr::kOk);
    return *static_cast<const uint32_t*>(mapped.data);
}

}  // namespace

TEST(GpuKeyedMutex, HandsOverBetweenProcessesByKey) {
    testsupport::TestEnvironment env;
    Gpu g = makeDevice();
    std::shared_ptr<gpu::Texture> texture;
    ASSERT_EQ(g.device->createTexture2D(sharedDesc(64, 32), texture), gpu::hr::kOk);
    uint64_t handle = 0;
    // The test skips only on a not-implemented answer under the detected compatibility layer. Any
    // other failure reaches the assertion below.
    if (texture->sharedHandle(handle) == kNotImplemented && testsupport::runningUnderWine()) {
        GTEST_SKIP() << "Wine's Direct3D 11 shares no textures between processes";
    }
    ASSERT_EQ(texture->sharedHandle(handle), gpu::hr::kOk);
    ASSERT_NE(handle, 0u);
    // Normal handles fit in 32 bits. The failure-point test below forces one above that limit.
    ASSERT_LE(handle, 0xFFFFFFFFu);
    std::shared_ptr<gpu::KeyedMutex> keyed;
    ASSERT_EQ(texture->keyedMutex(keyed), gpu::hr::kOk);

    // A new keyed mutex is free for key 0 only.
    ASSERT_EQ(keyed->acquireSync(0, 0), gpu::hr::kOk);
    EXPECT_EQ(keyed->acquireSync(0, 0), gpu::hr::kWaitTimeout);  // held: no second acquire
    // Releasing with key 1 means only an acquire for key 1 can take the mutex next.
    ASSERT_EQ(keyed->releaseSync(1), gpu::hr::kOk);
    EXPECT_EQ(keyed->releaseSync(1), gpu::hr::kInvalidCall);     // not held any more
    EXPECT_EQ(keyed->acquireSync(0, 0), gpu::hr::kWaitTimeout);  // released to key 1

    // The child acquires with key 1, which matches the release above, writes 0xABCDEF01 and
    // releases with key 0.
    testsupport::ChildGuard child = launchChild(handle, 1, "0", 0xABCDEF01u);
    EXPECT_EQ(keyed->acquireSync(0, 10000), gpu::hr::kOk);  // the child hands it back with key 0
    ASSERT_EQ(child.process.wait(10000), platform::WaitStatus::Signaled);
    EXPECT_EQ(child.process.exitCode(), 0u);
    // The value the child wrote shows that the texture contents crossed the process boundary.
    EXPECT_EQ(firstPixel(g, *texture), 0xABCDEF01u);
}

TEST(GpuKeyedMutex, DeadHolderIsReportedAbandoned) {
    testsupport::TestEnvironment env;
    Gpu g = makeDevice();
    std::shared_ptr<gpu::Texture> texture;
    ASSERT_EQ(g.device->createTexture2D(sharedDesc(16, 16), texture), gpu::hr::kOk);
    uint64_t handle = 0;
    if (texture->sharedHandle(handle) == kNotImplemented && testsupport::runningUnderWine()) {
        GTEST_SKIP() << "Wine's Direct3D 11 shares no textures between processes";
    }
    ASSERT_EQ(texture->sharedHandle(handle), gpu::hr::kOk);
    std::shared_ptr<gpu::KeyedMutex> keyed;
    ASSERT_EQ(texture->keyedMutex(keyed), gpu::hr::kOk);

    // Key 0 lets the child take the fresh mutex. With the abandon setting it ends while still
    // holding the mutex, instead of releasing it.
    testsupport::ChildGuard child = launchChild(handle, 0, "abandon", 7);
    ASSERT_EQ(child.process.wait(10000), platform::WaitStatus::Signaled);
    ASSERT_EQ(child.process.exitCode(), 0u);
    // Whatever key the dead holder would have left, the next acquirer gets it, told so.
    EXPECT_EQ(keyed->acquireSync(1, 5000), gpu::hr::kWaitAbandoned);
    // An acquire reported as abandoned still owns the mutex. Releasing with 0 succeeds, and key 0
    // can then be taken at once.
    EXPECT_EQ(keyed->releaseSync(0), gpu::hr::kOk);
    EXPECT_EQ(keyed->acquireSync(0, 0), gpu::hr::kOk);
}

TEST(GpuDevice, SharedTextureOpensOnlyOnItsAdapterWithItsDescription) {
    testsupport::TestEnvironment env;
    // The override asks for two adapters. On Windows the real adapter count decides, so the test
    // skips on a machine with only one.
    env.setEnv("VANTREL_GPU_ADAPTERS", "2");
#ifdef _WIN32
    {
        std::shared_ptr<gpu::Factory> factory;
        std::shared_ptr<gpu::Adapter> adapter;
        ASSERT_EQ(gpu::createFactory(factory), gpu::hr::kOk);
        if (factory->enumAdapters1(1, adapter) != gpu::hr::kOk) GTEST_SKIP() << "this machine has one adapter";
    }
#endif
    Gpu first = makeDevice(0);
    Gpu second = makeDevice(1);
    EXPECT_NE(first.luid, second.luid);
    std::shared_ptr<gpu::Texture> texture;
    auto desc = sharedDesc(320, 200);
    // Plain sharing replaces sharedDesc's keyed-mutex flag, so this texture is shared without a
    // keyed mutex.
    desc.miscFlags = gpu::misc::kShared;
    ASSERT_EQ(second.device->createTexture2D(desc, texture), gpu::hr::kOk);
    uint64_t handle = 0;
    if (texture->sharedHandle(handle) == kNotImplemented && testsupport::runningUnderWine()) {
        GTEST_SKIP() << "Wine's Direct3D 11 shares no textures between processes";
    }
    ASSERT_EQ(texture->sharedHandle(handle), gpu::hr::kOk);
    std::shared_ptr<gpu::Texture> opened;
    // The device on the other adapter must refuse the handle with an invalid-argument result.
    EXPECT_EQ(first.device->openSharedResource(handle, opened), gpu::hr::kInvalidArg);
    ASSERT_EQ(second.device->openSharedResource(handle, opened), gpu::hr::kOk);
    // The opened texture reports its creator's size, and the default format from sharedDesc.
    EXPECT_EQ(opened->desc().width, 320u);
    EXPECT_EQ(opened->desc().height, 200u);
    EXPECT_EQ(opened->desc().format, gpu::kFormatB8G8R8A8Unorm);
    std::shared_ptr<gpu::KeyedMutex> keyed;
    EXPECT_LT(opened->keyedMutex(keyed), 0) << "a texture shared without a keyed mutex has none";
    std::shared_ptr<gpu::Adapter> none;
    std::shared_ptr<gpu::Factory> factory;
    ASSERT_EQ(gpu::createFactory(factory), gpu::hr::kOk);
    // With two adapters, index 2 is past the end and reports not found.
    EXPECT_EQ(factory->enumAdapters1(2, none), gpu::hr::kNotFound);
}

TEST(GpuDevice, StagingRowsArePaddedAndCopiesHonourThePitch) {
    testsupport::TestEnvironment env;
    Gpu g = makeDevice();
    std::shared_ptr<gpu::Texture> source;
    // 17 texels of 4 bytes make tight rows of 68 bytes. The Linux backend must pad beyond that.
    ASSERT_EQ(g.device->createTexture2D(sharedDesc(17, 3), source), gpu::hr::kOk);
    std::vector<uint32_t> pixels(17 * 3);
    // Multiplying by an odd constant gives each of the 51 texels a different value, so reading
    // with the wrong pitch would show up as a mismatch.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
    // The source data is passed with the tight pitch of 68 bytes.
    g.context->updateSubresource(*source, pixels.data(), 17 * 4);
    auto desc = source->desc();
    desc.usage = gpu::Usage::Staging;
    desc.bindFlags = desc.miscFlags = 0;
    desc.cpuAccessFlags = gpu::cpu::kRead;
    std::shared_ptr<gpu::Texture> staging;
    ASSERT_EQ(g.device->createTexture2D(desc, staging), gpu::hr::kOk);
    g.context->copyResource(*staging, *source);
    gpu::MappedSubresource mapped;
    ASSERT_EQ(g.context->map(*staging, false, mapped), gpu::hr::kOk);
#ifdef _WIN32
    EXPECT_GE(mapped.rowPitch, 17u * 4u);  // the driver chooses the padding
#else
    EXPECT_GT(mapped.rowPitch, 17u * 4u);
#endif
    for (uint32_t y = 0; y < 3; ++y) {
        // Each row is found by rowPitch, not by width times 4. With padding, width times 4 would
        // drift into the previous row's padding.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(mapped.data) + y * mapped.rowPitch);
        for (uint32_t x = 0; x < 17; ++x) ASSERT_EQ(row[x], pixels[y * 17 + x]);
    }
}

TEST(GpuFaults, EventQueriesFollowTheInjectedBehaviour) {
#ifdef _WIN32
    GTEST_SKIP() << "fault injection belongs to the simulated devices of the Linux backend";
#endif
    testsupport::TestEnvironment env;
    struct Case {
        const char* setting;
        gpu::HResult first;   // the first query's answer
        gpu::HResult second;  // the second query's answer
        gpu::HResult removedReason;
    };
    // An empty setting behaves normally. "never" leaves queries unfinished, and from=2 starts
    // doing so at the second poll. "fail" and "removed" return errors, and "removed" also sets the
    // removed reason to hung. A one-minute delay leaves both polls unfinished.
    const Case cases[] = {
        {"", gpu::hr::kOk, gpu::hr::kOk, gpu::hr::kOk},
        {"never", gpu::hr::kFalse, gpu::hr::kFalse, gpu::hr::kOk},
        {"never,from=2", gpu::hr::kOk, gpu::hr::kFalse, gpu::hr::kOk},
        {"fail", gpu::hr::kFail, gpu::hr::kFail, gpu::hr::kOk},
        {"removed", gpu::hr::kDeviceRemoved, gpu::hr::kDeviceRemoved, gpu::hr::kDeviceHung},
        {"delay=60000", gpu::hr::kFalse, gpu::hr::kFalse, gpu::hr::kOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // The setting is changed before the device is made, and each case makes a fresh device.
        env.setEnv("VANTREL_TEST_GPU_QUERY", c.setting);
        Gpu g = makeDevice();
        std::shared_ptr<gpu::Query> query;
        ASSERT_EQ(g.device->createEventQuery(query), gpu::hr::kOk);
        // Every poll follows its own End, so the second answer is for a newly issued query.
        g.context->end(*query);
        EXPECT_EQ(g.context->getData(*query), c.first);
        g.context->end(*query);
        EXPECT_EQ(g.context->getData(*query), c.second);
        EXPECT_EQ(g.device->deviceRemovedReason(), c.removedReason);
    }
}

TEST(GpuFaults, CountedQueryIsDoneFromItsCountedPollOn) {
#ifdef _WIN32
    GTEST_SKIP() << "fault injection belongs to the simulated devices of the Linux backend";
#endif
    testsupport::TestEnvironment env;
    env.setEnv("VANTREL_TEST_GPU_QUERY", "polls=3");
    Gpu g = makeDevice();
    std::shared_ptr<gpu::Query> query;
    ASSERT_EQ(g.device->createEventQuery(query), gpu::hr::kOk);
    for (int round = 1; round <= 2; ++round) {  // every End starts the count again
        SCOPED_TRACE(round);
        g.context->end(*query);
        // With polls=3, the first two polls report the query unfinished, and the third and later
        // report it done.
        const gpu::HResult expected[] = {gpu::hr::kFalse, gpu::hr::kFalse, gpu::hr::kOk, gpu::hr::kOk};
        for (const gpu::HResult r : expected) EXPECT_EQ(g.context->getData(*query), r);
    }
}

TEST(GpuFaults, FailurePointsFailTheirCalls) {
#ifdef _WIN32
    GTEST_SKIP() << "fault injection belongs to the simulated devices of the Linux backend";
#endif
    testsupport::TestEnvironment env;
    // Three failure points are set at once, and each is checked below by its effect: the adapter
    // description fails, creation with level 11_1 fails, and the shared handle exceeds 32 bits.
    env.setEnv("VANTREL_TEST_GPU_FAIL", "device-11_1,handle-64,getdesc-0");
    std::shared_ptr<gpu::Factory> factory;
    std::shared_ptr<gpu::Adapter> adapter;
    ASSERT_EQ(gpu::createFactory(factory), gpu::hr::kOk);
    ASSERT_EQ(factory->enumAdapters1(0, adapter), gpu::hr::kOk);
    gpu::AdapterDesc desc;
    EXPECT_EQ(adapter->getDesc1(desc), gpu::hr::kFail);
    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::DeviceContext> context;
    static constexpr gpu::FeatureLevel kBoth[] = {gpu::FeatureLevel::Level11_1, gpu::FeatureLevel::Level11_0};
    static constexpr gpu::FeatureLevel kOld[] = {gpu::FeatureLevel::Level11_0};
    // The request fails outright even though 11_0 is also listed. Only the list without 11_1 gives
    // a device.
    EXPECT_EQ(gpu::createDevice(adapter, kBoth, device, context), gpu::hr::kInvalidArg);
    ASSERT_EQ(gpu::createDevice(adapter, kOld, device, context), gpu::hr::kOk);
    std::shared_ptr<gpu::Texture> texture;
    ASSERT_EQ(device->createTexture2D(sharedDesc(8, 8), texture), gpu::hr::kOk);
    uint64_t handle = 0;
    if (texture->sharedHandle(handle) == kNotImplemented && testsupport::runningUnderWine()) {
        GTEST_SKIP() << "Wine's Direct3D 11 shares no textures between processes";
    }
    ASSERT_EQ(texture->sharedHandle(handle), gpu::hr::kOk);
    // The handle-64 point gives a handle above 32 bits, which the keyed-mutex test rules out in
    // normal runs.
    EXPECT_GT(handle, 0xFFFFFFFFu);
}
