#pragma once

// A push button showing a time as cells (hour, minute and, on the twelve-hour
// clock, the period). It opens a flyout of wheels that edit a pending copy of
// the time; only Confirm writes it back. Minutes move on a grid of
// `minuteIncrement`; stored times have no seconds.

#include <QLocale>
#include <QPointer>
#include <QTime>

#include "kit/basicinput/button.h"

namespace fluent::date_time {

class TimePickerFlyout;

class TimePicker : public basicinput::Button {
    Q_OBJECT
public:
    enum class TimeField { Hour = 0, Minute = 1, Period = 2 };
    Q_ENUM(TimeField)
    enum class ClockIdentifier { TwelveHourClock = 0, TwentyFourHourClock = 1 };
    Q_ENUM(ClockIdentifier)

    struct FieldRect {
        int field = 0;
        QRect rect;
        bool operator==(const FieldRect&) const = default;
    };

private:
    Q_PROPERTY(QTime time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(
        QTime selectedTime READ selectedTime WRITE setSelectedTime RESET clearSelectedTime NOTIFY selectedTimeChanged)
    Q_PROPERTY(int minuteIncrement READ minuteIncrement WRITE setMinuteIncrement NOTIFY minuteIncrementChanged)
    Q_PROPERTY(
        ClockIdentifier clockIdentifier READ clockIdentifier WRITE setClockIdentifier NOTIFY clockIdentifierChanged)
    Q_PROPERTY(bool dropDownOpen READ dropDownOpen NOTIFY dropDownOpenChanged)
    Q_PROPERTY(QLocale locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(QString confirmButtonAccessibleName READ confirmButtonAccessibleName WRITE setConfirmButtonAccessibleName
                   NOTIFY confirmButtonAccessibleNameChanged)
    Q_PROPERTY(QString cancelButtonAccessibleName READ cancelButtonAccessibleName WRITE setCancelButtonAccessibleName
                   NOTIFY cancelButtonAccessibleNameChanged)

public:
    explicit TimePicker(QWidget* parent = nullptr);
    ~TimePicker() override;

    // The selected time when there is one, else the current time field.
    QTime time() const;
    QTime selectedTime() const { return m_selectedTime; }
    int minuteIncrement() const { return m_minuteIncrement; }
    ClockIdentifier clockIdentifier() const { return m_clockIdentifier; }
    bool dropDownOpen() const { return m_dropDownOpen; }
    QLocale locale() const { return QWidget::locale(); }
    QString confirmButtonAccessibleName() const { return m_confirmButtonAccessibleName; }
    QString cancelButtonAccessibleName() const { return m_cancelButtonAccessibleName; }
    QString placeholderText(TimeField field) const;
    Qt::Alignment fieldAlignment(TimeField field) const;

    QString fieldText(TimeField field) const;
    QString formatFieldValue(TimeField field, const QTime& time) const;
    int fieldWidth(TimeField field) const;
    QList<FieldRect> fieldRects() const;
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

public slots:
    void setTime(const QTime& time);
    void setSelectedTime(const QTime& time);
    void clearSelectedTime();
    void setMinuteIncrement(int increment);
    void setClockIdentifier(fluent::date_time::TimePicker::ClockIdentifier identifier);
    void setLocale(const QLocale& locale);
    void setPlaceholderText(fluent::date_time::TimePicker::TimeField field, const QString& text);
    void setConfirmButtonAccessibleName(const QString& name);
    void setCancelButtonAccessibleName(const QString& name);
    void setFieldTextAlignment(fluent::date_time::TimePicker::TimeField field, Qt::Alignment alignment);
    void openPicker();
    void closePicker();

signals:
    void timeChanged(const QTime& time);
    void selectedTimeChanged(const QTime& time);
    void minuteIncrementChanged(int increment);
    void clockIdentifierChanged(fluent::date_time::TimePicker::ClockIdentifier identifier);
    void localeChanged(const QLocale& locale);
    void placeholderTextChanged(fluent::date_time::TimePicker::TimeField field, const QString& text);
    void confirmButtonAccessibleNameChanged(const QString& name);
    void cancelButtonAccessibleNameChanged(const QString& name);
    void dropDownOpenChanged(bool open);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TimePickerFlyout;
    void setDropDownOpen(bool open);
    void reopenIfOpen();
    QTime snapped(const QTime& time) const;

    QPointer<TimePickerFlyout> m_flyout;
    QTime m_time;
    QTime m_selectedTime;
    int m_minuteIncrement = 1;
    ClockIdentifier m_clockIdentifier = ClockIdentifier::TwelveHourClock;
    QLocale m_cachedLocale;
    QString m_hourPlaceholder;
    QString m_minutePlaceholder;
    QString m_periodPlaceholder;
    QString m_confirmButtonAccessibleName;
    QString m_cancelButtonAccessibleName;
    int m_hourAlignment = Qt::AlignLeft;
    int m_minuteAlignment = Qt::AlignHCenter;
    int m_periodAlignment = Qt::AlignHCenter;
    bool m_dropDownOpen = false;
};

}  // namespace fluent::date_time
