/*
 * Implements a calendar widget with three content levels: a seven-column day grid, a 3×4 grid of
 * months and a 3×4 grid of years in 12-year pages. Setters clamp into the min/max range, pull the
 * focused date back onto the grid through fallbackFocusDate, repaint through refresh, and then
 * emit a signal and an accessibility notification. Page and level changes run two
 * QVariantAnimations whose progress is stored and repainted on each step. Mouse presses only
 * record a target; a release on the same target acts. Since emitted signals may delete the widget,
 * steps after an emit are guarded with a QPointer.
 */
#include "kit/date_time/calendar_view.h"

#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/core/motion_policy.h"
#include "kit/date_time/calendar_view_accessible.h"
#include "kit/date_time/calendar_view_p.h"

namespace fluent::date_time {

using detail::Level;

namespace detail {

// First cell of the day grid: the last firstDayOfWeek on or before the 1st. For a month starting
// on Wednesday (3) with Monday (1) first, (3-1+7)%7 = 2, so the grid starts two days before the
// 1st.
QDate calendarWeekStart(const QDate& month, int firstDayOfWeek) {
    const QDate first(month.year(), month.month(), 1);
    if (!first.isValid()) return {};
    return first.addDays(-((first.dayOfWeek() - firstDayOfWeek + 7) % 7));
}

int yearBlockStart(int year) {
    // First year of the 12-year page holding year, e.g. 2031/12 = 169 and 169×12 = 2028.
    return (year / 12) * 12;
}

QRect titleButtonRectFor(const QSize& s) {
    // The title starts 16 px from the left and is width-110 wide, ending 12 px before the previous
    // button, but it is never narrower than 72; a 300 px view gives 190.
    return {16, 10, std::max(s.width() - 82 - 28, 72), 32};
}

QRect previousButtonRectFor(const QSize& s) {
    // Previous and next are 32 px squares 10 px from the top, with a 6 px gap between them
    // (82-44-32) and 12 px to the right edge.
    return {s.width() - 82, 10, 32, 32};
}

QRect nextButtonRectFor(const QSize& s) {
    return {s.width() - 44, 10, 32, 32};
}

namespace {

// Splits `length` into `count` parts; the remainder goes one pixel each to the first parts.
std::pair<int, int> splitSpan(int length, int count, int index) {
    const int part = length / count;
    const int rest = length - count * part;
    // E.g. length 300 into 7: part 42, rest 6, so columns 0 to 5 are 43 wide and column 6 is 42;
    // column 2 starts at min(2,6)+2×42 = 86, just after two 43 px columns.
    return {std::min(index, rest) + index * part, index < rest ? part + 1 : part};
}

}  // namespace

QRect dateCellRectFor(const QSize& s, int row, int column) {
    const auto [x, w] = splitSpan(s.width(), 7, column);
    // Rows are kRowHeight tall from kGridTop; columns share the width as splitSpan hands it out.
    return {x, kGridTop + kRowHeight * row, w, kRowHeight};
}

QRect contentAreaFor(const QSize& s) {
    return {0, kHeaderHeight, s.width(), s.height() - kHeaderHeight};
}

QRect gridRectFor(const QSize& s) {
    return {0, kGridTop, s.width(), kGridHeight};
}

QRect contentCellRectFor(const QSize& s, int row, int column) {
    const QRect area = contentAreaFor(s);
    const auto [x, w] = splitSpan(area.width(), 3, column);
    // Month and year cells: three columns and four rows over everything below the header.
    const auto [y, h] = splitSpan(area.height(), 4, row);
    return {area.x() + x, area.y() + y, w, h};
}

QDate CalendarViewPrivate::pageMonth() const {
    // An unset page means the current month, so grid math always has a valid month.
    if (visibleMonth.isValid()) return visibleMonth;
    const QDate today = QDate::currentDate();
    return {today.year(), today.month(), 1};
}

}  // namespace detail

QRect titleButtonRect(const QWidget* calendar) {
    // A null widget gives a null rectangle.
    return calendar ? detail::titleButtonRectFor(calendar->size()) : QRect();
}

QRect calendarPreviousButtonRect(const QWidget* calendar) {
    return calendar ? detail::previousButtonRectFor(calendar->size()) : QRect();
}

QRect calendarNextButtonRect(const QWidget* calendar) {
    return calendar ? detail::nextButtonRectFor(calendar->size()) : QRect();
}

QRect calendarDateCellRect(const QWidget* calendar, int row, int column) {
    return calendar ? detail::dateCellRectFor(calendar->size(), row, column) : QRect();
}

QRect calendarContentCellRect(const QWidget* calendar, int row, int column) {
    return calendar ? detail::contentCellRectFor(calendar->size(), row, column) : QRect();
}

namespace {

QDate firstOfMonth(const QDate& d) {
    return d.isValid() ? QDate(d.year(), d.month(), 1) : QDate();
}

// Half away from zero, kept inside the int range.
QPoint roundedPosition(const QPointF& p) {
    const auto round = [](double v) {
        const double r = std::round(v);
        // Clamping in double before the cast keeps huge coordinates from overflowing int.
        return int(std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    };
    return {round(p.x()), round(p.y())};
}

}  // namespace

CalendarView::CalendarView(QWidget* parent) : QWidget(parent), d(std::make_unique<detail::CalendarViewPrivate>()) {
    detail::installCalendarViewAccessibleFactory();
    // Cached so changeEvent can ignore LocaleChange events that leave the locale alone; its
    // weekday also seeds the first day.
    d->cachedLocale = QWidget::locale();
    d->firstDayOfWeek = int(d->cachedLocale.firstDayOfWeek());
    setObjectName(QStringLiteral("CalendarView"));
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(detail::kCalendarWidth, detail::kCalendarHeight);
    const QDate today = QDate::currentDate();
    // Starts on today's month with today focused and nothing selected.
    d->visibleMonth = firstOfMonth(today);
    d->focusedDate = today;

    const MotionTokens motion = motionTokens();
    const auto makeAnimation = [&] {
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(motion.normalDuration);
        animation->setEasingCurve(motion.easeOutCubic);
        return animation;
    };
    d->monthAnimation = makeAnimation();
    d->contentAnimation = makeAnimation();
    // Each animation step stores its progress and repaints.
    connect(d->monthAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        d->monthTransitionProgress = v.toDouble();
        refresh();
    });
    connect(d->monthAnimation, &QAbstractAnimation::finished, this, &CalendarView::onMonthAnimationFinished);
    connect(d->contentAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        d->contentTransitionProgress = v.toDouble();
        refresh();
    });
    connect(d->contentAnimation, &QAbstractAnimation::finished, this, &CalendarView::onContentAnimationFinished);
    updateVisualState();
}

