#include "kit/dialogs_flyouts/flyout.h"

#include <gtest/gtest.h>

#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/dialogs_flyouts/overlay_test_support.h"

using fluent::dialogs_flyouts::Flyout;
using fluent::dialogs_flyouts::detail::FlyoutGeometry;
using fluent::dialogs_flyouts::detail::flyoutSurfacePosition;
using fluent::testing::HostWindow;

namespace {

TEST(FlyoutPlacement, EachSideFlipAndClamp) {
    const QRect window(0, 0, 600, 400);
    const QRect anchor(250, 180, 100, 30);  // centre (299, 194), bottom 209, right 349
    const QSize content(120, 60);
    struct Case {
        const char* name;
        QRect anchor;
        QSize content;
        int placement;
        QPoint expected;
    };
    const Case cases[] = {
        {"top", anchor, content, Flyout::Top, {239, 112}},
        {"bottom", anchor, content, Flyout::Bottom, {239, 217}},
        {"left", anchor, content, Flyout::Left, {122, 164}},
        {"right", anchor, content, Flyout::Right, {357, 164}},
        {"full centres in the window", anchor, content, Flyout::Full, {240, 170}},
        // Auto: exactly ch + 8 below (bottom 331: 399 - 331 = 68) -> Bottom, then kept 4 px inside.
        {"auto, exact room below", QRect(250, 302, 100, 30), content, Flyout::Auto, {239, 336}},
        // Less below than above and less than ch + 8 below -> Top.
        {"auto flips up", QRect(250, 303, 100, 30), content, Flyout::Auto, {239, 235}},
        // Equal room above and below, both short -> Bottom (then clamped).
        {"auto, equal short room", QRect(250, 170, 100, 60), QSize(120, 200), Flyout::Auto, {239, 196}},
        // A 300 px surface under a 100 px anchor at the right edge ends 4 px inside.
        {"clamped at the right edge", QRect(500, 100, 100, 30), QSize(300, 60), Flyout::Bottom, {296, 137}},
        {"clamped at the top edge", QRect(250, 10, 100, 30), content, Flyout::Top, {239, 4}},
        {"too large: pinned to the left and top", anchor, QSize(700, 500), Flyout::Bottom, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flyoutSurfacePosition(FlyoutGeometry{c.anchor, c.content, window, 8}, c.placement), c.expected);
    }
    // Without clamping the surface may leave the window.
    EXPECT_EQ(
        flyoutSurfacePosition(FlyoutGeometry{QRect(500, 100, 100, 30), QSize(300, 60), QRect(), 8}, Flyout::Bottom),
        QPoint(399, 137));
    // A larger offset moves the surface further away.
    EXPECT_EQ(flyoutSurfacePosition(FlyoutGeometry{anchor, content, window, 20}, Flyout::Right), QPoint(369, 164));
}

TEST(Flyout, OpensBesideItsAnchorInTheWindow) {
    HostWindow host;
    auto* anchor = new QWidget(&host.window);
    anchor->setGeometry(250, 180, 100, 30);
    anchor->show();
    auto* flyout = new Flyout(&host.window);
    flyout->setAnimationEnabled(false);
    flyout->resize(120 + 32, 60 + 32);
    flyout->showAt(anchor);
    ASSERT_TRUE(flyout->isOpen());
    EXPECT_EQ(flyout->geometry().topLeft(), QPoint(239 - 16, 217 - 16));

    // A placement change waits for the next reposition; moving the anchor is one.
    flyout->setPlacement(Flyout::Right);
    EXPECT_EQ(flyout->geometry().topLeft(), QPoint(239 - 16, 217 - 16));
    anchor->move(250, 200);
    ASSERT_TRUE(fluent::testing::waitFor([&] { return flyout->pos() == QPoint(357 - 16, 184 - 16); }));

    // Hiding the anchor closes the flyout on the next turn; destroying it closes with TargetDestroyed.
    anchor->hide();
    ASSERT_TRUE(fluent::testing::waitFor([&] { return !flyout->isOpen(); }));
    anchor->show();
    flyout->open();
    Flyout::CloseReason reason = Flyout::Programmatic;
    QObject::connect(flyout, &Flyout::closing, [&](Flyout::CloseReason r) { reason = r; });
    delete anchor;
    EXPECT_FALSE(flyout->isOpen());
    EXPECT_EQ(reason, Flyout::TargetDestroyed);
    EXPECT_EQ(flyout->anchor(), nullptr);
}

TEST(Flyout, NewAnchorIsAnnouncedOnce) {
    HostWindow host;
    auto* anchor = new QWidget(&host.window);
    anchor->setGeometry(10, 10, 50, 20);
    auto* flyout = new Flyout(&host.window);
    flyout->setAnimationEnabled(false);
    fluent::testing::EventRecorder recorder;
    flyout->showAt(anchor);
    flyout->close();
    flyout->showAt(anchor);
    EXPECT_EQ(recorder.ofType(QAccessible::ObjectReorder).size(), 1);
}

}  // namespace
