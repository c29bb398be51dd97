/*
 * Declares a date picker button whose date, range, locale, display format, first weekday and
 * calendar-open state are Qt properties, each announced by its own change signal. The calendar
 * popup is created on demand and held through a QPointer, so it reads as null after destruction,
 * and settings reach it only through the picker.
 */
#pragma once

// A button that shows a date (or a placeholder) with a calendar glyph and
// opens a flyout holding a CalendarView; activating a day there commits it
// and closes the flyout.

#include <QDate>
#include <QLocale>
#include <QPointer>

#include "kit/basicinput/button.h"

namespace fluent::date_time {

class CalendarDatePickerPopup;

class CalendarDatePicker : public basicinput::Button {
    Q_OBJECT
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText NOTIFY placeholderTextChanged)
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(QDate minDate READ minDate WRITE setMinDate NOTIFY minDateChanged)
    Q_PROPERTY(QDate maxDate READ maxDate WRITE setMaxDate NOTIFY maxDateChanged)
    Q_PROPERTY(QLocale locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat NOTIFY displayFormatChanged)
    Q_PROPERTY(Qt::DayOfWeek firstDayOfWeek READ firstDayOfWeek WRITE setFirstDayOfWeek RESET resetFirstDayOfWeek NOTIFY
                   firstDayOfWeekChanged)
    Q_PROPERTY(bool calendarOpen READ isCalendarOpen WRITE setCalendarOpen NOTIFY calendarOpenChanged)
public:
    explicit CalendarDatePicker(QWidget* parent = nullptr);
    ~CalendarDatePicker() override;

    QString placeholderText() const { return m_placeholderText; }
    QDate date() const { return m_date; }
    QDate minDate() const { return m_minDate; }
    QDate maxDate() const { return m_maxDate; }
    // Reads QWidget's locale; the property's localeChanged is emitted from changeEvent.
    QLocale locale() const { return QWidget::locale(); }
    QString displayFormat() const { return m_displayFormat; }
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDayOfWeek; }
    bool isCalendarOpen() const;

    // The popup once it was made (it may live in the window's overlay layer).
    CalendarDatePickerPopup* popup() const;
    // The month the calendar shows when the popup opens.
    QDate initialVisibleMonth() const;

    QSize sizeHint() const override;
    void onThemeChanged() override;

public slots:
    void setPlaceholderText(const QString& text);
    void setDate(const QDate& date);
    void setMinDate(const QDate& date);
    void setMaxDate(const QDate& date);
    void setDateRange(const QDate& minDate, const QDate& maxDate);
    void setLocale(const QLocale& locale);
    void setDisplayFormat(const QString& format);
    void setFirstDayOfWeek(Qt::DayOfWeek day);
    // Resetting makes the weekday follow the locale again, including later locale changes.
    void resetFirstDayOfWeek();
    // true opens the calendar, which does nothing while disabled; false closes an existing popup.
    void setCalendarOpen(bool open);
    void openCalendar();
    void closeCalendar();
    void clearDate();

signals:
    void placeholderTextChanged(const QString& text);
    void dateChanged(const QDate& date);
    void minDateChanged(const QDate& date);
    void maxDateChanged(const QDate& date);
    void localeChanged(const QLocale& locale);
    void displayFormatChanged(const QString& format);
    void firstDayOfWeekChanged(Qt::DayOfWeek day);
    void calendarOpenChanged(bool open);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Lets the popup connect its calendar's dateActivated to the private commitCalendarDate.
    friend class CalendarDatePickerPopup;
    void refreshText();
    void ensurePopup();
    void onPopupOpenChanged(bool open);
    void onPopupGone();
    void togglePopup();
    void commitCalendarDate(const QDate& date);
    void applyFirstDayOfWeek(Qt::DayOfWeek day);
    void syncLivePopup();

    QString m_placeholderText;
    QDate m_date;
    QDate m_minDate;
    QDate m_maxDate;
    QString m_displayFormat;
    // The accessible name last set from the text, used to tell it apart from one the application
    // set.
    QString m_lastAutoAccessibleName;
    // The locale seen at the last LocaleChange, compared against QWidget::locale() to skip
    // repeats.
    QLocale m_formatLocale;
    // Overwritten in the constructor with the locale's first weekday.
    Qt::DayOfWeek m_firstDayOfWeek = Qt::Monday;
    bool m_firstDayOfWeekFollowsLocale = true;
    // Set only from the popup's signals, and cleared without a signal during destruction.
    bool m_calendarOpenMark = false;
    // Null before the first open and after the popup is destroyed.
    QPointer<CalendarDatePickerPopup> m_popup;
};

}  // namespace fluent::date_time
