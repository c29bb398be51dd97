/*
 * Exercises NumberBox through synthetic keys, wheel events, spin-button clicks and setters, with
 * the box inside a shown, focused window. The helpers send events straight to the widget with
 * QApplication::sendEvent. typeAndEnter replaces the whole text and commits it with Return. The
 * tests compare value() with same() so that an empty box (NaN) can be matched. They also check the
 * shown text, the signals, and how setters treat bad arguments.
 */
#include "kit/textfields/number_box.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <cmath>
#include <limits>

#include "kit/basicinput/repeat_button.h"
#include "tests/support/test_env.h"

using fluent::basicinput::RepeatButton;
using fluent::textfields::NumberBox;
using Mode = NumberBox::SpinButtonPlacementMode;

namespace {

// NaN stands for an empty box in setValue and in the expected values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sends only a key press, with no release. The optional text is what a typed character carries.
void key(QWidget* w, int k, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// Each character goes as key code 0 with the character as its text, which is enough for the line
// edit to insert it.
void type(QWidget* w, const QString& text) {
    for (QChar c : text) key(w, 0, QString(c));
}

// Vertical angle delta at local point (5, 5). 120 is one full wheel notch.
void wheel(QWidget* w, int delta) {
    QWheelEvent event(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// NaN never compares equal to itself, so two NaNs count as the same value here.
bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// A shown, active window so that focus and keys behave as for a user.
struct Fixture : ::testing::Test {
    QWidget window;
    // Parented to window, which deletes it.
    NumberBox* box = new NumberBox(&window);

    void SetUp() override {
        window.resize(300, 100);
        box->setGeometry(10, 10, 200, 32);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            QApplication::processEvents();
            return box->hasFocus();
        }));
    }

    // Selecting all and pressing Backspace removes the old text, so the typed text replaces it
    // rather than being appended.
    void typeAndEnter(const QString& text) {
        box->selectAll();
        key(box, Qt::Key_Backspace);
        type(box, text);
        key(box, Qt::Key_Return);
    }
};

using NumberBoxTest = Fixture;

}  // namespace

// Each row sets range, format step, display precision and expression mode, types text, and expects
// a value and shown text. "200" clamps to 180, and "2.6" rounds to 3 with step 1. Text that does
// not parse, including "2*3" without expressions, "1,5", "1/0" and an overflowing product, leaves
// the box empty but keeps the typed text. With step 0.5, 1.24 rounds to 1 and 1.25 to 1.5.
// "0.1+0.2" keeps the exact sum as the value but shows "0.3".
TEST_F(NumberBoxTest, TypedTextIsCommittedOnEnter) {
    struct Row {
        double min, max, formatStep;
        int precision;
        bool expression;
        const char* typed;
        double value;
        const char* shown;
    };
    const Row rows[] = {
        {1, 180, 1, 0, false, "200", 180, "180"},
        {1, 180, 1, 0, false, "2.6", 3, "3"},
        {1, 180, 1, 0, false, "abc", kNaN, "abc"},
        {1, 180, 1, 0, false, " 42 ", 42, "42"},
        {1, 180, 1, 0, false, "", kNaN, ""},
        {1, 180, 1, 0, false, "2*3", kNaN, "2*3"},
        {-kInf, kInf, 0, -1, true, "2*60+30", 150, "150"},
        {-kInf, kInf, 0, -1, true, "0.1+0.2", 0.1 + 0.2, "0.3"},
        {-kInf, kInf, 0, -1, true, "1/0", kNaN, "1/0"},
        {-kInf, kInf, 0, -1, true, "1e308*10", kNaN, "1e308*10"},
        {-kInf, kInf, 0, -1, false, "1e20", 1e20, "1e+20"},
        {-kInf, kInf, 0, 2, false, "5", 5, "5.00"},
        {-kInf, kInf, 0.5, -1, false, "1.24", 1.0, "1"},
        {-kInf, kInf, 0.5, -1, false, "1.25", 1.5, "1.5"},
        {-kInf, kInf, 0, -1, false, "1,5", kNaN, "1,5"},
    };
    QSignalSpy returns(box, &QLineEdit::returnPressed);
    for (const Row& r : rows) {
        // Emptying first keeps one row's value from affecting the next row's clamping or rounding.
        box->setValue(kNaN);
        box->setRange(r.min, r.max);
        box->setFormatStep(r.formatStep);
        box->setDisplayPrecision(r.precision);
        box->setAcceptsExpression(r.expression);
        typeAndEnter(QString::fromLatin1(r.typed));
        EXPECT_TRUE(same(box->value(), r.value)) << r.typed << " -> " << box->value();
        EXPECT_EQ(box->text(), QString::fromLatin1(r.shown)) << r.typed;
    }
    EXPECT_EQ(returns.count(), 0);
}