CalendarView::~CalendarView() {
    // The animations are children that ~QObject deletes after the private object is gone, so they
    // are stopped here to keep their valueChanged handlers off it.
    d->monthAnimation->stop();
    d->contentAnimation->stop();
}

QDate CalendarView::selectedDate() const {
    return d->selectedDate;
}

QDate CalendarView::visibleMonth() const {
    return d->visibleMonth;
}

QDate CalendarView::minDate() const {
    return d->minDate;
}

QDate CalendarView::maxDate() const {
    return d->maxDate;
}

Qt::DayOfWeek CalendarView::firstDayOfWeek() const {
    return Qt::DayOfWeek(d->firstDayOfWeek);
}

CalendarView::CalendarContentLevel CalendarView::contentLevel() const {
    return d->contentLevel;
}

bool CalendarView::frameVisible() const {
    return d->frameVisible;
}

QSize CalendarView::sizeHint() const {
    return {detail::kCalendarWidth, detail::kCalendarHeight};
}

QSize CalendarView::minimumSizeHint() const {
    return sizeHint();
}

void CalendarView::onThemeChanged() {
    update();
}

void CalendarView::setWheelClockForTesting(std::function<qint64()> clock) {
    // This clock replaces the wall clock that wheelEvent passes to feedCalendarWheel.
    d->clock = std::move(clock);
}

void CalendarView::refresh() {
    updateVisualState();
    update();
}

// ----- range and grid

bool CalendarView::isDateInRange(const QDate& date) const {
    // Invalid dates are never in range; an unset bound imposes no limit.
    return date.isValid() && !(d->minDate.isValid() && date < d->minDate) &&
           !(d->maxDate.isValid() && date > d->maxDate);
}

