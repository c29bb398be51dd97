/*
 * Tests for TimePicker cover its locale-driven defaults, field texts, minute snapping, the time
 * each wheel step lands on, the order of its signals, how the flyout confirms, cancels and follows
 * setTime, and its accessibility. The picker keeps a time even while nothing is selected. A
 * setTime made while a selection exists leaves time() unchanged until that selection is cleared.
 * Window sets the US English locale, which gives a 12-hour clock with an AM/PM period, and the
 * flyout returned by the first open is reused afterwards.
 */
#include "kit/date_time/time_picker.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "kit/basicinput/button.h"
#include "kit/date_time/picker_wheel_panel.h"
#include "kit/date_time/time_picker_column.h"
#include "kit/date_time/time_picker_flyout.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/support/qt_wait.h"

using fluent::date_time::TimePicker;
using fluent::date_time::TimePickerColumn;
using fluent::date_time::TimePickerFlyout;
using fluent::testing::EventRecorder;
using Field = TimePicker::TimeField;
using Clock = TimePicker::ClockIdentifier;

namespace {

struct Window {
    Window() {
        widget.resize(800, 600);
        picker = new TimePicker(&widget);
        picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        picker->move(40, 200);
        picker->resize(picker->sizeHint());
        widget.show();
    }
    TimePickerFlyout* open() {
        picker->openPicker();
        return picker->flyout();
    }
    QWidget widget;
    TimePicker* picker = nullptr;
};

TEST(TimePicker, DefaultsAndFields) {
    TimePicker picker;
    picker.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Under the US locale the clock defaults to 12 hours, with hour, minute and period wheels,
    // one-minute steps and zero seconds.
    EXPECT_EQ(picker.clockIdentifier(), Clock::TwelveHourClock);
    EXPECT_EQ(picker.visibleFields(), QList<Field>({Field::Hour, Field::Minute, Field::Period}));
    EXPECT_EQ(picker.minuteIncrement(), 1);
    EXPECT_EQ(picker.time().second(), 0);
    EXPECT_EQ(picker.minimumSizeHint().width(), 242);
    // Field texts stay empty until a time is selected.
    EXPECT_EQ(picker.fieldText(Field::Hour), "");

    picker.setSelectedTime(QTime(7, 5));
    // 7:05 reads "7", "05" and "AM" on the 12-hour clock. The 24-hour clock pads the hour to "07",
    // drops the period and leaves two cells.
    EXPECT_EQ(picker.fieldText(Field::Hour), "7");
    EXPECT_EQ(picker.fieldText(Field::Minute), "05");
    EXPECT_EQ(picker.fieldText(Field::Period), "AM");
    picker.setClockIdentifier(Clock::TwentyFourHourClock);
    EXPECT_EQ(picker.fieldText(Field::Hour), "07");
    EXPECT_EQ(picker.fieldText(Field::Period), "");
    EXPECT_EQ(picker.fieldRects().size(), 2);

    // An increment of 0 leaves 1. An increment of 75, longer than an hour, leaves only the minutes
    // 0 and 59 on the wheel.
    picker.setMinuteIncrement(0);
    EXPECT_EQ(picker.minuteIncrement(), 1);
    picker.setMinuteIncrement(75);
    EXPECT_EQ(picker.minuteValues(), QList<int>({0, 59}));
}

TEST(TimePicker, MinuteSnapping) {
    const struct {
        int increment, minute, snapped;
    } cases[] = {{15, 8, 15}, {15, 7, 0}, {15, 58, 45}, {15, 53, 45}, {10, 5, 10}, {1, 37, 37}, {30, 45, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minute << " by " << c.increment);
        TimePicker picker;
        picker.setMinuteIncrement(c.increment);
        EXPECT_EQ(picker.snapMinute(c.minute), c.snapped);
        // setSelectedTime snaps the same way and drops the seconds, so 10:08:42 by 15 is selected
        // as 10:15.
        picker.setSelectedTime(QTime(10, c.minute, 42));
        EXPECT_EQ(picker.selectedTime(), QTime(10, c.snapped));
    }
}

TEST(TimePicker, Wheels) {
    TimePicker picker;
    picker.setMinuteIncrement(10);
    const struct {
        QTime base;
        Field field;
        int delta;
        QTime expected;  // null: refused
    } cases[] = {
        {QTime(9, 50), Field::Minute, 1, QTime(9, 0)},    {QTime(0, 0), Field::Hour, 1, QTime(1, 0)},
        {QTime(11, 0), Field::Hour, 1, QTime(0, 0)},      {QTime(23, 0), Field::Hour, 1, QTime(12, 0)},
        {QTime(0, 0), Field::Hour, -1, QTime(11, 0)},     {QTime(9, 10), Field::Period, 1, QTime(21, 10)},
        {QTime(21, 10), Field::Period, -1, QTime(9, 10)}, {QTime(9, 10), Field::Period, -1, QTime()},
        {QTime(21, 10), Field::Period, 1, QTime()},       {QTime(9, 10), Field::Period, 2, QTime()},
    };
    // candidateTime returns a null time for a refused step. On the 12-hour clock the hour wheel
    // covers 0..11 of the current half day: 11 + 1 gives 0 and 23 + 1 gives 12. Minutes wrap
    // within the hour, so 9:50 + 10 gives 9:00. The period moves by 12 hours in one direction
    // only: AM + 1 is PM and PM - 1 is AM. Anything else, including a step of 2, is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base.toString().toStdString());
        EXPECT_EQ(picker.candidateTime(c.base, c.field, c.delta), c.expected);
    }
    picker.setClockIdentifier(Clock::TwentyFourHourClock);
    // On the 24-hour clock the hour wraps across the whole day, so 23 + 1 gives 0.
    EXPECT_EQ(picker.candidateTime(QTime(23, 0), Field::Hour, 1), QTime(0, 0));
}

