/*
 * Tests CalendarDatePicker: its text and accessible name, clamping the date to its range, a first
 * day of the week that follows the locale until set, and opening a CalendarView flyout below or
 * above the picker. The tests then commit a day through the flyout, or close it with Escape, by
 * disabling the picker or by deleting the popup. Window hosts a picker at (40, 60) in a 600 x 600
 * active window with a US English locale, so the date text and the week start are fixed.
 * calendar() reaches into the popup and is null while none exists.
 */
#include "kit/date_time/calendar_date_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "kit/date_time/calendar_date_picker_popup.h"
#include "kit/date_time/calendar_view.h"
#include "tests/support/qt_print.h"

using fluent::date_time::CalendarDatePicker;
using fluent::date_time::CalendarDatePickerPopup;
using fluent::date_time::CalendarView;

namespace {

struct Window {
    Window() {
        widget.resize(600, 600);
        picker = new CalendarDatePicker(&widget);
        picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        picker->move(40, 60);
        picker->resize(picker->sizeHint());
        widget.show();
        widget.activateWindow();
        // EXPECT because gtest's fatal assertions cannot be used in a constructor. Focus and key
        // tests need the window to be active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
    // Null when no popup exists.
    CalendarView* calendar() const { return picker->popup() ? picker->popup()->calendar() : nullptr; }
    QWidget widget;
    CalendarDatePicker* picker = nullptr;
};

TEST(CalendarDatePicker, DateRangeAndText) {
    CalendarDatePicker picker;
    picker.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(picker.text(), "");
    EXPECT_GE(picker.sizeHint().width(), 120);
    EXPECT_EQ(picker.objectName(), "CalendarDatePicker");
    picker.setPlaceholderText("Pick a date");
    EXPECT_EQ(picker.text(), "Pick a date");
    EXPECT_EQ(picker.accessibleName(), "Pick a date");

    // The maximum is 15 May, so setting 31 May stores 15 May and emits once.
    picker.setMaxDate(QDate(2024, 5, 15));
    QSignalSpy changed(&picker, &CalendarDatePicker::dateChanged);
    // The default text uses the locale's short format, M/d/yy for US English.
    picker.setDate(QDate(2024, 5, 31));
    EXPECT_EQ(picker.date(), QDate(2024, 5, 15));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.text(), "5/15/24");
    picker.setDisplayFormat("yyyy-MM-dd");
    EXPECT_EQ(picker.text(), "2024-05-15");
    EXPECT_EQ(picker.accessibleName(), "2024-05-15");
    picker.setDisplayFormat("dddd, d MMMM yyyy");
    // The size hint grows past the text's advance width when a long format is chosen.
    EXPECT_GT(picker.sizeHint().width(), QFontMetrics(picker.font()).horizontalAdvance(picker.text()));
    picker.setDisplayFormat("yyyy-MM-dd");

    // A name the application set survives later changes.
    picker.setAccessibleName("Start date");
    picker.setDate(QDate(2024, 5, 1));
    EXPECT_EQ(picker.accessibleName(), "Start date");

