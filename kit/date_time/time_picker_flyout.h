#pragma once

// The time picker's flyout: hour, minute and period wheels over a pending
// copy of the picker's time, written back only on Confirm.

#include <QPointer>
#include <QTime>

#include "kit/date_time/time_picker.h"
#include "kit/dialogs_flyouts/flyout.h"

namespace fluent::date_time {

class TimePickerColumn;

namespace detail {
class PickerWheelPanel;
}

class TimePickerFlyout : public dialogs_flyouts::Flyout {
public:
    explicit TimePickerFlyout(TimePicker* picker);
    ~TimePickerFlyout() override;

    TimePicker* picker() const { return m_picker; }
    QTime pendingTime() const { return m_pendingTime; }
    detail::PickerWheelPanel* panel() const { return m_panel; }
    TimePickerColumn* column(TimePicker::TimeField field) const;

    // Moves the wheels to the time (the picker's when null), snapped.
    void syncPendingTime(const QTime& time);
    void openForPicker();
    void stepField(TimePicker::TimeField field, int delta);
    void commitPendingTime();
    void relayout();
    void updateFooterAccessibleNames();

    QPoint computePosition() override;
    void onThemeChanged() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setPendingTime(const QTime& time);

    QPointer<TimePicker> m_picker;
    QTime m_pendingTime;
    detail::PickerWheelPanel* m_panel = nullptr;
    TimePickerColumn* m_hourColumn = nullptr;
    TimePickerColumn* m_minuteColumn = nullptr;
    TimePickerColumn* m_periodColumn = nullptr;
};

}  // namespace fluent::date_time