bool CalendarView::isMonthInRange(int year, int month) const {
    // A month counts as in range when any of its days is: with minDate on the 20th of a month,
    // that month still qualifies.
    const QDate first(year, month, 1);
    if (!first.isValid()) return false;
    const QDate last = first.addDays(first.daysInMonth() - 1);
    if (d->minDate.isValid() && last < d->minDate) return false;
    if (d->maxDate.isValid() && first > d->maxDate) return false;
    return true;
}

bool CalendarView::isYearInRange(int year) const {
    const QDate first(year, 1, 1), last(year, 12, 31);
    if (!first.isValid() || !last.isValid()) return false;
    if (d->minDate.isValid() && last < d->minDate) return false;
    if (d->maxDate.isValid() && first > d->maxDate) return false;
    return true;
}

QDate CalendarView::gridStartDate() const {
    return detail::calendarWeekStart(d->pageMonth(), d->firstDayOfWeek);
}

bool CalendarView::isDateInGrid(const QDate& date) const {
    const QDate start = gridStartDate();
    // The grid covers kGridCells days from its start, including spill days from the neighbouring
    // months.
    return date.isValid() && start.isValid() && date >= start && date <= start.addDays(detail::kGridCells - 1);
}

QDate CalendarView::fallbackFocusDate(bool searchGrid) const {
    // Preference order: the selection, then today, each only when in range and on the grid; with
    // searchGrid, then the first in-range day of the page's month, then any in-range grid day.
    if (isDateInRange(d->selectedDate) && isDateInGrid(d->selectedDate)) return d->selectedDate;
    const QDate today = QDate::currentDate();
    if (isDateInRange(today) && isDateInGrid(today)) return today;
    if (!searchGrid) return {};
    const QDate start = gridStartDate();
    if (!start.isValid()) return {};
    const int month = d->pageMonth().month();
    // The first pass keeps focus inside the page's own month, skipping spill days from the
    // neighbours.
    for (int i = 0; i < detail::kGridCells; ++i) {
        const QDate date = start.addDays(i);
        if (isDateInRange(date) && date.month() == month) return date;
    }
    for (int i = 0; i < detail::kGridCells; ++i) {
        const QDate date = start.addDays(i);
        if (isDateInRange(date)) return date;
    }
    return {};
}

QDate CalendarView::normalizedVisibleMonth(const QDate& month) const {
    const QDate base = month.isValid() ? month : QDate::currentDate();
    QDate first = firstOfMonth(base);
    if (!first.isValid()) first = firstOfMonth(QDate::currentDate());
    if (d->minDate.isValid()) {
        const QDate minMonth = firstOfMonth(d->minDate);
        // A page whose last day is before minDate's month moves forward to it, and one after
        // maxDate's month moves back.
        if (first.addDays(first.daysInMonth() - 1) < minMonth) first = minMonth;
    }
    if (d->maxDate.isValid()) {
        const QDate maxMonth = firstOfMonth(d->maxDate);
        if (first > maxMonth) first = maxMonth;
    }
    return first;
}

// ----- setters

void CalendarView::setVisibleMonth(const QDate& month) {
    const QDate n = normalizedVisibleMonth(month);
    if (n == d->visibleMonth) return;
    // Wheel state and any running slide are dropped before the page changes.
    d->wheel.reset();
    stopMonthTransition();
    const QDate old = d->visibleMonth;
    d->visibleMonth = n;
    d->focusIndicatorVisible = false;
    // Slides only while visible; a hidden view changes pages without animation.
    if (old.isValid() && n.isValid() && old != n && isVisible())
        startMonthTransition(old, n);
    else
        stopMonthTransition();
    // The focused date must stay on the grid, or else falls back to the selection, today or
    // nothing.
    if (!isDateInGrid(d->focusedDate)) d->focusedDate = fallbackFocusDate(false);
    refresh();
    QPointer<CalendarView> guard(this);
    emit visibleMonthChanged(d->visibleMonth);
    // The accessibility reset is skipped when a visibleMonthChanged handler deleted the view.
    if (guard) detail::notifyCalendarModelReset(this);
}

void CalendarView::setSelectedDate(const QDate& date) {
    QDate result = date;
    if (result.isValid()) {
        if (d->minDate.isValid() && result < d->minDate)
            result = d->minDate;
        else if (d->maxDate.isValid() && result > d->maxDate)
            result = d->maxDate;
    }
    if (result == d->selectedDate) return;
    d->selectedDate = result;
    // A valid selection also moves focus; clearing the selection does not move it.
    if (result.isValid()) d->focusedDate = result;
    d->focusIndicatorVisible = false;
    if (!isDateInGrid(d->focusedDate)) d->focusedDate = fallbackFocusDate(false);
    refresh();
    QPointer<CalendarView> guard(this);
    emit selectedDateChanged(d->selectedDate);
    if (guard) detail::notifyCalendarSelectionChanged(this);
}

