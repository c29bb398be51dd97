/*
 * Builds the picker's flyout: a frameless CalendarView inset by a fixed margin, sized from the
 * calendar's hint and placed under the picker, or above it when that side has more room.
 * syncCalendar copies the picker's locale, range, weekday start and selection into the calendar,
 * and day activations go straight to the picker's commitCalendarDate.
 */
#include "kit/date_time/calendar_date_picker_popup.h"

#include "kit/date_time/calendar_date_picker.h"
#include "kit/date_time/calendar_view.h"
#include "kit/date_time/picker_shared.h"
#include "kit/overlay/presentation.h"

namespace fluent::date_time {

namespace {

constexpr int kCalendarMargin = 20;

}  // namespace

CalendarDatePickerPopup::CalendarDatePickerPopup(CalendarDatePicker* picker)
    : dialogs_flyouts::Flyout(picker), m_picker(picker) {
    m_calendar = new CalendarView(this);
    setObjectName(QStringLiteral("CalendarDatePickerPopup"));
    m_calendar->setObjectName(QStringLiteral("CalendarDatePickerCalendarView"));
    detail::configurePickerPopup(this);
    m_calendar->setFrameVisible(false);
    // The picker is the connection's context, so the link ends when either object is destroyed.
    connect(m_calendar, &CalendarView::dateActivated, picker, &CalendarDatePicker::commitCalendarDate);
    updatePopupSize();
}

CalendarDatePickerPopup::~CalendarDatePickerPopup() = default;

void CalendarDatePickerPopup::syncCalendar(bool opening) {
    CalendarDatePicker* picker = m_picker;
    if (!picker) return;
    const QDate month = opening ? picker->initialVisibleMonth() : m_calendar->visibleMonth();
    if (m_calendar->locale() != picker->locale()) m_calendar->setLocale(picker->locale());
    // The range is set before the selection because setSelectedDate clamps into the current range.
    m_calendar->setDateRange(picker->minDate(), picker->maxDate());
    m_calendar->setFirstDayOfWeek(picker->firstDayOfWeek());
    m_calendar->setSelectedDate(picker->date());
    m_calendar->setVisibleMonth(month);
}

void CalendarDatePickerPopup::updatePopupSize() {
    const QSize hint = m_calendar->sizeHint();
    // A 300×340 hint, for instance, gives a 340×380 popup with the calendar at (20,20).
    setFixedSize(hint + QSize(2 * kCalendarMargin, 2 * kCalendarMargin));
    m_calendar->setGeometry(QRect(QPoint(kCalendarMargin, kCalendarMargin), hint));
}

QPoint CalendarDatePickerPopup::computePosition() {
    CalendarDatePicker* picker = m_picker;
    QWidget* window = picker ? overlay::presentationWindow(picker) : nullptr;
    if (!window) return Flyout::computePosition();
    const QRect r = overlay::presentationRect(picker);
    const int windowHeight = window->height();
    const QSize surface = contentSize();
    const int offset = anchorOffset();
    int y = r.bottom() + offset;
    const int below = windowHeight - r.bottom(), above = r.top();
    // Flips above only when the space below can't fit offset plus surface and the space above is
    // larger; e.g. 100 px below, 300 px above and a 250 px surface open above.
    if (below < offset + surface.height() && above > below) y = r.top() - offset - surface.height();
    // Left-aligned with the picker, kept 4 px inside the window.
    const QPoint p = dialogs_flyouts::detail::clampSurfaceToWindow({r.left(), y}, surface, window->rect());
    return p - QPoint(kShadowMargin, kShadowMargin);
}

void CalendarDatePickerPopup::onThemeChanged() {
    Flyout::onThemeChanged();
    detail::refreshElementTheme(m_calendar);
}

}  // namespace fluent::date_time