    // With the minimum after the maximum, both become 10 June, and the date is clamped into that
    // one-day range.
    picker.setDateRange(QDate(2024, 6, 10), QDate(2024, 6, 1));
    EXPECT_EQ(picker.minDate(), QDate(2024, 6, 10));
    EXPECT_EQ(picker.maxDate(), QDate(2024, 6, 10));
    EXPECT_EQ(picker.date(), QDate(2024, 6, 10));
    // Without a date the placeholder shows again.
    picker.clearDate();
    EXPECT_EQ(picker.text(), "Pick a date");
}

TEST(CalendarDatePicker, FirstDayOfWeekFollowsTheLocaleUntilSet) {
    CalendarDatePicker picker;
    picker.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(picker.firstDayOfWeek(), Qt::Sunday);
    picker.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(picker.firstDayOfWeek(), Qt::Monday);
    // An explicit day stays through locale changes, and reset returns to following the locale,
    // which gives Monday for French.
    picker.setFirstDayOfWeek(Qt::Sunday);
    picker.setLocale(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(picker.firstDayOfWeek(), Qt::Sunday);
    picker.resetFirstDayOfWeek();
    EXPECT_EQ(picker.firstDayOfWeek(), Qt::Monday);
}

TEST(CalendarDatePicker, OpensOnTheRangeAndCommits) {
    // The expectations below hold only while today is still before the range starts.
    ASSERT_LT(QDate::currentDate(), QDate(2030, 1, 15));
    Window w;
    w.picker->setDateRange(QDate(2030, 1, 15), QDate(2030, 12, 31));
    QSignalSpy open(w.picker, &CalendarDatePicker::calendarOpenChanged);
    // Down opens the flyout and gives the calendar focus.
    QTest::keyClick(w.picker, Qt::Key_Down);
    ASSERT_TRUE(w.picker->isCalendarOpen());
    ASSERT_EQ(open.count(), 1);
    CalendarView* calendar = w.calendar();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->objectName(), "CalendarDatePickerCalendarView");
    EXPECT_FALSE(calendar->frameVisible());
    EXPECT_EQ(calendar->visibleMonth(), QDate(2030, 1, 1));
    EXPECT_EQ(calendar->minDate(), QDate(2030, 1, 15));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
    EXPECT_TRUE(calendar->hasFocus());
    // Below the picker, left-aligned with it.
    const QRect surface = w.picker->popup()->geometry().adjusted(16, 16, -16, -16);
    // The popup has a 16 px margin around the visible surface. The surface starts at the picker's
    // left edge, 4 px below its bottom.
    EXPECT_EQ(surface.topLeft(), QPoint(40, w.picker->geometry().bottom() + 4));
    // 360 x 392 includes the margins, so the surface itself is 328 x 360.
    EXPECT_EQ(w.picker->popup()->size(), QSize(360, 392));

    // A day outside the range changes nothing and leaves the flyout open.
    calendar->activateDate(QDate(2030, 1, 10));
    EXPECT_TRUE(w.picker->isCalendarOpen());
    EXPECT_FALSE(w.picker->date().isValid());

    // A day inside the range commits it and closes the flyout, which is the second signal,
    // carrying false.
    calendar->activateDate(QDate(2030, 1, 20));
    EXPECT_EQ(w.picker->date(), QDate(2030, 1, 20));
    EXPECT_FALSE(w.picker->isCalendarOpen());
    EXPECT_EQ(open.count(), 2);
    EXPECT_EQ(open.last().first().toBool(), false);

    // Reopening shows the date's month and selects it.
    w.picker->setDate(QDate(2030, 7, 4));
    w.picker->openCalendar();
    EXPECT_EQ(calendar->visibleMonth(), QDate(2030, 7, 1));
    EXPECT_EQ(calendar->selectedDate(), QDate(2030, 7, 4));
}

TEST(CalendarDatePicker, OpensAboveWhenTheRoomBelowIsShort) {
    Window w;
    // At y 450 in a 600 px window there is no room below, so the flyout opens above.
    w.picker->move(500, 450);  // too far right as well: kept 4 px inside the window
    w.picker->openCalendar();
    const QRect surface = w.picker->popup()->geometry().adjusted(16, 16, -16, -16);
    // QRect's bottom and right are inclusive, so the -1 leaves a 4 px gap to the picker's top and
    // to the window's right edge.
    EXPECT_EQ(surface.bottom(), w.picker->geometry().top() - 4 - 1);
    EXPECT_EQ(surface.right(), 600 - 4 - 1);
}

TEST(CalendarDatePicker, EscapeAndDisablingClose) {
    Window w;
    QSignalSpy open(w.picker, &CalendarDatePicker::calendarOpenChanged);
    QTest::keyClick(w.picker, Qt::Key_Down);
    ASSERT_TRUE(w.picker->isCalendarOpen());
    // Escape sent to the calendar closes the flyout and gives the second signal.
    QTest::keyClick(w.calendar(), Qt::Key_Escape);
    EXPECT_FALSE(w.picker->isCalendarOpen());
    ASSERT_EQ(open.count(), 2);
    EXPECT_EQ(open.at(1).first().toBool(), false);

    w.picker->openCalendar();
    ASSERT_TRUE(w.picker->isCalendarOpen());
    open.clear();
    // Disabling closes the flyout and emits once, and opening it while disabled is refused.
    w.picker->setEnabled(false);
    EXPECT_FALSE(w.picker->isCalendarOpen());
    EXPECT_EQ(open.count(), 1);
    w.picker->openCalendar();
    EXPECT_FALSE(w.picker->isCalendarOpen());
}

TEST(CalendarDatePicker, PopupDestroyedFromOutside) {
    Window w;
    w.picker->openCalendar();
    QSignalSpy open(w.picker, &CalendarDatePicker::calendarOpenChanged);
    // The picker notices the popup's destruction: its pointer clears, the flyout reads as closed,
    // and the change signal fires once.
    delete w.picker->popup();
    EXPECT_FALSE(w.picker->popup());
    EXPECT_FALSE(w.picker->isCalendarOpen());
    EXPECT_EQ(open.count(), 1);
    // A fresh popup is built on demand.
    w.picker->openCalendar();
    EXPECT_TRUE(w.picker->isCalendarOpen());
}

}  // namespace
