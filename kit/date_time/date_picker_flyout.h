#pragma once

// The date picker's flyout: a wheel per date part over a pending copy of the
// picker's date, written back only on Confirm.

#include <QDate>
#include <QPointer>

#include "kit/date_time/date_picker.h"
#include "kit/dialogs_flyouts/flyout.h"

namespace fluent::date_time {

class PickerColumn;

namespace detail {
class PickerWheelPanel;
}

class DatePickerFlyout : public dialogs_flyouts::Flyout {
public:
    explicit DatePickerFlyout(DatePicker* picker);
    ~DatePickerFlyout() override;

    DatePicker* picker() const { return m_picker; }
    QDate pendingDate() const { return m_pendingDate; }
    detail::PickerWheelPanel* panel() const { return m_panel; }
    PickerColumn* column(DatePicker::DateField field) const;

    // Recomputes the pending date from the picker, lays out and opens (or
    // raises) the flyout. Uncommitted wheel changes are dropped.
    void openForPicker();
    // Moves the pending date by delta items of one field; refused outside the range.
    void stepField(DatePicker::DateField field, int delta);
    void commitPendingDate();
    void relayout();
    void updateFooterAccessibleNames();

    QPoint computePosition() override;
    void onThemeChanged() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setPendingDate(const QDate& date);

    QPointer<DatePicker> m_picker;
    QDate m_pendingDate;
    detail::PickerWheelPanel* m_panel = nullptr;
    PickerColumn* m_monthColumn = nullptr;
    PickerColumn* m_dayColumn = nullptr;
    PickerColumn* m_yearColumn = nullptr;
};

}  // namespace fluent::date_time
