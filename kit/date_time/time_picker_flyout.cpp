#include "kit/date_time/time_picker_flyout.h"

#include <QKeyEvent>

#include "kit/date_time/picker_accessible.h"
#include "kit/date_time/picker_shared.h"
#include "kit/date_time/picker_wheel_panel.h"
#include "kit/date_time/time_picker_column.h"

namespace fluent::date_time {

using Field = TimePicker::TimeField;

TimePickerFlyout::TimePickerFlyout(TimePicker* picker) : dialogs_flyouts::Flyout(picker), m_picker(picker) {
    setObjectName(QStringLiteral("TimePickerFlyout"));
    detail::preparePickerFlyout(this);
    m_panel = new detail::PickerWheelPanel(QStringLiteral("TimePickerFlyoutPanel"), 242, this);
    m_hourColumn = new TimePickerColumn(this, Field::Hour, m_panel);
    m_hourColumn->setObjectName(QStringLiteral("TimePickerHourColumn"));
    m_minuteColumn = new TimePickerColumn(this, Field::Minute, m_panel);
    m_minuteColumn->setObjectName(QStringLiteral("TimePickerMinuteColumn"));
    m_periodColumn = new TimePickerColumn(this, Field::Period, m_panel);
    m_periodColumn->setObjectName(QStringLiteral("TimePickerPeriodColumn"));
    m_panel->setColumns({m_hourColumn, m_minuteColumn, m_periodColumn});
    m_panel->createFooterButtons(
        QStringLiteral("TimePickerConfirmButton"), QStringLiteral("TimePickerCancelButton"),
        [this] { commitPendingTime(); }, [this] { close(); });
    updateFooterAccessibleNames();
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
    m_panel->updateColumns();
    update();
    const bool oldValid = old.isValid(), newValid = time.isValid();
    if (!oldValid || !newValid || old.hour() != time.hour()) detail::notifyPickerColumnValueChanged(m_hourColumn);
    if (!oldValid || !newValid || old.minute() != time.minute()) detail::notifyPickerColumnValueChanged(m_minuteColumn);
    if (!oldValid || !newValid || (old.hour() > 11) != (time.hour() > 11))
        detail::notifyPickerColumnValueChanged(m_periodColumn);
}

void TimePickerFlyout::syncPendingTime(const QTime& time) {
    TimePicker* picker = m_picker;
    if (!picker) return;
    QTime u = time.isValid() ? time : picker->time();
    if (!u.isValid()) u = QTime::currentTime();
    setPendingTime(QTime(u.hour(), picker->snapMinute(u.minute()), 0, 0));
}

void TimePickerFlyout::openForPicker() {
    TimePicker* picker = m_picker;
    if (!picker) return;
    syncPendingTime(picker->time());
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

void TimePickerFlyout::stepField(Field field, int delta) {
    TimePicker* picker = m_picker;
    if (!picker || delta == 0) return;
    const QTime c = picker->candidateTime(m_pendingTime, field, delta);
    if (!c.isValid() || c == m_pendingTime) return;
    setPendingTime(c);
}

void TimePickerFlyout::commitPendingTime() {
    QPointer<TimePickerFlyout> guard(this);
    if (TimePicker* picker = m_picker; picker && m_pendingTime.isValid()) picker->setSelectedTime(m_pendingTime);
    if (guard) close();
}

void TimePickerFlyout::relayout() {
    TimePicker* picker = m_picker;
    if (!picker) return;
    detail::layoutPickerFlyout(
        this, m_panel, picker, {true, true, picker->clockIdentifier() == TimePicker::ClockIdentifier::TwelveHourClock},
        {picker->fieldWidth(Field::Hour), picker->fieldWidth(Field::Minute), picker->fieldWidth(Field::Period)});
    if (isOpen() || isVisible()) move(computePosition());
}

void TimePickerFlyout::updateFooterAccessibleNames() {
    TimePicker* picker = m_picker;
    detail::namePickerFooter(m_panel, picker ? picker->confirmButtonAccessibleName() : QString(),
                             picker ? picker->cancelButtonAccessibleName() : QString(), "Confirm time");
}

QPoint TimePickerFlyout::computePosition() {
    TimePicker* picker = m_picker;
    if (!picker || !m_panel || !picker->window()) return Flyout::computePosition();
    return detail::flyoutPositionOverAnchor(picker, size(), kShadowMargin, m_panel->selectedRowCenterY(),
                                            clampToWindow(), 4);
}

void TimePickerFlyout::onThemeChanged() {
    Flyout::onThemeChanged();
    if (m_panel) detail::refreshElementTheme(m_panel);
}

void TimePickerFlyout::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            commitPendingTime();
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