void CalendarView::activateDate(const QDate& date) {
    if (!isDateInRange(date)) return;
    QPointer<CalendarView> guard(this);
    // An already selected date still pages to its month and emits dateActivated, so clicking the
    // current selection commits it again.
    if (date != d->selectedDate) {
        d->selectedDate = date;
        d->focusedDate = date;
        d->focusIndicatorVisible = false;
        if (!isDateInGrid(d->focusedDate)) d->focusedDate = fallbackFocusDate(false);
        refresh();
        emit selectedDateChanged(d->selectedDate);
        if (!guard) return;
        detail::notifyCalendarSelectionChanged(this);
    }
    // The page always moves to the activated day's month before dateActivated, so handlers see
    // that day on screen.
    setVisibleMonth(firstOfMonth(date));
    if (guard) emit dateActivated(date);
}

void CalendarView::setMinDate(const QDate& date) {
    setDateRange(date, d->maxDate);
}

void CalendarView::setMaxDate(const QDate& date) {
    setDateRange(d->minDate, date);
}

void CalendarView::setDateRange(const QDate& minDate, const QDate& maxDate) {
    QDate max = maxDate;
    // A max before min collapses onto min.
    if (minDate.isValid() && max.isValid() && max < minDate) max = minDate;
    if (minDate == d->minDate && max == d->maxDate) return;
    const bool minChanged = minDate != d->minDate, maxChanged = max != d->maxDate;
    d->minDate = minDate;
    d->maxDate = max;
    QPointer<CalendarView> guard(this);

    QDate bound;
    if (d->selectedDate.isValid()) {
        if (d->minDate.isValid() && d->selectedDate < d->minDate)
            bound = d->minDate;
        else if (d->maxDate.isValid() && d->selectedDate > d->maxDate)
            bound = d->maxDate;
    }
    if (bound.isValid()) {
        // The selection is moved onto the bound, never cleared.
        d->selectedDate = bound;
        d->focusedDate = bound;
        d->focusIndicatorVisible = false;
        updateVisualState();
        emit selectedDateChanged(bound);
        if (!guard) return;
        detail::notifyCalendarSelectionChanged(this);
    }
    // Re-normalises the page against the new bounds; nothing happens when the page is already
    // inside them.
    setVisibleMonth(d->visibleMonth);
    if (!guard) return;
    // Checked against the range rather than the grid, because the bounds changed rather than the
    // page.
    if (!isDateInRange(d->focusedDate)) d->focusedDate = fallbackFocusDate(false);
    refresh();
    if (minChanged) emit minDateChanged(d->minDate);
    if (!guard) return;
    if (maxChanged) emit maxDateChanged(d->maxDate);
    if (guard) detail::notifyCalendarModelReset(this);
}

void CalendarView::setLocale(const QLocale& locale) {
    if (QWidget::locale() != locale) QWidget::setLocale(locale);
}

void CalendarView::setFirstDayOfWeek(Qt::DayOfWeek day) {
    d->firstDayOfWeekFollowsLocale = false;
    const int value = int(day);
    // Values outside 1 to 7 fall back to the locale's day, yet the view still stops following the
    // locale.
    applyFirstDayOfWeek(value >= 1 && value <= 7 ? value : int(QWidget::locale().firstDayOfWeek()));
}

void CalendarView::resetFirstDayOfWeek() {
    d->firstDayOfWeekFollowsLocale = true;
    applyFirstDayOfWeek(int(QWidget::locale().firstDayOfWeek()));
}

void CalendarView::applyFirstDayOfWeek(int day) {
    if (day == d->firstDayOfWeek) return;
    d->firstDayOfWeek = day;
    // A new weekday shifts the grid start, which can push the focused day off the grid.
    if (!isDateInGrid(d->focusedDate)) d->focusedDate = fallbackFocusDate(false);
    refresh();
    QPointer<CalendarView> guard(this);
    emit firstDayOfWeekChanged(Qt::DayOfWeek(day));
    if (guard) detail::notifyCalendarModelReset(this);
}

