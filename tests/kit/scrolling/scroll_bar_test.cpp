/*
 * Exercises ScrollBar, an overlay bar that rises in opacity when revealed and fades out after an
 * idle interval. A value change, hover or press starts an idle timer together with a fade
 * animation. While the pointer is over or pressing the bar, the fade-out is held off. BarFixture
 * provides a shown vertical bar with range 0 to 100, a page step of 50 and a 5 ms idle time. Its
 * settlesAt waits until the fade has stopped, the idle timer is idle and the opacity equals the
 * target. The tests also check thumb geometry and the theme colours used for track and thumb.
 */
#include "kit/scrolling/scroll_bar.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>
#include <QTest>
#include <QTimer>

#include "kit/core/fluent_theme_manager.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::scrolling::ScrollBar;
using namespace fluent::testing;

namespace {

// A shown bar with a scrollable range and short idle time.
struct BarFixture {
    QWidget window;
    ScrollBar* bar;
    explicit BarFixture(Qt::Orientation orientation = Qt::Vertical) {
        bar = new ScrollBar(orientation, &window);
        bar->setRange(0, 100);
        bar->setPageStep(50);
        bar->resize(orientation == Qt::Vertical ? QSize(7, 150) : QSize(150, 7));
        // The default idle time is 500 ms, so shortening it keeps each reveal-and-fade cycle fast
        // enough for qWaitFor.
        bar->idleTimer()->setInterval(5);
        window.resize(200, 200);
        window.show();
    }
    bool settlesAt(double opacity) {
        // All three conditions must hold together, so an opacity that only passes through the
        // target mid-fade does not count. qFuzzyCompare cannot compare against zero, hence the 1.0
        // added to both sides.
        return QTest::qWaitFor([&] {
            return bar->fadeAnimation()->state() == QAbstractAnimation::Stopped && !bar->idleTimer()->isActive() &&
                   qFuzzyCompare(1.0 + bar->opacity(), 1.0 + opacity);
        });
    }
};

}  // namespace

TEST(ScrollBar, ThicknessAndOpacityRules) {
    ScrollBar vertical;
    EXPECT_EQ(vertical.orientation(), Qt::Vertical);
    EXPECT_EQ(vertical.sizeHint().width(), 7);
    EXPECT_EQ(vertical.contextMenuPolicy(), Qt::NoContextMenu);
    NotifySpy counter(&vertical, "thickness");
    vertical.setThickness(12);
    vertical.setThickness(12);
    // Setting the same thickness twice notifies only once.
    EXPECT_EQ(counter.count(), 1);
    EXPECT_EQ(vertical.sizeHint().width(), 12);
    EXPECT_EQ(vertical.minimumSizeHint(), vertical.sizeHint());
    ScrollBar horizontal(Qt::Horizontal);
    EXPECT_EQ(horizontal.sizeHint().height(), 7);

    // Opacity is clamped to the range 0 to 1, so 1.5 becomes 1.0 and -1 becomes 0.0.
    vertical.setOpacity(1.5);
    EXPECT_EQ(vertical.opacity(), 1.0);
    vertical.setOpacity(-1);
    EXPECT_EQ(vertical.opacity(), 0.0);
    EXPECT_EQ(vertical.fadeAnimation()->duration(), 150);
    EXPECT_EQ(vertical.idleTimer()->interval(), 500);
}

TEST(ScrollBar, ValueChangeRevealsThenFadesOut) {
    BarFixture f;
    f.bar->setValue(10);
    // A value change reveals the bar by starting the idle timer and fading toward full opacity.
    EXPECT_TRUE(f.bar->idleTimer()->isActive());
    EXPECT_EQ(f.bar->fadeAnimation()->endValue().toDouble(), 1.0);
    EXPECT_TRUE(f.settlesAt(0.0));  // rose, idled, faded out again

    // A hidden bar starts neither the timer nor the fade when its value changes.
    f.bar->hide();
    f.bar->setValue(20);
    EXPECT_FALSE(f.bar->idleTimer()->isActive());
    EXPECT_EQ(f.bar->fadeAnimation()->state(), QAbstractAnimation::Stopped);
}

TEST(ScrollBar, EnterAndPressRevealOnlyWithRangeAndWhenEnabled) {
    const struct {
        const char* label;
        bool enabled;
        int maximum;
        bool reveals;
    } cases[] = {{"scrollable", true, 100, true}, {"empty range", true, 0, false}, {"disabled", false, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool viaPress : {false, true}) {
            BarFixture f;
            f.bar->setMaximum(c.maximum);
            f.bar->setEnabled(c.enabled);
            if (viaPress)
                press(f.bar, {3, 140});
            else
                hover(f.bar, true);
            // Hover and press reveal only a bar that is enabled and has a non-empty range.
            EXPECT_EQ(f.bar->idleTimer()->isActive(), c.reveals);
        }
    }
    // A disabled bar still shows scrolling driven from elsewhere.
    BarFixture f;
    f.bar->setEnabled(false);
    f.bar->setValue(30);
    EXPECT_TRUE(f.bar->idleTimer()->isActive());
}

