// CalendarView scenarios at its three levels, and the calendar date picker.

#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/date_time/calendar_date_picker.h"
#include "kit/date_time/calendar_view.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::date_time::CalendarDatePicker;
using fluent::date_time::CalendarView;
using fluent::textfields::Label;
using Level = CalendarView::CalendarContentLevel;

namespace {

// The locale and first day are fixed, so the images do not depend on the machine's settings. All
// three level scenarios share the range and the selection, and only the level differs.
CalendarView* makeCalendar(const QDate& month, Level level) {
    auto* view = new CalendarView;
    view->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    view->setFirstDayOfWeek(Qt::Monday);
    // The range starts a few days into the visible month, so the first days of that month are
    // drawn as out of range at Day level.
    view->setDateRange(QDate(2031, 3, 4), QDate(2035, 6, 30));
    view->setSelectedDate(QDate(2031, 3, 18));
    // The visible month and level are set after the range and the selection, and the same month is
    // used at every level.
    view->setVisibleMonth(month);
    view->setContentLevel(level);
    return view;
}

}  // namespace

KIT_SHOT_SCENARIO(calendarDay, "calendar/day",
                  "CalendarView, March 2031 at Day level, Monday first: days before 4 March out of range, "
                  "18 March selected, the leading and trailing days dimmed") {
    return makeCalendar(QDate(2031, 3, 1), Level::Day);
}

KIT_SHOT_SCENARIO(calendarToday, "calendar/today",
                  "CalendarView on the current month without a range: today with the accent fill") {
    // With no visible month or range set, this image depends on the day it is rendered.
    auto* view = new CalendarView;
    view->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    return view;
}

KIT_SHOT_SCENARIO(calendarMonth, "calendar/month",
                  "CalendarView at Month level for 2031: January and February out of range, March selected") {
    return makeCalendar(QDate(2031, 3, 1), Level::Month);
}

KIT_SHOT_SCENARIO(calendarYear, "calendar/year",
                  "CalendarView at Year level, block 2028 - 2039: years after 2035 and before 2031 out of range, "
                  "2031 selected") {
    return makeCalendar(QDate(2031, 3, 1), Level::Year);
}

KIT_SHOT_SCENARIO(calendarDatePickerStates, "calendar-date-picker/states",
                  "CalendarDatePicker: placeholder, a date in the short locale format, a display format, disabled") {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Each picker gets the fixed locale and the placeholder. An invalid QDate() leaves the
    // placeholder showing, which the first row relies on.
    const auto make = [](const QDate& date) {
        auto* picker = new CalendarDatePicker;
        picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        picker->setPlaceholderText("Pick a date");
        picker->setDate(date);
        return picker;
    };
    // These two are built before the list so they can be configured further. The other two are
    // built inside the initializer list.
    CalendarDatePicker* formatted = make(QDate(2031, 3, 18));
    formatted->setDisplayFormat("dddd, d MMMM yyyy");
    CalendarDatePicker* disabled = make(QDate(2031, 3, 18));
    disabled->setEnabled(false);
    // Each pair adds a caption label and then its picker, giving a vertical list of label–picker
    // pairs in this order.
    for (auto [text, widget] : {std::pair<const char*, QWidget*>{"placeholder", make(QDate())},
                                {"date", make(QDate(2031, 3, 18))},
                                {"display format", formatted},
                                {"disabled", disabled}}) {
        layout->addWidget(new Label(text));
        layout->addWidget(widget);
    }
    return host;
}

KIT_SHOT_SCENARIO(calendarDatePickerOpen, "calendar-date-picker/open",
                  "CalendarDatePicker with its flyout open below it on January 2030 (range 15 January to "
                  "31 December 2030): days before the 15th out of range") {
    auto* host = new QWidget;
    // The fixed host size leaves room below the picker. The picker is placed by hand at (16, 16),
    // 160 wide and at its hinted height, because there is no layout.
    host->setFixedSize(420, 480);
    auto* picker = new CalendarDatePicker(host);
    picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    picker->setPlaceholderText("Pick a date");
    picker->setDateRange(QDate(2030, 1, 15), QDate(2030, 12, 31));
    picker->setGeometry(16, 16, 160, picker->sizeHint().height());
    // Opening is deferred with the picker as the timer's context, so it runs after show during
    // render's single event-loop pass.
    QTimer::singleShot(0, picker, &CalendarDatePicker::openCalendar);
    return host;
}
