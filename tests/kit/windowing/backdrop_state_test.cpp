/*
 * Checks the backdrop state helpers: colour mixing, storing a BackdropState on a widget's
 * top-level window as a dynamic property, and picking a surface colour from that state or, when
 * none is stored, from the window's plain properties. Tests build states through the fixture's
 * state() helper, write them with setWindowBackdropState, and read them back through
 * windowBackdropState, isPaintedOpaque, isCompositedTransparent and backdropSurfaceColor. The
 * fixture resets the shared FluentThemeManager to Light after each test, because one test switches
 * it to high contrast.
 */
#include "kit/windowing/backdrop_state.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>
#include <limits>

#include "kit/core/fluent_element.h"
#include "kit/core/fluent_theme_manager.h"

using namespace fluent;
using namespace fluent::windowing;

namespace {

// Joins a plain widget with FluentElement so the tests can call themeColors, solidSurfaceColor and
// isDarkTheme on a child of a window.
struct View : QWidget, FluentElement {
    using QWidget::QWidget;
};

class BackdropTest : public ::testing::Test {
protected:
    void TearDown() override { FluentThemeManager::instance().setTheme(Theme::Light); }

    // Requested and applied effect are set equal, so only the surface mode changes how the helpers
    // treat the state; the fixed reason lets tests compare whole states with ==.
    static BackdropState state(BackdropEffect effect, BackdropSurfaceMode mode) {
        BackdropState s;
        s.requestedEffect = effect;
        s.appliedEffect = effect;
        s.surfaceMode = mode;
        s.reason = "painted-fallback";
        return s;
    }
};

}  // namespace

// A factor above 1 clamps to the second colour and one below 0 to the first, and NaN is treated
// like the upper bound; alpha comes out 255 although both inputs are half transparent. At 0.5, red
// is halfway from 0 to 200, giving 100.
TEST(MixColor, ClampsAndIsAlwaysOpaque) {
    const QColor a(0, 0, 0, 128), b(200, 100, 50, 128);
    EXPECT_EQ(mixColor(a, b, 2), QColor(200, 100, 50));
    EXPECT_EQ(mixColor(a, b, -1), QColor(0, 0, 0));
    EXPECT_EQ(mixColor(a, b, std::numeric_limits<double>::quiet_NaN()), QColor(200, 100, 50));
    const QColor half = mixColor(a, b, 0.5);
    EXPECT_EQ(half.alpha(), 255);
    EXPECT_EQ(half.red(), 100);
}

TEST_F(BackdropTest, StateTravelsOnTheWindow) {
    QWidget window;
    auto* child = new QWidget(&window);
    BackdropState out;
    // Nothing is stored yet, and a null widget has no window to read from, so both lookups report
    // false.
    EXPECT_FALSE(windowBackdropState(child, &out));
    EXPECT_FALSE(windowBackdropState(nullptr, &out));

    const BackdropState mica = state(BackdropEffect::Mica, BackdropSurfaceMode::PaintedOpaque);
    setWindowBackdropState(child, mica);  // stored on the top-level window
    // The property lands on the window, not the child, which is why a later lookup that starts
    // from the child still finds it.
    EXPECT_TRUE(window.property("fluentWindowBackdropState").isValid());
    EXPECT_FALSE(child->property("fluentWindowBackdropState").isValid());
    // The type is registered under its short name, and that name resolves to the same meta type
    // whose own name carries the full namespace.
    EXPECT_EQ(QMetaType::fromName("BackdropState"), QMetaType::fromType<BackdropState>());
    EXPECT_EQ(QMetaType::fromType<BackdropState>().name(), QByteArray("fluent::windowing::BackdropState"));

    ASSERT_TRUE(windowBackdropState(child, &out));
    EXPECT_EQ(out, mica);
    // A null output pointer makes the read fail even though a valid state is stored.
    EXPECT_FALSE(windowBackdropState(child, nullptr));
    EXPECT_TRUE(isPaintedOpaque(child));
    EXPECT_FALSE(isCompositedTransparent(child));

    BackdropState untouched = state(BackdropEffect::Acrylic, BackdropSurfaceMode::SolidOpaque);
    // A property of another type makes the lookup fail without writing to the output, and the
    // painted-opaque check then reads false.
    window.setProperty("fluentWindowBackdropState", QStringLiteral("not a state"));
    EXPECT_FALSE(windowBackdropState(child, &untouched));
    EXPECT_EQ(untouched.requestedEffect, BackdropEffect::Acrylic);
    EXPECT_FALSE(isPaintedOpaque(child));

    BackdropState other = mica;
    // Equality compares reason case-sensitively, so one capital letter makes the states differ.
    other.reason = "Painted-fallback";
    EXPECT_FALSE(other == mica);
}

