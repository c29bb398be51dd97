/*
 * Tests the tool tip: where the placement helper puts the bubble beside a target, and how a shown
 * tip flips to the other side or clamps at the edges of an 800x600 offscreen screen. Further tests
 * cover margins that include room for the shadow, fading through an opacity effect, reuse of one
 * attached tip per target, and hover, press and leave handling. They also check following the
 * target's moves and theme override, and the accessibility role, states, relation and name events.
 * Tests that measure geometry switch motion off with MotionScope, so show and hide take effect at
 * once.
 */
#include "kit/textfields/tool_tip.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/core/fluent_element.h"
#include "kit/core/motion_policy.h"
#include "kit/core/theme_palette.h"
#include "kit/textfields/label.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/support/test_env.h"

using fluent::status_info::ToolTip;
using fluent::testing::EventRecorder;
namespace compat = fluent::accessibility::compat;

namespace {

// The tip's window is larger than its bubble by this margin on every side; bubbleOf takes it off
// again.
constexpr int kShadow = ToolTip::kShadowMargin;

// The offscreen platform takes its screens from a file; this runs before main creates the application.
const bool kScreenConfigured = [] {
    // If another platform is already chosen, the environment is left alone and the flag is false,
    // which fails the screen test's assertion instead of running it on an unknown screen.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") return false;
    // The config file macro supplies the screen layout that the flip test expects to be 800x600.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + FLUENT_TEST_SCREEN_CONFIG);
    return true;
}();

// Sends a tool tip help event at local (2, 2) straight to the target; the return value is true
// only if some handler accepted it, which the attached tip is expected to do.
bool hover(QWidget* target) {
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
    return QCoreApplication::sendEvent(target, &event);
}

// The bubble's rectangle on screen: the window less the shadow margin.
QRect bubbleOf(const ToolTip* tip) {
    // pos() is the top-left of the whole window, so the bubble starts kShadow further in, and its
    // size loses kShadow on both sides of each axis.
    return QRect(tip->pos() + QPoint(kShadow, kShadow), tip->size() - QSize(2 * kShadow, 2 * kShadow));
}

// Sets the motion mode for one scope and always restores Full afterwards, whatever the mode was
// before.
struct MotionScope {
    explicit MotionScope(fluent::MotionPolicy::Mode mode) { fluent::MotionPolicy::instance()->setMode(mode); }
    ~MotionScope() { fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Full); }
};

// The target's centre is (549, 414) and every expected point leaves a 5 pixel gap. For Above, x is
// 549 - 80/2 = 509 and the bubble bottom 368 + 27 = 395 sits 5 above the top 400. For Right, x is
// the right edge 599 + 5 = 604 and y is 414 - 28/2 = 400.
TEST(ToolTipPlacement, PointBesideTheTarget) {
    const QRect target(500, 400, 100, 30);  // centre (549, 414)
    const QSize bubble(80, 28);
    using fluent::status_info::detail::toolTipPlacementPoint;
    EXPECT_EQ(toolTipPlacementPoint(target, bubble, ToolTip::Above), QPoint(509, 368));
    EXPECT_EQ(toolTipPlacementPoint(target, bubble, ToolTip::Below), QPoint(509, 434));
    EXPECT_EQ(toolTipPlacementPoint(target, bubble, ToolTip::Right), QPoint(604, 400));
    EXPECT_EQ(toolTipPlacementPoint(target, bubble, ToolTip::Left), QPoint(416, 400));
}

