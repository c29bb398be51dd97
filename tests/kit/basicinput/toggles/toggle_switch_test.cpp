/*
 * Checks ToggleSwitch across several areas: pointer and key input that flips isOn, the animated
 * knob that trails the state, and keyboard-focus marking by focus reason. It also covers clamping
 * of visual scale and knob position with the size hints that follow, and pixel colours of track
 * and knob by state, enabled flag and layout direction. The remaining tests cover the accessible
 * description, the font-role rules and the accessibility toggle action. Each test builds its own
 * switch, mostly through makeSwitch, so no state carries between cases.
 */
#include "kit/basicinput/toggle_switch.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

#include "kit/core/fluent_element.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::basicinput::ToggleSwitch;
using fluent::testing::EventRecorder;
using namespace fluent::testing;

namespace {

// The fixed 120 by 32 size is what the press points and pixel coordinates below rely on; for
// example, the track in the paint test is QRectF(0, 6, 40, 20), centred in the 32 px height.
std::unique_ptr<ToggleSwitch> makeSwitch() {
    auto toggle = std::make_unique<ToggleSwitch>();
    toggle->resize(120, 32);
    return toggle;
}

// Reads the colour of one pixel of the rendered widget at p, rounded to whole pixels.
QRgb pixelAt(QWidget* w, QPointF p) {
    return render(w).pixel(p.toPoint());
}

}  // namespace

// A toggle needs press and release both inside the widget; releasing at x 200, beyond the 120 px
// width, cancels it without a signal.
TEST(ToggleSwitch, PressInsideReleaseInsideTogglesOnce) {
    auto toggle = makeSwitch();
    QSignalSpy toggled(toggle.get(), &ToggleSwitch::toggled);
    press(toggle.get(), QPoint(10, 16));
    release(toggle.get(), QPoint(200, 16));  // outside
    EXPECT_EQ(toggled.count(), 0);
    press(toggle.get(), QPoint(10, 16));
    release(toggle.get(), QPoint(20, 16));
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_TRUE(toggle->isOn());

    // The knob slides behind the state.
    QPropertyAnimation* knob = toggle->knobAnimationForTesting();
    EXPECT_EQ(knob->duration(), 150);
    EXPECT_TRUE(QTest::qWaitFor([&] { return knob->state() == QAbstractAnimation::Stopped; }));
    EXPECT_DOUBLE_EQ(toggle->knobPosition(), 1.0);

    // While disabled, mouse input and toggle() both leave the state alone, so the count stays at
    // 1.
    toggle->setEnabled(false);
    press(toggle.get(), QPoint(10, 16));
    release(toggle.get(), QPoint(10, 16));
    toggle->toggle();
    EXPECT_EQ(toggled.count(), 1);
    toggle->setIsOn(false);  // code still may
    // setIsOn bypasses the enabled check and emits toggled, bringing the count to 2.
    EXPECT_EQ(toggled.count(), 2);
}

// Space and Return toggle while Enter and A do not, yet every key press marks keyboard focus, so
// hasKeyboardFocus is true in all four cases.
TEST(ToggleSwitch, KeysToggleAndMarkKeyboardFocus) {
    struct Case {
        int key;
        bool toggles;
    };
    for (const Case& c :
         {Case{Qt::Key_Space, true}, Case{Qt::Key_Return, true}, Case{Qt::Key_Enter, false}, Case{Qt::Key_A, false}}) {
        SCOPED_TRACE(c.key);
        auto toggle = makeSwitch();
        tapKey(toggle.get(), c.key);
        EXPECT_EQ(toggle->isOn(), c.toggles);
        EXPECT_TRUE(toggle->hasKeyboardFocus());
    }
    auto toggle = makeSwitch();
    tapKey(toggle.get(), Qt::Key_A);
    // A mouse press clears the keyboard-focus mark left by the key tap before it.
    press(toggle.get(), QPoint(5, 5));
    EXPECT_FALSE(toggle->hasKeyboardFocus());
    // Only a Tab focus reason sets the mark; a mouse or other reason clears it again.
    focusIn(toggle.get(), Qt::TabFocusReason);
    EXPECT_TRUE(toggle->hasKeyboardFocus());
    focusIn(toggle.get(), Qt::MouseFocusReason);
    EXPECT_FALSE(toggle->hasKeyboardFocus());
    focusIn(toggle.get(), Qt::OtherFocusReason);
    EXPECT_FALSE(toggle->hasKeyboardFocus());
}

TEST(ToggleSwitch, ScaleClampsAndSizes) {
    ToggleSwitch toggle;
    QSignalSpy spy(&toggle, &ToggleSwitch::visualScaleChanged);
    // NaN and infinity are ignored without emitting visualScaleChanged.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) toggle.setVisualScale(bad);
    EXPECT_EQ(spy.count(), 0);
    toggle.setVisualScale(0.1);
    // Finite scales clamp to [0.5, 10], so 0.1 becomes 0.5.
    EXPECT_DOUBLE_EQ(toggle.visualScale(), 0.5);
    EXPECT_EQ(toggle.minimumSizeHint(), QSize(20, 24));  // never below 24 high
    toggle.setVisualScale(20);
    EXPECT_DOUBLE_EQ(toggle.visualScale(), 10.0);
    // At 10 the hint is 400 by 200, so at 0.5 it would be 20 by 10, and the height is lifted to
    // 24.
    EXPECT_EQ(toggle.minimumSizeHint(), QSize(400, 200));
    toggle.setVisualScale(1);
    // At scale 1 the bare switch is 50 wide, and content adds its horizontal advance in the
    // current font.
    const int bare = toggle.sizeHint().width();
    EXPECT_EQ(bare, 50);
    toggle.setOnContent("Enabled for everyone");
    EXPECT_EQ(toggle.sizeHint().width(), 50 + QFontMetrics(toggle.font()).horizontalAdvance("Enabled for everyone"));

    // NaN knob positions fall to 0 and 3 clamps to 1; moving the knob never changes isOn.
    toggle.setKnobPosition(std::nan(""));
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 0.0);
    toggle.setKnobPosition(3);
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 1.0);
    EXPECT_FALSE(toggle.isOn());
}

