// TimePicker scenarios: the button on both clocks, and its open flyout.

#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/date_time/time_picker.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::date_time::TimePicker;
using fluent::textfields::Label;

namespace {

// The locale is fixed to US English so that the clock text and the AM/PM field do not follow the
// machine's locale. An invalid QTime leaves the selected time unset, which the placeholders row
// relies on.
TimePicker* makePicker(const QTime& time) {
    auto* picker = new TimePicker;
    picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    if (time.isValid()) picker->setSelectedTime(time);
    return picker;
}

}  // namespace

KIT_SHOT_SCENARIO(timePickerStates, "time-picker/states",
                  "TimePicker: placeholders, 12-hour and 24-hour clocks, disabled") {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // No time is selected, so the three placeholder texts set below are what this picker shows.
    TimePicker* placeholders = makePicker(QTime());
    placeholders->setPlaceholderText(TimePicker::TimeField::Hour, "hour");
    placeholders->setPlaceholderText(TimePicker::TimeField::Minute, "minute");
    placeholders->setPlaceholderText(TimePicker::TimeField::Period, "AM/PM");
    // 19:05 on the 24-hour clock sits beside the 12-hour row's 7:05, so the same minutes appear on
    // both clocks.
    TimePicker* twentyFour = makePicker(QTime(19, 5));
    twentyFour->setClockIdentifier(TimePicker::ClockIdentifier::TwentyFourHourClock);
    TimePicker* disabled = makePicker(QTime(9, 30));
    disabled->setEnabled(false);
    // Each pair puts a Label above its picker in the vertical layout, in the order listed.
    for (auto [text, widget] : {std::pair<const char*, QWidget*>{"placeholders", placeholders},
                                {"12-hour", makePicker(QTime(7, 5))},
                                {"24-hour", twentyFour},
                                {"disabled", disabled}}) {
        layout->addWidget(new Label(text));
        layout->addWidget(widget);
    }
    return host;
}

KIT_SHOT_SCENARIO(timePickerOpen, "time-picker/open",
                  "TimePicker with its flyout open on the 12-hour clock, minutes in steps of 15") {
    auto* host = new QWidget;
    // The host is fixed at 300 by 440, and the picker is placed at y 190, leaving room around it
    // for the open flyout.
    host->setFixedSize(300, 440);
    TimePicker* picker = makePicker(QTime(13, 45));
    // 45 is a multiple of the 15-minute step, so the selected 13:45 is one of the offered minutes.
    picker->setMinuteIncrement(15);
    picker->setParent(host);
    picker->setGeometry(16, 190, 242, picker->sizeHint().height());
    // A zero-delay single shot runs openPicker from the event loop, after the scenario has
    // returned its host.
    QTimer::singleShot(0, picker, &TimePicker::openPicker);
    return host;
}
