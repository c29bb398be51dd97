/*
 * Checks OverlayCoordinator, which reparents an overlay surface into a host widget and keeps a
 * single OverlayScrim stacked under it, along with the scrim itself. The coordinator tests follow
 * attachToHost, then ensureScrim, raise and releaseScrim. They check that the scrim tracks host
 * geometry with a hostGeometryChanged report, and that host or coordinator destruction leaves
 * nothing behind. The scrim tests cover how it handles presses in each modal and dim setting, and
 * how clamped progress scales its colour's alpha. Counter records the coordinator's three signals
 * so each test can count them.
 */
#include "kit/overlay/overlay_coordinator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <cmath>
#include <limits>

#include "tests/support/test_env.h"

using namespace fluent::overlay;

namespace {

// Child widgets of the host in stacking order, bottom first.
QList<QWidget*> stack(const QWidget* host) {
    return host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// Tallies each coordinator signal; presses keeps the global point carried by every scrimPressed.
struct Counter {
    int hostGeometry = 0;
    int hostDestroyed = 0;
    QList<QPoint> presses;
    void watch(OverlayCoordinator* c) {
        QObject::connect(c, &OverlayCoordinator::hostGeometryChanged, [this] { ++hostGeometry; });
        QObject::connect(c, &OverlayCoordinator::hostDestroyed, [this] { ++hostDestroyed; });
        QObject::connect(c, &OverlayCoordinator::scrimPressed, [this](QPoint p) { presses << p; });
    }
};

// The event starts unaccepted, so the return value tells whether the widget accepted it.
bool sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), button, button, Qt::NoModifier);
    event.setAccepted(false);
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}

}  // namespace

TEST(OverlayCoordinator, AttachEnsureRaiseRelease) {
    QWidget host;
    host.resize(300, 200);
    // With this property set, the scrim takes this rectangle (0, 32, 300 x 168) instead of the
    // host's full 300 x 200.
    host.setProperty("fluentOverlaySurfaceRect", QRect(0, 32, 300, 168));
    auto* surface = new QWidget;  // a top-level window until attached
    OverlayCoordinator coordinator(surface);
    Counter counter;
    counter.watch(&coordinator);
    // Constructing the coordinator marks the surface with this property.
    EXPECT_EQ(surface->property("_ombre_kit_overlay_surface"), QVariant(true));

    // With no host there is nowhere to put a scrim, so the result is null; attaching null leaves
    // the host unset.
    EXPECT_EQ(coordinator.ensureScrim("DialogSmokeScrim"), nullptr);  // no host yet
    coordinator.attachToHost(nullptr);
    EXPECT_EQ(coordinator.host(), nullptr);

    coordinator.attachToHost(&host);
    EXPECT_EQ(coordinator.host(), &host);
    // Attaching reparents the top-level surface into the host, so it stops being a window.
    EXPECT_EQ(surface->parentWidget(), &host);
    EXPECT_FALSE(surface->isWindow());

    OverlayScrim* scrim = coordinator.ensureScrim("DialogSmokeScrim");
    ASSERT_NE(scrim, nullptr);
    EXPECT_EQ(scrim->parentWidget(), &host);
    EXPECT_EQ(scrim->objectName(), "DialogSmokeScrim");
    EXPECT_EQ(scrim->geometry(), QRect(0, 32, 300, 168));
    // A coordinator keeps one scrim: a second call returns the same one and keeps its first name.
    EXPECT_EQ(coordinator.ensureScrim("Other"), scrim);

    auto* sibling = new QWidget(&host);
    host.show();
    surface->show();
    scrim->show();
    // The sibling is raised above both; raise() then puts the scrim and, above it, the surface
    // back on top.
    sibling->raise();
    coordinator.raise();
    EXPECT_EQ(stack(&host).mid(stack(&host).size() - 2), (QList<QWidget*>{scrim, surface}));

    // A hidden surface is not raised; the scrim still is.
    surface->hide();
    sibling->raise();
    coordinator.raise();
    EXPECT_EQ(stack(&host).last(), scrim);
    surface->show();

    QPointer<OverlayScrim> later(scrim);
    // A non-immediate release hides the scrim and drops it at once, but deletion is deferred, so
    // the test pumps DeferredDelete events until the pointer clears.
    coordinator.releaseScrim(false);
    EXPECT_EQ(coordinator.scrim(), nullptr);
    EXPECT_FALSE(later->isVisible());
    EXPECT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return later.isNull();
    }));
    QPointer<OverlayScrim> now(coordinator.ensureScrim("PopupScrim"));
    // An immediate release deletes the scrim right away.
    coordinator.releaseScrim(true);
    EXPECT_TRUE(now.isNull());
    coordinator.releaseScrim(true);  // nothing left: no effect
    EXPECT_EQ(counter.hostDestroyed, 0);
}

