/*
 * Builds the flyout's three wheel columns over a pending date that starts from the picker's
 * selection or fallback date. Steps move only the pending date and are refused outside the
 * picker's range. Confirm writes the pending date back through setSelectedDate and closes the
 * flyout. Each pending change refreshes the columns and tells accessibility which parts changed.
 */
#include "kit/date_time/date_picker_flyout.h"

#include <QKeyEvent>

#include "kit/date_time/picker_accessible.h"
#include "kit/date_time/picker_column.h"
#include "kit/date_time/picker_shared.h"
#include "kit/date_time/picker_wheel_panel.h"

namespace fluent::date_time {

DatePickerFlyout::DatePickerFlyout(DatePicker* picker)
    : detail::PickerFlyout(picker, QStringLiteral("DatePickerFlyout"), QStringLiteral("DatePickerFlyoutPanel"), 296),
      m_picker(picker) {
    detail::PickerWheelPanel* wheels = panel();
    // All three columns are always built; relayout decides which ones are shown.
    m_monthColumn = new PickerColumn(this, DatePicker::DateField::Month, wheels);
    m_monthColumn->setObjectName(QStringLiteral("DatePickerMonthColumn"));
    m_dayColumn = new PickerColumn(this, DatePicker::DateField::Day, wheels);
    m_dayColumn->setObjectName(QStringLiteral("DatePickerDayColumn"));
    m_yearColumn = new PickerColumn(this, DatePicker::DateField::Year, wheels);
    m_yearColumn->setObjectName(QStringLiteral("DatePickerYearColumn"));
    panel()->setColumns({m_monthColumn, m_dayColumn, m_yearColumn});
    createFooter(QStringLiteral("DatePickerConfirmButton"), QStringLiteral("DatePickerCancelButton"));
    updateFooterAccessibleNames();
    // m_picker is a QPointer, so a close after the picker is gone does nothing.
    connect(this, &Popup::closed, this, [this] {
        if (m_picker) m_picker->setDropDownOpen(false);
    });
}

DatePickerFlyout::~DatePickerFlyout() = default;

PickerColumn* DatePickerFlyout::column(DatePicker::DateField field) const {
    switch (field) {
        case DatePicker::DateField::Month:
            return m_monthColumn;
        case DatePicker::DateField::Day:
            return m_dayColumn;
        case DatePicker::DateField::Year:
            return m_yearColumn;
    }
    return nullptr;
}

void DatePickerFlyout::setPendingDate(const QDate& date) {
    const QDate old = m_pendingDate;
    if (date == old) return;
    m_pendingDate = date;
    panel()->updateColumns();
    update();
    // If either side is invalid there is no per-part comparison, so every column reports a change.
    if (!old.isValid() || !date.isValid()) {
        for (PickerColumn* c : {m_monthColumn, m_dayColumn, m_yearColumn}) detail::notifyPickerColumnValueChanged(c);
        return;
    }
    if (old.month() != date.month()) detail::notifyPickerColumnValueChanged(m_monthColumn);
    if (old.day() != date.day()) detail::notifyPickerColumnValueChanged(m_dayColumn);
    if (old.year() != date.year()) detail::notifyPickerColumnValueChanged(m_yearColumn);
}

void DatePickerFlyout::openForPicker() {
    DatePicker* picker = m_picker;
    if (!picker) return;
    QDate base = picker->selectedDate();
    if (!base.isValid()) base = picker->date();
    if (!base.isValid()) base = QDate::currentDate();
    // Falls back from the selection to the fallback date to today. The result is clamped so the
    // wheels never open outside the range.
    setPendingDate(picker->clampIntoRange(base));
    relayout();
    presentAtPicker();
}

void DatePickerFlyout::stepField(DatePicker::DateField field, int delta) {
    DatePicker* picker = m_picker;
    if (!picker || delta == 0) return;
    const QDate c = picker->candidateDate(m_pendingDate, field, delta);
    // An out-of-range step is dropped, not clamped. With a maximum of 2030-06-15 and a pending
    // date of 2030-05-20, one month forward gives 2030-06-20, so nothing changes.
    if (!picker->isInRange(c)) return;
    setPendingDate(c);
}

void DatePickerFlyout::commitPendingDate() {
    // setSelectedDate emits signals whose slots may destroy this flyout, so close runs only if it
    // still exists.
    QPointer<DatePickerFlyout> guard(this);
    if (DatePicker* picker = m_picker; picker && picker->isInRange(m_pendingDate))
        picker->setSelectedDate(m_pendingDate);
    if (guard) close();
}

void DatePickerFlyout::relayout() {
    DatePicker* picker = m_picker;
    if (!picker) return;
    using F = DatePicker::DateField;
    // Lists visibility and widths in Month, Day, Year order, the same order the columns were given
    // to the panel.
    layoutAround({picker->monthVisible(), picker->dayVisible(), picker->yearVisible()},
                 {picker->fieldWidth(F::Month), picker->fieldWidth(F::Day), picker->fieldWidth(F::Year)});
}

void DatePickerFlyout::updateFooterAccessibleNames() {
    DatePicker* picker = m_picker;
    detail::namePickerFooter(panel(), picker ? picker->confirmButtonAccessibleName() : QString(),
                             picker ? picker->cancelButtonAccessibleName() : QString(), "Confirm date");
}

}  // namespace fluent::date_time
