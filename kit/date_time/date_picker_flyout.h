#pragma once

// The date picker's flyout: a wheel per date part over a pending copy of the
// picker's date, written back only on Confirm.

#include <QDate>
#include <QPointer>

#include "kit/date_time/date_picker.h"
#include "kit/date_time/picker_flyout.h"

namespace fluent::date_time {

class PickerColumn;

class DatePickerFlyout : public detail::PickerFlyout {
public:
    explicit DatePickerFlyout(DatePicker* picker);
    ~DatePickerFlyout() override;

    DatePicker* picker() const { return m_picker; }
    QDate pendingDate() const { return m_pendingDate; }
    PickerColumn* column(DatePicker::DateField field) const;

    // Recomputes the pending date from the picker, lays out and opens (or
    // raises) the flyout. Uncommitted wheel changes are dropped.
    void openForPicker() override;
    // Moves the pending date by delta items of one field; refused outside the range.
    void stepField(DatePicker::DateField field, int delta);
    void commitPendingDate();
    void commitPending() override { commitPendingDate(); }
    void relayout() override;
    void updateFooterAccessibleNames() override;

private:
    void setPendingDate(const QDate& date);

    QPointer<DatePicker> m_picker;
    QDate m_pendingDate;
    PickerColumn* m_monthColumn = nullptr;
    PickerColumn* m_dayColumn = nullptr;
    PickerColumn* m_yearColumn = nullptr;
};

}  // namespace fluent::date_time