// Motion is off so that the tip is visible at its final place as soon as hover returns.
TEST(ToolTipPlacement, FlipsAndClampsOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(kScreenConfigured);
    ASSERT_EQ(screen, QRect(0, 0, 800, 600));
    MotionScope motionOff(fluent::MotionPolicy::Mode::Disabled);

    enum Side { AboveIt, BelowIt, LeftOfIt, RightOfIt };
    struct Case {
        const char* name;
        QRect target;
        ToolTip::Placement placement;
        Side side;
    };
    // The first four targets sit in the middle, where every side fits. The last four touch a
    // screen edge, so the requested side cannot hold the bubble and the tip must use the opposite
    // one.
    const Case cases[] = {
        {"above", QRect(350, 280, 100, 30), ToolTip::Above, AboveIt},
        {"below", QRect(350, 280, 100, 30), ToolTip::Below, BelowIt},
        {"left", QRect(350, 280, 100, 30), ToolTip::Left, LeftOfIt},
        {"right", QRect(350, 280, 100, 30), ToolTip::Right, RightOfIt},
        {"above at the top flips below", QRect(350, 0, 100, 30), ToolTip::Above, BelowIt},
        {"below at the bottom flips above", QRect(350, 570, 100, 30), ToolTip::Below, AboveIt},
        {"left at the left edge flips right", QRect(0, 280, 40, 30), ToolTip::Left, RightOfIt},
        {"right at the right edge flips left", QRect(760, 280, 40, 30), ToolTip::Right, LeftOfIt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget target;
        target.setGeometry(c.target);
        target.show();
        // Each iteration creates a new target, so attach builds a new tip rather than reusing one
        // from the previous case.
        ToolTip* tip = ToolTip::attach(&target, QStringLiteral("Minimise window"), c.placement);
        ASSERT_TRUE(hover(&target));
        ASSERT_TRUE(tip->isVisible());
        const QRect b = bubbleOf(tip);
        const QRect t = c.target;
        // The bubble must lie fully inside the available geometry, even after a flip.
        EXPECT_TRUE(screen.contains(b));
        switch (c.side) {
            case AboveIt:
                // Same 5 pixel gap between the facing edges as the placement helper uses.
                EXPECT_EQ(b.bottom(), t.top() - 5);
                // One pixel of slack allows for the rounding in QRect::center when the two widths
                // differ in parity.
                EXPECT_LE(qAbs(b.center().x() - t.center().x()), 1);
                break;
            case BelowIt:
                EXPECT_EQ(b.top(), t.bottom() + 5);
                EXPECT_LE(qAbs(b.center().x() - t.center().x()), 1);
                break;
            case LeftOfIt:
                EXPECT_EQ(b.right(), t.left() - 5);
                EXPECT_LE(qAbs(b.center().y() - t.center().y()), 1);
                break;
            case RightOfIt:
                EXPECT_EQ(b.left(), t.right() + 5);
                EXPECT_LE(qAbs(b.center().y() - t.center().y()), 1);
                break;
        }
    }

    // Neither side fits: the Above point is clamped into the screen.
    QWidget tall;
    // The target covers the whole screen height, so neither Above nor Below has room. The bubble
    // is wider than 20 pixels, so its centred x is also off screen and is clamped to 0.
    tall.setGeometry(0, 0, 20, 600);
    tall.show();
    ToolTip* tip = ToolTip::attach(&tall, QStringLiteral("A long tool tip text"), ToolTip::Above);
    ASSERT_TRUE(hover(&tall));
    EXPECT_EQ(bubbleOf(tip).topLeft(), QPoint(0, 0));
}

// Setting (8, 5, 8, 7) emits nothing, so that is the default. The layout adds 12 on every side,
// for example 8 + 12 = 20 and 7 + 12 = 19.
TEST(ToolTip, MarginsAddTheShadowRoom) {
    ToolTip tip;
    QSignalSpy changes(&tip, &ToolTip::marginsChanged);
    EXPECT_EQ(tip.layout()->contentsMargins(), QMargins(20, 17, 20, 19));
    tip.setMargins(QMargins(8, 5, 8, 7));
    EXPECT_EQ(changes.count(), 0);
    tip.setMargins(QMargins(12, 9, 12, 11));
    EXPECT_EQ(changes.count(), 1);
    // The new margins take the same 12 of shadow room: 12 + 12 = 24, 11 + 12 = 23.
    EXPECT_EQ(tip.layout()->contentsMargins(), QMargins(24, 21, 24, 23));
    EXPECT_EQ(tip.margins(), QMargins(12, 9, 12, 11));
}

TEST(ToolTip, FadesAndTurningAnimationOffMidFadeHidesAtOnce) {
    ToolTip tip;
    tip.setText(QStringLiteral("Close"));
    // The tip installs an opacity effect and fades by changing its opacity, which starts at 0.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(tip.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->opacity(), 0.0);

    tip.show();  // visible at once, fading in
    EXPECT_TRUE(tip.isVisible());
    EXPECT_LT(effect->opacity(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return effect->opacity() == 1.0; }));
    tip.hide();  // fading out
    // During the fade-out the widget is still visible, and opacity has not yet reached 0.
    EXPECT_TRUE(tip.isVisible());
    EXPECT_GT(effect->opacity(), 0.0);

    QSignalSpy changes(&tip, &ToolTip::animationEnabledChanged);
    // Turning animation off in the middle of a fade ends it at once: the tip is hidden, opacity is
    // 0, and the change signal fires once.
    tip.setAnimationEnabled(false);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(effect->opacity(), 0.0);
    EXPECT_EQ(changes.count(), 1);

    tip.show();  // without animation: fully opaque at once
    EXPECT_EQ(effect->opacity(), 1.0);
    tip.hide();
    EXPECT_FALSE(tip.isVisible());
}