void CalendarView::setContentLevel(CalendarContentLevel level) {
    if (level == d->contentLevel) return;
    const Level old = d->contentLevel;
    d->contentLevel = level;
    d->wheel.reset();
    // Started while the old level is still known; this also resets the wheel and cancels a month
    // slide.
    startContentTransition(old, level);
    // Hover and press targets are cleared because the same position means a different cell at the
    // new level.
    d->hoveredDate = d->pressedDate = QDate();
    d->hoveredMonth = d->pressedMonth = -1;
    d->hoveredYear = d->pressedYear = 0;
    refresh();
    QPointer<CalendarView> guard(this);
    emit contentLevelChanged(level);
    if (guard) detail::notifyCalendarModelReset(this);
}

void CalendarView::cycleContentLevel() {
    // Title clicks cycle Day → Month → Year → Day.
    switch (d->contentLevel) {
        case Level::Day:
            setContentLevel(Level::Month);
            return;
        case Level::Month:
            setContentLevel(Level::Year);
            return;
        default:
            setContentLevel(Level::Day);
    }
}

void CalendarView::setFrameVisible(bool visible) {
    if (visible == d->frameVisible) return;
    d->frameVisible = visible;
    refresh();
    emit frameVisibleChanged(visible);
}

// ----- paging and focus

QDate CalendarView::shiftedVisibleMonth(int pages) const {
    const QDate v = d->visibleMonth;
    // An unset page normalises to the current month instead of shifting.
    if (!v.isValid()) return normalizedVisibleMonth(v);
    QDate shifted;
    switch (d->contentLevel) {
        case Level::Day:
            shifted = firstOfMonth(v.addMonths(pages));
            break;
        case Level::Month:
            // Month level pages by years and keeps the month; year level pages by 12-year blocks,
            // so two pages from a 2030 page land in 2054.
            shifted = QDate(v.addYears(pages).year(), v.month(), 1);
            break;
        default:
            shifted = QDate(v.year() + 12 * pages, v.month(), 1);
    }
    return normalizedVisibleMonth(shifted);
}

void CalendarView::stepMonth(int delta, bool fromKeyboard) {
    const QDate oldFocus = d->focusedDate;
    QPointer<CalendarView> guard(this);
    // Normalisation may clamp the new page at a bound, which is why the day below is rebuilt from
    // pageMonth rather than from delta.
    setVisibleMonth(d->visibleMonth.addMonths(delta));
    if (!guard) return;
    if (oldFocus.isValid()) {
        const QDate month = d->pageMonth();
        // The day number is kept, clamped to the new month's length: the 31st stepping into a
        // 30-day month lands on the 30th.
        d->focusedDate = QDate(month.year(), month.month(), std::min(oldFocus.day(), month.daysInMonth()));
    }
    if (!isDateInRange(d->focusedDate)) d->focusedDate = fallbackFocusDate(false);
    // Only keyboard paging shows the focus indicator.
    d->focusIndicatorVisible = fromKeyboard && d->focusedDate.isValid();
    refresh();
    if (d->focusIndicatorVisible) detail::notifyCalendarFocusChanged(this);
}

void CalendarView::pageByYears(int years) {
    QPointer<CalendarView> guard(this);
    // Years are added to the page as it is, so the page's month is kept.
    setVisibleMonth(d->visibleMonth.addYears(years));
    if (guard) refresh();
}

void CalendarView::stepVisiblePeriod(int delta, bool fromKeyboard) {
    if (delta == 0) return;
    switch (d->contentLevel) {
        case Level::Day:
            stepMonth(delta, fromKeyboard);
            return;
        case Level::Month:
            pageByYears(delta);
            return;
        default:
            pageByYears(12 * delta);
    }
}