TEST(ToggleSwitch, PaintsTrackAndKnobByStateAndDirection) {
    auto toggle = makeSwitch();
    toggle->setKnobPosition(0);
    const fluent::ThemeColors& c = toggle->themeColors();
    const QRectF track = toggle->trackRect();
    EXPECT_EQ(track, QRectF(0, 6, 40, 20));
    // Off at rest: the knob (textSecondary) at the leading end, the track fill at the trailing end.
    EXPECT_TRUE(near(pixelAt(toggle.get(), QPointF(10, 16)), composite({c.textSecondary})));
    EXPECT_TRUE(near(pixelAt(toggle.get(), QPointF(30, 16)), composite({c.controlAltSecondary}), 4));

    // The knob is placed at 1 directly, so the pixels below do not depend on animation timing.
    toggle->setIsOn(true);
    toggle->setKnobPosition(1);
    EXPECT_TRUE(near(pixelAt(toggle.get(), QPointF(30, 16)), composite({c.textOnAccent})));
    EXPECT_TRUE(near(pixelAt(toggle.get(), QPointF(8, 16)), composite({c.accentDefault})));

    // Right to left: the track sits at the right edge and "on" is its left end.
    toggle->setLayoutDirection(Qt::RightToLeft);
    // The 40 px track in a 120 px widget starts at 80 when mirrored, and pixel 90 is then its on
    // end, under the knob.
    EXPECT_EQ(toggle->trackRect().left(), 80);
    EXPECT_TRUE(near(pixelAt(toggle.get(), QPointF(90, 16)), composite({c.textOnAccent})));

    toggle->setEnabled(false);
    // Disabled colours replace the accent ones: the pixel is compared with textDisabled composited
    // over accentDisabled.
    EXPECT_TRUE(near(pixelAt(toggle.get(), QPointF(90, 16)), composite({c.accentDisabled, c.textDisabled})));
}

// Until the app calls setAccessibleDescription, the description tracks the off or on content for
// the current state; after that, neither state nor content changes touch it.
TEST(ToggleSwitch, DescriptionFollowsContentUnlessTheAppSetOne) {
    ToggleSwitch toggle;
    toggle.setOffContent("Off");
    toggle.setOnContent("On");
    EXPECT_EQ(toggle.accessibleDescription(), "Off");
    toggle.setIsOn(true);
    EXPECT_EQ(toggle.accessibleDescription(), "On");
    toggle.setAccessibleDescription("Wi-Fi");
    toggle.setIsOn(false);
    toggle.setOnContent("Yes");
    EXPECT_EQ(toggle.accessibleDescription(), "Wi-Fi");
}

// An explicit setFont survives onThemeChanged. Setting the same role again hands the font back to
// the role, restoring the caption font without a second fontRoleChanged.
TEST(ToggleSwitch, FontRoleUntilAnExplicitFont) {
    ToggleSwitch toggle;
    QSignalSpy spy(&toggle, &ToggleSwitch::fontRoleChanged);
    toggle.setFontRole(Typography::FontRole::Caption);
    EXPECT_EQ(spy.count(), 1);
    const QFont caption = toggle.font();
    QFont explicitFont = caption;
    explicitFont.setPixelSize(31);
    toggle.setFont(explicitFont);
    toggle.onThemeChanged();
    EXPECT_EQ(toggle.font().pixelSize(), 31);
    toggle.setFontRole(Typography::FontRole::Caption);  // hands the font back, no signal
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(toggle.font(), caption);
}

// The switch presents itself to accessibility as a checkable CheckBox with a toggle action bound
// to Space.
TEST(ToggleSwitch, AccessibleCheckBoxWithToggleAction) {
    auto toggle = makeSwitch();
    toggle->show();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(toggle.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::CheckBox);
    EXPECT_TRUE(a->state().checkable);
    EXPECT_FALSE(a->state().checked);
    QAccessibleActionInterface* actions = a->actionInterface();
    const QString toggleAction = QAccessibleActionInterface::toggleAction();
    ASSERT_TRUE(actions->actionNames().contains(toggleAction));
    EXPECT_EQ(actions->keyBindingsForAction(toggleAction), QStringList{"Space"});

    // The recorder captures accessibility events from here on; one doAction must raise exactly one
    // StateChanged with checked set.
    EventRecorder recorder;
    actions->doAction(toggleAction);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(a->state().checked);
    const QList<RecordedEvent> changes = recorder.ofType(QAccessible::StateChanged);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.at(0).changes->checked);

    // Once disabled, the toggle action drops out of actionNames and doAction leaves isOn
    // unchanged.
    toggle->setEnabled(false);
    EXPECT_FALSE(actions->actionNames().contains(toggleAction));
    actions->doAction(toggleAction);
    EXPECT_TRUE(toggle->isOn());
}
