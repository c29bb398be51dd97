/*
 * Implements one date wheel column over its flyout's pending date. Items, steps and accessible
 * values are computed on demand from the pending date and from the picker reached through the
 * flyout, so the column stores no value of its own. An offset names an item relative to the
 * pending date: candidate asks the picker which date that offset gives in this column's field, and
 * the picker's range decides whether the item can be chosen. Stepping, accepting and cancelling
 * are forwarded to the flyout.
 */
#include "kit/date_time/picker_column.h"

#include <QCoreApplication>

#include "kit/date_time/date_picker_flyout.h"

namespace fluent::date_time {

using Field = DatePicker::DateField;

PickerColumn::PickerColumn(DatePickerFlyout* flyout, DatePicker::DateField field, QWidget* parent)
    : detail::PickerWheelColumn(100, parent), m_flyout(flyout), m_field(field) {
    publishStyleProperties();
}

DatePicker* PickerColumn::picker() const {
    return m_flyout ? m_flyout->picker() : nullptr;
}

// Gives an invalid date when the flyout or its picker is missing.
QDate PickerColumn::candidate(int offset) const {
    DatePicker* p = picker();
    return p ? p->candidateDate(m_flyout->pendingDate(), m_field, offset) : QDate();
}

int PickerColumn::component(const QDate& date) const {
    switch (m_field) {
        case Field::Month:
            return date.month();
        case Field::Day:
            return date.day();
        case Field::Year:
            return date.year();
    }
    // Reached only for a value outside the enum; 0 then stands for no component.
    return 0;
}

bool PickerColumn::canStep(int delta) const {
    DatePicker* p = picker();
    if (!p) return false;
    const QDate c = candidate(delta);
    // A step counts only if it lands in range and actually moves the date, so a candidate equal to
    // the pending date is refused.
    return p->isInRange(c) && c != m_flyout->pendingDate();
}

void PickerColumn::stepBy(int delta) {
    if (m_flyout) m_flyout->stepField(m_field, delta);
}

void PickerColumn::acceptSelection() {
    if (m_flyout) m_flyout->commitPendingDate();
}

void PickerColumn::cancelSelection() {
    if (m_flyout) m_flyout->close();
}

QString PickerColumn::itemText(int offset) const {
    DatePicker* p = picker();
    return p ? p->formatFieldValue(m_field, candidate(offset)) : QString();
}

bool PickerColumn::isItemSelectable(int offset) const {
    DatePicker* p = picker();
    return p && p->isInRange(candidate(offset));
}

bool PickerColumn::isItemEnabled(int offset) const {
    // Out-of-range items are both unselectable and shown disabled.
    return isItemSelectable(offset);
}

Qt::Alignment PickerColumn::textAlignment() const {
    DatePicker* p = picker();
    return p ? p->fieldAlignment(m_field) : Qt::AlignLeft;
}

bool PickerColumn::isFirstVisibleColumn() const {
    DatePicker* p = picker();
    const QList<Field> fields = p ? p->visibleFields() : QList<Field>();
    return !fields.isEmpty() && fields.first() == m_field;
}

bool PickerColumn::isLastVisibleColumn() const {
    DatePicker* p = picker();
    const QList<Field> fields = p ? p->visibleFields() : QList<Field>();
    return !fields.isEmpty() && fields.last() == m_field;
}

QString PickerColumn::columnAccessibleName() const {
    // Any field other than Month or Day is named Year.
    const char* name = m_field == Field::Month ? "Month" : m_field == Field::Day ? "Day" : "Year";
    return QCoreApplication::translate("PickerAccessibility", name);
}

QString PickerColumn::columnValueText() const {
    DatePicker* p = picker();
    return p ? p->formatFieldValue(m_field, m_flyout->pendingDate()) : QString();
}

QVariant PickerColumn::columnCurrentValue() const {
    if (!picker()) return {};
    const QDate pending = m_flyout->pendingDate();
    // An invalid pending date, meaning nothing is selected, reports no current value.
    return pending.isValid() ? QVariant(component(pending)) : QVariant();
}

QVariant PickerColumn::columnMinimumValue() const {
    DatePicker* p = picker();
    if (!p) return {};
    const QDate min = p->minimumDate(), pending = m_flyout->pendingDate();
    switch (m_field) {
        case Field::Month:
            // The month bound narrows only in the minimum's year. With a minimum of 2020-03-15,
            // pending 2020-07-01 gives 3 and pending 2021-07-01 gives 1.
            return pending.year() == min.year() ? min.month() : 1;
        case Field::Day:
            // The day bound narrows only in the minimum's own month and year; otherwise it is 1.
            return pending.year() == min.year() && pending.month() == min.month() ? min.day() : 1;
        case Field::Year:
            return min.year();
    }
    return {};
}

QVariant PickerColumn::columnMaximumValue() const {
    DatePicker* p = picker();
    if (!p) return {};
    const QDate max = p->maximumDate(), pending = m_flyout->pendingDate();
    switch (m_field) {
        case Field::Month:
            return pending.year() == max.year() ? max.month() : 12;
        case Field::Day:
            // Without a valid pending date there is no month length to bound the day.
            if (!pending.isValid()) return {};
            // Pending 2024-02-10 with a maximum of 2030-01-01 gives 29, the length of that
            // February.
            return pending.year() == max.year() && pending.month() == max.month() ? max.day() : pending.daysInMonth();
        case Field::Year:
            return max.year();
    }
    return {};
}

QVariant PickerColumn::columnMinimumStepSize() const {
    return picker() ? QVariant(1) : QVariant();
}

void PickerColumn::setColumnCurrentValue(const QVariant& value) {
    int target = 0, current = 0;
    // The base turns the value into a target and reads the current value; the difference becomes a
    // single step, for example +5 when day 10 is set to 15.
    if (!m_flyout || !clampedValueTarget(value, target, current)) return;
    if (target != current) m_flyout->stepField(m_field, target - current);
}

}  // namespace fluent::date_time
