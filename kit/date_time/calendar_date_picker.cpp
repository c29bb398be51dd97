/*
 * Implements a button that shows a date or placeholder and opens a calendar flyout. Date, range,
 * display format and first weekday are kept on the picker and pushed into an existing popup by
 * syncLivePopup; the popup itself is created on first open by ensurePopup. m_calendarOpenMark
 * follows the popup's isOpenChanged, closed and destroyed signals so calendarOpenChanged fires
 * once per change. A day activated in the calendar comes back through commitCalendarDate, which
 * stores it and closes the flyout.
 */
#include "kit/date_time/calendar_date_picker.h"

#include <QEvent>
#include <QKeyEvent>
#include <algorithm>

#include "kit/core/icon_font.h"
#include "kit/date_time/calendar_date_picker_popup.h"
#include "kit/date_time/calendar_view.h"

namespace fluent::date_time {

namespace {

constexpr int kMinimumWidth = 120;
const QChar kCalendarGlyph(0xE787);

QDate firstOfMonth(const QDate& d) {
    return d.isValid() ? QDate(d.year(), d.month(), 1) : QDate();
}

}  // namespace

CalendarDatePicker::CalendarDatePicker(QWidget* parent) : basicinput::Button(parent) {
    // Cached so changeEvent can ignore LocaleChange events that leave the locale as it was.
    m_formatLocale = QWidget::locale();
    m_firstDayOfWeek = m_formatLocale.firstDayOfWeek();
    setObjectName(QStringLiteral("CalendarDatePicker"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFluentStyle(Standard);
    setFluentSize(StandardSize);
    setFluentLayout(IconAfter);
    setIconGlyph(QString(kCalendarGlyph), 16, iconFontFamilyName());
    // The 120 px minimum comes from the size hints: an explicit minimum width
    // makes box layouts size a Fixed widget by that minimum and clip longer dates.
    refreshText();
    connect(this, &QAbstractButton::clicked, this, &CalendarDatePicker::togglePopup);
}

CalendarDatePicker::~CalendarDatePicker() {
    // The mark and pointer are cleared before the popup is touched, so nothing reached during
    // teardown reads the calendar as open.
    m_calendarOpenMark = false;
    if (CalendarDatePickerPopup* popup = m_popup) {
        m_popup.clear();
        // An open popup lives in the window's overlay layer, outside the picker's children.
        popup->disconnect(this);
        popup->close();
        delete popup;
    }
}

CalendarDatePickerPopup* CalendarDatePicker::popup() const {
    return m_popup;
}

bool CalendarDatePicker::isCalendarOpen() const {
    return m_calendarOpenMark && m_popup;
}

QSize CalendarDatePicker::sizeHint() const {
    QSize s = basicinput::Button::sizeHint();
    // The 120 px floor lives here: a base hint 96 wide becomes 120, while one 150 wide is kept.
    s.setWidth(std::max(s.width(), kMinimumWidth));
    return s;
}

void CalendarDatePicker::onThemeChanged() {
    basicinput::Button::onThemeChanged();
    if (m_popup) m_popup->onThemeChanged();
}

// ----- settings

void CalendarDatePicker::setPlaceholderText(const QString& text) {
    if (text == m_placeholderText) return;
    m_placeholderText = text;
    refreshText();
    emit placeholderTextChanged(text);
}

void CalendarDatePicker::setDisplayFormat(const QString& format) {
    if (format == m_displayFormat) return;
    m_displayFormat = format;
    refreshText();
    emit displayFormatChanged(format);
}

void CalendarDatePicker::setDate(const QDate& date) {
    QDate d = date;
    // Out-of-range dates are clamped, not rejected: with minDate on the 10th, asking for the 3rd
    // stores the 10th. An invalid date skips clamping and clears the value.
    if (d.isValid()) {
        if (m_minDate.isValid() && d < m_minDate)
            d = m_minDate;
        else if (m_maxDate.isValid() && d > m_maxDate)
            d = m_maxDate;
    }
    if (d == m_date) return;
    m_date = d;
    // The popup is synced before dateChanged, so handlers already find the new selection in its
    // calendar.
    syncLivePopup();
    refreshText();
    emit dateChanged(m_date);
}

void CalendarDatePicker::clearDate() {
    setDate(QDate());
}

void CalendarDatePicker::setMinDate(const QDate& date) {
    setDateRange(date, m_maxDate);
}

void CalendarDatePicker::setMaxDate(const QDate& date) {
    setDateRange(m_minDate, date);
}

void CalendarDatePicker::setDateRange(const QDate& minDate, const QDate& maxDate) {
    QDate max = maxDate;
    // A max earlier than min collapses onto min, e.g. min on the 10th and max on the 5th give the
    // single day of the 10th.
    if (minDate.isValid() && max.isValid() && max < minDate) max = minDate;
    if (minDate == m_minDate && max == m_maxDate) return;
    const bool minChanged = minDate != m_minDate, maxChanged = max != m_maxDate;
    m_minDate = minDate;
    m_maxDate = max;
    // dateChanged, minDateChanged and maxDateChanged handlers may delete the picker, so each later
    // step is checked.
    QPointer<CalendarDatePicker> guard(this);
    QDate moved;
    if (m_date.isValid()) {
        if (m_minDate.isValid() && m_date < m_minDate)
            moved = m_minDate;
        else if (m_maxDate.isValid() && m_date > m_maxDate)
            moved = m_maxDate;
    }
    if (moved.isValid()) {
        // Assigned directly; syncLivePopup below then pushes the new range and the moved date into
        // the calendar together.
        m_date = moved;
        refreshText();
        emit dateChanged(m_date);
        if (!guard) return;
    }
    syncLivePopup();
    if (minChanged) emit minDateChanged(m_minDate);
    if (guard && maxChanged) emit maxDateChanged(m_maxDate);
}

void CalendarDatePicker::setLocale(const QLocale& locale) {
    // The resulting LocaleChange event reaches changeEvent, which refreshes the text and emits
    // localeChanged.
    if (QWidget::locale() != locale) QWidget::setLocale(locale);
}

void CalendarDatePicker::setFirstDayOfWeek(Qt::DayOfWeek day) {
    m_firstDayOfWeekFollowsLocale = false;
    const int value = int(day);
    // Values outside 1 to 7 fall back to the locale's day, but the picker still stops following
    // later locale changes.
    applyFirstDayOfWeek(value >= 1 && value <= 7 ? day : QWidget::locale().firstDayOfWeek());
}

void CalendarDatePicker::resetFirstDayOfWeek() {
    m_firstDayOfWeekFollowsLocale = true;
    applyFirstDayOfWeek(QWidget::locale().firstDayOfWeek());
}

void CalendarDatePicker::applyFirstDayOfWeek(Qt::DayOfWeek day) {
    if (day == m_firstDayOfWeek) return;
    m_firstDayOfWeek = day;
    syncLivePopup();
    emit firstDayOfWeekChanged(day);
}

void CalendarDatePicker::syncLivePopup() {
    if (m_popup) m_popup->syncCalendar(false);
}

QDate CalendarDatePicker::initialVisibleMonth() const {
    QDate month = firstOfMonth(m_date.isValid() ? m_date : QDate::currentDate());
    if (!month.isValid()) month = firstOfMonth(QDate::currentDate());
    // Pages before minDate's month jump forward to it, and pages after maxDate's month jump back;
    // with min in March, a February page becomes March 1.
    if (m_minDate.isValid() && month.addDays(month.daysInMonth() - 1) < firstOfMonth(m_minDate))
        month = firstOfMonth(m_minDate);
    if (m_maxDate.isValid() && month > firstOfMonth(m_maxDate)) month = firstOfMonth(m_maxDate);
    return month;
}

void CalendarDatePicker::refreshText() {
    QString text;
    if (!m_date.isValid())
        text = m_placeholderText;
    else if (m_displayFormat.isEmpty())
        text = QWidget::locale().toString(m_date, QLocale::ShortFormat);
    else
        text = m_date.toString(m_displayFormat);
    setText(text);
    // A name the application set stays; only the automatic one follows the text.
    if (accessibleName().isEmpty() || accessibleName() == m_lastAutoAccessibleName) setAccessibleName(text);
    // Recorded on every call, so the next call can tell whether the application replaced the name
    // in between.
    m_lastAutoAccessibleName = text;
    updateGeometry();
    update();
}

// ----- the popup

void CalendarDatePicker::ensurePopup() {
    if (m_popup) return;
    auto* popup = new CalendarDatePickerPopup(this);
    m_popup = popup;
    // destroyed reaches onPopupGone, which clears the pointer and reports the calendar closed if
    // the mark was set.
    connect(popup, &QObject::destroyed, this, &CalendarDatePicker::onPopupGone);
    connect(popup, &dialogs_flyouts::Popup::isOpenChanged, this, &CalendarDatePicker::onPopupOpenChanged);
    connect(popup, &dialogs_flyouts::Popup::closed, this, [this] {
        if (!m_calendarOpenMark) return;
        m_calendarOpenMark = false;
        emit calendarOpenChanged(false);
    });
}

void CalendarDatePicker::onPopupGone() {
    m_popup.clear();
    if (!m_calendarOpenMark) return;
    m_calendarOpenMark = false;
    emit calendarOpenChanged(false);
}

void CalendarDatePicker::onPopupOpenChanged(bool open) {
    if (open) clearFocus();
    if (open == m_calendarOpenMark) return;
    m_calendarOpenMark = open;
    emit calendarOpenChanged(open);
}

void CalendarDatePicker::setCalendarOpen(bool open) {
    if (open)
        openCalendar();
    else if (m_popup)
        m_popup->close();
}

void CalendarDatePicker::openCalendar() {
    if (!isEnabled()) return;
    ensurePopup();
    // Local guard: syncCalendar drives calendar setters that emit signals, and a handler may
    // delete the popup.
    QPointer<CalendarDatePickerPopup> popup = m_popup;
    popup->setAnchor(this);
    popup->updatePopupSize();
    popup->syncCalendar(true);
    if (!popup) return;
    // An already shown popup is only repositioned and raised; a hidden one is presented by showAt,
    // anchored to the picker.
    if (popup->isOpen() || popup->isVisible()) {
        popup->move(popup->computePosition());
        popup->show();
        popup->raise();
    } else {
        popup->showAt(this);
    }
    if (popup) popup->calendar()->setFocus(Qt::PopupFocusReason);
}

void CalendarDatePicker::closeCalendar() {
    if (m_popup) m_popup->close();
}

void CalendarDatePicker::togglePopup() {
    if (m_calendarOpenMark && m_popup)
        m_popup->close();
    else
        openCalendar();
}

void CalendarDatePicker::commitCalendarDate(const QDate& date) {
    // Invalid or out-of-range activations are ignored and leave the popup open.
    if (!date.isValid() || (m_minDate.isValid() && date < m_minDate) || (m_maxDate.isValid() && date > m_maxDate))
        return;
    QPointer<CalendarDatePicker> guard(this);
    setDate(date);
    if (!guard || !m_popup) return;
    // setDate may have deleted the popup through dateChanged, and this call may emit too, so the
    // pointer is checked again before closing.
    m_popup->calendar()->setVisibleMonth(firstOfMonth(date));
    if (m_popup) m_popup->close();
}

// ----- events

void CalendarDatePicker::keyPressEvent(QKeyEvent* event) {
    if (isEnabled()) {
        switch (event->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Down:
                event->accept();
                openCalendar();
                return;
            case Qt::Key_Escape:
                if (m_calendarOpenMark && m_popup) {
                    event->accept();
                    closeCalendar();
                    return;
                }
                break;
            default:
                break;
        }
    }
    basicinput::Button::keyPressEvent(event);
}

void CalendarDatePicker::changeEvent(QEvent* event) {
    basicinput::Button::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled() && m_popup) m_popup->close();
        return;
    }
    if (event->type() != QEvent::LocaleChange || QWidget::locale() == m_formatLocale) return;
    m_formatLocale = QWidget::locale();
    QPointer<CalendarDatePicker> guard(this);
    // A weekday set explicitly survives locale changes; only the state that follows the locale
    // adopts the new one.
    if (m_firstDayOfWeekFollowsLocale && m_formatLocale.firstDayOfWeek() != m_firstDayOfWeek) {
        m_firstDayOfWeek = m_formatLocale.firstDayOfWeek();
        emit firstDayOfWeekChanged(m_firstDayOfWeek);
        if (!guard) return;
    }
    syncLivePopup();
    refreshText();
    emit localeChanged(m_formatLocale);
}

}  // namespace fluent::date_time
