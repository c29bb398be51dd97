#pragma once

// The time picker's flyout: hour, minute and period wheels over a pending
// copy of the picker's time, written back only on Confirm.

#include <QPointer>
#include <QTime>

#include "kit/date_time/picker_flyout.h"
#include "kit/date_time/time_picker.h"

namespace fluent::date_time {

class TimePickerColumn;

class TimePickerFlyout : public detail::PickerFlyout {
public:
    explicit TimePickerFlyout(TimePicker* picker);
    ~TimePickerFlyout() override;

    TimePicker* picker() const { return m_picker; }
    QTime pendingTime() const { return m_pendingTime; }
    TimePickerColumn* column(TimePicker::TimeField field) const;

    // Moves the wheels to the time (the picker's when null), snapped.
    void syncPendingTime(const QTime& time);
    void openForPicker() override;
    void stepField(TimePicker::TimeField field, int delta);
    void commitPendingTime();
    void commitPending() override { commitPendingTime(); }
    void relayout() override;
    void updateFooterAccessibleNames() override;

private:
    void setPendingTime(const QTime& time);

    QPointer<TimePicker> m_picker;
    QTime m_pendingTime;
    TimePickerColumn* m_hourColumn = nullptr;
    TimePickerColumn* m_minuteColumn = nullptr;
    TimePickerColumn* m_periodColumn = nullptr;
};

}  // namespace fluent::date_time
