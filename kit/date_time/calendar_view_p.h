/*
 * Layout constants, widget-size layout helpers and one shared state struct that CalendarView's
 * painting, model and accessible code read. The struct holds the selection and range, the hover,
 * press and focus feedback, two transition states with their animations, the wheel state and a
 * clock. The two transition predicates decide which paint path runs, so a transition's months,
 * direction and progress must all be set before it counts as running.
 */
#pragma once

// State of CalendarView shared by its model, painting and accessible sources.

#include <QDate>
#include <QLocale>
#include <QRect>
#include <QSize>
#include <functional>

#include "kit/date_time/calendar_view.h"
#include "kit/date_time/calendar_wheel.h"

class QVariantAnimation;

namespace fluent::date_time::detail {

using Level = CalendarView::CalendarContentLevel;

inline constexpr int kCalendarWidth = 320;
inline constexpr int kCalendarHeight = 352;
inline constexpr int kHeaderHeight = 52;
inline constexpr int kGridTop = 88;
inline constexpr int kRowHeight = 44;
// Six week rows of 44 pixels give a 264-pixel grid, the distance a day page slides during a month
// transition.
inline constexpr int kGridHeight = 6 * kRowHeight;
// Six weeks of seven days, so a page always shows whole weeks around its month.
inline constexpr int kGridCells = 42;

// Layout by widget size.
QRect titleButtonRectFor(const QSize& size);
QRect previousButtonRectFor(const QSize& size);
QRect nextButtonRectFor(const QSize& size);
QRect dateCellRectFor(const QSize& size, int row, int column);
QRect contentAreaFor(const QSize& size);
QRect gridRectFor(const QSize& size);
QRect contentCellRectFor(const QSize& size, int row, int column);

// First year of the twelve-year block holding `year`.
int yearBlockStart(int year);

struct CalendarViewPrivate {
    QDate selectedDate;
    QDate visibleMonth;
    QDate minDate;
    QDate maxDate;
    // Qt weekday number, 1 for Monday through 7 for Sunday, turned into a column by modular
    // arithmetic when painting.
    int firstDayOfWeek = 1;
    Level contentLevel = Level::Day;
    bool frameVisible = true;

    QDate hoveredDate;
    QDate pressedDate;
    QDate focusedDate;
    bool focusIndicatorVisible = false;
    QRect hoveredHeaderButton;
    QRect pressedHeaderButton;
    bool titleHovered = false;
    bool titlePressed = false;
    // Months are 1 to 12, so -1 means no month is hovered or pressed; for years, 0 means none.
    int hoveredMonth = -1;
    int pressedMonth = -1;
    int hoveredYear = 0;
    int pressedYear = 0;

    QDate previousVisibleMonth;
    QDate transitionVisibleMonth;
    // A progress of 1.0 means the transition is finished, and the predicates below then report it
    // as not running.
    double monthTransitionProgress = 1.0;
    int monthTransitionDirection = 0;
    QVariantAnimation* monthAnimation = nullptr;

    CalendarWheelState wheel;
    std::function<qint64()> clock;

    Level previousContentLevel = Level::Day;
    QDate previousContentVisibleMonth;
    double contentTransitionProgress = 1.0;
    int contentTransitionDirection = 0;
    QVariantAnimation* contentAnimation = nullptr;

    QLocale cachedLocale;
    bool firstDayOfWeekFollowsLocale = true;

    // Running only while both pages are valid, the direction is nonzero and progress is still
    // below 1.
    bool monthTransitionRunning() const {
        return previousVisibleMonth.isValid() && transitionVisibleMonth.isValid() && monthTransitionDirection != 0 &&
               monthTransitionProgress < 1.0;
    }
    // A level transition needs no second month, because only the new level is painted while it
    // zooms.
    bool contentTransitionRunning() const {
        return previousContentVisibleMonth.isValid() && contentTransitionDirection != 0 &&
               contentTransitionProgress < 1.0;
    }
    // The page month: visibleMonth, or the current month when it is invalid.
    QDate pageMonth() const;
};

}  // namespace fluent::date_time::detail
