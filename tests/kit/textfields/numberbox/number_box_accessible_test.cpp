/*
 * Checks what the NumberBox reports through Qt accessibility: its role, value, state, step
 * actions, readable and editable text, and the events it posts. Each test fetches the box's
 * interface once through accessibleOf. It drives the box through the value, action, text and
 * editable-text sub-interfaces and then checks the box's own value() and text(). The tests also
 * expect state and action reads on that one interface to follow later setters. The event test
 * creates its EventRecorder before changing the box, so only the changes made afterwards are
 * counted.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <cmath>
#include <limits>

#include "kit/textfields/number_box.h"
#include "tests/kit/accessibility/event_recorder.h"

using fluent::textfields::NumberBox;

namespace {

// Used both as the bound of an unbounded range and as a non-finite value request that must empty
// the box.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The accessors dereference iface without a check, so they need a non-null interface; the first
// test asserts this before using them.
struct Accessible {
    QAccessibleInterface* iface;
    QAccessibleValueInterface* value() const { return iface->valueInterface(); }
    QAccessibleActionInterface* actions() const { return iface->actionInterface(); }
    QAccessibleTextInterface* text() const { return iface->textInterface(); }
    QAccessibleEditableTextInterface* editable() const { return iface->editableTextInterface(); }
    // The action list is not fixed: the tests expect it to change with the value's position in the
    // range, with wrapping, and with read-only or disabled state.
    bool offers(const QString& action) const { return actions()->actionNames().contains(action); }
};

Accessible accessibleOf(NumberBox* box) {
    return {QAccessible::queryAccessibleInterface(box)};
}

// Qt's standard action names, compared against actionNames() and passed to doAction().
const QString kIncrease = QAccessibleActionInterface::increaseAction();
const QString kDecrease = QAccessibleActionInterface::decreaseAction();

}  // namespace

TEST(NumberBoxAccessible, EmptyBoxIsAnInvalidSpinBoxWithBothActions) {
    NumberBox box;
    const Accessible a = accessibleOf(&box);
    ASSERT_TRUE(a.iface && a.value() && a.actions() && a.text() && a.editable());
    EXPECT_EQ(a.iface->role(), QAccessible::SpinBox);
    EXPECT_EQ(a.iface->text(QAccessible::Value), QStringLiteral("Invalid value"));
    EXPECT_FALSE(a.value()->currentValue().isValid());
    EXPECT_FALSE(a.value()->maximumValue().isValid());
    EXPECT_FALSE(a.value()->minimumValue().isValid());
    // The step is reported as 1.0 even though no small change was set.
    EXPECT_EQ(a.value()->minimumStepSize().toDouble(), 1.0);
    EXPECT_TRUE(a.iface->state().invalid);
    EXPECT_TRUE(a.iface->state().editable);
    EXPECT_TRUE(a.offers(kIncrease) && a.offers(kDecrease));

    // Setting a number must clear the invalid state and turn the Value text into the plain number,
    // on the same interface object.
    box.setValue(3);
    EXPECT_FALSE(a.iface->state().invalid);
    EXPECT_EQ(a.iface->text(QAccessible::Value), QStringLiteral("3"));
    EXPECT_EQ(a.value()->currentValue().toDouble(), 3.0);
}

// A NaN start means an empty box. The rows fit a step that begins at 0 clamped into the range and
// is clamped again afterwards. For 5..10, increase gives 5+1=6 and decrease gives 5-1=4, clamped
// to 5. For -10..-5, increase gives -5+1=-4, clamped to -5. For an unbounded range, decrease gives
// 0-1=-1.
TEST(NumberBoxAccessible, StepActionsStartAnEmptyBoxInsideTheRange) {
    struct Row {
        double min, max, start;
        // Held by reference to the file-level constants kIncrease and kDecrease, which outlive the
        // table.
        const QString& action;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {5, 10, nan, kIncrease, 6},        {5, 10, nan, kDecrease, 5}, {-10, -5, nan, kIncrease, -5},
        {-kInf, kInf, nan, kDecrease, -1}, {0, 10, 4, kIncrease, 5},   {0, 10, 4, kDecrease, 3},
    };
    for (const Row& r : rows) {
        NumberBox box;
        box.setRange(r.min, r.max);
        box.setValue(r.start);
        accessibleOf(&box).actions()->doAction(r.action);
        // The failure message names the range and action of the row that failed.
        EXPECT_EQ(box.value(), r.expected) << r.min << ".." << r.max << " " << r.action.toStdString();
    }

    NumberBox box;
    box.setRange(0, 10);
    const Accessible a = accessibleOf(&box);
    // At the maximum only decrease is offered, and at the minimum decrease is withdrawn too.
    box.setValue(10);
    EXPECT_FALSE(a.offers(kIncrease));
    EXPECT_TRUE(a.offers(kDecrease));
    box.setValue(0);
    EXPECT_FALSE(a.offers(kDecrease));
    EXPECT_EQ(a.value()->maximumValue().toDouble(), 10.0);
    // Enabling wrap brings decrease back at the minimum, and doing it jumps to the maximum, 10.
    box.setWrapEnabled(true);
    EXPECT_TRUE(a.offers(kDecrease));
    a.actions()->doAction(kDecrease);
    EXPECT_EQ(box.value(), 10.0);
}

// Runs once with the box read-only and once with it disabled. Both must block every route that
// could change it: the value interface, setText on Value, replaceText and the increase action.
TEST(NumberBoxAccessible, ReadOnlyOrDisabledBoxChangesNothing) {
    for (bool disable : {false, true}) {
        NumberBox box;
        box.setValue(4);
        if (disable)
            box.setEnabled(false);
        else
            box.setReadOnly(true);
        const Accessible a = accessibleOf(&box);
        EXPECT_FALSE(a.iface->state().editable);
        EXPECT_FALSE(a.offers(kIncrease) || a.offers(kDecrease));
        a.value()->setCurrentValue(7);
        a.iface->setText(QAccessible::Value, QStringLiteral("9"));
        a.editable()->replaceText(0, 1, QStringLiteral("8"));
        a.actions()->doAction(kIncrease);
        EXPECT_EQ(box.value(), 4.0);
        EXPECT_EQ(box.text(), QStringLiteral("4"));
    }
}

TEST(NumberBoxAccessible, ValueRequestsAndNames) {
    NumberBox box;
    const Accessible a = accessibleOf(&box);
    // A non-numeric variant and then infinity are sent; neither may leave a number in the box.
    a.value()->setCurrentValue(QStringLiteral("not a number"));
    a.value()->setCurrentValue(kInf);
    EXPECT_TRUE(std::isnan(box.value()));
    a.value()->setCurrentValue(2.5);
    EXPECT_EQ(box.value(), 2.5);

    // Without a header the Name is empty. The header then supplies the name, and an explicit
    // accessible name takes priority over the header.
    EXPECT_EQ(a.iface->text(QAccessible::Name), QString());
    box.setHeader(QStringLiteral("Minutes"));
    EXPECT_EQ(a.iface->text(QAccessible::Name), QStringLiteral("Minutes"));
    box.setAccessibleName(QStringLiteral("Segment length"));
    EXPECT_EQ(a.iface->text(QAccessible::Name), QStringLiteral("Segment length"));
}

TEST(NumberBoxAccessible, TextRangesAreClamped) {
    NumberBox box;
    box.resize(200, 32);
    box.setText(QStringLiteral("12345"));
    const Accessible a = accessibleOf(&box);
    QAccessibleTextInterface* t = a.text();
    EXPECT_EQ(t->characterCount(), 5);
    // Offsets are clamped to the text. An end of -1 means the end of the text, a start past the
    // end gives an empty string, and -3..99 clamps to 0..5.
    EXPECT_EQ(t->text(2, -1), QStringLiteral("345"));
    EXPECT_EQ(t->text(5, 2), QString());
    EXPECT_EQ(t->text(-3, 99), QStringLiteral("12345"));

    int start = 0, end = 0;
    // Asking for a selection index that does not exist yields -1 for both ends.
    t->selection(1, &start, &end);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
    // The negative start is clamped to 0, so the selection is 0..3.
    t->addSelection(-2, 3);
    EXPECT_EQ(t->selectionCount(), 1);
    t->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    t->removeSelection(0);
    EXPECT_EQ(t->selectionCount(), 0);
    // 42 is clamped to the text length, 5.
    t->setCursorPosition(42);
    EXPECT_EQ(t->cursorPosition(), 5);

    // Offset 5 lies just after the last character and still has a rectangle to the right of the
    // first one. Offsets 6 and -1 have none.
    const QRect last = t->characterRect(5);
    EXPECT_FALSE(last.isEmpty());
    EXPECT_GT(last.left(), t->characterRect(0).left());
    EXPECT_TRUE(t->characterRect(6).isEmpty());
    EXPECT_TRUE(t->characterRect(-1).isEmpty());
    // A point at the box's right edge (x 199 of 200) maps to offset 5, after the last character.
    EXPECT_EQ(t->offsetAtPoint(box.mapToGlobal(QPoint(199, 16))), 5);

    // Characters 1 and 2 ("23") are replaced by "x", and the cursor ends after the inserted text,
    // at 2. insertText at 99 is clamped to the end, and deleteText(0, 2) removes "1x".
    a.editable()->replaceText(1, 3, QStringLiteral("x"));
    EXPECT_EQ(box.text(), QStringLiteral("1x45"));
    EXPECT_EQ(box.cursorPosition(), 2);
    a.editable()->insertText(99, QStringLiteral("6"));
    EXPECT_EQ(box.text(), QStringLiteral("1x456"));
    a.editable()->deleteText(0, 2);
    EXPECT_EQ(box.text(), QStringLiteral("456"));
}

// Setting 1 twice posts a single ValueChanged, because the second call changes nothing. It also
// posts a single StateChanged whose change mask includes invalid, since the box goes from empty to
// a number.
TEST(NumberBoxAccessible, BoxPostsValueStateAndNameEvents) {
    NumberBox box;
    fluent::testing::EventRecorder recorder;
    box.setValue(1);
    box.setValue(1);
    ASSERT_EQ(recorder.ofType(QAccessible::ValueChanged).size(), 1);
    EXPECT_EQ(recorder.ofType(QAccessible::ValueChanged).first().value->toDouble(), 1.0);
    ASSERT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 1);
    EXPECT_TRUE(recorder.ofType(QAccessible::StateChanged).first().changes->invalid);

    recorder.clear();
    box.setValue(2);  // a number to another: no state change
    EXPECT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 0);
    // Infinity empties the box. That posts a second ValueChanged with an invalid value, and a
    // state change back to invalid.
    box.setValue(kInf);
    ASSERT_EQ(recorder.ofType(QAccessible::ValueChanged).size(), 2);
    EXPECT_FALSE(recorder.ofType(QAccessible::ValueChanged).last().value->isValid());
    EXPECT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 1);

    recorder.clear();
    // Range and step are part of the value interface, so each setter posts its own ValueChanged.
    box.setRange(0, 5);
    box.setSmallChange(2);
    EXPECT_EQ(recorder.ofType(QAccessible::ValueChanged).size(), 2);
    box.setHeader(QStringLiteral("H"));
    EXPECT_EQ(recorder.ofType(QAccessible::NameChanged).size(), 1);
    // Read-only is reported as one StateChanged whose mask covers readOnly, disabled and editable
    // together.
    box.setReadOnly(true);
    ASSERT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 1);
    const QAccessible::State changes = *recorder.ofType(QAccessible::StateChanged).first().changes;
    EXPECT_TRUE(changes.readOnly && changes.disabled && changes.editable);
}