TEST(TimePicker, TimeAndSelectionSignals) {
    TimePicker picker;
    picker.setSelectedTime(QTime(8, 30));
    QStringList order;
    QObject::connect(&picker, &TimePicker::selectedTimeChanged, [&](QTime t) { order << "selected " + t.toString(); });
    QObject::connect(&picker, &TimePicker::timeChanged, [&](QTime t) { order << "time " + t.toString(); });
    QObject::connect(&picker, &TimePicker::minuteIncrementChanged,
                     [&](int n) { order << QString("increment %1").arg(n); });
    // With 8:30 selected, setTime emits nothing and time() still reads 8:30.
    picker.setTime(QTime(14, 0));
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(picker.time(), QTime(8, 30));
    // Clearing emits the null selection first, then reveals the 14:00 from the earlier setTime as
    // the new time.
    picker.clearSelectedTime();
    EXPECT_EQ(order, QStringList({"selected ", "time 14:00:00"}));

    order.clear();
    picker.setSelectedTime(QTime(10, 20));
    order.clear();
    EventRecorder recorder;
    // This second handler runs after the one connected above and prepends, so its count of
    // ValueChanged events posted so far lands at the head of the list.
    QObject::connect(&picker, &TimePicker::minuteIncrementChanged, [&] {
        order.prepend(QString("values %1").arg(recorder.ofType(QAccessible::ValueChanged).size()));
    });
    // Raising the increment to 30 re-snaps the selected 10:20 to 10:30.
    picker.setMinuteIncrement(30);
    // The value notification comes first, then the increment, the selection and the time.
    EXPECT_EQ(order, QStringList({"values 1", "increment 30", "selected 10:30:00", "time 10:30:00"}));

    order.clear();
    picker.setSelectedTime(QTime(9, 0));
    order.clear();
    // Here the time already equals the cleared selection, 9:00, so only selectedTimeChanged fires.
    picker.clearSelectedTime();
    EXPECT_EQ(order, QStringList({"selected "}));
}

