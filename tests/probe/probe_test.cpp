/*
 * Tests the shared-frame probe, from its option parsing and BMP snapshot helpers up to the real
 * probe process. Producer plays the other side: it creates a keyed-mutex texture on the first
 * adapter and writes a SharedFrameState block describing it under index 0. Its commitFrame hands
 * one frame to consumers by releasing key 1. runProbe launches the probe for instance 1 with a
 * one-second run, and each test compares the exit code with a verdict. Tests that alter the block
 * restore it from a saved copy first, so every case starts from the same block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/gpu.h"
#include "platform/kernel_objects.h"
#include "platform/process.h"
#include "probe/bgra_snapshot.h"
#include "probe/probe_options.h"
#include "publisher/records/loomcam_records.h"
#include "tests/publisher/publisher_test_support.h"

using namespace tovask::vcam;
using namespace loomcam;
namespace gpu = platform::gpu;

// With only the program name every option takes its default. The table then shows the clamping:
// seconds to 1..120, instance to 1..4 and expected width to 16..8192. A repeated --seconds keeps
// the last value, and --seconds with no value leaves the default 15.
TEST(ProbeOptions, DefaultsAndClamping) {
    const ProbeOptions d = readProbeOptions({"probe"});
    EXPECT_EQ(d.instance, 1u);
    EXPECT_EQ(d.seconds, 15);
    EXPECT_EQ(d.expectWidth, 2160u);
    EXPECT_EQ(d.expectHeight, 3840u);
    EXPECT_EQ(d.minFps, 15u);
    EXPECT_FALSE(d.acceptAnySize);
    EXPECT_EQ(d.dumpBmpPath, "");

    const struct {
        std::vector<std::string> args;
        uint32_t instance;
        int32_t seconds;
        uint32_t width;
        uint32_t minFps;
    } cases[] = {
        {{"p", "--seconds", "0"}, 1, 1, 2160, 15},     {{"p", "--seconds", "500"}, 1, 120, 2160, 15},
        {{"p", "--seconds", "-3"}, 1, 1, 2160, 15},    {{"p", "--seconds", "5", "--seconds", "9"}, 1, 9, 2160, 15},
        {{"p", "--seconds"}, 1, 15, 2160, 15},         {{"p", "--instance", "0"}, 1, 15, 2160, 15},
        {{"p", "--instance", "7"}, 4, 15, 2160, 15},   {{"p", "--instance", "-1"}, 4, 15, 2160, 15},
        {{"p", "--expect-width", "8"}, 1, 15, 16, 15}, {{"p", "--expect-width", "9000"}, 1, 15, 8192, 15},
        {{"p", "--min-fps", "-5"}, 1, 15, 2160, 120},  {{"p", "--min-fps", "abc"}, 1, 15, 2160, 1},
    };
    // Only the option name after the program name is printed on failure, which identifies the
    // case.
    for (const auto& c : cases) {
        const ProbeOptions o = readProbeOptions(c.args);
        EXPECT_EQ(o.instance, c.instance) << c.args[1];
        EXPECT_EQ(o.seconds, c.seconds) << c.args[1];
        EXPECT_EQ(o.expectWidth, c.width) << c.args[1];
        EXPECT_EQ(o.minFps, c.minFps) << c.args[1];
    }
    // A value that is itself an option is not taken as the seconds value, so --accept-any-size
    // still sets its flag.
    EXPECT_TRUE(readProbeOptions({"p", "--seconds", "--accept-any-size"}).acceptAnySize);
    // Unlike --seconds, a repeated --dump-bmp keeps the first path.
    EXPECT_EQ(readProbeOptions({"p", "--dump-bmp", "a.bmp", "--dump-bmp", "b.bmp"}).dumpBmpPath, "a.bmp");
}

TEST(BgraSnapshot, HeaderAndChunkedWritesOfAPortrait4kFrame) {
    // For 2160x3840 at 4 bytes a pixel the image is 2160*3840*4 = 33177600 bytes. The file adds
    // the 54-byte header (14-byte file header plus 40-byte info header), giving 33177654.
    const auto h = bmpHeader(2160, 3840);
    ASSERT_EQ(h.size(), 54u);
    uint32_t fileSize = 0, imageSize = 0, offset = 0, infoSize = 0;
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    std::memcpy(&fileSize, &h[2], 4);
    std::memcpy(&offset, &h[10], 4);
    std::memcpy(&infoSize, &h[14], 4);
    std::memcpy(&width, &h[18], 4);
    std::memcpy(&height, &h[22], 4);
    std::memcpy(&planes, &h[26], 2);
    std::memcpy(&bits, &h[28], 2);
    std::memcpy(&imageSize, &h[34], 4);
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    EXPECT_EQ(fileSize, 33177654u);
    EXPECT_EQ(offset, 54u);
    EXPECT_EQ(infoSize, 40u);
    EXPECT_EQ(width, 2160);
    // A negative height is the BMP convention for top-down rows, so the file's first row is the
    // frame's top row.
    EXPECT_EQ(height, -3840);
    EXPECT_EQ(planes, 1);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(imageSize, 33177600u);

    // Counts what is written, without keeping 33 MB.
    struct Counter : std::streambuf {
        std::size_t bytes = 0;
        // Every block the stream forwards arrives here. Returning n reports all bytes accepted, so
        // the stream never enters a failed state.
        std::streamsize xsputn(const char*, std::streamsize n) override {
            bytes += std::size_t(n);
            return n;
        }
    } counter;
    std::ostream out(&counter);
    std::vector<uint8_t> pixels(33177600, 0x5A);
    std::size_t writes = 0;
    ASSERT_TRUE(writeFileChunked(out, pixels.data(), pixels.size(), &writes));
    EXPECT_EQ(writes, 8u);  // seven of 4 MiB and one of 3817472 bytes
    EXPECT_EQ(counter.bytes, pixels.size());
    writes = 0;
    // A zero-length write succeeds without a single write to the stream.
    EXPECT_TRUE(writeFileChunked(out, pixels.data(), 0, &writes));
    EXPECT_EQ(writes, 0u);
}

TEST(BgraSnapshot, CaptureDropsRowPaddingAndFailuresLeaveNoFile) {
    // Each row holds 3 pixels of 4 bytes plus 8 bytes of padding, so the pitch is 20 and the two
    // rows span 40 bytes.
    const uint32_t pitch = 3 * 4 + 8;
    std::vector<uint8_t> frame(pitch * 2, 0xEE);  // padding bytes are 0xEE
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t i = 0; i < 12; ++i) frame[y * pitch + i] = uint8_t(y * 16 + i);
    }
    std::vector<uint8_t> pixels;
    // width*4 = 12 bytes are copied from each row at the given pitch. The 24-byte result therefore
    // holds bytes 0..11 and 16..27 and none of the 0xEE padding.
    captureSnapshot(pixels, frame.data(), pitch, 3, 2);
    ASSERT_EQ(pixels.size(), 24u);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(pixels[y * 12 + i], uint8_t(y * 16 + i));
    }

    testsupport::TempDir dir;
    // An empty pixel buffer is refused, and a missing parent directory is not created; both leave
    // nothing on disk.
    EXPECT_FALSE(writeBgraSnapshotBmp(dir.path() / "empty.bmp", 3, 2, {}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty.bmp"));
    EXPECT_FALSE(writeBgraSnapshotBmp(dir.path() / "missing" / "f.bmp", 3, 2, pixels));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
    ASSERT_TRUE(writeBgraSnapshotBmp(dir.path() / "f.bmp", 3, 2, pixels));
    const std::string bytes = testsupport::readFile(dir.path() / "f.bmp");
    // A valid snapshot is exactly the 54-byte header followed by the packed pixels.
    ASSERT_EQ(bytes.size(), 54u + 24u);
    EXPECT_EQ(std::memcmp(bytes.data() + 54, pixels.data(), 24), 0);
}

namespace {

// The test plays the producer: a keyed-mutex texture and a block describing it.
class Producer {
public:
    // When textureWidth is nonzero, the texture can differ in width from what the block states.
    // The adapter's LUID is copied into the block for the probe to match. EXPECT is used
    // throughout because gtest's ASSERT only works in functions returning void.
    explicit Producer(uint32_t w = 64, uint32_t h = 48, uint32_t textureWidth = 0) {
        std::shared_ptr<gpu::Factory> factory;
        std::shared_ptr<gpu::Adapter> adapter;
        gpu::AdapterDesc desc;
        static constexpr gpu::FeatureLevel kLevels[] = {gpu::FeatureLevel::Level11_0};
        EXPECT_EQ(gpu::createFactory(factory), 0);
        EXPECT_EQ(factory->enumAdapters1(0, adapter), 0);
        EXPECT_EQ(adapter->getDesc1(desc), 0);
        EXPECT_EQ(gpu::createDevice(adapter, kLevels, device, context), 0);
        gpu::TextureDesc t;
        t.width = textureWidth ? textureWidth : w;
        t.height = h;
        t.miscFlags = gpu::misc::kSharedKeyedMutex;
        EXPECT_EQ(device->createTexture2D(t, texture), 0);
        EXPECT_EQ(texture->keyedMutex(keyed), 0);
        uint64_t handle = 0;
        EXPECT_EQ(texture->sharedHandle(handle), 0);
        // Created under index 0 with instanceIndex 0, which is the block the probe reads when
        // launched with --instance 1.
        mapping = platform::FileMapping::create(sharedFrameStateName(0), kStateSize);
        b = reinterpret_cast<SharedFrameState*>(mapping.data());
        b->magic = kStateMagic;
        b->version = kStateVersion;
        b->size = kStateSize;
        b->pixelLayout = kPixelLayoutBgra;
        b->state = kStateLive;
        b->instanceIndex = 0;
        b->producerProcessId = platform::currentProcessId();
        b->width = w;
        b->height = h;
        // The block keeps the shared handle as a 32-bit value.
        b->sharedHandle = uint32_t(handle);
        b->adapterLuidLow = desc.luid.low;
        b->adapterLuidHigh = desc.luid.high;
    }
    // Commits one frame: the slot goes to consumers with key 1.
    void commitFrame(uint32_t value) {
        // Key 0 is the producer's turn. Acquiring it (one-second timeout) and releasing with key 1
        // passes the texture to a consumer that acquires key 1.
        ASSERT_EQ(keyed->acquireSync(0, 1000), 0);
        std::vector<uint32_t> pixels(std::size_t(texture->desc().width) * texture->desc().height, value);
        context->updateSubresource(*texture, pixels.data(), texture->desc().width * 4);
        ASSERT_EQ(keyed->releaseSync(1), 0);
    }

    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::DeviceContext> context;
    std::shared_ptr<gpu::Texture> texture;
    std::shared_ptr<gpu::KeyedMutex> keyed;
    platform::FileMapping mapping;
    // Points into mapping's view, so it is valid only while mapping lives. Writes through it are
    // what the probe process reads.
    SharedFrameState* b = nullptr;
};

std::optional<uint32_t> runProbe(std::vector<std::string> args) {
    // The fixed options go first. --min-fps 1 lets one committed frame satisfy the one-second run.
    args.insert(args.begin(), {"--instance", "1", "--seconds", "1", "--min-fps", "1"});
    auto probe = pubtest::launch("loomcam-shared-frame-probe", args);
    // The probe gets 20 seconds to exit with its code.
    return probe.waitExit(20000);
}

}  // namespace

TEST(ProbeProgram, ABlockThatIsNoLiveBgraProducerEndsWithFour) {
    testsupport::TestEnvironment env;
    // Before any Producer exists there is no block, which is verdict 2; every damaged block below
    // gives verdict 4.
    EXPECT_EQ(runProbe({}), 2u) << "no block at all";
    Producer p;
    const struct {
        const char* what;
        void (*change)(SharedFrameState&);
    } cases[] = {
        {"magic", [](SharedFrameState& b) { b.magic = kRequestMagic; }},
        {"version", [](SharedFrameState& b) { b.version = 2; }},
        {"instance", [](SharedFrameState& b) { b.instanceIndex = 1; }},
        {"format kind", [](SharedFrameState& b) { b.pixelLayout = 2; }},
        {"released", [](SharedFrameState& b) { b.state = kStateReleasedByUser; }},
        {"zero width", [](SharedFrameState& b) { b.width = 0; }},
        {"zero handle", [](SharedFrameState& b) { b.sharedHandle = 0; }},
        {"producer gone", [](SharedFrameState& b) { b.producerProcessId = 0; }},
    };
    const SharedFrameState good = *p.b;
    // Each case starts from the untouched block and alters one field, so that field alone decides
    // the verdict.
    for (const auto& c : cases) {
        *p.b = good;
        c.change(*p.b);
        EXPECT_EQ(runProbe({"--accept-any-size"}), 4u) << c.what;
    }
}

// The block's mapping opens but its view cannot be mapped: three, not two.
TEST(ProbeProgram, AMappingWhoseViewFailsEndsWithThree) {
#ifdef _WIN32
    GTEST_SKIP() << "an unmappable mapping is made by emptying the POSIX backend's file (Windows: platform_win32_tests)";
#else
    testsupport::TestEnvironment env;
    auto mapping = platform::FileMapping::create(sharedFrameStateName(0), kStateSize);
    std::string stem = sharedFrameStateName(0);
    stem.erase(0, std::string("Local\\").size());
    // On the POSIX backend the mapping is a file in the runtime object directory, named without
    // the "Local\\" prefix and with ".map" appended. Truncating it to zero bytes leaves the
    // mapping openable but its view unmappable.
    std::filesystem::resize_file(platform::runtimeObjectDirectory() / (stem + ".map"), 0);
    EXPECT_EQ(runProbe({}), 3u);
#endif
}

TEST(ProbeProgram, AcceptsEnoughFramesOfTheExpectedSizeAndKeepsTheFirst) {
    testsupport::TestEnvironment env;
    Producer p(64, 48);
    p.b->size = 999;  // not examined
    p.commitFrame(0x11223344u);
    const auto bmp = env.temp() / "first.bmp";
    EXPECT_EQ(runProbe({"--expect-width", "64", "--expect-height", "48", "--dump-bmp", platform::pathToUtf8(bmp)}), 0u);
    const std::string bytes = testsupport::readFile(bmp);
    // The file is 54 header bytes plus 64*48*4 = 12288 pixel bytes. The first and last pixel both
    // carry the committed value, so the whole frame was kept.
    ASSERT_EQ(bytes.size(), 54u + 64 * 48 * 4);
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes.data() + 54, 4);
    EXPECT_EQ(pixel, 0x11223344u);
    std::memcpy(&pixel, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(pixel, 0x11223344u);
}

TEST(ProbeProgram, VerdictsWithoutFramesOrOfTheWrongSize) {
    testsupport::TestEnvironment env;
    Producer p(3840, 2160);
    p.commitFrame(1);
    EXPECT_EQ(runProbe({}), 14u) << "a landscape 4K frame is not the default portrait one";
    // The frame is taken now; nothing more is published.
    EXPECT_EQ(runProbe({"--accept-any-size"}), 14u);
    // With no frame there is nothing to dump: the probe ends with 15 and creates no file.
    EXPECT_EQ(runProbe({"--accept-any-size", "--dump-bmp", platform::pathToUtf8(env.temp() / "none.bmp")}), 15u);
    EXPECT_FALSE(std::filesystem::exists(env.temp() / "none.bmp"));
}

TEST(ProbeProgram, GraphicsFailuresEndWithTheirCodes) {
    testsupport::TestEnvironment env;
    Producer p(64, 48);
    // The lambdas capture this pointer so every case's arrange step acts on the one Producer.
    Producer* producer = &p;
    // Each case names a stage for VANTREL_TEST_GPU_FAIL to fail, with codes 5 through 13 in stage
    // order. An empty name fails no stage, leaving arrange to cause the failure by altering the
    // block.
    const struct {
        const char* what;
        const char* fail;
        std::function<void()> arrange;
        uint32_t code;
    } cases[] = {
        {"factory", "factory", nullptr, 5},
        {"no adapter with the LUID", "", [producer] { producer->b->adapterLuidLow += 7; }, 6},
        {"device", "device", nullptr, 7},
        {"device without 11.1 retries with 11.0", "device-11_1", [producer] { producer->commitFrame(5); }, 0},
        {"shared texture", "open-shared", nullptr, 8},
        {"keyed mutex", "keyed-mutex", nullptr, 9},
        {"texture not the block's size", "", [producer] { producer->b->width = 32; }, 10},
        {"staging", "staging", nullptr, 11},
        {"acquire", "acquire", nullptr, 12},
        {"map", "map", [producer] { producer->commitFrame(5); }, 13},
    };
    const SharedFrameState good = *p.b;
    for (const auto& c : cases) {
        *p.b = good;
        // The map case and the 11.0 retry commit a fresh frame first, so the probe has one to
        // acquire.
        if (c.arrange) c.arrange();
        env.setEnv("VANTREL_TEST_GPU_FAIL", c.fail);
        EXPECT_EQ(runProbe({"--accept-any-size"}), c.code) << c.what;
        // Clearing the variable keeps the forced failure out of the next case.
        env.setEnv("VANTREL_TEST_GPU_FAIL", std::nullopt);
    }
}
