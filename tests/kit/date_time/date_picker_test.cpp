/*
 * Tests for DatePicker cover its defaults, its range and selection rules, field text and cell
 * layout, the date each wheel step lands on, the flyout's rows near the range end, how the flyout
 * confirms and cancels, which keys open it, and its accessibility tree. Window parents a picker in
 * a shown 800x600 widget so that the flyout can open and a press far from the picker lands outside
 * it. Each test builds its own picker. The flyout pointer taken at the first open is reused across
 * later openings, so the tests rely on one flyout object per picker.
 */
#include "kit/date_time/date_picker.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "kit/basicinput/button.h"
#include "kit/date_time/date_picker_flyout.h"
#include "kit/date_time/picker_column.h"
#include "kit/date_time/picker_wheel_panel.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/support/qt_wait.h"

using fluent::date_time::DatePicker;
using fluent::date_time::DatePickerFlyout;
using fluent::date_time::PickerColumn;
using fluent::testing::EventRecorder;
using Field = DatePicker::DateField;

namespace {

// The picker sits at (40, 200) at its size hint, which leaves the lower-right corner of the
// 800x600 widget empty for the outside press in ConfirmCancelAndKeys.
struct Window {
    Window() {
        widget.resize(800, 600);
        picker = new DatePicker(&widget);
        picker->move(40, 200);
        picker->resize(picker->sizeHint());
        widget.show();
    }
    // Returns the flyout only after openPicker, and the tests assert it is non-null, so a flyout
    // exists once the picker has opened.
    DatePickerFlyout* open() {
        picker->openPicker();
        return picker->flyout();
    }
    QWidget widget;
    DatePicker* picker = nullptr;
};

// Without a selection the picker still carries a date, today, but selectedDate is invalid and
// every field text is empty. The default range spans 100 years on either side of today.
TEST(DatePicker, Defaults) {
    DatePicker picker;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(picker.date(), today);
    EXPECT_FALSE(picker.selectedDate().isValid());
    EXPECT_EQ(picker.minimumDate(), today.addYears(-100));
    EXPECT_EQ(picker.maximumDate(), today.addYears(100));
    // 296 is 2 more than the default cell widths 134 + 80 + 80. At that width the cells come out
    // as 135, 81 and 80, as FieldsFormatsAndCells checks.
    EXPECT_EQ(picker.minimumSizeHint().width(), 296);
    EXPECT_EQ(picker.fieldText(Field::Month), "");
    EXPECT_EQ(picker.objectName(), "DatePicker");
}

TEST(DatePicker, RangeAndSelectionRules) {
    DatePicker picker;
    picker.setDateRange(QDate(2020, 1, 1), QDate(2030, 12, 31));
    // A maximum below the minimum is raised to the minimum, so 2010-05-05 becomes 2020-01-01.
    picker.setMaximumDate(QDate(2010, 5, 5));
    EXPECT_EQ(picker.maximumDate(), QDate(2020, 1, 1));
    picker.setMaximumDate(QDate(2030, 12, 31));
    // A minimum above the maximum drags the maximum up with it, so both read 2040-01-01. The range
    // is then restored for the rest of the test.
    picker.setMinimumDate(QDate(2040, 1, 1));
    EXPECT_EQ(picker.minimumDate(), QDate(2040, 1, 1));
    EXPECT_EQ(picker.maximumDate(), QDate(2040, 1, 1));
    picker.setDateRange(QDate(2020, 1, 1), QDate(2030, 12, 31));

    // setDate with a null date clears the selection. A date past the maximum is clamped and then
    // selected, so 2050-01-01 becomes 2030-12-31.
    picker.setDate(QDate());
    EXPECT_FALSE(picker.selectedDate().isValid());
    picker.setDate(QDate(2050, 1, 1));
    EXPECT_EQ(picker.selectedDate(), QDate(2030, 12, 31));

    // Narrowing past the selection moves it: selectedDateChanged, then dateChanged.
    QStringList order;
    QObject::connect(&picker, &DatePicker::selectedDateChanged,
                     [&](QDate d) { order << "selected " + d.toString(Qt::ISODate); });
    QObject::connect(&picker, &DatePicker::dateChanged, [&](QDate d) { order << "date " + d.toString(Qt::ISODate); });
    // The selection 2030-12-31 lies past the new maximum 2025-06-01, so both the selection and the
    // date move to 2025-06-01.
    picker.setMaximumDate(QDate(2025, 6, 1));
    EXPECT_EQ(order, QStringList({"selected 2025-06-01", "date 2025-06-01"}));

    order.clear();
    // The second clear changes nothing and emits nothing. The one signal carries a null date,
    // whose ISO text is empty, hence "selected ". The date keeps 2025-06-01.
    picker.clearSelectedDate();
    picker.clearSelectedDate();
    EXPECT_EQ(order, QStringList({"selected "}));
    EXPECT_EQ(picker.date(), QDate(2025, 6, 1));
    // Without a selection only the date moves.
    picker.setMaximumDate(QDate(2024, 1, 1));
    EXPECT_EQ(order, QStringList({"selected ", "date 2024-01-01"}));
}

TEST(DatePicker, FieldsFormatsAndCells) {
    DatePicker picker;
    // The US English locale fixes the month name "March" and the weekday abbreviation "Fri"
    // checked below.
    picker.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    picker.setSelectedDate(QDate(2007, 3, 9));
    EXPECT_EQ(picker.fieldText(Field::Month), "March");
    // The month format changes only the text for the same date: "March", then "03", then "3".
    picker.setMonthFormat(DatePicker::MonthFormat::TwoDigitMonth);
    EXPECT_EQ(picker.fieldText(Field::Month), "03");
    picker.setMonthFormat(DatePicker::MonthFormat::NumericMonth);
    EXPECT_EQ(picker.fieldText(Field::Month), "3");
    picker.setYearFormat(DatePicker::YearFormat::TwoDigitYear);
    EXPECT_EQ(picker.fieldText(Field::Year), "07");
    picker.setDayFormat(DatePicker::DayFormat::DayIntegerWithAbbreviatedWeekday);
    EXPECT_EQ(picker.fieldText(Field::Day), "9 (Fri)");
    const QFontMetrics fm(picker.font());
    // The day cell must fit the widest text of its format, checked here with "31 (Wed)", plus 24
    // pixels.
    EXPECT_GE(picker.fieldWidth(Field::Day), fm.horizontalAdvance("31 (Wed)") + 24);

    // A fresh picker has default cell widths of 134, 80 and 80, which sum to 294.
    DatePicker cells;
    ASSERT_EQ(cells.fieldWidth(Field::Month), 134);
    ASSERT_EQ(cells.fieldWidth(Field::Day), 80);
    ASSERT_EQ(cells.fieldWidth(Field::Year), 80);
    const struct {
        int width;
        int a, b, c;
    } cases[] = {{296, 135, 81, 80}, {300, 137, 82, 81}};
    for (const auto& c : cases) {
        cells.resize(c.width, 32);
        const auto rects = cells.fieldRects();
        ASSERT_EQ(rects.size(), 3);
        EXPECT_EQ(rects[0].rect.width(), c.a);
        EXPECT_EQ(rects[1].rect.width(), c.b);
        EXPECT_EQ(rects[2].rect.width(), c.c);
        EXPECT_EQ(rects[1].rect.left(), c.a);
    }

    QSignalSpy monthVisible(&cells, &DatePicker::monthVisibleChanged);
    // Year and day hide. The month, as the last visible field, stays visible and emits no
    // monthVisibleChanged, so one cell remains.
    cells.setYearVisible(false);
    cells.setDayVisible(false);
    cells.setMonthVisible(false);
    EXPECT_TRUE(cells.monthVisible());
    EXPECT_EQ(monthVisible.count(), 0);
    EXPECT_EQ(cells.fieldRects().size(), 1);
}

// Each case steps one field of a base date. Months and days wrap inside their year or month
// instead of carrying: 2024-12-05 plus one month gives 2024-01-05, and May 31 plus one day gives
// May 1. The day is cut to the target month's length, so 2024-02-29 plus a year gives 2025-02-28.
// A year step beyond 9999 returns the base unchanged.
TEST(DatePicker, CandidateDates) {
    DatePicker picker;
    const struct {
        QDate base;
        Field field;
        int delta;
        QDate expected;
    } cases[] = {
        {QDate(2024, 1, 31), Field::Month, 1, QDate(2024, 2, 29)},
        {QDate(2023, 1, 31), Field::Month, 1, QDate(2023, 2, 28)},
        {QDate(2024, 12, 5), Field::Month, 1, QDate(2024, 1, 5)},
        {QDate(2024, 1, 5), Field::Month, -1, QDate(2024, 12, 5)},
        {QDate(2024, 5, 31), Field::Day, 1, QDate(2024, 5, 1)},
        {QDate(2024, 2, 29), Field::Year, 1, QDate(2025, 2, 28)},
        {QDate(9999, 6, 1), Field::Year, 3, QDate(9999, 6, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(picker.candidateDate(c.base, c.field, c.delta), c.expected);
    }
}

// The range ends 2030-06-15 and the selection is the day before, so within June 2030 the later
// months and every day after the 15th are out of range.
TEST(DatePicker, RowsPastTheRangeEnd) {
    Window w;
    w.picker->setDateRange(QDate(2000, 1, 1), QDate(2030, 6, 15));
    w.picker->setSelectedDate(QDate(2030, 6, 14));
    DatePickerFlyout* flyout = w.open();
    ASSERT_TRUE(flyout);
    PickerColumn* month = flyout->column(Field::Month);
    PickerColumn* day = flyout->column(Field::Day);
    // Month offsets +1 to +3 (July to September) are disabled and stepping up is refused, while
    // May stays enabled. Day offset +1 is the 15th and is enabled; +2 is not, and +3, the 17th, is
    // not selectable either.
    for (int offset : {1, 2, 3}) EXPECT_FALSE(month->isItemEnabled(offset)) << offset;
    EXPECT_TRUE(month->isItemEnabled(-1));
    EXPECT_TRUE(day->isItemEnabled(1));
    EXPECT_FALSE(day->isItemEnabled(2));
    EXPECT_FALSE(day->isItemSelectable(3));
    EXPECT_FALSE(month->canStep(1));
    // The column maxima follow the range end: month 6 and day 15.
    EXPECT_EQ(month->columnMaximumValue().toInt(), 6);
    EXPECT_EQ(day->columnMaximumValue().toInt(), 15);
    // A step of 2 would land on the 16th, past the range, so the pending date stays 2030-06-14. A
    // step of 1 reaches the 15th.
    day->stepBy(2);
    EXPECT_EQ(flyout->pendingDate(), QDate(2030, 6, 14));
    day->stepBy(1);
    EXPECT_EQ(flyout->pendingDate(), QDate(2030, 6, 15));
}

TEST(DatePicker, ConfirmCancelAndKeys) {
    Window w;
    QSignalSpy selected(w.picker, &DatePicker::selectedDateChanged);
    QSignalSpy dateChanged(w.picker, &DatePicker::dateChanged);

    // Confirming an untouched flyout selects today without moving the date.
    DatePickerFlyout* flyout = w.open();
    ASSERT_TRUE(w.picker->dropDownOpen());
    // Nothing was changed in the flyout, so accepting selects today, which is already the date.
    // selectedDateChanged fires once, dateChanged not at all, and the flyout closes.
    flyout->panel()->acceptButton()->click();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(dateChanged.count(), 0);
    EXPECT_FALSE(flyout->isOpen());
    EXPECT_FALSE(w.picker->dropDownOpen());

    // Cancel, Escape and a press outside leave the selection alone.
    const QDate chosen = w.picker->selectedDate();
    // Way 0 clicks dismiss, way 1 presses Escape in a column, and way 2 presses and releases at
    // (790, 590), inside the host widget but outside the picker and flyout. Each way first steps
    // the year so there is a pending change to throw away. Closing is waited for up to 5000 ms.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        w.open();
        ASSERT_TRUE(flyout->isOpen());
        flyout->column(Field::Year)->stepBy(1);
        EXPECT_EQ(flyout->pendingDate(), chosen.addYears(1));
        if (way == 0) flyout->panel()->dismissButton()->click();
        if (way == 1) QTest::keyClick(flyout->column(Field::Year), Qt::Key_Escape);
        if (way == 2) {
            QTest::mousePress(&w.widget, Qt::LeftButton, {}, QPoint(790, 590));
            QTest::mouseRelease(&w.widget, Qt::LeftButton, {}, QPoint(790, 590));
        }
        ASSERT_EVENTUALLY(!flyout->isOpen(), 5000);
        EXPECT_EQ(w.picker->selectedDate(), chosen);
    }
    // Reopening starts from the selection, not from the discarded year step. Down steps the day,
    // and Return commits the pending date and closes the flyout.
    w.open();
    EXPECT_EQ(flyout->pendingDate(), chosen);
    QTest::keyClick(flyout->column(Field::Day), Qt::Key_Down);
    QTest::keyClick(flyout->column(Field::Day), Qt::Key_Return);
    EXPECT_EQ(w.picker->selectedDate(), flyout->pendingDate());
    EXPECT_FALSE(flyout->isOpen());

    // Opening keys; plain Down does not open.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } keys[] = {{Qt::Key_Space, {}, true},
                {Qt::Key_Return, {}, true},
                {Qt::Key_Enter, {}, true},
                {Qt::Key_F4, {}, true},
                {Qt::Key_Down, Qt::AltModifier, true},
                {Qt::Key_Down, {}, false}};
    // Each key is sent to the picker itself. The picker is then closed and the close awaited, so
    // every row starts closed.
    for (const auto& k : keys) {
        SCOPED_TRACE(int(k.key));
        QTest::keyClick(w.picker, k.key, k.modifiers);
        EXPECT_EQ(w.picker->dropDownOpen(), k.opens);
        w.picker->closePicker();
        ASSERT_EVENTUALLY(!w.picker->dropDownOpen(), 5000);
    }

    // Disabling the picker closes its flyout.
    w.open();
    // Disabling closes an open flyout, and openPicker on a disabled picker does nothing.
    w.picker->setEnabled(false);
    ASSERT_EVENTUALLY(!w.picker->dropDownOpen(), 5000);
    w.picker->openPicker();
    EXPECT_FALSE(w.picker->dropDownOpen());
}

TEST(DatePickerAccessible, RootAndColumns) {
    Window w;
    // US English fixes the format of the spoken date "March 9 2026" checked below.
    w.picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(w.picker);
    ASSERT_TRUE(root);
    // The root is a menu button reported as collapsed with a popup. Without a selection its value
    // reads "No date selected".
    EXPECT_EQ(root->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(root->text(QAccessible::Name), "Date picker");
    EXPECT_EQ(root->text(QAccessible::Value), "No date selected");
    EXPECT_TRUE(root->state().collapsed);
    EXPECT_TRUE(root->state().hasPopup);

    EventRecorder recorder;
    // Selecting posts a ValueChanged whose value is the spoken date. Hiding the day field drops
    // the day from the value text.
    w.picker->setSelectedDate(QDate(2026, 3, 9));
    ASSERT_FALSE(recorder.ofType(QAccessible::ValueChanged).isEmpty());
    EXPECT_EQ(recorder.ofType(QAccessible::ValueChanged).first().value->toString(), "March 9 2026");
    w.picker->setDayVisible(false);
    EXPECT_EQ(root->text(QAccessible::Value), "March 2026");
    w.picker->setDayVisible(true);
    // The show-menu action lists only Alt+Down and F4, though Space, Return and Enter also open
    // the flyout.
    EXPECT_EQ(root->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::showMenuAction()),
              QStringList({"Alt+Down", "F4"}));

    // Running the action opens the flyout. The root then reports expanded and names the flyout as
    // the one object it controls.
    root->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(w.picker->dropDownOpen());
    EXPECT_TRUE(root->state().expanded);
    const auto controllers = root->relations(QAccessible::Controller);
    ASSERT_EQ(controllers.size(), 1);
    EXPECT_EQ(controllers.first().first->object(), w.picker->flyout());

    PickerColumn* day = w.picker->flyout()->column(Field::Day);
    QAccessibleInterface* column = QAccessible::queryAccessibleInterface(day);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->role(), QAccessible::SpinBox);
    EXPECT_EQ(column->text(QAccessible::Name), "Day");
    EXPECT_EQ(column->text(QAccessible::Value), "9");
    QAccessibleActionInterface* actions = column->actionInterface();
    // Increase is bound to Down and moves to a later day, and decrease is bound to Up, matching
    // the column's key handling.
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::increaseAction()), QStringList{"Down"});
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::decreaseAction()), QStringList{"Up"});
    recorder.clear();
    // One increase moves the pending day from 9 to 10 and posts exactly one ValueChanged, from the
    // day column.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(w.picker->flyout()->pendingDate(), QDate(2026, 3, 10));
    ASSERT_EQ(recorder.ofType(QAccessible::ValueChanged).size(), 1);
    EXPECT_EQ(recorder.ofType(QAccessible::ValueChanged).first().object, day);
    // 40 exceeds March's 31 days and is clamped to the 31st. Only the pending date moves; the
    // selection stays 2026-03-09 until it is confirmed.
    column->valueInterface()->setCurrentValue(40);
    EXPECT_EQ(w.picker->flyout()->pendingDate(), QDate(2026, 3, 31));
    EXPECT_EQ(w.picker->selectedDate(), QDate(2026, 3, 9));

    // Locale changes without a selection say nothing about the value.
    w.picker->clearSelectedDate();
    recorder.clear();
    QSignalSpy locale(w.picker, &DatePicker::localeChanged);
    w.picker->setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(locale.count(), 1);
    for (const auto& e : recorder.ofType(QAccessible::ValueChanged)) EXPECT_NE(e.object, w.picker);
}

}  // namespace
