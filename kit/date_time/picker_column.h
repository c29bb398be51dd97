/*
 * Declares the date flyout's wheel column. It implements the generic wheel and accessibility hooks
 * for one DatePicker field by reading the pending date through its flyout.
 */
#pragma once

// One wheel of the date picker's flyout: the month, the day or the year of the
// flyout's pending date.

#include "kit/date_time/date_picker.h"
#include "kit/date_time/picker_wheel_column.h"

namespace fluent::date_time {

class DatePickerFlyout;

// Holds only its flyout and field, and looks up the picker through the flyout on each call, so
// with no flyout it answers with empty, invalid or false values.
class PickerColumn : public detail::PickerWheelColumn {
public:
    PickerColumn(DatePickerFlyout* flyout, DatePicker::DateField field, QWidget* parent = nullptr);

    DatePicker::DateField field() const { return m_field; }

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

    QString columnAccessibleName() const override;
    QString columnValueText() const override;
    QVariant columnCurrentValue() const override;
    QVariant columnMinimumValue() const override;
    QVariant columnMaximumValue() const override;
    QVariant columnMinimumStepSize() const override;
    void setColumnCurrentValue(const QVariant& value) override;

private:
    // Null when the flyout or its picker is absent.
    DatePicker* picker() const;
    QDate candidate(int offset) const;
    int component(const QDate& date) const;

    DatePickerFlyout* m_flyout = nullptr;
    // Which of month, day or year this column shows; fixed at construction.
    DatePicker::DateField m_field;
};

}  // namespace fluent::date_time
