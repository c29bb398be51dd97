/*
 * Adapts one field of the flyout's pending time to the generic wheel column. The item at offset n
 * is the time the picker reports n steps away on this field, so the column stores no values of its
 * own. Steps go through the flyout, which owns the pending time and refreshes every column.
 * Accessibility reads and writes map that same time to plain numbers per field.
 */
#include "kit/date_time/time_picker_column.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "kit/date_time/time_picker_flyout.h"

namespace fluent::date_time {

using Field = TimePicker::TimeField;
using Clock = TimePicker::ClockIdentifier;

TimePickerColumn::TimePickerColumn(TimePickerFlyout* flyout, TimePicker::TimeField field, QWidget* parent)
    : detail::PickerWheelColumn(82, parent), m_flyout(flyout), m_field(field) {
    publishStyleProperties();
}

TimePicker* TimePickerColumn::picker() const {
    // Null once the flyout is gone or its guarded picker has been destroyed; every caller then
    // falls back to an empty value.
    return m_flyout ? m_flyout->picker() : nullptr;
}

QTime TimePickerColumn::candidate(int offset) const {
    TimePicker* p = picker();
    // Offsets are relative to the pending time, so offset 0 is the value now shown.
    return p ? p->candidateTime(m_flyout->pendingTime(), m_field, offset) : QTime();
}

bool TimePickerColumn::canStep(int delta) const {
    const QTime c = candidate(delta);
    // False for offset 0, where the candidate equals the pending time, and wherever the picker
    // answers with a null time.
    return picker() && c.isValid() && c != m_flyout->pendingTime();
}

void TimePickerColumn::stepBy(int delta) {
    if (m_flyout) m_flyout->stepField(m_field, delta);
}

void TimePickerColumn::acceptSelection() {
    if (m_flyout) m_flyout->commitPendingTime();
}

void TimePickerColumn::cancelSelection() {
    if (m_flyout) m_flyout->close();
}

QString TimePickerColumn::itemText(int offset) const {
    TimePicker* p = picker();
    return p ? p->formatFieldValue(m_field, candidate(offset)) : QString();
}

bool TimePickerColumn::isItemSelectable(int offset) const {
    return canStep(offset);
}

bool TimePickerColumn::isItemEnabled(int offset) const {
    // The centre item stays enabled even though canStep(0) is false.
    return offset == 0 || canStep(offset);
}

Qt::Alignment TimePickerColumn::textAlignment() const {
    TimePicker* p = picker();
    return p ? p->fieldAlignment(m_field) : Qt::AlignLeft;
}

bool TimePickerColumn::isFirstVisibleColumn() const {
    TimePicker* p = picker();
    // visibleFields always holds Hour and Minute, so first() has an element; on the
    // twenty-four-hour clock the period column is neither first nor last.
    return p && p->visibleFields().first() == m_field;
}

bool TimePickerColumn::isLastVisibleColumn() const {
    TimePicker* p = picker();
    return p && p->visibleFields().last() == m_field;
}

int TimePickerColumn::visibleItemCount() const {
    return m_field == Field::Period ? 2 : 7;
}

QString TimePickerColumn::columnAccessibleName() const {
    const char* name = m_field == Field::Hour ? "Hour" : m_field == Field::Minute ? "Minute" : "Period";
    return QCoreApplication::translate("PickerAccessibility", name);
}

QString TimePickerColumn::columnValueText() const {
    TimePicker* p = picker();
    return p ? p->formatFieldValue(m_field, m_flyout->pendingTime()) : QString();
}

QVariant TimePickerColumn::columnCurrentValue() const {
    TimePicker* p = picker();
    if (!p) return {};
    const QTime t = m_flyout->pendingTime();
    if (!t.isValid()) return {};
    switch (m_field) {
        case Field::Hour:
            if (p->clockIdentifier() == Clock::TwentyFourHourClock) return t.hour();
            // On the twelve-hour clock, hour 0 reads 12 and hour 13 reads 1.
            return t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        case Field::Minute:
            return t.minute();
        case Field::Period:
            return t.hour() < 12 ? 0 : 1;
    }
    return {};
}

QVariant TimePickerColumn::columnMinimumValue() const {
    TimePicker* p = picker();
    if (!p) return {};
    if (m_field == Field::Hour) return p->clockIdentifier() == Clock::TwentyFourHourClock ? 0 : 1;
    return 0;
}

QVariant TimePickerColumn::columnMaximumValue() const {
    TimePicker* p = picker();
    if (!p) return {};
    switch (m_field) {
        case Field::Hour:
            return p->clockIdentifier() == Clock::TwentyFourHourClock ? 23 : 12;
        case Field::Minute:
            // The highest grid minute: an increment of 15 gives 59 - 14 = 45, and an increment of
            // 1 gives 59.
            return 59 - (59 % p->minuteIncrement());
        case Field::Period:
            return 1;
    }
    return {};
}

QVariant TimePickerColumn::columnMinimumStepSize() const {
    TimePicker* p = picker();
    if (!p) return {};
    return m_field == Field::Minute ? p->minuteIncrement() : 1;
}

void TimePickerColumn::setColumnCurrentValue(const QVariant& value) {
    int target = 0, current = 0;
    // Does nothing when the value cannot be read or clamped, or already matches the current one.
    if (!m_flyout || !clampedValueTarget(value, target, current) || target == current) return;
    int delta = target - current;
    if (m_field == Field::Minute) {
        // Lands on the nearest grid minute.
        const int s = picker()->minuteIncrement();
        // Rounds to the nearest multiple of the increment, with halves going away from zero, then
        // clamps to the top grid minute. With increment 15, current 30 and target 52: 52/15 rounds
        // to 3, m = 45, and delta = 3 - 2 = 1 step. A target of 58 rounds to 60 and clamps to 45,
        // giving the same step.
        const int k = int(std::lround(double(target) / s));
        const int m = std::max(0, std::min(columnMaximumValue().toInt(), s * k));
        // Delta counts grid steps, not minutes, since each wheel item is one increment.
        delta = m / s - current / s;
    }
    m_flyout->stepField(m_field, delta);
}

}  // namespace fluent::date_time