// Up/Down step by 1 and PageUp/PageDown by 10, clamped to the range. From 5, PageDown gives -5,
// clamped to 1, and 175+10=185 clamps to 180. From empty, Up gives 2 in 1..180, 1 when unbounded,
// and -5 in -10..-5, all consistent with starting from 0 clamped into the range.
TEST_F(NumberBoxTest, KeysAndWheelStepAndClampAtTheRangeEnds) {
    struct Row {
        double min, max, start;
        int key;
        double expected;
    };
    const Row rows[] = {
        {1, 180, kNaN, Qt::Key_Up, 2},   {1, 180, kNaN, Qt::Key_Down, 1},    {-kInf, kInf, kNaN, Qt::Key_Up, 1},
        {-10, -5, kNaN, Qt::Key_Up, -5}, {1, 180, 5, Qt::Key_PageUp, 15},    {1, 180, 5, Qt::Key_PageDown, 1},
        {1, 180, 180, Qt::Key_Up, 180},  {1, 180, 175, Qt::Key_PageUp, 180},
    };
    for (const Row& r : rows) {
        box->setRange(r.min, r.max);
        box->setValue(r.start);
        key(box, r.key);
        EXPECT_EQ(box->value(), r.expected) << r.min << ".." << r.max << " from " << r.start;
    }

    box->setRange(0, 10);
    box->setValue(5);
    // +120 is one notch up (5 to 6), and -240 is two notches down (6 to 4). Partial deltas
    // accumulate until they reach a full notch.
    wheel(box, 120);
    EXPECT_EQ(box->value(), 6);
    wheel(box, -240);
    EXPECT_EQ(box->value(), 4);
    wheel(box, 60);  // half a notch waits for the other half
    EXPECT_EQ(box->value(), 4);
    wheel(box, 60);
    EXPECT_EQ(box->value(), 5);
    EXPECT_EQ(box->text(), QStringLiteral("5"));

    box->clearFocus();
    wheel(box, 120);  // an unfocused box lets the wheel scroll past it
    EXPECT_EQ(box->value(), 5);
}

// With wrapping, the up button stays enabled at the maximum, Up at 12 goes to 1, and Down at 1
// goes back to 12.
TEST_F(NumberBoxTest, WrappingContinuesFromTheOtherEnd) {
    box->setRange(1, 12);
    box->setWrapEnabled(true);
    box->setSpinButtonPlacementMode(Mode::Compact);
    box->setValue(12);
    EXPECT_TRUE(box->spinUpButton()->isEnabled());
    key(box, Qt::Key_Up);
    EXPECT_EQ(box->value(), 1);
    key(box, Qt::Key_Down);
    EXPECT_EQ(box->value(), 12);
    box->spinUpButton()->click();
    EXPECT_EQ(box->value(), 1);
    // Typed values are clamped, not wrapped; an unbounded range never wraps.
    typeAndEnter(QStringLiteral("40"));
    EXPECT_EQ(box->value(), 12);
    // With no finite maximum there is no other end to wrap to, so Down at the minimum stays at 1.
    box->setRange(1, kInf);
    box->setValue(1);
    key(box, Qt::Key_Down);
    EXPECT_EQ(box->value(), 1);
}

