/*
 * Implements the DatePicker button, which keeps a committed selection, a fallback date and a
 * minimum/maximum range. Every setter clamps into that range, emits change signals, and stops if a
 * slot has destroyed the picker. Cell text and width come from the per-field format enums and the
 * locale. candidateDate lets the flyout try wheel steps without touching the picker. Changes to
 * the shown text are also reported to accessibility through notifyPickerValueChanged.
 */
#include "kit/date_time/date_picker.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "kit/core/theme_tokens.h"
#include "kit/date_time/date_picker_flyout.h"
#include "kit/date_time/picker_accessible.h"
#include "kit/date_time/picker_shared.h"

namespace fluent::date_time {

namespace {

// Passed to PickerButton together with the object name.
constexpr int kMinimumPickerWidth = 296;

// A date from parts that may be out of range: year 1..9999, month 1..12, the
// day limited to the month's length.
QDate makeClampedDate(int year, int month, int day) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    const int days = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, std::clamp(day, 1, days));
}

}  // namespace

DatePicker::DatePicker(QWidget* parent) : PickerButton(parent, QStringLiteral("DatePicker"), kMinimumPickerWidth) {
    const QDate today = QDate::currentDate();
    m_minimumDate = today.addYears(-100);
    m_maximumDate = today.addYears(100);
    // The range is set first so the starting fallback date lies inside it. m_selectedDate stays
    // invalid, so the cells show placeholders until a date is chosen.
    m_date = clampIntoRange(today);
    onThemeChanged();
}

DatePicker::~DatePicker() {
    destroyFlyout();
}

QDate DatePicker::date() const {
    return m_selectedDate.isValid() ? m_selectedDate : m_date;
}