TEST(OverlayCoordinator, FollowsHostGeometry) {
    QWidget host;
    host.resize(200, 100);
    auto* surface = new QWidget(&host);
    OverlayCoordinator coordinator(surface);
    Counter counter;
    counter.watch(&coordinator);
    coordinator.attachToHost(&host);
    OverlayScrim* scrim = coordinator.ensureScrim("PopupScrim");
    auto* other = new QWidget(&host);
    host.show();
    scrim->show();
    other->raise();
    counter.hostGeometry = 0;  // showing delivered the pending resize

    // Without a surface-rect property the scrim fills the whole host; one resize gives one report
    // and puts scrim and surface back above the raised sibling.
    host.resize(400, 300);
    EXPECT_EQ(scrim->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(counter.hostGeometry, 1);
    EXPECT_EQ(stack(&host).mid(stack(&host).size() - 2), (QList<QWidget*>{scrim, surface}));

    // A host moved to another coordinator's care no longer reports; the new one does.
    QWidget second;
    second.resize(50, 50);
    // Reattaching moves both surface and scrim to the new host and refits the scrim to 50 x 50;
    // the old host's resizes no longer count.
    coordinator.attachToHost(&second);
    EXPECT_EQ(surface->parentWidget(), &second);
    EXPECT_EQ(scrim->parentWidget(), &second);
    EXPECT_EQ(scrim->geometry(), QRect(0, 0, 50, 50));
    host.resize(100, 100);
    EXPECT_EQ(counter.hostGeometry, 1);
    second.show();
    // Showing the new host may deliver a pending resize, so the count is reset to 1 before the
    // checked resize.
    counter.hostGeometry = 1;
    second.resize(60, 60);
    EXPECT_EQ(counter.hostGeometry, 2);

    // After detaching, the new host's resizes are no longer reported, and both widgets stay where
    // they are.
    coordinator.detachHost();
    EXPECT_EQ(coordinator.host(), nullptr);
    second.resize(70, 70);
    EXPECT_EQ(counter.hostGeometry, 2);
    EXPECT_EQ(surface->parentWidget(), &second);  // detaching moves nothing
}

TEST(OverlayCoordinator, HostDestruction) {
    auto* host = new QWidget;
    host->resize(100, 100);
    QWidget surface;
    OverlayCoordinator coordinator(&surface);
    Counter counter;
    counter.watch(&coordinator);
    coordinator.attachToHost(host);
    QPointer<OverlayScrim> scrim(coordinator.ensureScrim("DrawerViewScrim"));
    ASSERT_FALSE(scrim.isNull());
    surface.setParent(nullptr);  // keep the surface alive beyond its host for this test
    // The scrim is the host's child and dies with it; the coordinator reports hostDestroyed once
    // and clears host and scrim, so the later calls do nothing and emit nothing.
    delete host;
    EXPECT_EQ(counter.hostDestroyed, 1);
    EXPECT_EQ(coordinator.host(), nullptr);
    EXPECT_EQ(coordinator.scrim(), nullptr);
    EXPECT_TRUE(scrim.isNull());  // died with its host
    EXPECT_EQ(coordinator.ensureScrim("DrawerViewScrim"), nullptr);
    coordinator.releaseScrim(true);
    coordinator.raise();
    EXPECT_EQ(counter.hostDestroyed, 1);
}

TEST(OverlayCoordinator, CoordinatorDestructionDeletesItsScrim) {
    QWidget host;
    QWidget* surface = new QWidget(&host);
    QPointer<OverlayScrim> scrim;
    {
        // Leaving this scope destroys the coordinator, which deletes its scrim.
        OverlayCoordinator coordinator(surface);
        coordinator.attachToHost(&host);
        scrim = coordinator.ensureScrim("PopupScrim");
    }
    EXPECT_TRUE(scrim.isNull());
    host.resize(10, 10);  // no filter left behind
}

TEST(OverlayScrim, PressesAndModality) {
    QWidget host;
    host.resize(100, 100);
    QWidget surface;
    OverlayCoordinator coordinator(&surface);
    Counter counter;
    counter.watch(&coordinator);
    coordinator.attachToHost(&host);
    OverlayScrim* scrim = coordinator.ensureScrim("PopupScrim");

    // A left press is accepted and reported at its global position; a right press is accepted but
    // not reported, and releases and moves are accepted too.
    EXPECT_TRUE(sendMouse(scrim, QEvent::MouseButtonPress, Qt::LeftButton));
    ASSERT_EQ(counter.presses.size(), 1);
    EXPECT_EQ(counter.presses.first(), scrim->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(sendMouse(scrim, QEvent::MouseButtonPress, Qt::RightButton));
    EXPECT_EQ(counter.presses.size(), 1);  // only the left button reports
    EXPECT_TRUE(sendMouse(scrim, QEvent::MouseButtonRelease, Qt::LeftButton));
    EXPECT_TRUE(sendMouse(scrim, QEvent::MouseMove, Qt::NoButton));

    // Not dim but modal: paints nothing, still swallows clicks.
    scrim->setModalAndDim(true, false);
    EXPECT_FALSE(scrim->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(scrim->effectiveColor().isValid());
    EXPECT_TRUE(sendMouse(scrim, QEvent::MouseButtonPress, Qt::LeftButton));

    // Not modal: transparent for the mouse, and events it still gets pass on.
    scrim->setModalAndDim(false, true);
    EXPECT_TRUE(scrim->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(sendMouse(scrim, QEvent::MouseButtonPress, Qt::LeftButton));
    EXPECT_FALSE(sendMouse(scrim, QEvent::MouseButtonRelease, Qt::LeftButton));

    // A receiver that releases the scrim at once leaves nothing dangling.
    scrim->setModalAndDim(true, true);
    // The receiver deletes the scrim from inside its own press handling; the QPointer confirms it
    // is gone afterwards.
    QObject::connect(&coordinator, &OverlayCoordinator::scrimPressed, &coordinator,
                     [&] { coordinator.releaseScrim(true); });
    QPointer<OverlayScrim> guard(scrim);
    sendMouse(scrim, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(guard.isNull());
}

TEST(OverlayScrim, ProgressAndColour) {
    // A parentless scrim starts at full progress, modal and dim, takes no focus and has no system
    // background.
    OverlayScrim scrim(nullptr, "DialogSmokeScrim");
    EXPECT_EQ(scrim.objectName(), "DialogSmokeScrim");
    EXPECT_EQ(scrim.progress(), 1.0);
    EXPECT_TRUE(scrim.isModal());
    EXPECT_TRUE(scrim.isDim());
    EXPECT_EQ(scrim.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(scrim.testAttribute(Qt::WA_NoSystemBackground));

    // Progress is clamped to 0 to 1, NaN becomes 0, and a value this near 1 snaps to it: 0.99995
    // is stored as 1.0, while 0.9998 is kept.
    const std::pair<double, double> cases[] = {
        {0.99995, 1.0}, {0.9998, 0.9998}, {2.0, 1.0},
        {-1.0, 0.0},    {0.5, 0.5},       {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (auto [in, stored] : cases) {
        scrim.setProgress(in);
        EXPECT_DOUBLE_EQ(scrim.progress(), stored) << in;
    }
    // Progress is also exposed as a Qt property, so setProperty reports success.
    EXPECT_TRUE(scrim.setProperty("progress", 0.25));
    EXPECT_DOUBLE_EQ(scrim.progress(), 0.25);

    // Theme smoke by default: black at the theme's opacity.
    scrim.setProgress(1.0);
    EXPECT_EQ(scrim.effectiveColor().rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(scrim.effectiveColor().alphaF(), scrim.smokeSpec().opacity, 0.01);

    // A custom colour's alpha is scaled by progress, 128 x 0.5 = 64, both in effectiveColor and in
    // rendered pixels; with a radius of 0 even the corner pixel is filled.
    scrim.setColor(QColor(255, 0, 0, 128));
    scrim.setProgress(0.5);
    EXPECT_NEAR(scrim.effectiveColor().alpha(), 64, 1);
    scrim.resize(20, 20);
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    scrim.render(&image);
    EXPECT_NEAR(qAlpha(image.pixel(10, 10)), 64, 1);
    EXPECT_NEAR(qAlpha(image.pixel(0, 0)), 64, 1);

    // A negative radius is clamped to 0.
    scrim.setCornerRadius(-2);
    EXPECT_EQ(scrim.cornerRadius(), 0);
    // A radius of 8 leaves the corner pixel empty while the centre keeps alpha 64.
    scrim.setCornerRadius(8);
    image.fill(Qt::transparent);
    scrim.render(&image);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // rounded corner
    EXPECT_NEAR(qAlpha(image.pixel(10, 10)), 64, 1);
}