TEST_F(BackdropTest, SurfaceColour) {
    QWidget window;
    View view(&window);
    const ThemeColors& c = view.themeColors();

    // Composited behind the window: no background of our own, whatever the effect.
    for (auto effect : {BackdropEffect::Solid, BackdropEffect::Mica, BackdropEffect::Acrylic}) {
        setWindowBackdropState(&window, state(effect, BackdropSurfaceMode::CompositedTransparent));
        EXPECT_TRUE(isCompositedTransparent(&view));
        EXPECT_FALSE(backdropSurfaceColor(view, &window, true).isValid());
    }

    setWindowBackdropState(&window, state(BackdropEffect::Mica, BackdropSurfaceMode::PaintedOpaque));
    // PaintedOpaque mixes a fixed light base toward a theme layer colour: by 0.1 toward bgLayerAlt
    // when the flag is true, by 0.35 toward bgLayer when it is false.
    EXPECT_EQ(backdropSurfaceColor(view, &window, true), mixColor(QColor(243, 242, 241), c.bgLayerAlt, 0.1));
    EXPECT_EQ(backdropSurfaceColor(view, &window, false), mixColor(QColor(243, 242, 241), c.bgLayer, 0.35));

    // Without a state the window's two plain properties decide.
    QWidget plain;
    // A true fluentMicaBackdrop alone yields no colour, as a composited state does.
    plain.setProperty("fluentMicaBackdrop", true);
    EXPECT_FALSE(backdropSurfaceColor(view, &plain, true).isValid());
    plain.setProperty("fluentMicaBackdrop", false);
    // With fluentMicaBackdrop false, fluentWindowBackdropEffect decides: only the value 2 gives
    // the mixed colour, while 3, -1 and a string all fall back to the view's solid surface colour.
    const std::pair<QVariant, QColor> cases[] = {
        {2, mixColor(QColor(252, 252, 252), c.bgLayerAlt, 0.22)},
        {3, view.solidSurfaceColor(true)},
        {-1, view.solidSurfaceColor(true)},
        {QStringLiteral("mica"), view.solidSurfaceColor(true)},
    };
    for (const auto& [value, expected] : cases) {
        plain.setProperty("fluentWindowBackdropEffect", value);
        EXPECT_EQ(backdropSurfaceColor(view, &plain, true), expected) << value.toString().toStdString();
    }
    // A null window falls back to the solid surface colour for the given flag.
    EXPECT_EQ(backdropSurfaceColor(view, nullptr, false), view.solidSurfaceColor(false));
}

TEST_F(BackdropTest, HighContrastUsesTheDarkTints) {
    FluentThemeManager::instance().setTheme(Theme::HighContrast);
    QWidget window;
    View view(&window);
    // High contrast counts as dark, so the painted colour starts from a dark base and mixes toward
    // bgLayer by 0.45 for the false flag.
    ASSERT_TRUE(view.isDarkTheme());
    setWindowBackdropState(&window, state(BackdropEffect::Acrylic, BackdropSurfaceMode::PaintedOpaque));
    EXPECT_EQ(backdropSurfaceColor(view, &window, false),
              mixColor(QColor(44, 44, 44), view.themeColors().bgLayer, 0.45));
}
