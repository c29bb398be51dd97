#pragma once

// A push button showing a time as cells (hour, minute and, on the twelve-hour
// clock, the period). It opens a flyout of wheels that edit a pending copy of
// the time; only Confirm writes it back. Minutes move on a grid of
// `minuteIncrement`; stored times have no seconds.

#include <QTime>

#include "kit/date_time/picker_button.h"

namespace fluent::date_time {

class TimePickerFlyout;

class TimePicker : public detail::PickerButton {
    Q_OBJECT
public:
    enum class TimeField { Hour = 0, Minute = 1, Period = 2 };
    Q_ENUM(TimeField)
    enum class ClockIdentifier { TwelveHourClock = 0, TwentyFourHourClock = 1 };
    Q_ENUM(ClockIdentifier)

private:
    Q_PROPERTY(QTime time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(
        QTime selectedTime READ selectedTime WRITE setSelectedTime RESET clearSelectedTime NOTIFY selectedTimeChanged)
    Q_PROPERTY(int minuteIncrement READ minuteIncrement WRITE setMinuteIncrement NOTIFY minuteIncrementChanged)
    Q_PROPERTY(
        ClockIdentifier clockIdentifier READ clockIdentifier WRITE setClockIdentifier NOTIFY clockIdentifierChanged)

public:
    explicit TimePicker(QWidget* parent = nullptr);
    ~TimePicker() override;

    // The selected time when there is one, else the current time field.
    QTime time() const;
    QTime selectedTime() const { return m_selectedTime; }
    int minuteIncrement() const { return m_minuteIncrement; }
    ClockIdentifier clockIdentifier() const { return m_clockIdentifier; }
    QString placeholderText(TimeField field) const;
    Qt::Alignment fieldAlignment(TimeField field) const;

    QString fieldText(TimeField field) const;
    QString formatFieldValue(TimeField field, const QTime& time) const;
    int fieldWidth(TimeField field) const;
    // Hour and Minute, and Period on the twelve-hour clock.
    QList<TimeField> visibleFields() const;
    // 0 and the multiples of the increment below 60.
    QList<int> minuteValues() const;
    // The nearest grid minute within the hour; ties go up.
    int snapMinute(int minute) const;
    // The time `delta` items away on one wheel; null for an impossible period step.
    QTime candidateTime(const QTime& base, TimeField field, int delta) const;
    // The flyout once it was made.
    TimePickerFlyout* flyout() const;

public slots:
    void setTime(const QTime& time);
    void setSelectedTime(const QTime& time);
    void clearSelectedTime();
    void setMinuteIncrement(int increment);
    void setClockIdentifier(fluent::date_time::TimePicker::ClockIdentifier identifier);
    void setPlaceholderText(fluent::date_time::TimePicker::TimeField field, const QString& text);
    void setFieldTextAlignment(fluent::date_time::TimePicker::TimeField field, Qt::Alignment alignment);

signals:
    void timeChanged(const QTime& time);
    void selectedTimeChanged(const QTime& time);
    void minuteIncrementChanged(int increment);
    void clockIdentifierChanged(fluent::date_time::TimePicker::ClockIdentifier identifier);
    void placeholderTextChanged(fluent::date_time::TimePicker::TimeField field, const QString& text);

private:
    friend class TimePickerFlyout;
    QList<int> shownFields() const override;
    int shownFieldWidth(int field) const override;
    bool hasSelection() const override;
    QString cellText(int field) const override;
    detail::PickerFlyout* createFlyout() override;
    QTime snapped(const QTime& time) const;

    QTime m_time;
    QTime m_selectedTime;
    int m_minuteIncrement = 1;
    ClockIdentifier m_clockIdentifier = ClockIdentifier::TwelveHourClock;
};

}  // namespace fluent::date_time
