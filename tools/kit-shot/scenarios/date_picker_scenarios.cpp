// DatePicker scenarios: the button in its states, and its open flyout.

#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/date_time/date_picker.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::date_time::DatePicker;
using fluent::textfields::Label;

namespace {

// Fixes the locale to US English so month names and field order do not depend on the machine's
// locale. An invalid date skips selection and leaves the picker empty.
DatePicker* makePicker(const QDate& date) {
    auto* picker = new DatePicker;
    picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    if (date.isValid()) picker->setSelectedDate(date);
    return picker;
}

}  // namespace

KIT_SHOT_SCENARIO(datePickerStates, "date-picker/states",
                  "DatePicker: nothing selected with placeholders, a date, two-digit formats with the weekday, "
                  "month and year only, disabled") {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // QDate() is invalid, so nothing is selected and each field shows the placeholder text set for
    // it.
    DatePicker* placeholders = makePicker(QDate());
    placeholders->setPlaceholderText(DatePicker::DateField::Month, "month");
    placeholders->setPlaceholderText(DatePicker::DateField::Day, "day");
    placeholders->setPlaceholderText(DatePicker::DateField::Year, "year");
    DatePicker* formats = makePicker(QDate(2026, 3, 9));
    formats->setMonthFormat(DatePicker::MonthFormat::TwoDigitMonth);
    formats->setDayFormat(DatePicker::DayFormat::DayIntegerWithAbbreviatedWeekday);
    formats->setYearFormat(DatePicker::YearFormat::TwoDigitYear);
    // Hiding the day leaves only the month and year fields.
    DatePicker* monthYear = makePicker(QDate(2026, 12, 24));
    monthYear->setDayVisible(false);
    DatePicker* disabled = makePicker(QDate(2026, 7, 1));
    disabled->setEnabled(false);
    // Each entry adds a caption label followed by its picker, so the column alternates label and
    // picker in the listed order.
    for (auto [text, widget] : {std::pair<const char*, QWidget*>{"placeholders", placeholders},
                                {"selected", makePicker(QDate(2026, 9, 30))},
                                {"formats", formats},
                                {"month and year", monthYear},
                                {"disabled", disabled}}) {
        layout->addWidget(new Label(text));
        layout->addWidget(widget);
    }
    return host;
}

KIT_SHOT_SCENARIO(datePickerOpen, "date-picker/open",
                  "DatePicker with its flyout open: the selected row over the button, rows past the range end greyed") {
    auto* host = new QWidget;
    host->setFixedSize(360, 440);
    DatePicker* picker = makePicker(QDate(2030, 6, 14));
    picker->setParent(host);
    // The range ends one day after the selected date, so rows after that day fall outside the
    // range in the open flyout.
    picker->setDateRange(QDate(2000, 1, 1), QDate(2030, 6, 15));
    // The button sits 190 px down the 440 px host, which leaves space above and below it for the
    // flyout. Its height comes from the picker's own size hint.
    picker->setGeometry(16, 190, 296, picker->sizeHint().height());
    // openPicker runs from the event loop, after the host and the button geometry exist.
    QTimer::singleShot(0, picker, &DatePicker::openPicker);
    return host;
}