void CalendarView::moveFocusBy(int delta) {
    QDate start = d->focusedDate;
    // Without a focused date, the search starts from the fallback found with the full grid search.
    if (!start.isValid()) start = fallbackFocusDate(true);
    if (!start.isValid()) return;
    const int step = delta < 0 ? -1 : 1;
    QDate candidate = start.addDays(delta);
    bool taken = false;
    // Out-of-range days are skipped one at a time in the direction of travel, for up to 80 tries;
    // with maxDate on the 15th and focus on the 14th, Down tries the 21st, walks forward without
    // re-entering the range and leaves focus unchanged.
    for (int tries = 0; tries < 80; ++tries) {
        if (!candidate.isValid()) return;
        if (isDateInRange(candidate)) {
            taken = true;
            break;
        }
        candidate = candidate.addDays(step);
    }
    if (!taken) return;
    d->focusedDate = candidate;
    QPointer<CalendarView> guard(this);
    // The page follows focus, so arrowing past the grid edge turns the month.
    setVisibleMonth(firstOfMonth(candidate));
    if (!guard) return;
    d->focusIndicatorVisible = true;
    refresh();
    detail::notifyCalendarFocusChanged(this);
}

// ----- transitions

void CalendarView::startMonthTransition(const QDate& from, const QDate& to) {
    d->monthAnimation->stop();
    d->previousVisibleMonth = from;
    d->transitionVisibleMonth = to;
    // Direction +1 slides forward to a later month, and -1 slides back.
    d->monthTransitionDirection = from < to ? 1 : -1;
    d->monthTransitionProgress = 0.0;
    d->monthAnimation->setStartValue(0.0);
    d->monthAnimation->setEndValue(1.0);
    startAnimation(d->monthAnimation, motionTokens().normalDuration, true);
}

void CalendarView::stopMonthTransition() {
    d->monthAnimation->stop();
    d->previousVisibleMonth = QDate();
    d->transitionVisibleMonth = QDate();
    // Progress 1 with direction 0 is the settled state.
    d->monthTransitionProgress = 1.0;
    d->monthTransitionDirection = 0;
}

void CalendarView::onMonthAnimationFinished() {
    stopMonthTransition();
    refresh();
    // Hover is recomputed from the cursor because the hit tests return nothing while a slide runs.
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (rect().contains(p) && updateHover(p)) update();
}

void CalendarView::startContentTransition(Level from, Level to) {
    d->wheel.reset();
    stopMonthTransition();
    d->contentAnimation->stop();
    // Only a real level change on a visible view animates; otherwise the old level is dropped at
    // once.
    if (from != to && isVisible()) {
        d->previousContentLevel = from;
        d->previousContentVisibleMonth = d->visibleMonth;
        // Direction follows the enum's numeric order: +1 when the new level's value is higher.
        d->contentTransitionDirection = int(from) < int(to) ? 1 : -1;
        d->contentTransitionProgress = 0.0;
        d->contentAnimation->setStartValue(0.0);
        d->contentAnimation->setEndValue(1.0);
        startAnimation(d->contentAnimation, motionTokens().normalDuration, true);
    } else {
        d->previousContentLevel = to;
        d->previousContentVisibleMonth = QDate();
        d->contentTransitionDirection = 0;
        d->contentTransitionProgress = 1.0;
    }
}

void CalendarView::onContentAnimationFinished() {
    d->contentTransitionProgress = 1.0;
    d->contentTransitionDirection = 0;
    d->previousContentVisibleMonth = QDate();
    d->previousContentLevel = d->contentLevel;
    refresh();
}

// ----- hit tests

QDate CalendarView::dateAt(const QPoint& pos) const {
    // No hit while the month slides, so clicks can't land on a moving cell.
    if (!detail::gridRectFor(size()).contains(pos) || d->monthTransitionRunning()) return {};
    // The row follows from y directly; columns are searched because splitSpan makes their widths
    // unequal.
    const int row = (pos.y() - detail::kGridTop) / detail::kRowHeight;
    for (int column = 0; column < 7; ++column) {
        if (detail::dateCellRectFor(size(), row, column).contains(pos))
            return gridStartDate().addDays(row * 7 + column);
    }
    return {};
}

int CalendarView::contentCellAt(const QPoint& pos) const {
    if (!detail::contentAreaFor(size()).contains(pos) || d->monthTransitionRunning()) return -1;
    for (int i = 0; i < 12; ++i) {
        if (detail::contentCellRectFor(size(), i / 3, i % 3).contains(pos)) return i;
    }
    return -1;
}

int CalendarView::monthAt(const QPoint& pos) const {
    const int i = contentCellAt(pos);
    // Cell index 0 to 11 maps to months 1 to 12; -1 means no month or one out of range.
    return i >= 0 && isMonthInRange(d->pageMonth().year(), i + 1) ? i + 1 : -1;
}

