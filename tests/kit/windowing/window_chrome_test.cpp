/*
 * Tests WindowChrome's pure helpers and its native calls against FakeWindowManager. chromeHitTest
 * and nativeHitTestCode are checked as tables and mapPhysicalToLogical as a scaling function.
 * NativeFixture shows a real window so that applyNativeBackdrop, flushComposition and setOptions
 * reach the fake API, and each test then checks what the fake recorded.
 */
#include "kit/windowing/window_chrome.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "tests/kit/windowing/fake_window_manager.h"

using namespace fluent::windowing;
using fluent::testing::FakeWindowManager;
using platform::wm::kAttributeImmersiveDarkMode;
using platform::wm::kAttributeSystemBackdropType;

namespace {

// The caption covers the top 36 px and two interactive rects cut client areas out of it; with the
// default band, points 3 px from an edge hit a border or corner before the caption is considered.
TEST(WindowChrome, HitTestTable) {
    ChromeOptions options;
    options.captionRect = QRect(0, 0, 800, 36);
    options.interactiveRects = {QRect(662, 0, 138, 36), QRect(100, 4, 80, 28)};
    const QSize size(800, 600);
    struct Case {
        QPoint point;
        int hit;
    };
    // (-1,20) and (800,20) lie outside the 800 px width and report client rather than a border;
    // (700,20) falls in the trailing interactive rect and (120,20) in the other one.
    const Case cases[] = {
        {{3, 3}, HitTopLeft},    {{796, 3}, HitTopRight}, {{3, 597}, HitBottomLeft}, {{796, 597}, HitBottomRight},
        {{3, 300}, HitLeft},     {{796, 100}, HitRight},  {{400, 3}, HitTop},        {{400, 597}, HitBottom},
        {{400, 20}, HitCaption}, {{700, 20}, HitClient},  {{120, 20}, HitClient},    {{100, 300}, HitClient},
        {{-1, 20}, HitClient},   {{800, 20}, HitClient},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(chromeHitTest(size, c.point, options), c.hit);
    }
    // A hidden title bar leaves the band and the client area only.
    options.captionRect = QRect();
    EXPECT_EQ(chromeHitTest(size, {400, 20}, options), HitClient);
    EXPECT_EQ(chromeHitTest(size, {400, 3}, options), HitTop);
    // Without a band the corners belong to the caption.
    options.captionRect = QRect(0, 0, 800, 36);
    options.resizeBorderWidth = 0;
    // With resizeBorderWidth 0, a point 3 px from the corner is left inside the caption rect with
    // nothing claiming it first.
    EXPECT_EQ(chromeHitTest(size, {3, 3}, options), HitCaption);

    // Each hit value 0 to 9 maps to the native code at the same index; any other value, such as
    // 42, maps to 1.
    const int codes[] = {1, 2, 10, 11, 12, 15, 13, 14, 16, 17};
    for (int hit = 0; hit < 10; ++hit) EXPECT_EQ(nativeHitTestCode(hit), codes[hit]);
    EXPECT_EQ(nativeHitTestCode(42), 1);
}

TEST(WindowChrome, PhysicalPointsMapToLogicalPixels) {
    // The scale is physical over logical size per axis, 1200/800 = 1.5, so 300 maps to 200;
    // 301/1.5 = 200.67 floors to 200, -3/1.5 = -2 and 10/1.5 = 6.67 floors to 6. A zero width in
    // either size gives nullopt.
    EXPECT_EQ(mapPhysicalToLogical({300, 150}, {1200, 900}, {800, 600}), QPoint(200, 100)) << "ratio 1.5";
    EXPECT_EQ(mapPhysicalToLogical({301, 151}, {1200, 900}, {800, 600}), QPoint(200, 100)) << "floored";
    EXPECT_EQ(mapPhysicalToLogical({-3, 10}, {1200, 900}, {800, 600}), QPoint(-2, 6)) << "floored toward -inf";
    EXPECT_EQ(mapPhysicalToLogical({300, 150}, {0, 900}, {800, 600}), std::nullopt);
    EXPECT_EQ(mapPhysicalToLogical({300, 150}, {1200, 900}, {0, 600}), std::nullopt);
}

// Members are built in declaration order: the fake first, then the API copied from it, then the
// window, so chrome receives a live window and api pointer. exposed records whether the window
// became exposed before qWaitFor timed out.
struct NativeFixture {
    FakeWindowManager wm;
    platform::wm::WindowManagerApi api;
    QWidget window;
    WindowChrome chrome;
    bool exposed = false;

