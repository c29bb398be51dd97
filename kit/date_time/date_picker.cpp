#include "kit/date_time/date_picker.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "kit/core/theme_tokens.h"
#include "kit/date_time/date_picker_flyout.h"
#include "kit/date_time/picker_accessible.h"
#include "kit/date_time/picker_shared.h"

namespace fluent::date_time {

namespace {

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

DatePicker::DatePicker(QWidget* parent) : basicinput::Button(parent) {
    detail::installPickerAccessibleFactory();
    m_cachedLocale = QWidget::locale();
    const QDate today = QDate::currentDate();
    m_minimumDate = today.addYears(-100);
    m_maximumDate = today.addYears(100);
    m_date = clampIntoRange(today);
    setObjectName(QStringLiteral("DatePicker"));
    setFocusPolicy(Qt::StrongFocus);
    setFluentStyle(Standard);
    setFluentSize(StandardSize);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &DatePicker::openPicker);
    onThemeChanged();
}

DatePicker::~DatePicker() {
    if (DatePickerFlyout* flyout = m_flyout) {
        m_flyout.clear();
        flyout->setAnimationEnabled(false);
        flyout->close();
        delete flyout;
    }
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
    return false;
}

QList<DatePicker::DateField> DatePicker::visibleFields() const {
    QList<DateField> out;
    for (DateField f : {DateField::Month, DateField::Day, DateField::Year})
        if (isFieldVisible(f)) out.append(f);
    return out;
}

QString DatePicker::placeholderText(DateField field) const {
    switch (field) {
        case DateField::Month:
            return m_monthPlaceholder;
        case DateField::Day:
            return m_dayPlaceholder;
        case DateField::Year:
            return m_yearPlaceholder;
    }
    return {};
}

Qt::Alignment DatePicker::fieldAlignment(DateField field) const {
    switch (field) {
        case DateField::Month:
            return Qt::Alignment(m_monthAlignment);
        case DateField::Day:
            return Qt::Alignment(m_dayAlignment);
        case DateField::Year:
            return Qt::Alignment(m_yearAlignment);
    }
    return Qt::AlignLeft;
}

QString DatePicker::formatFieldValue(DateField field, const QDate& d) const {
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

int DatePicker::fieldWidth(DateField field) const {
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(placeholderText(field));
    switch (field) {
        case DateField::Month:
            for (int m = 1; m <= 12; ++m)
                w = std::max(w, fm.horizontalAdvance(formatFieldValue(field, QDate(2026, m, 1))));
            return std::max(w + 24, 134);
        case DateField::Day:
            if (m_dayFormat == DayFormat::DayIntegerWithAbbreviatedWeekday) {
                for (int i = 1; i <= 7; ++i)
                    w = std::max(w, fm.horizontalAdvance(
                                        QStringLiteral("31 (%1)").arg(locale().dayName(i, QLocale::ShortFormat))));
            } else {
                w = std::max(w, fm.horizontalAdvance(formatFieldValue(field, QDate(2026, 1, 31))));
            }
            return std::max(w + 24, 80);
        case DateField::Year:
            for (const QDate& d : {QDate(1, 1, 1), QDate(8888, 1, 1), QDate(9999, 1, 1)})
                w = std::max(w, fm.horizontalAdvance(formatFieldValue(field, d)));
            return std::max(w + 24, 80);
    }
    return std::max(w + 24, 80);
}

QList<DatePicker::FieldRect> DatePicker::fieldRects() const {
    const QList<DateField> fields = visibleFields();
    QList<int> widths;
    for (DateField f : fields) widths.append(fieldWidth(f));
    const QList<QRect> rects =
        detail::pickerCellRects(QRect(0, 0, width(), std::min(height(), detail::pickerButtonHeight(font()))), widths);
    QList<FieldRect> out;
    for (int i = 0; i < rects.size(); ++i) out.append({int(fields.at(i)), rects.at(i)});
    return out;
}

QSize DatePicker::sizeHint() const {
    const QList<DateField> fields = visibleFields();
    int w = std::max(0, int(fields.size()) - 1);
    for (DateField f : fields) w += fieldWidth(f);
    return {std::max(w, kMinimumPickerWidth), detail::pickerButtonHeight(font())};
}

QSize DatePicker::minimumSizeHint() const {
    return {kMinimumPickerWidth, detail::pickerButtonHeight(font())};
}

QDate DatePicker::clampIntoRange(const QDate& d) const {
    if (m_minimumDate.isValid() && d < m_minimumDate) return m_minimumDate;
    if (m_maximumDate.isValid() && d > m_maximumDate) return m_maximumDate;
    return d;
}

bool DatePicker::isInRange(const QDate& d) const {
    return d.isValid() && (!m_minimumDate.isValid() || d >= m_minimumDate) &&
           (!m_maximumDate.isValid() || d <= m_maximumDate);
}

QDate DatePicker::candidateDate(const QDate& base, DateField field, int delta) const {
    const QDate b = base.isValid() ? base : clampIntoRange(QDate::currentDate());
    if (delta == 0) return b;
    int y = b.year(), m = b.month(), d = b.day();
    switch (field) {
        case DateField::Month: {
            int r = (m - 1 + delta) % 12;
            if (r < 0) r += 12;
            m = r + 1;
            break;
        }
        case DateField::Day:
            d = detail::wrapIntoRange(d + delta, 1, b.daysInMonth());
            break;
        case DateField::Year:
            y = int(std::clamp<long long>(static_cast<long long>(y) + delta, INT_MIN, INT_MAX));
            break;
        default:
            return b;
    }
    return makeClampedDate(y, m, d);
}

// ----- slots

void DatePicker::setDate(const QDate& d) {
    if (d.isValid()) setSelectedDate(d);
}

void DatePicker::setSelectedDate(const QDate& d) {
    if (!d.isValid()) {
        clearSelectedDate();
        return;
    }
    const QDate c = clampIntoRange(d);
    const QDate oldSelected = m_selectedDate;
    const QDate oldDate = date();
    m_date = c;
    m_selectedDate = c;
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
    const QDate newMin = minimum.isValid() ? minimum : m_minimumDate;
    QDate newMax = maximum.isValid() ? maximum : m_maximumDate;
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
    reopenIfOpen();
    update();
}

void DatePicker::reopenIfOpen() {
    if (m_flyout && m_flyout->isOpen()) m_flyout->openForPicker();
}

void DatePicker::setFieldVisible(DateField field, bool visible) {
    if (visible == isFieldVisible(field)) return;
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

void DatePicker::setLocale(const QLocale& l) {
    if (locale() != l) QWidget::setLocale(l);
}

void DatePicker::setPlaceholderText(DateField field, const QString& text) {
    QString* target = field == DateField::Month  ? &m_monthPlaceholder
                      : field == DateField::Day  ? &m_dayPlaceholder
                      : field == DateField::Year ? &m_yearPlaceholder
                                                 : nullptr;
    if (!target || *target == text) return;
    *target = text;
    updateGeometry();
    update();
    emit placeholderTextChanged(field, text);
}

void DatePicker::setConfirmButtonAccessibleName(const QString& name) {
    if (name == m_confirmButtonAccessibleName) return;
    m_confirmButtonAccessibleName = name;
    if (m_flyout) m_flyout->updateFooterAccessibleNames();
    emit confirmButtonAccessibleNameChanged(name);
}

void DatePicker::setCancelButtonAccessibleName(const QString& name) {
    if (name == m_cancelButtonAccessibleName) return;
    m_cancelButtonAccessibleName = name;
    if (m_flyout) m_flyout->updateFooterAccessibleNames();
    emit cancelButtonAccessibleNameChanged(name);
}

void DatePicker::setFieldTextAlignment(DateField field, Qt::Alignment alignment) {
    int* target = field == DateField::Month  ? &m_monthAlignment
                  : field == DateField::Day  ? &m_dayAlignment
                  : field == DateField::Year ? &m_yearAlignment
                                             : nullptr;
    if (!target) return;
    const int a = detail::pickerHorizontalAlignment(int(alignment), *target);
    if (a == *target) return;
    *target = a;
    reopenIfOpen();
    update();
}

void DatePicker::openPicker() {
    if (!isEnabled() || visibleFields().isEmpty()) return;
    QPointer<DatePicker> guard(this);
    if (!m_flyout) {
        setDropDownOpen(false);
        if (!guard) return;
        m_flyout = new DatePickerFlyout(this);
    }
    m_flyout->openForPicker();
    if (!guard) return;
    setDropDownOpen(true);
    if (guard) update();
}

void DatePicker::closePicker() {
    if (m_flyout) m_flyout->close();
}

void DatePicker::setDropDownOpen(bool open) {
    if (open == m_dropDownOpen) return;
    m_dropDownOpen = open;
    detail::notifyPickerExpandedChanged(this);
    QPointer<DatePicker> guard(this);
    emit dropDownOpenChanged(open);
    if (guard) update();
}

// ----- events

void DatePicker::keyPressEvent(QKeyEvent* event) {
    if (!m_dropDownOpen && isEnabled() && detail::isPickerOpeningKey(event)) {
        event->accept();
        openPicker();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void DatePicker::changeEvent(QEvent* event) {
    basicinput::Button::changeEvent(event);
    if (!detail::handlePickerChange(event, this, m_flyout, m_cachedLocale)) return;
    if (m_selectedDate.isValid()) detail::notifyPickerValueChanged(this);
    update();
    emit localeChanged(m_cachedLocale);
}

void DatePicker::onThemeChanged() {
    basicinput::Button::onThemeChanged();
    if (m_flyout) m_flyout->onThemeChanged();
}

void DatePicker::paintEvent(QPaintEvent*) {
    QList<detail::PickerCell> cells;
    for (const FieldRect& cell : fieldRects()) {
        const auto field = DateField(cell.field);
        cells.append({cell.rect,
                      m_selectedDate.isValid() ? formatFieldValue(field, m_selectedDate) : placeholderText(field),
                      fieldAlignment(field)});
    }
    QPainter painter(this);
    detail::paintPickerFace(painter, *this,
                            QRect(0, 0, width(), std::min(height(), detail::pickerButtonHeight(font()))), cells);
}

DatePickerFlyout* DatePicker::flyout() const {
    return m_flyout;
}

}  // namespace fluent::date_time
