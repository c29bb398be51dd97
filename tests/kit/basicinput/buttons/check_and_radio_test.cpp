/*
 * Drives CheckBox and RadioButton with synthetic mouse, key and focus events from widget_probe.h,
 * then checks their state, their check animation and the pixels they paint. The property tests
 * write each value twice through QObject::setProperty and count notify signals, so a second, equal
 * write must not notify. The paint tests render each widget over transparency and compare chosen
 * pixels with theme colours blended the same way by composite, so expected and actual go through
 * the same blending. The focus tests depend on the order of input: keyboard use turns
 * keyboardFocus on, a mouse press turns it off, and a focus-in keeps or replaces it depending on
 * its reason.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QFontMetrics>
#include <QPropertyAnimation>
#include <QTest>

#include "kit/basicinput/check_box.h"
#include "kit/basicinput/radio_button.h"
#include "kit/core/motion_policy.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::basicinput::CheckBox;
using fluent::basicinput::RadioButton;
using namespace fluent::testing;
using TC = fluent::ThemeColors;

// Each case writes a value that must differ from the default, twice. A count of one shows that the
// first write changed the value and the second, equal write sent nothing.
TEST(CheckBox, NotifiesOnlyOnRealChange) {
    const struct {
        const char* name;
        QVariant changed;
    } cases[] = {{"boxSize", 24}, {"boxMargin", 2}, {"textGap", 12}, {"hoverBackgroundEnabled", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckBox box("Label");
        NotifySpy counter(&box, c.name);
        // isValid is false when the property has no notify signal. ASSERT returns from the whole
        // test, so the remaining cases are skipped.
        ASSERT_TRUE(counter.isValid());
        box.setProperty(c.name, c.changed);
        box.setProperty(c.name, c.changed);
        EXPECT_EQ(counter.count(), 1);
    }
}

// Expected width is 20 for the box, plus 16 and 8 for the margins and gap, plus the text advance.
// Height is the taller of box and font line, plus 8. With no text the gap and text terms drop out,
// leaving 20 + 16 = 36.
TEST(CheckBox, SizeHintCountsBoxMarginsGapAndText) {
    CheckBox box("Start at login");
    const QFontMetrics fm(box.font());
    EXPECT_EQ(box.sizeHint(),
              QSize(20 + 16 + 8 + fm.horizontalAdvance("Start at login"), std::max(20, fm.height()) + 8));
    CheckBox empty;
    EXPECT_EQ(empty.sizeHint().width(), 36);
}

// Calling setChecked from code jumps checkProgress straight to 1 and leaves the animation stopped.
// Only a click runs the 150 ms OutCubic animation, so just after the click progress is still below
// 0.5, and it reaches exactly 1.0 once the animation stops.
TEST(CheckBox, UserToggleAnimatesTheMarkButCodeDoesNot) {
    CheckBox box("A");
    box.resize(box.sizeHint());
    box.setChecked(true);
    EXPECT_EQ(box.checkAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(box.checkProgress(), 1.0);
    // Unchecks first so that the click below checks the box again.
    box.setChecked(false);
    click(&box);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(box.checkAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(box.checkAnimation()->duration(), 150);
    EXPECT_EQ(box.checkAnimation()->easingCurve().type(), QEasingCurve::OutCubic);
    EXPECT_LT(box.checkProgress(), 0.5);
    // qWaitFor spins the event loop until the animation stops or its default timeout ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.checkAnimation()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_DOUBLE_EQ(box.checkProgress(), 1.0);
}

// A press that is released outside the widget must not toggle. The press and release at x 110 of a
// 120 px wide widget show that the area past the text still counts as inside. Once disabled, the
// box ignores both a click and Space.
TEST(CheckBox, PressInsideReleaseOutsideDoesNotToggle) {
    CheckBox box("A");
    box.resize(120, 36);
    press(&box, {12, 18});
    // x 400 lies well outside the 120 px wide widget.
    release(&box, {400, 18});
    EXPECT_FALSE(box.isChecked());
    // The text end is part of the control too.
    press(&box, {110, 18});
    release(&box, {110, 18});
    EXPECT_TRUE(box.isChecked());
    box.setEnabled(false);
    click(&box);
    EXPECT_TRUE(box.isChecked());
    tapKey(&box, Qt::Key_Space);
    EXPECT_TRUE(box.isChecked());
}

// Space toggles the box and marks keyboard focus, and a mouse press clears it. The table then sets
// keyboardFocus before each focus-in. Tab, backtab and shortcut reasons turn it on, a mouse reason
// turns it off, and any other reason leaves it as it was.
TEST(CheckBox, KeyboardTogglesAndFocusRingFollowsInputKind) {
    CheckBox box("A");
    box.resize(120, 36);
    tapKey(&box, Qt::Key_Space);
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(box.keyboardFocus());
    press(&box, {12, 18});
    EXPECT_FALSE(box.keyboardFocus());
    release(&box, {12, 18});
    const struct {
        Qt::FocusReason reason;
        bool before;
        bool after;
    } cases[] = {{Qt::TabFocusReason, false, true},      {Qt::BacktabFocusReason, false, true},
                 {Qt::ShortcutFocusReason, false, true}, {Qt::MouseFocusReason, true, false},
                 {Qt::OtherFocusReason, true, true},     {Qt::OtherFocusReason, false, false}};
    for (const auto& c : cases) {
        // Shift sets keyboardFocus to true. A press and release at (500, 500), outside the widget,
        // clears it, and the outside release keeps that from toggling.
        if (c.before)
            tapKey(&box, Qt::Key_Shift);
        else
            press(&box, {500, 500}), release(&box, {500, 500});
        // Checks the starting value first, so a failure on the next check is caused by the
        // focus-in and not by the set-up.
        ASSERT_EQ(box.keyboardFocus(), c.before);
        focusIn(&box, c.reason);
        EXPECT_EQ(box.keyboardFocus(), c.after) << c.reason;
    }
}

namespace {

// One paint expectation: the input state, and pointers-to-member naming the ThemeColors fields the
// painter should use. The fields are read later as colors.*fill against the box's own theme.
struct BoxCase {
    const char* label;
    Qt::CheckState state;
    bool enabled;
    bool hovered;
    bool down;
    QColor TC::*fill;
    QColor TC::*stroke;  // null: none
    QColor TC::*mark;    // null: none
};

// Hover is set through WA_UnderMouse and press through setDown. In "checked down" hovered is
// false, so the down state alone must select accentTertiary. Checked and partial states have no
// stroke, and in this table only the disabled state uses textDisabled for the mark.
const BoxCase kBoxCases[] = {
    {"unchecked rest", Qt::Unchecked, true, false, false, &TC::controlDefault, &TC::strokeDefault, nullptr},
    {"unchecked hover", Qt::Unchecked, true, true, false, &TC::controlSecondary, &TC::strokeStrong, nullptr},
    {"unchecked down", Qt::Unchecked, true, true, true, &TC::controlTertiary, &TC::strokeStrong, nullptr},
    {"checked rest", Qt::Checked, true, false, false, &TC::accentDefault, nullptr, &TC::textOnAccent},
    {"checked hover", Qt::Checked, true, true, false, &TC::accentSecondary, nullptr, &TC::textOnAccent},
    {"checked down", Qt::Checked, true, false, true, &TC::accentTertiary, nullptr, &TC::textOnAccent},
    {"partial", Qt::PartiallyChecked, true, false, false, &TC::accentDefault, nullptr, &TC::textOnAccent},
    {"disabled checked", Qt::Checked, false, false, false, &TC::controlDisabled, &TC::strokeDivider, &TC::textDisabled},
};

}  // namespace

TEST(CheckBox, PaintsTokenColoursPerState) {
    for (const BoxCase& c : kBoxCases) {
        SCOPED_TRACE(c.label);
        CheckBox box;
        box.resize(60, 40);
        // setTristate lets the PartiallyChecked case be set. Each case renders the 60x40 widget
        // with no text.
        box.setTristate(true);
        box.setCheckState(c.state);
        box.setEnabled(c.enabled);
        box.setAttribute(Qt::WA_UnderMouse, c.hovered);
        box.setDown(c.down);
        const TC& colors = box.themeColors();
        const QImage image = render(&box);
        // Box 20 px at x 8..27, y 10..29.
        const QColor stroke = c.stroke ? colors.*c.stroke : QColor(Qt::transparent);
        // (11, 20) lies inside the box, away from its edge, so it shows the fill alone.
        EXPECT_TRUE(near(image.pixel(11, 20), composite({colors.*c.fill})));
        // (8, 20) is on the box's left edge, where the stroke lies over the fill. With no stroke
        // token the transparent layer adds nothing, so the fill alone is expected.
        EXPECT_TRUE(near(image.pixel(8, 20), composite({colors.*c.fill, stroke})))
            << rgbaText(image.pixel(8, 20)).toStdString();
        const QRect markArea(12, 14, 12, 12);
        const QRgb fill = composite({colors.*c.fill});
        // The mark is thin and antialiased, so showsInk looks for a pixel in the 12x12 middle that
        // has moved at least half way from fill to fill-plus-mark. States without a mark must show
        // no pixel that far toward textPrimary.
        if (c.mark) {
            EXPECT_TRUE(showsInk(image, markArea, fill, composite({colors.*c.fill, colors.*c.mark})));
        } else {
            EXPECT_FALSE(showsInk(image, markArea, fill, composite({colors.*c.fill, colors.textPrimary})));
        }
        // (40, 20) is right of the box, in an area with no text. It must stay fully transparent
        // while hoverBackgroundEnabled is off.
        EXPECT_TRUE(near(image.pixel(40, 20), composite({})));  // no hover background by default
    }
}

// With hoverBackgroundEnabled and WA_UnderMouse set, the background shows subtleSecondary even at
// (60, 3), away from the box. In right-to-left the box moves to the right edge: x 80 - 8 - 3 = 69
// is inside it and shows accentDefault, while x 11, the box interior in left-to-right, stays
// empty.
TEST(CheckBox, HoverBackgroundAndRightToLeft) {
    CheckBox box("A");
    box.resize(80, 40);
    box.setHoverBackgroundEnabled(true);
    box.setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_TRUE(near(render(&box).pixel(60, 3), composite({box.themeColors().subtleSecondary})));
    box.setAttribute(Qt::WA_UnderMouse, false);
    box.setLayoutDirection(Qt::RightToLeft);
    box.setChecked(true);
    const QImage image = render(&box);
    EXPECT_TRUE(near(image.pixel(80 - 8 - 3, 20), composite({box.themeColors().accentDefault})));
    EXPECT_TRUE(near(image.pixel(11, 20), composite({})));
}

// Applies the same notify-once rule to RadioButton's circleSize and textGap. setTextFont with an
// equal font notifies nothing, while a different font notifies once and also becomes the widget's
// font.
TEST(RadioButton, PropertyRules) {
    RadioButton radio("One");
    const struct {
        const char* name;
        QVariant changed;
    } cases[] = {{"circleSize", 24}, {"textGap", 4}};
    for (const auto& c : cases) {
        NotifySpy counter(&radio, c.name);
        radio.setProperty(c.name, c.changed);
        radio.setProperty(c.name, c.changed);
        EXPECT_EQ(counter.count(), 1) << c.name;
    }
    NotifySpy fontCounter(&radio, "textFont");
    radio.setTextFont(radio.textFont());
    EXPECT_EQ(fontCounter.count(), 0);
    QFont bigger = radio.textFont();
    bigger.setPixelSize(30);
    radio.setTextFont(bigger);
    EXPECT_EQ(fontCounter.count(), 1);
    EXPECT_EQ(radio.font().pixelSize(), 30);

    // A dotScale that differs only in the thirteenth digit is treated as equal, so the stored 0.5
    // stays exact. A different value such as 0.6 is taken.
    radio.setDotScale(0.5);
    radio.setDotScale(0.5 * (1 + 1e-13));  // differs in the thirteenth digit: no change
    EXPECT_EQ(radio.dotScale(), 0.5);
    radio.setDotScale(0.6);
    EXPECT_EQ(radio.dotScale(), 0.6);
}

// Both radios share the host parent, and checking b must uncheck a. Setting a checked from code
// leaves its animation stopped. A press on b released at x 300, outside its 80 px width, selects
// nothing.
TEST(RadioButton, ClickSelectsOneOfAGroupAndAnimatesOnlyThen) {
    QWidget host;
    auto* a = new RadioButton("A", &host);
    auto* b = new RadioButton("B", &host);
    a->resize(80, 36);
    b->resize(80, 36);
    a->setChecked(true);
    EXPECT_EQ(a->checkAnimation()->state(), QAbstractAnimation::Stopped);
    press(b, {10, 18});
    release(b, {300, 18});
    EXPECT_TRUE(a->isChecked());
    click(b);
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(b->checkAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->checkAnimation()->state() == QAbstractAnimation::Stopped; }));
    click(b);  // already selected: stays, no new animation
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(b->checkAnimation()->state(), QAbstractAnimation::Stopped);
}

// The circle is 20 px. (11, 20) inside it shows the fill, and the centre (18, 20) shows the dot
// over the fill. With no dot token, composite skips the invalid QColor, so the centre must show
// the fill alone. The stroke at x 8 lies on the curved edge and is checked with a wider tolerance
// of 30.
TEST(RadioButton, PaintsCircleAndDotFromTokens) {
    const struct {
        const char* label;
        bool checked, enabled, hovered;
        QColor TC::*fill;
        QColor TC::*stroke;
        QColor TC::*dot;
    } cases[] = {
        {"unchecked", false, true, false, &TC::controlDefault, &TC::strokeStrong, nullptr},
        {"unchecked hover", false, true, true, &TC::controlSecondary, &TC::strokeStrong, nullptr},
        {"checked", true, true, false, &TC::accentDefault, nullptr, &TC::textOnAccent},
        {"checked hover", true, true, true, &TC::accentSecondary, nullptr, &TC::textOnAccent},
        {"disabled checked", true, false, false, &TC::controlDisabled, &TC::strokeDivider, &TC::textDisabled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RadioButton radio;
        radio.resize(40, 40);
        radio.setChecked(c.checked);
        radio.setEnabled(c.enabled);
        radio.setAttribute(Qt::WA_UnderMouse, c.hovered);
        const TC& colors = radio.themeColors();
        const QImage image = render(&radio);
        // Circle 20 px at x 8..27, y 10..29, centre (18, 20).
        EXPECT_TRUE(near(image.pixel(11, 20), composite({colors.*c.fill})));
        const QRgb centre = image.pixel(18, 20);
        EXPECT_TRUE(near(centre, composite({colors.*c.fill, c.dot ? colors.*c.dot : QColor()})))
            << rgbaText(centre).toStdString();
        if (c.stroke) {
            EXPECT_TRUE(near(image.pixel(8, 20), composite({colors.*c.fill, colors.*c.stroke}), 30));
        }
    }
}

TEST(CheckBox, FocusRingShowsAfterKeyboardUseOnly) {
    // Uses a real window that is shown and active, so setFocus takes effect and hasFocus can
    // become true.
    QWidget window;
    window.resize(200, 100);
    auto* box = new CheckBox("Option", &window);
    box->setGeometry(10, 10, 120, 36);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
    // The ring runs along y = 1 (inset 1 px), half in each of the first two pixel rows.
    const auto ringShown = [&] { return qAlpha(render(box).pixel(60, 1)) > 20; };
    EXPECT_FALSE(ringShown());
    tapKey(box, Qt::Key_Shift);
    EXPECT_TRUE(ringShown());
    press(box, {300, 300});
    release(box, {300, 300});
    EXPECT_TRUE(box->hasFocus());
    EXPECT_FALSE(ringShown());
}
