/*
 * Tests for ParticleBackdrop, an animated background that draws flowing ribbons or a starfield. A
 * Shown fixture places it in a 400×300 window with the application state forced active. The tests
 * drive it through testing hooks that expose its private state, paint one frame onto an image and
 * advance time by hand. They cover setter clamping, how particles are split among three ribbons,
 * and each condition that stops the frame timer. Ripples, hover easing, high-contrast and solid
 * fills, fade margins and their cached layer, and the hues drawn from a grey accent are covered
 * too.
 */
#include "kit/layout/particle_backdrop.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "kit/layout/particle_backdrop_p.h"
#include "tests/kit/navigation/navigation_test_support.h"
#include "tests/support/qt_wait.h"

using fluent::MotionPolicy;
using fluent::Theme;
using fluent::layout::ParticleBackdrop;
using fluent::testing::MotionMode;
using fluent::testing::ThemeSwitch;

namespace {

// A shown backdrop inside a window, in an application that counts as active.
struct Shown {
    Shown() {
        window.resize(400, 300);
        backdrop = new ParticleBackdrop(&window);
        backdrop->setGeometry(0, 0, 400, 300);
        backdrop->setApplicationStateForTesting(Qt::ApplicationActive);
    }
    QWidget window;
    ParticleBackdrop* backdrop = nullptr;
};

// Paints one frame through the testing hook onto an image prefilled with under, with no paint
// event; untouched pixels keep under.
QImage render(ParticleBackdrop& backdrop, QColor under) {
    QImage image(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(under);
    QPainter painter(&image);
    backdrop.paintFrameForTesting(&painter);
    return image;
}

// A fade strip's outermost pixel samples its gradient half a pixel inside the edge.
bool nearColor(QColor c, QColor expected) {
    // A tolerance of 2 per channel absorbs that half-pixel sample; alpha is not compared.
    return std::abs(c.red() - expected.red()) <= 2 && std::abs(c.green() - expected.green()) <= 2 &&
           std::abs(c.blue() - expected.blue()) <= 2;
}

}  // namespace

TEST(ParticleBackdrop, SettersClampAndIgnoreInvalidValues) {
    ParticleBackdrop backdrop;
    // The frame interval is 1000 ms divided by the maximum frame rate: 60 gives about 16.7,
    // reported as 17, and a rate of 0 is raised to 1, giving 1000.
    EXPECT_EQ(backdrop.frameIntervalForTesting(), 34);
    QSignalSpy speedSpy(&backdrop, &ParticleBackdrop::speedChanged);
    // 5 clamps to the maximum 4, and NaN is ignored, so only one speedChanged.
    backdrop.setSpeed(5);
    EXPECT_EQ(backdrop.speed(), 4.0);
    backdrop.setSpeed(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(backdrop.speed(), 4.0);
    EXPECT_EQ(speedSpy.count(), 1);

    // Particle count is capped at 960.
    backdrop.setParticleCount(2000);
    EXPECT_EQ(backdrop.particleCount(), 960);
    backdrop.setMaximumFrameRate(0);
    EXPECT_EQ(backdrop.maximumFrameRate(), 1);
    EXPECT_EQ(backdrop.frameIntervalForTesting(), 1000);
    backdrop.setMaximumFrameRate(60);
    EXPECT_EQ(backdrop.frameIntervalForTesting(), 17);

    QSignalSpy effectSpy(&backdrop, &ParticleBackdrop::effectChanged);
    // Out-of-range enum values are ignored: the effect stays FlowingRibbons, the background stays
    // Transparent, and no effectChanged fires.
    backdrop.setEffect(static_cast<ParticleBackdrop::Effect>(3));
    backdrop.setBackgroundMode(static_cast<ParticleBackdrop::BackgroundMode>(2));
    EXPECT_EQ(backdrop.effect(), ParticleBackdrop::FlowingRibbons);
    EXPECT_EQ(backdrop.backgroundMode(), ParticleBackdrop::Transparent);
    EXPECT_EQ(effectSpy.count(), 0);

    QSignalSpy marginSpy(&backdrop, &ParticleBackdrop::fadeMarginsChanged);
    // Negative margins clamp to 0; an infinite margin is rejected, and a 1e-15 change counts as
    // equal, so only one fadeMarginsChanged.
    backdrop.setFadeMargins(QMarginsF(-5, 10, 20, 30));
    EXPECT_EQ(backdrop.fadeMargins(), QMarginsF(0, 10, 20, 30));
    backdrop.setFadeMargins(QMarginsF(0, std::numeric_limits<double>::infinity(), 0, 0));
    backdrop.setFadeMargins(QMarginsF(0, 10 + 1e-15, 20, 30));
    EXPECT_EQ(backdrop.fadeMargins(), QMarginsF(0, 10, 20, 30));
    EXPECT_EQ(marginSpy.count(), 1);
}

TEST(ParticleBackdrop, ParticlesSplitIntoThreeRibbons) {
    ParticleBackdrop backdrop;
    const auto& state = backdrop.stateForTesting();
    // Particles divide among three ribbons, with the remainder going to the first ribbons: 241 is
    // 81 + 80 + 80 and 242 is 81 + 81 + 80. The flat particle list stays empty while ribbons are
    // the effect.
    const struct {
        int count;
        size_t r0, r1, r2;
    } cases[] = {{240, 80, 80, 80}, {241, 81, 80, 80}, {242, 81, 81, 80}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        backdrop.setParticleCount(c.count);
        EXPECT_EQ(state.ribbons[0].size(), c.r0) << c.count;
        EXPECT_EQ(state.ribbons[1].size(), c.r1) << c.count;
        EXPECT_EQ(state.ribbons[2].size(), c.r2) << c.count;
        EXPECT_TRUE(state.particles.empty());
    }
    backdrop.setParticleCount(240);
    // Only the angle offset depends on the ribbon.
    EXPECT_NE(state.ribbons[0][5].angleOffset, state.ribbons[1][5].angleOffset);
    EXPECT_EQ(state.ribbons[0][5].size, state.ribbons[2][5].size);
    // Switching to Starfield moves all 240 into the flat list and empties the ribbons; particle
    // 7's x is the hash of 3000 + 7, a fixed function of its index.
    backdrop.setEffect(ParticleBackdrop::Starfield);
    EXPECT_EQ(state.particles.size(), 240u);
    EXPECT_TRUE(state.ribbons[0].empty());
    EXPECT_DOUBLE_EQ(state.particles[7].x, fluent::layout::ParticleBackdropPrivate::hash(3007));
}

TEST(ParticleBackdrop, AnimatesOnlyWhileShownAndAllowed) {
    Shown s;
    QSignalSpy spy(s.backdrop, &ParticleBackdrop::animatingChanged);
    EXPECT_FALSE(s.backdrop->animating());
    // Showing the window starts animation with one animatingChanged(true); hiding stops it and the
    // next show restarts it.
    s.window.show();
    EXPECT_TRUE(s.backdrop->animating());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy[0][0].toBool());
    s.window.hide();
    EXPECT_FALSE(s.backdrop->animating());
    s.window.show();
    EXPECT_TRUE(s.backdrop->animating());
}

TEST(ParticleBackdrop, EachStopperStopsTheTimer) {
    // "Scrolled out" moves the backdrop below the 300-pixel window. "Parent moved out" reparents
    // it into a holder and then moves the holder past the window's right edge, so it leaves view
    // through an ancestor.
    const struct {
        const char* name;
        std::function<void(Shown&)> stop;
    } cases[] = {
        {"speed 0", [](Shown& s) { s.backdrop->setSpeed(0); }},
        {"animation off", [](Shown& s) { s.backdrop->setAnimationEnabled(false); }},
        {"disabled", [](Shown& s) { s.backdrop->setEnabled(false); }},
        {"high contrast", [](Shown&) { fluent::FluentThemeManager::instance().setTheme(Theme::HighContrast); }},
        {"motion disabled", [](Shown&) { MotionPolicy::instance()->setMode(MotionPolicy::Mode::Disabled); }},
        {"motion reduced", [](Shown&) { MotionPolicy::instance()->setMode(MotionPolicy::Mode::Reduced); }},
        {"minimized", [](Shown& s) { s.window.showMinimized(); }},
        {"scrolled out", [](Shown& s) { s.backdrop->move(0, 400); }},
        {"parent moved out",
         [](Shown& s) {
             auto* holder = new QWidget(&s.window);
             holder->setGeometry(0, 0, 400, 300);
             holder->show();
             s.backdrop->setParent(holder);
             s.backdrop->show();
             holder->move(500, 0);
         }},
        {"application inactive", [](Shown& s) { s.backdrop->setApplicationStateForTesting(Qt::ApplicationInactive); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own theme, motion mode and fixture, starting from light and full
        // motion, and must see animation running before its stopper runs.
        ThemeSwitch light(Theme::Light);
        MotionMode motion(MotionPolicy::Mode::Full);
        Shown s;
        s.window.show();
        ASSERT_TRUE(s.backdrop->animating());
        QSignalSpy spy(s.backdrop, &ParticleBackdrop::animatingChanged);
        c.stop(s);
        ASSERT_EVENTUALLY(!s.backdrop->animating(), 2000);
        ASSERT_GE(spy.count(), 1);
        EXPECT_FALSE(spy.last()[0].toBool());
    }
}

TEST(ParticleBackdrop, InactiveApplicationOnlyPausesWhenAsked) {
    Shown s;
    // With pausing off, an inactive application still animates; turning pausing on stops it at
    // once.
    s.backdrop->setPauseWhenInactive(false);
    s.backdrop->setApplicationStateForTesting(Qt::ApplicationInactive);
    s.window.show();
    EXPECT_TRUE(s.backdrop->animating());
    s.backdrop->setPauseWhenInactive(true);
    EXPECT_FALSE(s.backdrop->animating());
}

TEST(ParticleBackdrop, TicksAndRipples) {
    ParticleBackdrop backdrop;
    const auto& state = backdrop.stateForTesting();
    backdrop.setSpeed(2);
    backdrop.tickForTesting(5.0);  // a long pause counts as one tenth of a second
    // The 5 s tick counts as 0.1 s, and speed 2 doubles that to 0.2.
    EXPECT_DOUBLE_EQ(state.time, 0.2);

    // Of four ripples at x 0, 10, 20 and 30 only the newest three stay, so the first left is at
    // 10; the NaN position is ignored, so the last is still at 30.
    for (int i = 0; i < 4; ++i) backdrop.triggerRipple(QPointF(10 * i, 5));
    ASSERT_EQ(state.ripples.size(), 3);
    EXPECT_EQ(state.ripples.first().x, 10);
    backdrop.triggerRipple(QPointF(std::nan(""), 0));
    EXPECT_EQ(state.ripples.last().x, 30);
    for (int i = 0; i < 9; ++i) backdrop.tickForTesting(0.1);  // 1.8 s of animation at speed 2
    // By the end of the nine ticks every ripple has expired.
    EXPECT_TRUE(state.ripples.isEmpty());

    // With animation off, new ripples are not added.
    backdrop.setAnimationEnabled(false);
    backdrop.triggerRipple(QPointF(1, 1));
    EXPECT_TRUE(state.ripples.isEmpty());
}

TEST(ParticleBackdrop, HoverEasesTowardsThePointer) {
    Shown s;
    s.backdrop->setInteractive(true);
    s.window.show();
    QTest::mouseMove(s.backdrop, QPoint(100, 50));
    const auto& state = s.backdrop->stateForTesting();
    EXPECT_TRUE(state.pointerInside);
    // One 0.05 s tick brings hover to 0.3.
    s.backdrop->tickForTesting(0.05);
    EXPECT_NEAR(state.hover, 0.3, 1e-12);
    // In interactive mode a press adds a ripple at the pressed point.
    QTest::mousePress(s.backdrop, Qt::LeftButton, {}, QPoint(30, 40));
    ASSERT_EQ(state.ripples.size(), 1);
    EXPECT_EQ(state.ripples[0].x, 30);
}

TEST(ParticleBackdrop, HighContrastIsAFlatFillOrNothing) {
    ThemeSwitch contrast(Theme::HighContrast);
    ParticleBackdrop backdrop;
    backdrop.resize(60, 40);
    const QColor under(10, 200, 30);
    QImage transparent = render(backdrop, under);
    EXPECT_EQ(transparent.pixelColor(30, 20), under);
    // In high contrast a transparent backdrop paints nothing, while a solid one declares
    // WA_OpaquePaintEvent and fills every pixel with bgSolid.
    backdrop.setBackgroundMode(ParticleBackdrop::Solid);
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_OpaquePaintEvent));
    QImage solid = render(backdrop, under);
    const QColor base = backdrop.themeColors().bgSolid;
    for (QPoint p : {QPoint(0, 0), QPoint(30, 20), QPoint(59, 39)}) EXPECT_EQ(solid.pixelColor(p), base);
}

TEST(ParticleBackdrop, SolidFadeCoversTheOuterEdge) {
    ThemeSwitch light(Theme::Light);
    ParticleBackdrop backdrop;
    backdrop.resize(200, 100);
    backdrop.setBackgroundMode(ParticleBackdrop::Solid);
    // 40-pixel left and right fades in Solid mode blend into bgSolid, so columns 0 and 199 are
    // close to bgSolid at the top, middle and bottom.
    backdrop.setFadeMargins(QMarginsF(40, 0, 40, 0));
    const QImage image = render(backdrop, Qt::red);
    const QColor base = backdrop.themeColors().bgSolid;
    for (int y : {5, 50, 95}) {
        EXPECT_TRUE(nearColor(image.pixelColor(0, y), base)) << y;
        EXPECT_TRUE(nearColor(image.pixelColor(199, y), base)) << y;
    }
    // A transparent backdrop with margins masks its edge away.
    backdrop.setBackgroundMode(ParticleBackdrop::Transparent);
    const QImage masked = render(backdrop, Qt::red);
    // Every pixel of column 0 stays red: the mask removes the edge entirely.
    for (int y = 0; y < 100; ++y) EXPECT_EQ(masked.pixelColor(0, y), QColor(Qt::red)) << y;
    // The masking uses a cached layer, which exists while margins are set.
    EXPECT_FALSE(backdrop.stateForTesting().caches.layer.isNull());
    // With no margins, the next render drops the cached layer.
    backdrop.setFadeMargins(QMarginsF());
    render(backdrop, Qt::red);
    EXPECT_TRUE(backdrop.stateForTesting().caches.layer.isNull());
}

TEST(ParticleBackdrop, CachedLayersFollowResizeAndTheme) {
    // A frame after a resize or a theme switch matches a backdrop made fresh in that state.
    auto make = [](QSize size) {
        auto backdrop = std::make_unique<ParticleBackdrop>();
        backdrop->resize(size);
        backdrop->setBackgroundMode(ParticleBackdrop::Solid);
        backdrop->setFadeMargins(QMarginsF(40, 20, 40, 20));
        return backdrop;
    };
    ThemeSwitch light(Theme::Light);
    // reused renders once at 200×100 to fill its caches, then is resized and later switched to
    // Dark. Each frame must equal one from a backdrop made fresh in that state, so a stale cache
    // would show as a difference.
    auto reused = make(QSize(200, 100));
    render(*reused, Qt::red);
    reused->resize(260, 300);
    EXPECT_EQ(render(*reused, Qt::red), render(*make(QSize(260, 300)), Qt::red));
    fluent::FluentThemeManager::instance().setTheme(Theme::Dark);
    EXPECT_EQ(render(*reused, Qt::red), render(*make(QSize(260, 300)), Qt::red));
}

TEST(ParticleBackdrop, GreyAccentGivesHuesAroundTheDefault) {
    fluent::ThemeColors colors;
    colors.accentDefault = QColor(128, 128, 128);
    // A grey accent has no hue of its own, yet the palette gets hues near 0.45, 0.61 and 0.52,
    // with saturation 0.6 for the first colour.
    const auto palette = fluent::layout::ParticleBackdropPrivate::makePalette(colors, true);
    EXPECT_NEAR(palette.colors[0].hsvHueF(), 0.45, 1e-3);
    EXPECT_NEAR(palette.colors[1].hsvHueF(), 0.61, 1e-3);
    EXPECT_NEAR(palette.colors[2].hsvHueF(), 0.52, 1e-3);
    EXPECT_NEAR(palette.colors[0].saturationF(), 0.6, 1e-3);
}