TEST(ScrollBar, StaysWhileHoveredAndFadesAfterLeave) {
    BarFixture f;
    hover(f.bar, true);
    // The idle time elapses while the bar is hovered, yet it settles at full opacity instead of
    // fading.
    ASSERT_TRUE(f.settlesAt(1.0));  // idle time passed while hovered: still shown
    hover(f.bar, false);
    // Leaving the bar restarts the idle timer, after which the bar fades out.
    EXPECT_TRUE(f.bar->idleTimer()->isActive());
    EXPECT_TRUE(f.settlesAt(0.0));

    // Holding a press also keeps the bar shown, and the release then lets it fade out.
    press(f.bar, {3, 140});
    ASSERT_TRUE(f.settlesAt(1.0));
    release(f.bar, {3, 140});
    EXPECT_TRUE(f.settlesAt(0.0));
}

TEST(ScrollBar, ThumbGeometry) {
    const struct {
        const char* label;
        Qt::Orientation orientation;
        QSize size;
        int maximum, pageStep, value;
        Qt::LayoutDirection direction;
        bool inverted;
        QRectF thumb;
    } cases[] = {
        // Lane 1.5..148.5 (147 px); thumb 50 * 147 / 150 = 49; travel 98.
        {"vertical top", Qt::Vertical, {7, 150}, 100, 50, 0, Qt::LeftToRight, false, {1.5, 1.5, 4, 49}},
        {"vertical end", Qt::Vertical, {7, 150}, 100, 50, 100, Qt::LeftToRight, false, {1.5, 99.5, 4, 49}},
        {"empty range fills lane", Qt::Vertical, {7, 150}, 0, 50, 0, Qt::LeftToRight, false, {1.5, 1.5, 4, 147}},
        {"page 0 counts as 1, minimum 16",
         Qt::Vertical,
         {7, 150},
         100,
         0,
         0,
         Qt::LeftToRight,
         false,
         {1.5, 1.5, 4, 16}},
        {"short lane", Qt::Vertical, {7, 12}, 100, 1, 50, Qt::LeftToRight, false, {1.5, 1.5, 4, 9}},
        {"rtl minimum at right", Qt::Horizontal, {150, 7}, 100, 50, 0, Qt::RightToLeft, false, {99.5, 1.5, 49, 4}},
        {"rtl inverted back left", Qt::Horizontal, {150, 7}, 100, 50, 0, Qt::RightToLeft, true, {1.5, 1.5, 49, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScrollBar bar(c.orientation);
        bar.resize(c.size);
        bar.setRange(0, c.maximum);
        bar.setPageStep(c.pageStep);
        bar.setValue(c.value);
        bar.setLayoutDirection(c.direction);
        bar.setInvertedAppearance(c.inverted);
        const QRectF thumb = bar.thumbRect();
        EXPECT_NEAR(thumb.x(), c.thumb.x(), 1e-9);
        EXPECT_NEAR(thumb.y(), c.thumb.y(), 1e-9);
        EXPECT_NEAR(thumb.width(), c.thumb.width(), 1e-9);
        EXPECT_NEAR(thumb.height(), c.thumb.height(), 1e-9);
    }
}

TEST(ScrollBar, PaintsTrackOnlyWhileActiveAndThumbInRestOrActiveColour) {
    for (fluent::Theme theme : {fluent::Theme::Light, fluent::Theme::Dark}) {
        fluent::FluentThemeManager::instance().setTheme(theme);
        const bool dark = theme == fluent::Theme::Dark;
        ScrollBar bar;
        bar.resize(7, 150);
        bar.setRange(0, 100);
        bar.setPageStep(50);
        bar.setOpacity(1.0);
        const fluent::ThemeColors& c = bar.themeColors();
        QColor track = c.subtleSecondary;
        // The expected colours follow the theme rules. Track alpha is capped at 0.18 in dark and
        // 0.20 in light. The resting thumb alpha is raised to at least 0.42 or 0.38, and the
        // active thumb to at least 0.70 or 0.62.
        track.setAlphaF(std::min(track.alphaF(), dark ? 0.18f : 0.20f));
        QColor rest = c.textTertiary;
        rest.setAlphaF(std::max(rest.alphaF(), dark ? 0.42f : 0.38f));
        QColor active = c.textSecondary;
        active.setAlphaF(std::max(active.alphaF(), dark ? 0.70f : 0.62f));

        QImage image = render(&bar);
        // At value 0 the 49-pixel thumb covers y=20 but not y=120. An empty composite is what an
        // unpainted pixel should match.
        EXPECT_TRUE(near(image.pixel(3, 20), composite({rest})));
        EXPECT_TRUE(near(image.pixel(3, 120), composite({})));  // no track at rest
        hover(&bar, true);
        image = render(&bar);
        // Hovering switches the thumb to its active colour and draws the track beneath it.
        EXPECT_TRUE(near(image.pixel(3, 20), composite({track, active})));
        EXPECT_TRUE(near(image.pixel(3, 120), composite({track})));
        bar.setOpacity(0.0);
        // At zero opacity nothing at all is painted.
        EXPECT_TRUE(near(render(&bar).pixel(3, 20), composite({})));
    }
    // The theme manager is a shared singleton, so the light theme is restored for later tests.
    fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Light);
}
