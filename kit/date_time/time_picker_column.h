/*
 * Declares the wheel column that shows one field of the time flyout's pending time; it keeps only
 * its flyout and field and asks them for every value it displays.
 */
#pragma once

// One wheel of the time picker's flyout: the hour, the minute or the period
// of the flyout's pending time.

#include "kit/date_time/picker_wheel_column.h"
#include "kit/date_time/time_picker.h"

namespace fluent::date_time {

class TimePickerFlyout;

class TimePickerColumn : public detail::PickerWheelColumn {
public:
    TimePickerColumn(TimePickerFlyout* flyout, TimePicker::TimeField field, QWidget* parent = nullptr);

    TimePicker::TimeField field() const { return m_field; }

    bool canStep(int delta) const override;
    void stepBy(int delta) override;
    void acceptSelection() override;
    void cancelSelection() override;
    QString itemText(int offset) const override;
    bool isItemSelectable(int offset) const override;
    bool isItemEnabled(int offset) const override;
    Qt::Alignment textAlignment() const override;
    bool isFirstVisibleColumn() const override;
    bool isLastVisibleColumn() const override;
    int visibleItemCount() const override;
    bool refreshesOnFocusChange() const override { return true; }

    QString columnAccessibleName() const override;
    QString columnValueText() const override;
    QVariant columnCurrentValue() const override;
    QVariant columnMinimumValue() const override;
    QVariant columnMaximumValue() const override;
    QVariant columnMinimumStepSize() const override;
    void setColumnCurrentValue(const QVariant& value) override;

private:
    // Null when the flyout is absent or its picker has been destroyed.
    TimePicker* picker() const;
    // The time offset items away from the pending time on this column's field; null when there is
    // no picker.
    QTime candidate(int offset) const;

    TimePickerFlyout* m_flyout = nullptr;
    // Fixed at construction; decides which part of the time the column reads and steps.
    TimePicker::TimeField m_field;
};

}  // namespace fluent::date_time