bool DatePicker::isFieldVisible(DateField field) const {
    switch (field) {
        case DateField::Month:
            return m_monthVisible;
        case DateField::Day:
            return m_dayVisible;
        case DateField::Year:
            return m_yearVisible;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

QList<DatePicker::DateField> DatePicker::visibleFields() const {
    QList<DateField> out;
    for (DateField f : {DateField::Month, DateField::Day, DateField::Year})
        if (isFieldVisible(f)) out.append(f);
    return out;
}

QString DatePicker::placeholderText(DateField field) const {
    return placeholderAt(int(field));
}

Qt::Alignment DatePicker::fieldAlignment(DateField field) const {
    return alignmentAt(int(field));
}

QString DatePicker::formatFieldValue(DateField field, const QDate& d) const {
    // An invalid date gives empty text in every format.
    if (!d.isValid()) return {};
    const QLocale loc = locale();
    const auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    switch (field) {
        case DateField::Month:
            switch (m_monthFormat) {
                case MonthFormat::FullMonthName:
                    return loc.monthName(d.month(), QLocale::LongFormat);
                case MonthFormat::AbbreviatedMonthName:
                    return loc.monthName(d.month(), QLocale::ShortFormat);
                case MonthFormat::NumericMonth:
                    return QString::number(d.month());
                case MonthFormat::TwoDigitMonth:
                    return twoDigits(d.month());
            }
            return {};
        case DateField::Day:
            switch (m_dayFormat) {
                case DayFormat::DayInteger:
                    return QString::number(d.day());
                case DayFormat::TwoDigitDay:
                    return twoDigits(d.day());
                case DayFormat::DayIntegerWithAbbreviatedWeekday:
                    return QStringLiteral("%1 (%2)").arg(d.day()).arg(loc.dayName(d.dayOfWeek(), QLocale::ShortFormat));
            }
            return {};
        case DateField::Year:
            switch (m_yearFormat) {
                case YearFormat::FullYear:
                    return QString::number(d.year());
                case YearFormat::TwoDigitYear:
                    // Keeps the last two digits with zero padding: 2026 gives "26", 2005 gives
                    // "05" and year 1 gives "01".
                    return twoDigits(d.year() % 100);
            }
            return {};
    }
    return {};
}

QString DatePicker::fieldText(DateField field) const {
    if (!isFieldVisible(field)) return {};
    if (!m_selectedDate.isValid()) return placeholderText(field);
    return formatFieldValue(field, m_selectedDate);
}

// Measures the placeholder and the widest text the current format can produce, so a cell does not
// resize as the value changes.
int DatePicker::fieldWidth(DateField field) const {
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(placeholderText(field));
    switch (field) {
        case DateField::Month:
            for (int m = 1; m <= 12; ++m)
                w = std::max(w, fm.horizontalAdvance(formatFieldValue(field, QDate(2026, m, 1))));
            // Adds 24 of padding with a floor of 134. A widest text of 100 px gives max(124, 134)
            // = 134.
            return std::max(w + 24, 134);
        case DateField::Day:
            if (m_dayFormat == DayFormat::DayIntegerWithAbbreviatedWeekday) {
                // Each weekday is paired with day 31, the widest day number, to cover every
                // possible "day (weekday)" string.
                for (int i = 1; i <= 7; ++i)
                    w = std::max(w, fm.horizontalAdvance(
                                        QStringLiteral("31 (%1)").arg(locale().dayName(i, QLocale::ShortFormat))));
            } else {
                w = std::max(w, fm.horizontalAdvance(formatFieldValue(field, QDate(2026, 1, 31))));
            }
            return std::max(w + 24, 80);
        case DateField::Year:
            // Samples three years and keeps the widest formatted result.
            for (const QDate& d : {QDate(1, 1, 1), QDate(8888, 1, 1), QDate(9999, 1, 1)})
                w = std::max(w, fm.horizontalAdvance(formatFieldValue(field, d)));
            return std::max(w + 24, 80);
    }
    return std::max(w + 24, 80);
}

// An invalid bound does not limit that side. Passing an invalid date returns it unchanged.
QDate DatePicker::clampIntoRange(const QDate& d) const {
    if (m_minimumDate.isValid() && d < m_minimumDate) return m_minimumDate;
    if (m_maximumDate.isValid() && d > m_maximumDate) return m_maximumDate;
    return d;
}

// Unlike clampIntoRange, this rejects invalid dates.
bool DatePicker::isInRange(const QDate& d) const {
    return d.isValid() && (!m_minimumDate.isValid() || d >= m_minimumDate) &&
           (!m_maximumDate.isValid() || d <= m_maximumDate);
}

QDate DatePicker::candidateDate(const QDate& base, DateField field, int delta) const {
    // With no base, it starts from today pulled into the range.
    const QDate b = base.isValid() ? base : clampIntoRange(QDate::currentDate());
    if (delta == 0) return b;
    int y = b.year(), m = b.month(), d = b.day();
    switch (field) {
        case DateField::Month: {
            // Months wrap without carrying into the year. For month 1 and delta -1: r = -1 % 12 =
            // -1, plus 12 gives 11, so m = 12 and the year stays the same.
            int r = (m - 1 + delta) % 12;
            if (r < 0) r += 12;
            m = r + 1;
            break;
        }
        case DateField::Day:
            d = detail::wrapIntoRange(d + delta, 1, b.daysInMonth());
            break;
        case DateField::Year:
            // The sum is computed in long long so a large delta cannot overflow int.
            // makeClampedDate then limits it to 1..9999, so 9999 + 5 stays 9999.
            y = int(std::clamp<long long>(static_cast<long long>(y) + delta, INT_MIN, INT_MAX));
            break;
        default:
            return b;
    }
    // Re-clamps the day to the new month's length: Jan 31 plus one month gives Feb 28 or 29.
    return makeClampedDate(y, m, d);
}

// ----- slots

void DatePicker::setDate(const QDate& d) {
    // An invalid date is ignored here, while setSelectedDate treats it as a request to clear.
    if (d.isValid()) setSelectedDate(d);
}

void DatePicker::setSelectedDate(const QDate& d) {
    if (!d.isValid()) {
        clearSelectedDate();
        return;
    }
    const QDate c = clampIntoRange(d);
    const QDate oldSelected = m_selectedDate;
    // Reads the old date() before the members change, so dateChanged fires only when the visible
    // value really moves.
    const QDate oldDate = date();
    m_date = c;
    m_selectedDate = c;
    // Slots connected to these signals may delete the picker. The guard stops any further member
    // access after that.
    QPointer<DatePicker> guard(this);
    if (c != oldSelected) {
        detail::notifyPickerValueChanged(this);
        emit selectedDateChanged(c);
        if (!guard) return;
    }
    if (c != oldDate) {
        emit dateChanged(c);
        if (!guard) return;
    }
    update();
}

// Leaves m_date alone, so date() falls back to the last selected value.
void DatePicker::clearSelectedDate() {
    if (!m_selectedDate.isValid()) return;
    m_selectedDate = QDate();
    detail::notifyPickerValueChanged(this);
    QPointer<DatePicker> guard(this);
    emit selectedDateChanged(QDate());
    if (guard) update();
}

void DatePicker::setMinimumDate(const QDate& d) {
    setDateRange(d, m_maximumDate);
}

void DatePicker::setMaximumDate(const QDate& d) {
    setDateRange(m_minimumDate, d);
}

void DatePicker::setDateRange(const QDate& minimum, const QDate& maximum) {
    // An invalid argument keeps the current bound, so setMinimumDate and setMaximumDate can
    // forward through here.
    const QDate newMin = minimum.isValid() ? minimum : m_minimumDate;
    QDate newMax = maximum.isValid() ? maximum : m_maximumDate;
    // An inverted range collapses onto the minimum: a minimum of 2030-01-01 with a maximum of
    // 2020-01-01 makes both 2030-01-01.
    if (newMin.isValid() && newMax.isValid() && newMin > newMax) newMax = newMin;
    const bool minChanged = newMin != m_minimumDate, maxChanged = newMax != m_maximumDate;
    if (!minChanged && !maxChanged) return;
    m_minimumDate = newMin;
    m_maximumDate = newMax;
    QPointer<DatePicker> guard(this);
    if (minChanged) emit minimumDateChanged(newMin);
    if (!guard) return;
    if (maxChanged) emit maximumDateChanged(newMax);
    if (!guard) return;
    // With no selection, only the fallback date is pulled into the new range. Otherwise the
    // selection is clamped and both signals fire in the same order as in setSelectedDate.
    if (!m_selectedDate.isValid()) {
        const QDate c = clampIntoRange(m_date.isValid() ? m_date : QDate::currentDate());
        if (c != m_date) {
            m_date = c;
            emit dateChanged(c);
            if (!guard) return;
        }
    } else {
        const QDate s = clampIntoRange(m_selectedDate);
        if (s != m_selectedDate) {
            m_selectedDate = m_date = s;
            detail::notifyPickerValueChanged(this);
            emit selectedDateChanged(s);
            if (!guard) return;
            emit dateChanged(s);
            if (!guard) return;
        }
    }
    // Runs only after every signal has passed and the picker is known to survive.
    reopenIfOpen();
    update();
}

void DatePicker::setFieldVisible(DateField field, bool visible) {
    if (visible == isFieldVisible(field)) return;
    // Refuses to hide the last visible field, so at least one cell always remains.
    if (!visible && visibleFields().size() <= 1) return;
    switch (field) {
        case DateField::Month:
            m_monthVisible = visible;
            break;
        case DateField::Day:
            m_dayVisible = visible;
            break;
        case DateField::Year:
            m_yearVisible = visible;
            break;
    }
    reopenIfOpen();
    updateGeometry();
    update();
    // With no selection, the spoken value stays "No date selected" whatever the layout, so nothing
    // is announced.
    if (m_selectedDate.isValid()) detail::notifyPickerValueChanged(this);
    switch (field) {
        case DateField::Month:
            emit monthVisibleChanged(visible);
            break;
        case DateField::Day:
            emit dayVisibleChanged(visible);
            break;
        case DateField::Year:
            emit yearVisibleChanged(visible);
            break;
    }
}

void DatePicker::setMonthVisible(bool visible) {
    setFieldVisible(DateField::Month, visible);
}

void DatePicker::setDayVisible(bool visible) {
    setFieldVisible(DateField::Day, visible);
}

void DatePicker::setYearVisible(bool visible) {
    setFieldVisible(DateField::Year, visible);
}

// Shared body of the three format setters. Geometry is updated because fieldWidth depends on the
// format.
#define FLUENT_DATE_PICKER_FORMAT_SETTER(setter, Type, member, signal)        \
    void DatePicker::setter(Type format) {                                    \
        if (format == member) return;                                         \
        member = format;                                                      \
        updateGeometry();                                                     \
        reopenIfOpen();                                                       \
        update();                                                             \
        if (m_selectedDate.isValid()) detail::notifyPickerValueChanged(this); \
        emit signal(format);                                                  \
    }

FLUENT_DATE_PICKER_FORMAT_SETTER(setMonthFormat, MonthFormat, m_monthFormat, monthFormatChanged)
FLUENT_DATE_PICKER_FORMAT_SETTER(setDayFormat, DayFormat, m_dayFormat, dayFormatChanged)
FLUENT_DATE_PICKER_FORMAT_SETTER(setYearFormat, YearFormat, m_yearFormat, yearFormatChanged)
#undef FLUENT_DATE_PICKER_FORMAT_SETTER

void DatePicker::setPlaceholderText(DateField field, const QString& text) {
    if (setPlaceholderAt(int(field), text)) emit placeholderTextChanged(field, text);
}

void DatePicker::setFieldTextAlignment(DateField field, Qt::Alignment alignment) {
    setAlignmentAt(int(field), alignment);
}

DatePickerFlyout* DatePicker::flyout() const {
    return static_cast<DatePickerFlyout*>(m_flyout.data());
}

QList<int> DatePicker::shownFields() const {
    QList<int> fields;
    for (DateField f : visibleFields()) fields.append(int(f));
    return fields;
}

int DatePicker::shownFieldWidth(int field) const {
    return fieldWidth(DateField(field));
}

bool DatePicker::hasSelection() const {
    return m_selectedDate.isValid();
}

// Unlike fieldText, this does not check visibility. The base class asks only for fields from
// shownFields.
QString DatePicker::cellText(int field) const {
    const auto f = DateField(field);
    return m_selectedDate.isValid() ? formatFieldValue(f, m_selectedDate) : placeholderText(f);
}

detail::PickerFlyout* DatePicker::createFlyout() {
    return new DatePickerFlyout(this);
}

}  // namespace fluent::date_time