TEST(TimePicker, FlyoutConfirmCancelAndSetTime) {
    Window w;
    QSignalSpy selected(w.picker, &TimePicker::selectedTimeChanged);
    QSignalSpy timeChanged(w.picker, &TimePicker::timeChanged);
    TimePickerFlyout* flyout = w.open();
    ASSERT_TRUE(flyout && flyout->isOpen());
    EXPECT_FALSE(flyout->column(Field::Period)->isHidden());
    // Accepting an untouched flyout selects the time already shown, so timeChanged stays silent.
    flyout->panel()->acceptButton()->click();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(timeChanged.count(), 0);
    EXPECT_FALSE(w.picker->dropDownOpen());

    const QTime chosen = w.picker->selectedTime();
    w.open();
    flyout->column(Field::Hour)->stepBy(1);
    // Escape throws away the hour step and keeps the selection.
    QTest::keyClick(flyout->column(Field::Hour), Qt::Key_Escape);
    ASSERT_EVENTUALLY(!flyout->isOpen(), 5000);
    EXPECT_EQ(w.picker->selectedTime(), chosen);

    // setTime moves open wheels; setSelectedTime does not.
    w.open();
    w.picker->setTime(QTime(6, 45));
    EXPECT_EQ(flyout->pendingTime(), QTime(6, 45));
    w.picker->setSelectedTime(QTime(7, 15));
    EXPECT_EQ(flyout->pendingTime(), QTime(6, 45));
    flyout->panel()->dismissButton()->click();

    // The 24-hour clock hides the period wheel.
    w.picker->setClockIdentifier(Clock::TwentyFourHourClock);
    w.open();
    EXPECT_TRUE(flyout->column(Field::Period)->isHidden());
    // With the period hidden, the minute column becomes the last visible one.
    EXPECT_TRUE(flyout->column(Field::Minute)->isLastVisibleColumn());
    // Disabling the picker closes the open flyout.
    w.picker->setEnabled(false);
    ASSERT_EVENTUALLY(!w.picker->dropDownOpen(), 5000);
}

TEST(TimePickerAccessible, RootAndColumns) {
    Window w;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(w.picker);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(QAccessible::Name), "Time picker");
    EXPECT_EQ(root->text(QAccessible::Value), "No time selected");
    w.picker->setSelectedTime(QTime(13, 5));
    // The value text joins the fields with spaces: 13:05 reads "1 05 PM" on the 12-hour clock and
    // "13 05" on the 24-hour clock. An accessible name set on the picker replaces "Time picker".
    EXPECT_EQ(root->text(QAccessible::Value), "1 05 PM");
    w.picker->setClockIdentifier(Clock::TwentyFourHourClock);
    EXPECT_EQ(root->text(QAccessible::Value), "13 05");
    w.picker->setAccessibleName("Start time");
    EXPECT_EQ(root->text(QAccessible::Name), "Start time");

    w.picker->setMinuteIncrement(15);
    TimePickerFlyout* flyout = w.open();
    ASSERT_TRUE(flyout);
    EXPECT_EQ(root->relations(QAccessible::Controller).size(), 1);
    QAccessibleInterface* minute = QAccessible::queryAccessibleInterface(flyout->column(Field::Minute));
    ASSERT_TRUE(minute);
    EXPECT_EQ(minute->role(), QAccessible::SpinBox);
    EXPECT_EQ(minute->text(QAccessible::Name), "Minute");
    QAccessibleValueInterface* value = minute->valueInterface();
    // With 15-minute steps the minute column reports a maximum of 45 and a step size of 15.
    EXPECT_EQ(value->maximumValue().toInt(), 45);
    EXPECT_EQ(value->minimumStepSize().toInt(), 15);
    // Setting 44 lands on the nearest offered minute, 45, and setting 0 lands on 0. The hour stays
    // 13.
    value->setCurrentValue(44);
    EXPECT_EQ(flyout->pendingTime(), QTime(13, 45));
    value->setCurrentValue(0);
    EXPECT_EQ(flyout->pendingTime(), QTime(13, 0));
    // At the wheel's ends the wheel wraps, so both actions stay offered.
    const QStringList names = minute->actionInterface()->actionNames();
    EXPECT_TRUE(names.contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(names.contains(QAccessibleActionInterface::decreaseAction()));

    EventRecorder recorder;
    QAccessibleInterface* hour = QAccessible::queryAccessibleInterface(flyout->column(Field::Hour));
    // The clock is 24-hour at this point, so increasing the hour posts one ValueChanged carrying
    // 14.
    hour->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(flyout->pendingTime(), QTime(14, 0));
    ASSERT_EQ(recorder.ofType(QAccessible::ValueChanged).size(), 1);
    EXPECT_EQ(*recorder.ofType(QAccessible::ValueChanged).first().value, QVariant(14));
}

}  // namespace