TEST(ToolTip, FadeOutEndsHidden) {
    ToolTip tip;
    tip.setText(QStringLiteral("Close"));
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(tip.graphicsEffect());
    tip.show();
    // Waiting until opacity passes 0.2 makes the fade-out start from a partly faded-in state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return effect->opacity() > 0.2; }));
    tip.hide();
    ASSERT_TRUE(tip.isVisible());
    // The hide completes only when the fade-out finishes, and it leaves opacity at 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip.isVisible(); }));
    EXPECT_EQ(effect->opacity(), 0.0);
}

TEST(ToolTip, AttachReusesTheTargetsToolTip) {
    QWidget target;
    QObject notAWidget;
    EventRecorder recorder;
    // A null target and an object that is not a widget both give nullptr.
    EXPECT_EQ(ToolTip::attach(nullptr, QStringLiteral("x")), nullptr);
    EXPECT_EQ(ToolTip::attach(&notAWidget, QStringLiteral("x")), nullptr);

    // The first attach creates a named child of the target and copies the text into the target's
    // native tool tip. It posts one NameChanged and one ObjectReorder accessibility event.
    ToolTip* first = ToolTip::attach(&target, QStringLiteral("Maximise"), ToolTip::Above);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("FluentAttachedToolTip"));
    EXPECT_EQ(first->parentWidget(), &target);
    EXPECT_EQ(first->target(), &target);
    EXPECT_EQ(target.toolTip(), QStringLiteral("Maximise"));
    EXPECT_EQ(recorder.ofType(QAccessible::NameChanged).size(), 1);
    EXPECT_EQ(recorder.ofType(QAccessible::ObjectReorder).size(), 1);

    // A second attach on the same target returns the same tip and updates its text and placement.
    // It posts a new NameChanged but no ObjectReorder, because the tip is not re-parented.
    ToolTip* second = ToolTip::attach(&target, QStringLiteral("Restore"), ToolTip::Below);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->text(), QStringLiteral("Restore"));
    EXPECT_EQ(target.toolTip(), QStringLiteral("Restore"));
    EXPECT_EQ(second->placement(), ToolTip::Below);
    EXPECT_EQ(recorder.ofType(QAccessible::NameChanged).size(), 2);
    EXPECT_EQ(recorder.ofType(QAccessible::ObjectReorder).size(), 1);  // same target

    recorder.clear();
    // Repeating identical text and placement posts no event at all and adds no second tip.
    ToolTip::attach(&target, QStringLiteral("Restore"), ToolTip::Below);
    EXPECT_TRUE(recorder.events().isEmpty());
    EXPECT_EQ(target.findChildren<ToolTip*>().size(), 1);
}

TEST(ToolTip, HoverShowsPressAndLeaveHideAndNothingForDisabledOrEmpty) {
    MotionScope motionOff(fluent::MotionPolicy::Mode::Disabled);
    QWidget target;
    target.setGeometry(300, 300, 60, 30);
    target.show();
    ToolTip* tip = ToolTip::attach(&target, QStringLiteral("Close"));

    EXPECT_TRUE(hover(&target));
    EXPECT_TRUE(tip->isVisible());
    // A left-button press on the target hides a shown tip.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &press);
    EXPECT_FALSE(tip->isVisible());

    EXPECT_TRUE(hover(&target));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&target, &leave);
    EXPECT_FALSE(tip->isVisible());

    target.setEnabled(false);
    EXPECT_TRUE(hover(&target));  // consumed: no native tool tip either
    EXPECT_FALSE(tip->isVisible());
    target.setEnabled(true);
    // With empty text, hover is still accepted and nothing appears.
    tip->setText(QString());
    EXPECT_TRUE(hover(&target));
    EXPECT_FALSE(tip->isVisible());
}