    explicit NativeFixture(std::uint32_t build) : wm(build), api(wm.api()), chrome(&window, &api) {
        window.resize(400, 300);
        window.show();
        exposed = QTest::qWaitFor([this] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    }
};

TEST(WindowChrome, SystemBackdropFollowsTheVersionAndTheAttributeAnswer) {
    struct Case {
        const char* name;
        std::uint32_t build;
        BackdropEffect effect;
        std::int32_t attributeResult;
        bool applied;
        BackdropSurfaceMode mode;
        const char* reason;
        std::optional<std::uint32_t> backdropType;  // attribute 38, when sent
    };
    // Mica and Acrylic need build 22621 to apply; on 22000 the backdrop-type attribute is never
    // sent; Solid applies on both; a failing attribute answer turns into SolidOpaque with a reason
    // ending in the code's hex digits.
    const Case cases[] = {
        {"acrylic on 22621", 22621, BackdropEffect::Acrylic, 0, true, BackdropSurfaceMode::CompositedTransparent,
         "dwm-system-backdrop-active", 3u},
        {"mica on 22621", 22621, BackdropEffect::Mica, 0, true, BackdropSurfaceMode::CompositedTransparent,
         "dwm-system-backdrop-active", 2u},
        {"mica on 22000 falls back", 22000, BackdropEffect::Mica, 0, false, BackdropSurfaceMode::SolidOpaque,
         "dwm-system-backdrop-unavailable", std::nullopt},
        {"solid on 22621", 22621, BackdropEffect::Solid, 0, true, BackdropSurfaceMode::SolidOpaque, "solid-requested",
         1u},
        {"solid on 22000 sends only the dark flag", 22000, BackdropEffect::Solid, 0, true,
         BackdropSurfaceMode::SolidOpaque, "solid-requested", std::nullopt},
        {"E_INVALIDARG", 22621, BackdropEffect::Mica, std::int32_t(0x80070057u), false,
         BackdropSurfaceMode::SolidOpaque, "dwm-set-window-attribute-failed-80070057", 2u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeFixture f(c.build);
        ASSERT_TRUE(f.exposed);
        // Scripted after construction and before the call, so only applyNativeBackdrop sees the
        // answer.
        f.wm.attributeResult = c.attributeResult;
        const NativeBackdropResult r = f.chrome.applyNativeBackdrop(c.effect, true, true);
        EXPECT_EQ(r.applied, c.applied);
        EXPECT_EQ(r.surfaceMode, c.mode);
        EXPECT_EQ(r.reason, QLatin1String(c.reason));
        ASSERT_FALSE(f.wm.attributes.isEmpty());
        // The dark flag is always sent first with value 1, so any second entry must be the
        // backdrop type.
        EXPECT_EQ(f.wm.attributes.first(), qMakePair(kAttributeImmersiveDarkMode, 1u)) << "the dark flag always goes";
        const bool sentType = f.wm.attributes.size() > 1;
        EXPECT_EQ(sentType, c.backdropType.has_value());
        if (c.backdropType) {
            EXPECT_EQ(f.wm.lastAttribute(kAttributeSystemBackdropType), *c.backdropType);
        }
        // Only a native composited result refreshes the frame and redraws the caption, once each.
        if (c.applied && c.mode == BackdropSurfaceMode::CompositedTransparent) {
            EXPECT_EQ(r.backend, BackdropBackend::DwmSystemBackdrop);
            EXPECT_EQ(r.fidelity, BackdropFidelity::Native);
            EXPECT_EQ(f.wm.frameRefreshes, 1);
            EXPECT_EQ(f.wm.captionRedraws, 1);
        }
    }

    // A never-shown window has no native handle: capabilities report nothing available with detail
    // painted-material, and applying a backdrop returns native-window-unavailable without sending
    // any attribute.
    FakeWindowManager old(22000);
    const auto oldApi = old.api();
    QWidget hidden;
    WindowChrome chrome(&hidden, &oldApi);
    const BackdropCapabilities caps = chrome.backdropCapabilities();
    EXPECT_FALSE(caps.available || caps.mica || caps.acrylic);
    EXPECT_EQ(caps.detail, QStringLiteral("painted-material"));
    EXPECT_EQ(chrome.applyNativeBackdrop(BackdropEffect::Mica, false, false).reason,
              QStringLiteral("native-window-unavailable"));
    EXPECT_TRUE(old.attributes.isEmpty());
}

// Only the first two calls reach the fake; the second returns false because of the -1 answer,
// while disabled updates, minimised and hidden each refuse before flush is called, leaving the
// count at 2.
TEST(WindowChrome, FlushOnlyForAVisibleExposedWindow) {
    NativeFixture f(22621);
    EXPECT_TRUE(f.chrome.flushComposition());
    EXPECT_EQ(f.wm.flushes, 1);
    f.wm.flushResult = -1;
    EXPECT_FALSE(f.chrome.flushComposition());

    f.wm.flushResult = 0;
    f.window.setUpdatesEnabled(false);
    EXPECT_FALSE(f.chrome.flushComposition());
    f.window.setUpdatesEnabled(true);
    f.window.showMinimized();
    EXPECT_FALSE(f.chrome.flushComposition());
    f.window.hide();
    EXPECT_FALSE(f.chrome.flushComposition());
    EXPECT_EQ(f.wm.flushes, 2) << "never asked while hidden, minimised or not updating";
}

// Setting identical options twice refreshes the frame once; the caption height 36 is stored as the
// top margin and used as the top of the frame extension.
TEST(WindowChrome, FrameExtensionFollowsTheCaptionHeight) {
    NativeFixture f(22621);
    ChromeOptions options;
    options.captionRect = QRect(0, 0, 400, 36);
    f.chrome.setOptions(options);
    f.chrome.setOptions(options);
    EXPECT_EQ(f.wm.frameRefreshes, 1) << "the same height refreshes the frame once";
    EXPECT_EQ(f.wm.storedTop, 36);
    ASSERT_FALSE(f.wm.extensions.isEmpty());
    EXPECT_EQ(f.wm.extensions.last().top, 36);

    // With a translucent background, the next setOptions extends the frame by -1 on every side.
    f.window.setAttribute(Qt::WA_TranslucentBackground);
    f.chrome.setOptions(options);
    const auto m = f.wm.extensions.last();
    EXPECT_TRUE(m.left == -1 && m.top == -1 && m.right == -1 && m.bottom == -1) << "all frame behind a backdrop";
}

}  // namespace