// The buttons are found by object name. In the default mode they are hidden and the right content
// margin is 8. Inline mode shows them side by side, down to the left of up, with a margin of 64
// and the clear button off. Compact mode stacks them, up above down, with a margin of 38.
TEST_F(NumberBoxTest, SpinButtonsStepAndFollowTheRange) {
    auto* up = box->findChild<RepeatButton*>(QStringLiteral("NumberBoxSpinUpButton"));
    auto* down = box->findChild<RepeatButton*>(QStringLiteral("NumberBoxSpinDownButton"));
    ASSERT_TRUE(up && down);
    EXPECT_TRUE(up->isHidden());
    EXPECT_EQ(box->contentMargins().right(), 8);

    box->setSpinButtonPlacementMode(Mode::Inline);
    EXPECT_FALSE(up->isHidden());
    EXPECT_EQ(box->contentMargins().right(), 64);
    EXPECT_LT(down->x(), up->x());
    EXPECT_FALSE(box->clearButtonEnabled());
    box->setSpinButtonPlacementMode(Mode::Compact);
    EXPECT_EQ(box->contentMargins().right(), 38);
    EXPECT_EQ(up->x(), down->x());
    EXPECT_LT(up->y(), down->y());

    box->setRange(0, 2);
    EXPECT_TRUE(up->isEnabled() && down->isEnabled());  // empty
    // Clicking a spin button gives focus back to the box. From empty, up in 0..2 gives 1, again
    // starting from the minimum 0.
    box->clearFocus();
    up->click();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->value(), 1);
    up->click();
    EXPECT_EQ(box->value(), 2);
    // Each button is disabled at its own end of the range and re-enabled once the value moves away
    // from it.
    EXPECT_FALSE(up->isEnabled());
    down->click();
    down->click();
    EXPECT_EQ(box->value(), 0);
    EXPECT_FALSE(down->isEnabled());
    EXPECT_TRUE(up->isEnabled());

    // Read-only disables both buttons and makes the Up key do nothing.
    box->setReadOnly(true);
    EXPECT_FALSE(up->isEnabled() || down->isEnabled());
    key(box, Qt::Key_Up);
    EXPECT_EQ(box->value(), 0);
}

TEST_F(NumberBoxTest, GlyphOnlyButtonsHaveSpokenNames) {
    const struct {
        const char* objectName;
        const char* spoken;
    } cases[] = {{"NumberBoxSpinUpButton", "Increase"},
                 {"NumberBoxSpinDownButton", "Decrease"},
                 {"fluentLineEditClearButton", "Clear text"}};
    // Inline mode makes both spin buttons visible. The clear button belongs to the line edit and
    // is found by its own object name.
    box->setSpinButtonPlacementMode(Mode::Inline);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objectName);
        auto* button = box->findChild<QAbstractButton*>(QLatin1String(c.objectName));
        ASSERT_NE(button, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QLatin1String(c.spoken));
    }
}

// valueChanged fires once for 5, and not for the repeated 5.
TEST_F(NumberBoxTest, ValueChangedOnlyOnRealChange) {
    QSignalSpy spy(box, &NumberBox::valueChanged);
    box->setValue(5);
    box->setValue(5);
    EXPECT_EQ(spy.count(), 1);
    box->setDisplayPrecision(2);
    EXPECT_EQ(box->text(), QStringLiteral("5.00"));
    // The text is forced to "5" so the next call can show that an in-tolerance setValue still
    // re-renders it with the current precision, back to "5.00", without a signal.
    box->setText(QStringLiteral("5"));
    box->setValue(5 + 1e-13);  // within tolerance: no signal, text re-rendered
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(box->text(), QStringLiteral("5.00"));

    // Committing "abc" empties the value and emits once with NaN. The later Return and focus-out
    // commits find the value already empty and emit nothing, and the typed text stays.
    typeAndEnter(QStringLiteral("abc"));  // empties the value once
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(std::isnan(spy.last().at(0).toDouble()));
    key(box, Qt::Key_Return);
    box->clearFocus();  // focus-out commit and editingFinished find the same empty value
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(box->text(), QStringLiteral("abc"));

    box->setValue(kInf);  // non-finite values empty the box
    EXPECT_EQ(spy.count(), 2);
}