int CalendarView::yearAt(const QPoint& pos) const {
    const int i = contentCellAt(pos);
    if (i < 0) return 0;
    // A 2030 page starts the block at 2028, so cell 5 is 2033; 0 stands for no year.
    const int year = i + detail::yearBlockStart(d->pageMonth().year());
    return isYearInRange(year) ? year : 0;
}

bool CalendarView::updateHover(const QPoint& p) {
    // Each level hit-tests only its own cells; the header is checked at every level.
    const QDate date = d->contentLevel == Level::Day ? dateAt(p) : QDate();
    const QRect previous = detail::previousButtonRectFor(size()), next = detail::nextButtonRectFor(size());
    const QRect button = previous.contains(p) ? previous : next.contains(p) ? next : QRect();
    const bool title = detail::titleButtonRectFor(size()).contains(p);
    const int month = d->contentLevel == Level::Month ? monthAt(p) : -1;
    const int year = d->contentLevel == Level::Year ? yearAt(p) : 0;
    // Returns whether anything changed, so callers repaint only then.
    if (date == d->hoveredDate && button == d->hoveredHeaderButton && title == d->titleHovered &&
        month == d->hoveredMonth && year == d->hoveredYear)
        return false;
    d->hoveredDate = date;
    d->hoveredHeaderButton = button;
    d->titleHovered = title;
    d->hoveredMonth = month;
    d->hoveredYear = year;
    return true;
}

// ----- input

void CalendarView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            // activateDate ignores an invalid or out-of-range focused date.
            activateDate(d->focusedDate);
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            event->accept();
            const int key = event->key();
            // Left and right move one day, up and down one week.
            moveFocusBy(key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : key == Qt::Key_Up ? -7 : 7);
            return;
        }
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            event->accept();
            const int delta = event->key() == Qt::Key_PageUp ? -1 : 1;
            // Page keys step a month at day level, a year at month level and 12 years at year
            // level.
            if (d->contentLevel == Level::Day)
                stepMonth(delta, true);
            else
                pageByYears(d->contentLevel == Level::Month ? delta : 12 * delta);
            return;
        }
        default:
            QWidget::keyPressEvent(event);
    }
}

void CalendarView::focusInEvent(QFocusEvent* event) {
    // Gaining focus without a focused date picks one only from the selection or today.
    if (!d->focusedDate.isValid()) d->focusedDate = fallbackFocusDate(false);
    refresh();
    detail::notifyCalendarFocusChanged(this);
    QWidget::focusInEvent(event);
}

