/*
 * Holds a time-of-day value for a picker button that shows hour, minute and, on a 12-hour clock,
 * period fields. m_time is always a minute-snapped fallback and m_selectedTime an optional
 * explicit choice; time() reports the selection when there is one. Every setter snaps minutes to
 * the increment grid, emits its change signals and stops if a signal handler destroyed the picker.
 * candidateTime computes the value one field step away, which the flyout columns use.
 */
#include "kit/date_time/time_picker.h"

#include <QFontMetrics>
#include <algorithm>

#include "kit/date_time/picker_accessible.h"
#include "kit/date_time/picker_shared.h"
#include "kit/date_time/time_picker_flyout.h"

namespace fluent::date_time {

namespace {

constexpr int kMinimumPickerWidth = 242;

QTime currentTime() {
    QTime now = QTime::currentTime();
    if (!now.isValid()) now = QTime::currentTime();
    return now;
}

}  // namespace

TimePicker::TimePicker(QWidget* parent) : PickerButton(parent, QStringLiteral("TimePicker"), kMinimumPickerWidth) {
    const QTime now = currentTime();
    // Seconds and milliseconds are dropped and the minute is snapped to the increment grid from
    // the start.
    m_time = QTime(now.hour(), snapMinute(now.minute()), 0, 0);
    onThemeChanged();
}

TimePicker::~TimePicker() {
    destroyFlyout();
}

TimePickerFlyout* TimePicker::flyout() const {
    return static_cast<TimePickerFlyout*>(m_flyout.data());
}

QList<int> TimePicker::shownFields() const {
    QList<int> fields;
    for (TimeField f : visibleFields()) fields.append(int(f));
    return fields;
}

int TimePicker::shownFieldWidth(int field) const {
    return fieldWidth(TimeField(field));
}

bool TimePicker::hasSelection() const {
    return m_selectedTime.isValid();
}

QString TimePicker::cellText(int field) const {
    const auto f = TimeField(field);
    return m_selectedTime.isValid() ? formatFieldValue(f, m_selectedTime) : placeholderText(f);
}

detail::PickerFlyout* TimePicker::createFlyout() {
    return new TimePickerFlyout(this);
}

QTime TimePicker::time() const {
    return m_selectedTime.isValid() ? m_selectedTime : m_time;
}

QList<TimePicker::TimeField> TimePicker::visibleFields() const {
    QList<TimeField> fields{TimeField::Hour, TimeField::Minute};
    if (m_clockIdentifier == ClockIdentifier::TwelveHourClock) fields.append(TimeField::Period);
    return fields;
}

QList<int> TimePicker::minuteValues() const {
    // Example: increment 15 gives 0, 15, 30, 45; increment 7 gives 0 through 56, so no value is
    // ever 60 or more.
    const int step = std::clamp(m_minuteIncrement, 1, 59);
    QList<int> values;
    for (int m = 0; m < 60; m += step) values.append(m);
    return values;
}

int TimePicker::snapMinute(int minute) const {
    const int m = std::clamp(minute, 0, 59);
    int best = 0;
    for (int v : minuteValues())
        if (std::abs(v - m) <= std::abs(best - m)) best = v;
    return best;
}

QTime TimePicker::snapped(const QTime& t) const {
    return QTime(t.hour(), snapMinute(t.minute()), 0, 0);
}

QString TimePicker::placeholderText(TimeField field) const {
    return placeholderAt(int(field));
}

Qt::Alignment TimePicker::fieldAlignment(TimeField field) const {
    return alignmentAt(int(field));
}

QString TimePicker::formatFieldValue(TimeField field, const QTime& t) const {
    if (!t.isValid()) return {};
    const auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    switch (field) {
        case TimeField::Hour:
            if (m_clockIdentifier == ClockIdentifier::TwentyFourHourClock) return twoDigits(t.hour());
            // 12-hour hours show 1..12 without padding: hour 0 shows 12 and hour 13 shows 1.
            return QString::number(t.hour() % 12 == 0 ? 12 : t.hour() % 12);
        case TimeField::Minute:
            return twoDigits(t.minute());
        case TimeField::Period:
            return t.hour() < 12 ? locale().amText() : locale().pmText();
    }
    return {};
}

QString TimePicker::fieldText(TimeField field) const {
    if (field == TimeField::Period && m_clockIdentifier == ClockIdentifier::TwentyFourHourClock) return {};
    if (!m_selectedTime.isValid()) return placeholderText(field);
    return formatFieldValue(field, m_selectedTime);
}

int TimePicker::fieldWidth(TimeField field) const {
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(placeholderText(field));
    switch (field) {
        case TimeField::Hour:
            // The width covers the placeholder and every value the field can show in the current
            // font, plus 24 px padding, with a floor of 80.
            for (int h = 0; h < 24; ++h) w = std::max(w, fm.horizontalAdvance(formatFieldValue(field, QTime(h, 0))));
            break;
        case TimeField::Minute:
            for (int m : minuteValues()) w = std::max(w, fm.horizontalAdvance(formatFieldValue(field, QTime(0, m))));
            break;
        case TimeField::Period:
            for (const QTime& t : {QTime(0, 0), QTime(13, 0)})
                w = std::max(w, fm.horizontalAdvance(formatFieldValue(field, t)));
            break;
    }
    return std::max(w + 24, 80);
}

QTime TimePicker::candidateTime(const QTime& base, TimeField field, int delta) const {
    // Falls back to time(), then to the current time, and always works on the snapped value, so
    // delta 0 just returns the snapped base.
    QTime b = base.isValid() ? base : time();
    if (!b.isValid()) b = currentTime();
    const QTime r = snapped(b);
    if (delta == 0) return r;
    int hour = r.hour(), minute = r.minute();
    switch (field) {
        case TimeField::Hour:
            if (m_clockIdentifier == ClockIdentifier::TwentyFourHourClock) {
                hour = detail::wrapIntoRange(hour + delta, 0, 23);
            } else {
                const int dial = hour % 12 == 0 ? 12 : hour % 12;
                const int g = detail::wrapIntoRange(dial + delta, 1, 12);
                const int periodBase = hour < 12 ? 0 : 12;
                // The dial's 12 maps back to the period's base hour, so the period never changes:
                // 11 AM plus one gives hour 0 (12 AM), and 11 PM plus one gives hour 12.
                hour = g == 12 ? periodBase : g + periodBase;
            }
            break;
        case TimeField::Minute: {
            const QList<int> values = minuteValues();
            const int i = int(values.indexOf(snapMinute(minute)));
            // A minute missing from the list starts from delta itself; the index is then wrapped
            // into the list's range.
            const int j = detail::wrapIntoRange(i < 0 ? delta : i + delta, 0, int(values.size()) - 1);
            minute = values.at(j);
            break;
        }
        case TimeField::Period:
            // Only delta +1 from AM or -1 from PM moves the period; any other delta returns an
            // invalid QTime.
            if (delta == 1 && hour < 12)
                hour += 12;
            else if (delta == -1 && hour >= 12)
                hour -= 12;
            else
                return {};
            break;
        default:
            return r;
    }
    return QTime(hour, minute, 0, 0);
}

// ----- slots

void TimePicker::setTime(const QTime& t) {
    if (!t.isValid()) return;
    const QTime s = snapped(t);
    // With a selection present time() reports the selection, so timeChanged is emitted only when
    // nothing is selected; the guard stops work if a slot deleted the picker.
    if (s == m_time) return;
    m_time = s;
    QPointer<TimePicker> guard(this);
    if (!m_selectedTime.isValid()) {
        emit timeChanged(s);
        if (!guard) return;
    }
    if (m_flyout && m_flyout->isOpen()) flyout()->syncPendingTime(s);
    update();
}

void TimePicker::setSelectedTime(const QTime& t) {
    if (!t.isValid()) {
        clearSelectedTime();
        return;
    }
    const QTime s = snapped(t);
    const QTime oldSelected = m_selectedTime;
    const QTime oldTime = time();
    // Setting a selection also moves the fallback, so clearing it later keeps the same time.
    m_time = s;
    m_selectedTime = s;
    QPointer<TimePicker> guard(this);
    if (s != oldSelected) {
        detail::notifyPickerValueChanged(this);
        emit selectedTimeChanged(s);
        if (!guard) return;
    }
    if (time() != oldTime) {
        emit timeChanged(time());
        if (!guard) return;
    }
    update();
}

void TimePicker::clearSelectedTime() {
    if (!m_selectedTime.isValid()) return;
    const QTime oldTime = time();
    m_selectedTime = QTime();
    detail::notifyPickerValueChanged(this);
    QPointer<TimePicker> guard(this);
    emit selectedTimeChanged(QTime());
    if (!guard) return;
    if (time() != oldTime) {
        // After clearing, time() is m_time, so this reports the fallback value.
        emit timeChanged(m_time);
        if (!guard) return;
    }
    update();
}

void TimePicker::setMinuteIncrement(int increment) {
    const int n = std::clamp(increment, 1, 59);
    if (n == m_minuteIncrement) return;
    const QTime oldSelected = m_selectedTime;
    const QTime oldTime = time();
    m_minuteIncrement = n;
    // Both values are resnapped to the new grid; the selection's change is reported before
    // minuteIncrementChanged, and the picker is reopened only after all signals have returned.
    m_time = snapped(m_time.isValid() ? m_time : currentTime());
    if (m_selectedTime.isValid()) m_selectedTime = snapped(m_selectedTime);
    const bool selectionMoved = m_selectedTime != oldSelected;
    QPointer<TimePicker> guard(this);
    if (selectionMoved) detail::notifyPickerValueChanged(this);
    emit minuteIncrementChanged(n);
    if (!guard) return;
    if (selectionMoved) {
        emit selectedTimeChanged(m_selectedTime);
        if (!guard) return;
    }
    if (time() != oldTime) {
        emit timeChanged(time());
        if (!guard) return;
    }
    reopenIfOpen();
    update();
}

void TimePicker::setClockIdentifier(ClockIdentifier identifier) {
    if (identifier == m_clockIdentifier) return;
    m_clockIdentifier = identifier;
    // Only a selection is formatted from a value; without one the cells show placeholders that the
    // clock change does not affect.
    if (m_selectedTime.isValid()) detail::notifyPickerValueChanged(this);
    reopenIfOpen();
    updateGeometry();
    update();
    emit clockIdentifierChanged(identifier);
}

void TimePicker::setPlaceholderText(TimeField field, const QString& text) {
    // The signal is emitted only when setPlaceholderAt reports that something changed.
    if (setPlaceholderAt(int(field), text)) emit placeholderTextChanged(field, text);
}

void TimePicker::setFieldTextAlignment(TimeField field, Qt::Alignment alignment) {
    setAlignmentAt(int(field), alignment);
}

}  // namespace fluent::date_time
