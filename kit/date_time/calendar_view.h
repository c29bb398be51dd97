#pragma once

// A month calendar that pages through months, years and twelve-year blocks.
// Fixed size, custom painted; the painted state is published as dynamic
// properties after every change so that the accessible and visual tests can
// read it.

#include <QDate>
#include <QLocale>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::date_time {

namespace detail {
class CalendarViewAccessible;
struct CalendarViewPrivate;
}  // namespace detail

class CalendarView : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
public:
    enum class CalendarContentLevel { Day = 0, Month = 1, Year = 2 };
    Q_ENUM(CalendarContentLevel)

private:
    Q_PROPERTY(QDate selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QDate visibleMonth READ visibleMonth WRITE setVisibleMonth NOTIFY visibleMonthChanged)
    Q_PROPERTY(QDate minDate READ minDate WRITE setMinDate NOTIFY minDateChanged)
    Q_PROPERTY(QDate maxDate READ maxDate WRITE setMaxDate NOTIFY maxDateChanged)
    Q_PROPERTY(QLocale locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(Qt::DayOfWeek firstDayOfWeek READ firstDayOfWeek WRITE setFirstDayOfWeek RESET resetFirstDayOfWeek NOTIFY
                   firstDayOfWeekChanged)
    Q_PROPERTY(CalendarContentLevel contentLevel READ contentLevel WRITE setContentLevel NOTIFY contentLevelChanged)
    Q_PROPERTY(bool frameVisible READ frameVisible WRITE setFrameVisible NOTIFY frameVisibleChanged)

public:
    explicit CalendarView(QWidget* parent = nullptr);
    ~CalendarView() override;

    QDate selectedDate() const;
    QDate visibleMonth() const;
    QDate minDate() const;
    QDate maxDate() const;
    QLocale locale() const { return QWidget::locale(); }
    Qt::DayOfWeek firstDayOfWeek() const;
    CalendarContentLevel contentLevel() const;
    bool frameVisible() const;

    // The user picks a date: selects it, pages to its month and emits
    // dateActivated. Invalid or out-of-range dates are ignored.
    void activateDate(const QDate& date);
    // One page back (-1) or forward (+1) at the current level.
    void stepVisiblePeriod(int delta, bool fromKeyboard);
    // Day to Month, Month to Year, Year to Day.
    void cycleContentLevel();
    // The visible month that paging by `pages` would give; equal to
    // visibleMonth() when no page step is possible that way.
    QDate shiftedVisibleMonth(int pages) const;
    // The date in the first cell of the day grid.
    QDate gridStartDate() const;
    bool isDateInRange(const QDate& date) const;
    bool isMonthInRange(int year, int month) const;
    bool isYearInRange(int year) const;
    // Republishes the painted state as dynamic properties.
    void updateVisualState();
    // The header title of a level and page month (the current month when invalid).
    QString titleText(CalendarContentLevel level, const QDate& month) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    // Milliseconds since the epoch as the wheel handling reads them.
    void setWheelClockForTesting(std::function<qint64()> clock);

public slots:
    void setSelectedDate(const QDate& date);
    void setVisibleMonth(const QDate& month);
    void setMinDate(const QDate& date);
    void setMaxDate(const QDate& date);
    void setDateRange(const QDate& minDate, const QDate& maxDate);
    void setLocale(const QLocale& locale);
    void setFirstDayOfWeek(Qt::DayOfWeek day);
    void resetFirstDayOfWeek();
    void setContentLevel(fluent::date_time::CalendarView::CalendarContentLevel level);
    void setFrameVisible(bool visible);

signals:
    void selectedDateChanged(const QDate& date);
    void visibleMonthChanged(const QDate& month);
    void minDateChanged(const QDate& date);
    void maxDateChanged(const QDate& date);
    void localeChanged(const QLocale& locale);
    void firstDayOfWeekChanged(Qt::DayOfWeek day);
    void contentLevelChanged(fluent::date_time::CalendarView::CalendarContentLevel level);
    void frameVisibleChanged(bool visible);
    void dateActivated(const QDate& date);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class detail::CalendarViewAccessible;
    friend struct detail::CalendarViewPrivate;

    void refresh();
    QDate normalizedVisibleMonth(const QDate& month) const;
    QDate fallbackFocusDate(bool searchGrid) const;
    bool isDateInGrid(const QDate& date) const;
    void stepMonth(int delta, bool fromKeyboard);
    void moveFocusBy(int delta);
    void applyFirstDayOfWeek(int day);
    void startMonthTransition(const QDate& from, const QDate& to);
    void stopMonthTransition();
    void startContentTransition(CalendarContentLevel from, CalendarContentLevel to);
    void onMonthAnimationFinished();
    void onContentAnimationFinished();
    bool updateHover(const QPoint& pos);
    QDate dateAt(const QPoint& pos) const;
    int contentCellAt(const QPoint& pos) const;
    int monthAt(const QPoint& pos) const;
    int yearAt(const QPoint& pos) const;
    void pageByYears(int years);

    std::unique_ptr<detail::CalendarViewPrivate> const d;
};

// Rectangles of the calendar's layout in its own coordinates; they depend only on its size.
QRect titleButtonRect(const QWidget* calendar);
QRect calendarPreviousButtonRect(const QWidget* calendar);
QRect calendarNextButtonRect(const QWidget* calendar);
// Day grid: 6 rows x 7 columns.
QRect calendarDateCellRect(const QWidget* calendar, int row, int column);
// Month and year pages: 4 rows x 3 columns.
QRect calendarContentCellRect(const QWidget* calendar, int row, int column);

namespace detail {

// The first day of `month`'s month, gone back to the week's first day.
QDate calendarWeekStart(const QDate& month, int firstDayOfWeek);

}  // namespace detail

}  // namespace fluent::date_time
