/*
 * Owns the time picker's pending time and its three wheel columns. Opening copies the picker's
 * time in, snapped to the minute grid. Each wheel step asks the picker for the next candidate and
 * replaces the pending time. Confirm writes it back through setSelectedTime and then closes, and
 * column refreshes and accessibility notices follow every change of the pending time.
 */
#include "kit/date_time/time_picker_flyout.h"

#include <QKeyEvent>

#include "kit/date_time/picker_accessible.h"
#include "kit/date_time/picker_shared.h"
#include "kit/date_time/picker_wheel_panel.h"
#include "kit/date_time/time_picker_column.h"

namespace fluent::date_time {

using Field = TimePicker::TimeField;

TimePickerFlyout::TimePickerFlyout(TimePicker* picker)
    : detail::PickerFlyout(picker, QStringLiteral("TimePickerFlyout"), QStringLiteral("TimePickerFlyoutPanel"), 242),
      m_picker(picker) {
    detail::PickerWheelPanel* wheels = panel();
    m_hourColumn = new TimePickerColumn(this, Field::Hour, wheels);
    m_hourColumn->setObjectName(QStringLiteral("TimePickerHourColumn"));
    m_minuteColumn = new TimePickerColumn(this, Field::Minute, wheels);
    m_minuteColumn->setObjectName(QStringLiteral("TimePickerMinuteColumn"));
    m_periodColumn = new TimePickerColumn(this, Field::Period, wheels);
    m_periodColumn->setObjectName(QStringLiteral("TimePickerPeriodColumn"));
    // This order is the left-to-right order of the wheels: hour, minute, period.
    panel()->setColumns({m_hourColumn, m_minuteColumn, m_periodColumn});
    createFooter(QStringLiteral("TimePickerConfirmButton"), QStringLiteral("TimePickerCancelButton"));
    updateFooterAccessibleNames();
    // Whatever closes the popup, the picker's drop-down state is cleared; the guarded pointer
    // skips this once the picker is gone.
    connect(this, &Popup::closed, this, [this] {
        if (m_picker) m_picker->setDropDownOpen(false);
    });
}

TimePickerFlyout::~TimePickerFlyout() = default;

TimePickerColumn* TimePickerFlyout::column(Field field) const {
    switch (field) {
        case Field::Hour:
            return m_hourColumn;
        case Field::Minute:
            return m_minuteColumn;
        case Field::Period:
            return m_periodColumn;
    }
    return nullptr;
}

void TimePickerFlyout::setPendingTime(const QTime& time) {
    const QTime old = m_pendingTime;
    if (time == old) return;
    m_pendingTime = time;
    panel()->updateColumns();
    update();
    // Only columns whose shown value changed announce it, and a change to or from a null time
    // announces all three. Going from 11:59 to 12:00 changes the hour, the minute and the period.
    const bool oldValid = old.isValid(), newValid = time.isValid();
    if (!oldValid || !newValid || old.hour() != time.hour()) detail::notifyPickerColumnValueChanged(m_hourColumn);
    if (!oldValid || !newValid || old.minute() != time.minute()) detail::notifyPickerColumnValueChanged(m_minuteColumn);
    if (!oldValid || !newValid || (old.hour() > 11) != (time.hour() > 11))
        detail::notifyPickerColumnValueChanged(m_periodColumn);
}

void TimePickerFlyout::syncPendingTime(const QTime& time) {
    TimePicker* picker = m_picker;
    if (!picker) return;
    // Falls back from the given time to the picker's time and then to the clock. With an increment
    // of 5, 10:07:42 becomes 10:05:00: the minute is snapped and the seconds are dropped.
    QTime u = time.isValid() ? time : picker->time();
    if (!u.isValid()) u = QTime::currentTime();
    setPendingTime(QTime(u.hour(), picker->snapMinute(u.minute()), 0, 0));
}

void TimePickerFlyout::openForPicker() {
    TimePicker* picker = m_picker;
    if (!picker) return;
    // The pending time is set before layout so the wheels open on the picker's value.
    syncPendingTime(picker->time());
    relayout();
    presentAtPicker();
}

void TimePickerFlyout::stepField(Field field, int delta) {
    TimePicker* picker = m_picker;
    if (!picker || delta == 0) return;
    const QTime c = picker->candidateTime(m_pendingTime, field, delta);
    if (!c.isValid() || c == m_pendingTime) return;
    setPendingTime(c);
}

void TimePickerFlyout::commitPendingTime() {
    // setSelectedTime emits signals whose slots may delete this flyout, so close runs only if it
    // still exists; a null pending time closes without writing.
    QPointer<TimePickerFlyout> guard(this);
    if (TimePicker* picker = m_picker; picker && m_pendingTime.isValid()) picker->setSelectedTime(m_pendingTime);
    if (guard) close();
}

void TimePickerFlyout::relayout() {
    TimePicker* picker = m_picker;
    if (!picker) return;
    layoutAround(
        {true, true, picker->clockIdentifier() == TimePicker::ClockIdentifier::TwelveHourClock},
        {picker->fieldWidth(Field::Hour), picker->fieldWidth(Field::Minute), picker->fieldWidth(Field::Period)});
}

void TimePickerFlyout::updateFooterAccessibleNames() {
    TimePicker* picker = m_picker;
    detail::namePickerFooter(panel(), picker ? picker->confirmButtonAccessibleName() : QString(),
                             picker ? picker->cancelButtonAccessibleName() : QString(), "Confirm time");
}

}  // namespace fluent::date_time