void CalendarView::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void CalendarView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Positions are rounded once, so press and release test the same integer point.
    const QPoint p = roundedPosition(event->position());
    const QRect previous = detail::previousButtonRectFor(size()), next = detail::nextButtonRectFor(size());
    if (previous.contains(p) || next.contains(p)) {
        d->pressedHeaderButton = previous.contains(p) ? previous : next;
        update();
        event->accept();
        return;
    }
    if (detail::titleButtonRectFor(size()).contains(p)) {
        d->titlePressed = true;
        update();
        event->accept();
        return;
    }
    if (d->contentLevel == Level::Month) {
        // monthAt already rejects months outside the range, so out-of-range cells can't be
        // pressed.
        if (const int month = monthAt(p); month > 0) {
            d->pressedMonth = month;
            update();
            event->accept();
            return;
        }
    } else if (d->contentLevel == Level::Year) {
        if (const int year = yearAt(p); year != 0) {
            d->pressedYear = year;
            update();
            event->accept();
            return;
        }
    } else if (const QDate date = dateAt(p); isDateInRange(date)) {
        const bool hadFocus = hasFocus();
        d->pressedDate = date;
        d->focusedDate = date;
        d->focusIndicatorVisible = false;
        updateVisualState();
        QPointer<CalendarView> guard(this);
        setFocus(Qt::MouseFocusReason);
        if (!guard) return;
        update();
        // When focus was elsewhere, setFocus already notifies through focusInEvent, so this avoids
        // a second notification.
        if (hadFocus) detail::notifyCalendarFocusChanged(this);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CalendarView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = roundedPosition(event->position());
    if (!d->pressedHeaderButton.isNull()) {
        const QRect pressed = d->pressedHeaderButton;
        d->pressedHeaderButton = QRect();
        if (pressed.contains(p)) {
            // The stored rect tells which button was pressed; a release outside it cancels.
            const int delta = pressed == detail::previousButtonRectFor(size()) ? -1 : 1;
            event->accept();
            stepVisiblePeriod(delta, false);
            return;
        }
        update();
    }
    if (d->titlePressed) {
        d->titlePressed = false;
        if (detail::titleButtonRectFor(size()).contains(p)) {
            event->accept();
            cycleContentLevel();
            return;
        }
        update();
    }
    if (d->pressedDate.isValid()) {
        const QDate pressed = d->pressedDate;
        d->pressedDate = QDate();
        if (dateAt(p) == pressed && isDateInRange(pressed)) {
            event->accept();
            activateDate(pressed);
            return;
        }
        update();
    }
    if (d->pressedMonth > 0) {
        const int month = d->pressedMonth;
        d->pressedMonth = -1;
        if (monthAt(p) == month) {
            event->accept();
            QPointer<CalendarView> guard(this);
            // Picking a month opens its day grid.
            setVisibleMonth(QDate(d->pageMonth().year(), month, 1));
            if (guard) setContentLevel(Level::Day);
            return;
        }
        update();
    }
    if (d->pressedYear > 0) {
        const int year = d->pressedYear;
        d->pressedYear = 0;
        if (yearAt(p) == year) {
            event->accept();
            QPointer<CalendarView> guard(this);
            // Picking a year keeps the page's month and drops to month level.
            setVisibleMonth(QDate(year, d->pageMonth().month(), 1));
            if (guard) setContentLevel(Level::Month);
            return;
        }
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void CalendarView::mouseMoveEvent(QMouseEvent* event) {
    if (updateHover(roundedPosition(event->position()))) update();
    QWidget::mouseMoveEvent(event);
}

void CalendarView::leaveEvent(QEvent* event) {
    // Leaving clears every hover state, including the header buttons and the title.
    d->hoveredDate = QDate();
    d->hoveredHeaderButton = QRect();
    d->titleHovered = false;
    d->hoveredMonth = -1;
    d->hoveredYear = 0;
    update();
    QWidget::leaveEvent(event);
}

void CalendarView::wheelEvent(QWheelEvent* event) {
    // Wheel events over the header pass through to the parent.
    if (!detail::contentAreaFor(size()).contains(roundedPosition(event->position()))) {
        QWidget::wheelEvent(event);
        return;
    }
    event->accept();
    const QPoint pixels = event->pixelDelta();
    // A non-empty pixel delta marks a precise device; the angle delta is passed as well.
    const detail::CalendarWheelEvent input{event->phase(), !pixels.isNull(), double(pixels.y()),
                                           double(event->angleDelta().y())};
    const qint64 now = d->clock ? d->clock() : QDateTime::currentMSecsSinceEpoch();
    // The feeder is told whether a slide is running.
    const bool running = d->monthTransitionRunning() || d->contentTransitionRunning();
    // A direction of 0 means the wheel has not yet produced a page turn.
    const detail::CalendarWheelStep step = detail::feedCalendarWheel(d->wheel, input, now, running);
    if (step.direction == 0) return;
    QPointer<CalendarView> guard(this);
    stepVisiblePeriod(step.direction, false);
    // The step time is latched only when the view survived the paging.
    if (guard) detail::latchAfterStep(d->wheel, step, now);
}

// ----- Qt events

void CalendarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateVisualState();
}

void CalendarView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LocaleChange) return;
    const QLocale current = QWidget::locale();
    // Repeated LocaleChange events that leave the locale unchanged do nothing.
    if (current == d->cachedLocale) return;
    d->cachedLocale = current;
    QPointer<CalendarView> guard(this);
    const int localeFirstDay = int(current.firstDayOfWeek());
    // Only a weekday that follows the locale moves with it.
    if (d->firstDayOfWeekFollowsLocale && localeFirstDay != d->firstDayOfWeek) {
        d->firstDayOfWeek = localeFirstDay;
        emit firstDayOfWeekChanged(Qt::DayOfWeek(localeFirstDay));
        if (!guard) return;
    }
    if (!isDateInGrid(d->focusedDate)) d->focusedDate = fallbackFocusDate(false);
    refresh();
    updateGeometry();
    emit localeChanged(d->cachedLocale);
    if (guard) detail::notifyCalendarModelReset(this);
}

}  // namespace fluent::date_time
