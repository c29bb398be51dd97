/*
 * Checks how a FluentElement resolves its theme and tokens and how FluentThemeManager notifies
 * elements. A widget's effective theme comes from fluentThemeOverride properties on it and its
 * ancestors, falling back to the application theme. A theme switch calls onThemeChanged on every
 * element once per real change and raises a generation counter. A palette change refreshes visible
 * widgets and non-widget elements at once and queues hidden widgets for batches tied to a
 * generation. Per-widget JSON overrides and derived tokens are checked last, and each test holds a
 * kittest::PaletteGuard.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <vector>

#include "kit/core/fluent_theme_manager.h"
#include "kit/core/theme_override.h"
#include "kit_test_helpers.h"
#include "tests/support/test_env.h"

using fluent::FluentThemeManager;
using fluent::Theme;
using fluent::ThemePalette;
using kittest::KitWidget;

namespace {

// An element that is not a widget.
struct PlainElement : fluent::FluentElement {
    // Counts hook calls; not being a widget, it has no parent chain and follows the application
    // theme.
    void onThemeChanged() override { ++themeChanges; }
    int themeChanges = 0;
};

// Changes only fontScale on a copy of the current definition and applies it, which counts as a
// palette change rather than a theme switch.
void applyScale(double scale) {
    fluent::ThemeDefinition d = ThemePalette::instance().definition();
    d.fontScale = scale;
    ASSERT_TRUE(ThemePalette::instance().apply(d));
}

}  // namespace

TEST(FluentElement, EffectiveThemeFollowsTheParentChain) {
    kittest::PaletteGuard guard;
    struct Case {
        QVariant grandparent, parent;
        Theme application;
        Theme expected;
    };
    // Text values match regardless of case and surrounding spaces, as with " dark " and
    // "HIGHCONTRAST"; with no property set the application theme is used, and the last row shows a
    // grandparent's override beating it when the parent has none.
    const Case cases[] = {
        {{}, {}, Theme::Light, Theme::Light},
        {{}, {}, Theme::Dark, Theme::Dark},
        {{}, QStringLiteral(" dark "), Theme::Light, Theme::Dark},
        {{}, QStringLiteral("HIGHCONTRAST"), Theme::Light, Theme::HighContrast},
        {2, 5, Theme::Light, Theme::HighContrast},
        {2, QStringLiteral("Darker"), Theme::Light, Theme::HighContrast},
        {QStringLiteral("Dark"), 0, Theme::HighContrast, Theme::Light},
        {QStringLiteral("Light"), {}, Theme::Dark, Theme::Light},
    };
    for (const Case& c : cases) {
        FluentThemeManager::instance().setTheme(c.application);
        // New widgets per case, so no property or cached state carries over between rows.
        QWidget grandparent;
        QWidget parent(&grandparent);
        KitWidget widget(&parent);
        if (c.grandparent.isValid()) grandparent.setProperty("fluentThemeOverride", c.grandparent);
        if (c.parent.isValid()) parent.setProperty("fluentThemeOverride", c.parent);
        EXPECT_EQ(widget.effectiveTheme(), c.expected)
            << c.grandparent.toString().toStdString() << "/" << c.parent.toString().toStdString();
        EXPECT_EQ(widget.isDarkTheme(), c.expected != Theme::Light);
        // themeColors returns the palette's shared colour set for the resolved theme, so the check
        // compares addresses.
        EXPECT_EQ(&widget.themeColors(), &ThemePalette::instance().colors(c.expected));
    }
    PlainElement plain;
    FluentThemeManager::instance().setTheme(Theme::Dark);
    EXPECT_EQ(plain.effectiveTheme(), Theme::Dark);
}

TEST(FluentElement, ThemeSwitchReachesNestedWidgetsOncePerChange) {
    kittest::PaletteGuard guard;
    QWidget window;
    KitWidget outer(&window);
    KitWidget inner(&outer);
    KitWidget hidden(&inner);
    hidden.hide();
    PlainElement plain;
    window.show();

    // The hidden widget and the non-widget element are counted too; each real switch reaches all
    // four.
    auto counts = [&] {
        return std::vector{outer.themeChanges, inner.themeChanges, hidden.themeChanges, plain.themeChanges};
    };
    // generation rises by one per real theme change and stays put when the theme is set to its
    // current value.
    const int generation = FluentThemeManager::generation();
    FluentThemeManager::instance().setTheme(Theme::Dark);
    EXPECT_EQ(counts(), (std::vector{1, 1, 1, 1}));
    EXPECT_EQ(FluentThemeManager::generation(), generation + 1);

    FluentThemeManager::instance().setTheme(Theme::Dark);  // no change: nothing runs
    EXPECT_EQ(counts(), (std::vector{1, 1, 1, 1}));
    EXPECT_EQ(FluentThemeManager::generation(), generation + 1);

    FluentThemeManager::instance().setTheme(Theme::HighContrast);
    EXPECT_EQ(counts(), (std::vector{2, 2, 2, 2}));
    EXPECT_EQ(inner.effectiveTheme(), Theme::HighContrast);
}

TEST(FluentElement, PaletteRefreshDefersHiddenWidgetsInBatches) {
    kittest::PaletteGuard guard;
    QWidget window;
    KitWidget visible(&window);
    window.show();
    PlainElement plain;
    std::vector<std::unique_ptr<KitWidget>> hidden;
    // These widgets have no parent and are never shown, so a palette change queues them instead of
    // refreshing them at once.
    for (int i = 0; i < 20; ++i) hidden.push_back(std::make_unique<KitWidget>());  // never shown
    auto refreshedHidden = [&] {
        int n = 0;
        for (const auto& w : hidden) n += w ? w->themeChanges : 0;
        return n;
    };
    FluentThemeManager& manager = FluentThemeManager::instance();

    // Driven by the timers: visible widgets and plain elements at once, hidden ones later, each once.
    applyScale(1.1);
    EXPECT_EQ(visible.themeChanges, 1);
    EXPECT_EQ(plain.themeChanges, 1);
    EXPECT_EQ(refreshedHidden(), 0);
    EXPECT_EQ(manager.pendingCount(), 20);
    // waitUntil pumps events until the queue is empty, and each of the 20 has then been refreshed
    // exactly once.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return manager.pendingCount() == 0;
    }));
    for (const auto& w : hidden) EXPECT_EQ(w->themeChanges, 1);

    // Batch by batch: at most 8 a tick; a widget destroyed before its turn is skipped.
    applyScale(1.2);
    // Calling processPendingBatch by hand with the current generation refreshes 8 per call: the
    // sum goes from 20 to 28 to 36, with 4 left.
    const int g = FluentThemeManager::generation();
    manager.processPendingBatch(g);
    EXPECT_EQ(refreshedHidden(), 20 + 8);
    manager.processPendingBatch(g);
    EXPECT_EQ(refreshedHidden(), 20 + 16);
    EXPECT_EQ(manager.pendingCount(), 4);
    // A widget still at one refresh has not had its turn; destroying one leaves 3 in the queue, so
    // 19 widgets refreshed twice sum to 38.
    for (auto& w : hidden)
        if (w->themeChanges == 1) {
            w.reset();
            break;
        }
    manager.processPendingBatch(g);
    EXPECT_EQ(refreshedHidden(), 19 + 19);
    EXPECT_EQ(manager.pendingCount(), 0);
    manager.processPendingBatch(g - 1);  // a stale tick does nothing
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(refreshedHidden(), 19 + 19);
    // visible was refreshed once per palette change and never by the batches.
    EXPECT_EQ(visible.themeChanges, 2);
}

TEST(FluentElement, ThemeSwitchAbandonsPendingBatches) {
    kittest::PaletteGuard guard;
    std::vector<std::unique_ptr<KitWidget>> hidden;
    for (int i = 0; i < 20; ++i) hidden.push_back(std::make_unique<KitWidget>());
    applyScale(1.2);
    ASSERT_EQ(FluentThemeManager::instance().pendingCount(), 20);
    // setTheme refreshes every element itself, hidden ones included, and drops the queue, so each
    // widget ends with one call and no late batch adds another.
    FluentThemeManager::instance().setTheme(Theme::Dark);
    EXPECT_EQ(FluentThemeManager::instance().pendingCount(), 0);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    for (const auto& w : hidden) EXPECT_EQ(w->themeChanges, 1);
}

TEST(FluentElement, HookThatRaisesTheGenerationStopsTheLoop) {
    kittest::PaletteGuard guard;
    // Every hook call, with the generation it ran under.
    struct Recorder : fluent::FluentElement {
        std::vector<std::pair<const Recorder*, int>>* calls = nullptr;
        bool trigger = false;
        // Records each call with the generation current at that moment; the triggering element
        // calls refreshAll once from inside its own hook, and the size check caps nesting.
        void onThemeChanged() override {
            calls->emplace_back(this, FluentThemeManager::generation());
            if (trigger && calls->size() < 50) {
                trigger = false;
                FluentThemeManager::instance().refreshAll();
            }
        }
    };
    std::vector<std::pair<const Recorder*, int>> calls;
    std::vector<std::unique_ptr<Recorder>> elements;
    for (int i = 0; i < 6; ++i) {
        elements.push_back(std::make_unique<Recorder>());
        elements.back()->calls = &calls;
    }
    elements[2]->trigger = true;

    FluentThemeManager::instance().setTheme(Theme::Dark);
    // Assumes the nested refreshAll raised the generation by exactly one after the switch.
    const int switchGeneration = FluentThemeManager::generation() - 1;
    const auto triggerCall =
        std::find_if(calls.begin(), calls.end(), [&](const auto& c) { return c.first == elements[2].get(); });
    ASSERT_NE(triggerCall, calls.end());
    // After the hook, only the nested refresh ran: each element once, none under the switch's generation.
    int afterTrigger = 0;
    // Exactly 6 calls follow the trigger, none under the switch's generation: the switch's loop
    // stopped after element 2 and the nested refresh covered all six elements.
    for (auto it = triggerCall + 1; it != calls.end(); ++it, ++afterTrigger) EXPECT_NE(it->second, switchGeneration);
    EXPECT_EQ(afterTrigger, 6);
}

TEST(FluentElement, OverridesRoundTrip) {
    kittest::PaletteGuard guard;
    QWidget parent;
    KitWidget widget(&parent);
    KitWidget child(&widget);

    // With no overrides set, an empty object changes nothing: it returns false and runs no hook.
    EXPECT_FALSE(widget.setThemeOverrides(QJsonObject()));
    EXPECT_EQ(widget.themeChanges, 0);

    const QJsonObject overrides{
        {"light", QJsonObject{{"bgLayerOverlay", "#F3F3F3FF"}, {"accentDefault", "#107C10"}}},
        {"dark", QJsonObject{{"bgLayerOverlay", "#202020FF"}}},
        {"radius", QJsonObject{{"control", 2}}},
        {"font", QJsonObject{{"scale", 2}}},
    };
    // Setting overrides runs the hook once; setting the same object again returns false and runs
    // nothing.
    ASSERT_TRUE(widget.setThemeOverrides(overrides));
    EXPECT_EQ(widget.themeChanges, 1);
    EXPECT_FALSE(widget.setThemeOverrides(overrides));
    EXPECT_EQ(widget.themeChanges, 1);

    // accentSecondary is derived from the overridden accentDefault with alpha 230; radius control
    // 2 sets the middle token, and font scale 2 doubles the body size from 14 to 28.
    EXPECT_EQ(widget.themeColors().bgLayerOverlay, QColor(0xF3, 0xF3, 0xF3));
    EXPECT_EQ(widget.themeColors().accentSecondary, QColor(0x10, 0x7C, 0x10, 230));
    EXPECT_EQ(widget.radiusTokens(), (fluent::RadiusTokens{0, 2, 8}));
    EXPECT_EQ(widget.typography(Typography::FontRole::Body).pixelSize, 28);
    // The parent's Dark override switches the widget to its dark overrides.
    parent.setProperty("fluentThemeOverride", "Dark");
    EXPECT_EQ(widget.themeColors().bgLayerOverlay, QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(widget.themeColorsCopy(), widget.themeColors());
    // Children see only the theme choice, not the overrides.
    EXPECT_EQ(&child.themeColors(), &ThemePalette::instance().colors(Theme::Dark));

    // An invalid object keeps the old overrides and runs no hook.
    EXPECT_FALSE(widget.setThemeOverrides(QJsonObject{{"radius", QJsonObject{{"control", 100}}}}));
    EXPECT_EQ(widget.themeOverrides(), overrides);
    EXPECT_EQ(widget.themeChanges, 1);

    // A palette change is picked up under the overrides.
    fluent::ThemeDefinition d = ThemePalette::instance().definition();
    d.dark.textPrimary = Qt::yellow;
    d.radius.overlay = 10;
    ASSERT_TRUE(ThemePalette::instance().apply(d));
    // textPrimary is not overridden, so the palette's new yellow shows through while the
    // overridden bgLayerOverlay stays; the third radius token follows the palette's new overlay
    // value of 10.
    EXPECT_EQ(widget.themeColors().textPrimary, QColor(Qt::yellow));
    EXPECT_EQ(widget.themeColors().bgLayerOverlay, QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(widget.radiusTokens(), (fluent::RadiusTokens{0, 2, 10}));

    // The empty object removes them: the palette is read again.
    EXPECT_TRUE(widget.setThemeOverrides(QJsonObject()));
    EXPECT_FALSE(widget.hasThemeOverrides());
    // Without overrides themeColors is the shared palette entry again, compared by address, and
    // the body size is back to 14.
    EXPECT_EQ(&widget.themeColors(), &ThemePalette::instance().colors(Theme::Dark));
    EXPECT_EQ(widget.typography(Typography::FontRole::Body).pixelSize, 14);
}

TEST(FluentElement, DerivedTokens) {
    kittest::PaletteGuard guard;
    KitWidget widget;
    // The active solid surface is F3F3F3. The inactive one moves each channel 70% of the way to
    // white: 243 + 12 × 0.7 = 251.4 out of 255, fully opaque, and still grey since red equals
    // blue.
    EXPECT_EQ(widget.solidSurfaceColor(true), QColor(0xF3, 0xF3, 0xF3));
    const QColor inactive = widget.solidSurfaceColor(false);
    EXPECT_EQ(inactive.alpha(), 255);
    EXPECT_NEAR(inactive.redF(), (0xF3 + (0xFF - 0xF3) * 0.7) / 255.0, 1.0 / 255);
    EXPECT_EQ(inactive.red(), inactive.blue());

    EXPECT_DOUBLE_EQ(widget.elevationSpec(2).opacity, 0.15);
    EXPECT_DOUBLE_EQ(widget.smokeSpec().opacity, 0.4);
    // After the widget's own override property is set, elevation level 2 opacity rises from 0.15
    // to 0.4, level 0 has none, and the smoke opacity rises from 0.4 to 0.6.
    widget.setProperty("fluentThemeOverride", 1);
    EXPECT_DOUBLE_EQ(widget.elevationSpec(2).opacity, 0.4);
    EXPECT_DOUBLE_EQ(widget.elevationSpec(0).opacity, 0.0);
    EXPECT_DOUBLE_EQ(widget.smokeSpec().opacity, 0.6);
    // Spacing and motion tokens come straight from the palette here: spacing13 is 32 and
    // normalDuration is 250 ms.
    EXPECT_EQ(widget.spacingTokens().spacing13, 32);
    EXPECT_EQ(widget.motionTokens().normalDuration, 250);
}
