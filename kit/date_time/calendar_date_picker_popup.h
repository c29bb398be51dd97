#pragma once

// The calendar date picker's flyout: a CalendarView below the picker.

#include <QPointer>

#include "kit/dialogs_flyouts/flyout.h"

namespace fluent::date_time {

class CalendarDatePicker;
class CalendarView;

class CalendarDatePickerPopup : public dialogs_flyouts::Flyout {
    Q_OBJECT
public:
    explicit CalendarDatePickerPopup(CalendarDatePicker* picker);
    ~CalendarDatePickerPopup() override;

    CalendarView* calendar() const { return m_calendar; }

    // Pushes the picker's state into the calendar; `opening` shows the picker's
    // initial month, otherwise the calendar keeps its page.
    void syncCalendar(bool opening);
    void updatePopupSize();

    QPoint computePosition() override;
    void onThemeChanged() override;

private:
    QPointer<CalendarDatePicker> m_picker;
    CalendarView* m_calendar = nullptr;
};

}  // namespace fluent::date_time
