#include "kit/date_time/date_picker_flyout.h"

#include <QKeyEvent>

#include "kit/date_time/picker_accessible.h"
#include "kit/date_time/picker_column.h"
#include "kit/date_time/picker_shared.h"
#include "kit/date_time/picker_wheel_panel.h"

namespace fluent::date_time {

namespace {

constexpr int kShadow = 16;

}  // namespace

DatePickerFlyout::DatePickerFlyout(DatePicker* picker) : dialogs_flyouts::Flyout(picker), m_picker(picker) {
    setObjectName(QStringLiteral("DatePickerFlyout"));
    detail::preparePickerFlyout(this);

    m_panel = new detail::PickerWheelPanel(QStringLiteral("DatePickerFlyoutPanel"), 296, this);
    m_monthColumn = new PickerColumn(this, DatePicker::DateField::Month, m_panel);
    m_monthColumn->setObjectName(QStringLiteral("DatePickerMonthColumn"));
    m_dayColumn = new PickerColumn(this, DatePicker::DateField::Day, m_panel);
    m_dayColumn->setObjectName(QStringLiteral("DatePickerDayColumn"));
    m_yearColumn = new PickerColumn(this, DatePicker::DateField::Year, m_panel);
    m_yearColumn->setObjectName(QStringLiteral("DatePickerYearColumn"));
    m_panel->setColumns({m_monthColumn, m_dayColumn, m_yearColumn});
    m_panel->createFooterButtons(
        QStringLiteral("DatePickerConfirmButton"), QStringLiteral("DatePickerCancelButton"),
        [this] { commitPendingDate(); }, [this] { close(); });
    updateFooterAccessibleNames();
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
    m_panel->updateColumns();
    update();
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
    setPendingDate(picker->clampIntoRange(base));
    relayout();
    if (isOpen() || isVisible()) {
        show();
        raise();
        setFocus(Qt::PopupFocusReason);
    } else {
        showAt(picker);
    }
    if (detail::PickerWheelColumn* first = m_panel->firstVisibleColumn()) first->setFocus(Qt::PopupFocusReason);
}

void DatePickerFlyout::stepField(DatePicker::DateField field, int delta) {
    DatePicker* picker = m_picker;
    if (!picker || delta == 0) return;
    const QDate c = picker->candidateDate(m_pendingDate, field, delta);
    if (!picker->isInRange(c)) return;
    setPendingDate(c);
}

void DatePickerFlyout::commitPendingDate() {
    QPointer<DatePickerFlyout> guard(this);
    if (DatePicker* picker = m_picker; picker && picker->isInRange(m_pendingDate))
        picker->setSelectedDate(m_pendingDate);
    if (guard) close();
}

void DatePickerFlyout::relayout() {
    DatePicker* picker = m_picker;
    if (!picker) return;
    using F = DatePicker::DateField;
    detail::layoutPickerFlyout(this, m_panel, picker,
                               {picker->monthVisible(), picker->dayVisible(), picker->yearVisible()},
                               {picker->fieldWidth(F::Month), picker->fieldWidth(F::Day), picker->fieldWidth(F::Year)});
    if (isOpen() || isVisible()) move(computePosition());
}

void DatePickerFlyout::updateFooterAccessibleNames() {
    DatePicker* picker = m_picker;
    detail::namePickerFooter(m_panel, picker ? picker->confirmButtonAccessibleName() : QString(),
                             picker ? picker->cancelButtonAccessibleName() : QString(), "Confirm date");
}

QPoint DatePickerFlyout::computePosition() {
    DatePicker* picker = m_picker;
    if (!picker || !m_panel || !picker->window()) return Flyout::computePosition();
    return detail::flyoutPositionOverAnchor(picker, size(), kShadow, m_panel->selectedRowCenterY(), clampToWindow(), 4);
}

void DatePickerFlyout::onThemeChanged() {
    Flyout::onThemeChanged();
    if (m_panel) detail::refreshElementTheme(m_panel);
}

void DatePickerFlyout::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            commitPendingDate();
            return;
        case Qt::Key_Escape:
            event->accept();
            close();
            return;
        default:
            Flyout::keyPressEvent(event);
    }
}

}  // namespace fluent::date_time