TEST(ToolTip, FollowsTheTargetWhileShownAndHidesWithIt) {
    MotionScope motionOff(fluent::MotionPolicy::Mode::Disabled);
    QWidget host;
    host.setGeometry(100, 100, 500, 300);
    auto* target = new QWidget(&host);
    target->setGeometry(100, 100, 80, 30);
    host.show();
    // The target is a child of the host, so its screen position depends on both geometries.
    ToolTip* tip = ToolTip::attach(target, QStringLiteral("Pin"), ToolTip::Below);
    ASSERT_TRUE(hover(target));
    const QPoint before = bubbleOf(tip).topLeft();

    target->move(160, 140);  // the application-wide filter sees the move
    // A move of (60, 40) in the parent shifts the bubble by exactly the same offset.
    EXPECT_EQ(bubbleOf(tip).topLeft(), before + QPoint(60, 40));

    target->hide();
    // Hiding the target hides its tip as well.
    EXPECT_FALSE(tip->isVisible());
}

TEST(ToolTip, FollowsTheTargetsThemeOverride) {
    MotionScope motionOff(fluent::MotionPolicy::Mode::Disabled);
    QWidget host;
    host.setProperty("fluentThemeOverride", QStringLiteral("Dark"));
    host.setGeometry(200, 200, 200, 100);
    auto* target = new QWidget(&host);
    target->setGeometry(10, 10, 50, 20);
    host.show();
    ToolTip* tip = ToolTip::attach(target, QStringLiteral("Settings"));
    // The tip's own override is cleared, so the value checked after hover can only have been taken
    // from the target's ancestor.
    tip->setProperty("fluentThemeOverride", QVariant());
    ASSERT_TRUE(hover(target));
    EXPECT_EQ(tip->property("fluentThemeOverride").toString(), QStringLiteral("Dark"));
    const QColor darkText = fluent::ThemePalette::instance().colors(fluent::Theme::Dark).textPrimary;
    // The label's style sheet must hold the dark theme's primary text colour in rgba form, with
    // alpha as an integer from 0 to 255.
    EXPECT_TRUE(tip->label()->styleSheet().contains(QStringLiteral("rgba(%1, %2, %3, %4)")
                                                        .arg(darkText.red())
                                                        .arg(darkText.green())
                                                        .arg(darkText.blue())
                                                        .arg(darkText.alpha())));
}

TEST(ToolTipAccessible, DescribesItsTargetWhileShown) {
    MotionScope motionOff(fluent::MotionPolicy::Mode::Disabled);
    QWidget target;
    target.setGeometry(300, 300, 60, 30);
    target.show();
    ToolTip* tip = ToolTip::attach(&target, QStringLiteral("Close window"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tip);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ToolTip);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Close window"));
    // The tip offers no accessible actions: either it has no action interface or that interface
    // names none.
    EXPECT_TRUE(iface->actionInterface() == nullptr || iface->actionInterface()->actionNames().isEmpty());

    // The recorder is created after attach, so only the state events from hover and hide are
    // counted.
    EventRecorder recorder;
    ASSERT_TRUE(hover(&target));
    QAccessible::State st = iface->state();
    EXPECT_TRUE(st.active);
    EXPECT_FALSE(st.invisible || st.focusable);
    tip->hide();
    st = iface->state();
    EXPECT_TRUE(st.invisible && st.offscreen);
    EXPECT_FALSE(st.active);
    const auto changes = recorder.ofType(QAccessible::StateChanged);
    ASSERT_EQ(changes.size(), 2);  // shown, hidden
    // The first change, on showing, toggles both the active and invisible flags together.
    EXPECT_TRUE(changes[0].changes->active && changes[0].changes->invisible);

    // The tip is linked to its target through the description relation, not as its label.
    const auto described = iface->relations(QAccessible::Relation(compat::DescriptionFor));
    ASSERT_EQ(described.size(), 1);
    EXPECT_EQ(described.first().first, QAccessible::queryAccessibleInterface(&target));
    EXPECT_TRUE(iface->relations(QAccessible::Label).isEmpty());

    // Once an explicit accessible name is set, a text change posts no NameChanged, and the
    // reported name stays the explicit one.
    tip->setAccessibleName(QStringLiteral("Own name"));
    recorder.clear();
    tip->setText(QStringLiteral("Something else"));
    EXPECT_TRUE(recorder.ofType(QAccessible::NameChanged).isEmpty());
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Own name"));
}

}  // namespace
