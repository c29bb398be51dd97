#pragma once

// A push button showing a date as up to three cells (month, day, year). It
// opens a flyout of wheels that edit a pending copy of the date; only Confirm
// writes it back. The date stays inside a range (by default a hundred years
// either side of today).

#include <QDate>

#include "kit/date_time/picker_button.h"

namespace fluent::date_time {

class DatePickerFlyout;

class DatePicker : public detail::PickerButton {
    Q_OBJECT
public:
    enum class DateField { Month = 0, Day = 1, Year = 2 };
    Q_ENUM(DateField)
    enum class MonthFormat { FullMonthName = 0, AbbreviatedMonthName = 1, NumericMonth = 2, TwoDigitMonth = 3 };
    Q_ENUM(MonthFormat)
    enum class DayFormat { DayInteger = 0, TwoDigitDay = 1, DayIntegerWithAbbreviatedWeekday = 2 };
    Q_ENUM(DayFormat)
    enum class YearFormat { FullYear = 0, TwoDigitYear = 1 };
    Q_ENUM(YearFormat)

private:
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(
        QDate selectedDate READ selectedDate WRITE setSelectedDate RESET clearSelectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QDate minimumDate READ minimumDate WRITE setMinimumDate NOTIFY minimumDateChanged)
    Q_PROPERTY(QDate maximumDate READ maximumDate WRITE setMaximumDate NOTIFY maximumDateChanged)
    Q_PROPERTY(bool monthVisible READ monthVisible WRITE setMonthVisible NOTIFY monthVisibleChanged)
    Q_PROPERTY(bool dayVisible READ dayVisible WRITE setDayVisible NOTIFY dayVisibleChanged)
    Q_PROPERTY(bool yearVisible READ yearVisible WRITE setYearVisible NOTIFY yearVisibleChanged)
    Q_PROPERTY(MonthFormat monthFormat READ monthFormat WRITE setMonthFormat NOTIFY monthFormatChanged)
    Q_PROPERTY(DayFormat dayFormat READ dayFormat WRITE setDayFormat NOTIFY dayFormatChanged)
    Q_PROPERTY(YearFormat yearFormat READ yearFormat WRITE setYearFormat NOTIFY yearFormatChanged)

public:
    explicit DatePicker(QWidget* parent = nullptr);
    ~DatePicker() override;

    // The selected date when there is one, else the last known date.
    QDate date() const;
    QDate selectedDate() const { return m_selectedDate; }
    QDate minimumDate() const { return m_minimumDate; }
    QDate maximumDate() const { return m_maximumDate; }
    bool monthVisible() const { return m_monthVisible; }
    bool dayVisible() const { return m_dayVisible; }
    bool yearVisible() const { return m_yearVisible; }
    bool isFieldVisible(DateField field) const;
    MonthFormat monthFormat() const { return m_monthFormat; }
    DayFormat dayFormat() const { return m_dayFormat; }
    YearFormat yearFormat() const { return m_yearFormat; }
    QString placeholderText(DateField field) const;
    Qt::Alignment fieldAlignment(DateField field) const;

    // The text of one cell as shown.
    QString fieldText(DateField field) const;
    QString formatFieldValue(DateField field, const QDate& date) const;
    int fieldWidth(DateField field) const;
    // The date `delta` items away on one wheel (months and days wrap, years
    // do not); not clamped into the range.
    QDate candidateDate(const QDate& base, DateField field, int delta) const;
    QDate clampIntoRange(const QDate& date) const;
    bool isInRange(const QDate& date) const;
    QList<DateField> visibleFields() const;

    // The flyout once it was made; it lives in the window's overlay layer, not under the picker.
    DatePickerFlyout* flyout() const;

public slots:
    void setDate(const QDate& date);
    void setSelectedDate(const QDate& date);
    void clearSelectedDate();
    void setMinimumDate(const QDate& date);
    void setMaximumDate(const QDate& date);
    void setDateRange(const QDate& minimumDate, const QDate& maximumDate);
    void setMonthVisible(bool visible);
    void setDayVisible(bool visible);
    void setYearVisible(bool visible);
    void setMonthFormat(fluent::date_time::DatePicker::MonthFormat format);
    void setDayFormat(fluent::date_time::DatePicker::DayFormat format);
    void setYearFormat(fluent::date_time::DatePicker::YearFormat format);
    void setPlaceholderText(fluent::date_time::DatePicker::DateField field, const QString& text);
    void setFieldTextAlignment(fluent::date_time::DatePicker::DateField field, Qt::Alignment alignment);

signals:
    void dateChanged(const QDate& date);
    void selectedDateChanged(const QDate& date);
    void minimumDateChanged(const QDate& date);
    void maximumDateChanged(const QDate& date);
    void monthVisibleChanged(bool visible);
    void dayVisibleChanged(bool visible);
    void yearVisibleChanged(bool visible);
    void monthFormatChanged(fluent::date_time::DatePicker::MonthFormat format);
    void dayFormatChanged(fluent::date_time::DatePicker::DayFormat format);
    void yearFormatChanged(fluent::date_time::DatePicker::YearFormat format);
    void placeholderTextChanged(fluent::date_time::DatePicker::DateField field, const QString& text);

private:
    friend class DatePickerFlyout;
    QList<int> shownFields() const override;
    int shownFieldWidth(int field) const override;
    bool hasSelection() const override;
    QString cellText(int field) const override;
    detail::PickerFlyout* createFlyout() override;
    void setFieldVisible(DateField field, bool visible);

    QDate m_date;
    QDate m_selectedDate;
    QDate m_minimumDate;
    QDate m_maximumDate;
    bool m_monthVisible = true;
    bool m_dayVisible = true;
    bool m_yearVisible = true;
    MonthFormat m_monthFormat = MonthFormat::FullMonthName;
    DayFormat m_dayFormat = DayFormat::DayInteger;
    YearFormat m_yearFormat = YearFormat::FullYear;
};

}  // namespace fluent::date_time