// Steps and rounding that would produce an infinity are dropped instead. PageUp from the largest
// double leaves it as it is, and big/1e-300 overflows, so rounding to that format step is skipped.
TEST_F(NumberBoxTest, ExtremeValuesNeverBecomeInfinite) {
    const double big = std::numeric_limits<double>::max();
    box->setValue(big);
    key(box, Qt::Key_PageUp);  // the sum overflows: the value stays
    EXPECT_EQ(box->value(), big);
    box->setFormatStep(1e-300);  // the rounding quotient overflows: the value stays unrounded
    EXPECT_EQ(box->value(), big);
    box->setValue(-big);
    EXPECT_EQ(box->value(), -big);
    // The text shows 15 significant digits, which is less than a double holds. Committing that
    // text unchanged must keep the exact held value rather than reparse the rounded text, and the
    // same holds for 1/3.
    EXPECT_EQ(box->text(), QString::number(-big, 'g', 15));
    key(box, Qt::Key_Return);  // committing the shown text keeps the held value
    box->clearFocus();
    EXPECT_EQ(box->value(), -big);
    box->setValue(1.0 / 3.0);
    key(box, Qt::Key_Return);
    EXPECT_EQ(box->value(), 1.0 / 3.0);
}

// An inverted range raises the maximum to the minimum, so both become 10 and the value 50 is
// clamped to 10, with one signal each. A NaN bound is ignored, and so is a minimum within 1e-13 of
// the current one, so the signal total stays at 2.
TEST_F(NumberBoxTest, RangeAndSettersIgnoreOrClampBadValues) {
    QSignalSpy minSpy(box, &NumberBox::minimumChanged);
    QSignalSpy maxSpy(box, &NumberBox::maximumChanged);
    box->setValue(50);
    box->setRange(10, 5);
    EXPECT_EQ(box->minimum(), 10);
    EXPECT_EQ(box->maximum(), 10);
    EXPECT_EQ(box->value(), 10);
    EXPECT_EQ(minSpy.count(), 1);
    EXPECT_EQ(maxSpy.count(), 1);
    box->setRange(kNaN, 5);
    box->setMinimum(10 + 1e-13);
    EXPECT_EQ(box->minimum(), 10);
    EXPECT_EQ(minSpy.count() + maxSpy.count(), 2);

    // Non-positive or infinite steps are ignored and the defaults 1 and 10 remain. The layout
    // setters below end at the listed values for bad arguments. A precision of -1 and a format
    // step of 0 are the same "no fixed precision" and "no rounding" settings used in the commit
    // test's rows.
    box->setSmallChange(-1);
    box->setSmallChange(kInf);
    box->setLargeChange(0);
    EXPECT_EQ(box->smallChange(), 1);
    EXPECT_EQ(box->largeChange(), 10);
    box->setSpinButtonSize(QSize(0, 10));
    box->setSpinButtonIconSize(-3);
    box->setSpinButtonRightMargin(-4);
    box->setDisplayPrecision(-7);
    box->setFormatStep(-1);
    EXPECT_EQ(box->spinButtonSize(), QSize(24, 14));
    EXPECT_EQ(box->spinButtonIconSize(), 10);
    EXPECT_EQ(box->spinButtonRightMargin(), 0);
    EXPECT_EQ(box->displayPrecision(), -1);
    EXPECT_EQ(box->formatStep(), 0);
}

// Setting the same header twice emits once. The header takes 28 pixels above the 32-pixel field,
// so the height is 60 and the field starts at y 28. In inline mode the up button sits 6 pixels
// below the field's top.
TEST_F(NumberBoxTest, HeaderMovesTheFieldDown) {
    QSignalSpy spy(box, &NumberBox::headerChanged);
    box->setHeader(QStringLiteral("Segment length"));
    box->setHeader(QStringLiteral("Segment length"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(box->height(), 60);
    EXPECT_EQ(box->fieldRect(), QRect(0, 28, box->width(), 32));
    EXPECT_EQ(box->sizeHint().height(), 60);
    EXPECT_GE(box->minimumSizeHint().width(), 124);
    box->setSpinButtonPlacementMode(Mode::Inline);
    EXPECT_EQ(box->spinUpButton()->y(), 28 + 6);
}
