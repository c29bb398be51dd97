/*
 * Tests a calendar widget that pages through days, months and year blocks, covering its model
 * rules, its keyboard, mouse and wheel handling, the geometry and state maps it publishes as
 * properties, and its accessibility table. The helpers fix the setup: Shown builds a visible
 * English calendar with Monday first, SignalLog turns every signal into one text line in emission
 * order, pressKey and Wheel deliver events synchronously, and Wheel's clock is advanced by hand.
 * ModelRules runs a table of cases, each on a fresh calendar, and connects the log only after
 * setup, so only the act's signals are compared. MotionMode switches animation off for a scope and
 * switches it back to Full on exit.
 */
#include "kit/date_time/calendar_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "kit/core/motion_policy.h"
#include "kit/date_time/calendar_view_accessible.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/support/qt_print.h"

using fluent::MotionPolicy;
using fluent::date_time::CalendarView;
using fluent::testing::EventRecorder;
using Level = CalendarView::CalendarContentLevel;

namespace {

// A fixed US English locale makes titles, weekday names and long date names the same on every
// machine, whatever the system locale is.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Sends one key press; true when the view accepted it.
bool pressKey(QWidget* widget, Qt::Key key) {
    // sendEvent delivers the event at once, so the accepted flag can be read right after the
    // handler has run.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

QString iso(const QDate& d) {
    // ISO dates (yyyy-MM-dd) are also the keys of the published date maps. An invalid QDate
    // formats as an empty string, so a cleared selection logs "selected " with a trailing space.
    return d.toString(Qt::ISODate);
}

// Every signal of the view as one line, in emission order.
struct SignalLog {
    // Enum arguments are logged as ints. Qt::DayOfWeek runs from Monday = 1 to Sunday = 7, so
    // Sunday logs as "first 7".
    explicit SignalLog(CalendarView* view) {
        QObject::connect(view, &CalendarView::selectedDateChanged, [this](QDate d) { lines << "selected " + iso(d); });
        QObject::connect(view, &CalendarView::visibleMonthChanged, [this](QDate d) { lines << "month " + iso(d); });
        QObject::connect(view, &CalendarView::minDateChanged, [this](QDate d) { lines << "min " + iso(d); });
        QObject::connect(view, &CalendarView::maxDateChanged, [this](QDate d) { lines << "max " + iso(d); });
        QObject::connect(view, &CalendarView::firstDayOfWeekChanged,
                         [this](Qt::DayOfWeek d) { lines << QStringLiteral("first %1").arg(int(d)); });
        QObject::connect(view, &CalendarView::contentLevelChanged,
                         [this](Level l) { lines << QStringLiteral("level %1").arg(int(l)); });
        QObject::connect(view, &CalendarView::localeChanged,
                         [this](const QLocale& l) { lines << "locale " + l.name(); });
        QObject::connect(view, &CalendarView::dateActivated, [this](QDate d) { lines << "activated " + iso(d); });
    }
    QStringList lines;
};

// A shown calendar in English with Monday first, on a page well away from today.
struct Shown {
    // The locale and first day are set before the month, and show() comes last, because
    // transitions only run on a shown widget, as LevelChangeOnHiddenWidgetHasNoTransition checks.
    // Setting Monday explicitly also stops the first day from following the locale.
    explicit Shown(const QDate& month = QDate(2031, 3, 1)) {
        view.setLocale(kEnglish);
        view.setFirstDayOfWeek(Qt::Monday);
        view.setVisibleMonth(month);
        view.show();
    }
    // Focus and visual states are only reachable through the property system. stateOf returns an
    // empty string for a date that is not among the 42 cells of the page.
    QDate focused() const { return view.property("focusedDate").toDate(); }
    QString stateOf(const QDate& d) const { return view.property("dateVisualStates").toMap().value(iso(d)).toString(); }
    CalendarView view;
};

// Sets a process-wide singleton. The destructor always restores Full, not the mode that was active
// before, so every test after a guard starts with animation on.
struct MotionMode {
    explicit MotionMode(MotionPolicy::Mode mode) { MotionPolicy::instance()->setMode(mode); }
    ~MotionMode() { MotionPolicy::instance()->setMode(MotionPolicy::Mode::Full); }
};

// Checks the defaults: the page is the first of today's month, the focus is on today, there is no
// selection and no bounds, the first day follows the locale, and the size is 320x352.
TEST(CalendarView, NewWidget) {
    CalendarView view;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(view.visibleMonth(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(view.contentLevel(), Level::Day);
    EXPECT_FALSE(view.selectedDate().isValid());
    EXPECT_FALSE(view.minDate().isValid());
    EXPECT_FALSE(view.maxDate().isValid());
    EXPECT_EQ(view.property("focusedDate").toDate(), today);
    EXPECT_EQ(view.firstDayOfWeek(), view.locale().firstDayOfWeek());
    EXPECT_EQ(view.size(), QSize(320, 352));
    EXPECT_EQ(view.objectName(), "CalendarView");
    EXPECT_TRUE(view.frameVisible());
}

// The model's rules, each from a fresh shown calendar on March 2031 (Monday first).
TEST(CalendarView, ModelRules) {
    // setup runs before logging, act runs while logging, emitted is the exact expected log, and a
    // null check is skipped by the loop.
    struct Case {
        const char* name;
        std::function<void(CalendarView&)> setup;
        std::function<void(CalendarView&)> act;
        QStringList emitted;
        std::function<void(Shown&)> check;
    };
    const auto none = [](CalendarView&) {};
    // The returned action presses each key in order and ignores whether it was accepted.
    const auto keys = [](std::initializer_list<Qt::Key> list) {
        return [list](CalendarView& v) {
            for (Qt::Key k : list) pressKey(&v, k);
        };
    };
    const Case cases[] = {
        {"selection before the minimum selects the minimum, page stays",
         [](CalendarView& v) { v.setMinDate(QDate(2031, 3, 10)); },
         [](CalendarView& v) { v.setSelectedDate(QDate(2031, 1, 5)); },
         {"selected 2031-03-10"},
         [](Shown& s) { EXPECT_EQ(s.view.visibleMonth(), QDate(2031, 3, 1)); }},
        {"selecting the selected date emits nothing",
         [](CalendarView& v) { v.setSelectedDate(QDate(2031, 3, 4)); },
         [](CalendarView& v) { v.setSelectedDate(QDate(2031, 3, 4)); },
         {},
         nullptr},
        {"an invalid date clears the selection",
         [](CalendarView& v) { v.setSelectedDate(QDate(2031, 3, 4)); },
         [](CalendarView& v) { v.setSelectedDate(QDate()); },
         {"selected "},
         [](Shown& s) { EXPECT_FALSE(s.view.selectedDate().isValid()); }},
        {"selecting another month does not move the page",
         none,
         [](CalendarView& v) { v.setSelectedDate(QDate(2031, 7, 4)); },
         {"selected 2031-07-04"},
         [](Shown& s) { EXPECT_EQ(s.view.visibleMonth(), QDate(2031, 3, 1)); }},
        {"a maximum before the minimum stores the minimum",
         [](CalendarView& v) { v.setMinDate(QDate(2031, 3, 10)); },
         [](CalendarView& v) { v.setMaxDate(QDate(2031, 2, 1)); },
         {"max 2031-03-10"},
         [](Shown& s) { EXPECT_EQ(s.view.maxDate(), QDate(2031, 3, 10)); }},
        {"a range excluding the selection moves it first, then pages, then the bounds",
         [](CalendarView& v) { v.setSelectedDate(QDate(2031, 3, 4)); },
         [](CalendarView& v) { v.setDateRange(QDate(2031, 5, 2), QDate(2031, 6, 30)); },
         {"selected 2031-05-02", "month 2031-05-01", "min 2031-05-02", "max 2031-06-30"},
         [](Shown& s) { EXPECT_EQ(s.focused(), QDate(2031, 5, 2)); }},
        {"visible month 17 March gives 1 March",
         [](CalendarView& v) { v.setVisibleMonth(QDate(2031, 1, 1)); },
         [](CalendarView& v) { v.setVisibleMonth(QDate(2031, 3, 17)); },
         {"month 2031-03-01"},
         nullptr},
        {"the month already shown emits nothing",
         none,
         [](CalendarView& v) { v.setVisibleMonth(QDate(2031, 3, 30)); },
         {},
         nullptr},
        {"a month after the maximum's shows the maximum's month",
         [](CalendarView& v) { v.setMaxDate(QDate(2031, 4, 9)); },
         [](CalendarView& v) { v.setVisibleMonth(QDate(2032, 1, 1)); },
         {"month 2031-04-01"},
         nullptr},
        {"activating a day of the next month selects it and pages forward",
         none,
         [](CalendarView& v) { v.activateDate(QDate(2031, 4, 2)); },
         {"selected 2031-04-02", "month 2031-04-01", "activated 2031-04-02"},
         [](Shown& s) { EXPECT_EQ(s.view.property("monthTransitionDirection").toInt(), 1); }},
        {"activating the selected date only reports the activation",
         [](CalendarView& v) { v.setSelectedDate(QDate(2031, 3, 4)); },
         [](CalendarView& v) { v.activateDate(QDate(2031, 3, 4)); },
         {"activated 2031-03-04"},
         nullptr},
        {"activating out of range does nothing",
         [](CalendarView& v) { v.setMaxDate(QDate(2031, 3, 20)); },
         [](CalendarView& v) { v.activateDate(QDate(2031, 3, 21)); },
         {},
         nullptr},
        {"Page Down from 31 January focuses 28 February",
         [](CalendarView& v) {
             // The selection stays on 31 January and is not moved by Page Down. Only the page
             // change is logged, and the focused day 31 is clamped to February's last day, the
             // 28th in 2031.
             v.setVisibleMonth(QDate(2031, 1, 1));
             v.setSelectedDate(QDate(2031, 1, 31));
         },
         keys({Qt::Key_PageDown}),
         {"month 2031-02-01"},
         [](Shown& s) {
             EXPECT_EQ(s.focused(), QDate(2031, 2, 28));
             EXPECT_EQ(s.stateOf(QDate(2031, 2, 28)), "focused");
         }},
        {"Page Down from 31 January of a leap year focuses 29 February",
         [](CalendarView& v) {
             // 2032 is divisible by 4 and is not a century year, so it is a leap year and the same
             // step clamps to the 29th.
             v.setVisibleMonth(QDate(2032, 1, 1));
             v.setSelectedDate(QDate(2032, 1, 31));
         },
         keys({Qt::Key_PageDown}),
         {"month 2032-02-01"},
         [](Shown& s) { EXPECT_EQ(s.focused(), QDate(2032, 2, 29)); }},
        {"a week forward past the maximum leaves the focus",
         [](CalendarView& v) {
             // The selection is set before the maximum so that it starts in range. Down from 10
             // March would reach 17 March, past the 13 March maximum, so the step is dropped
             // without any signal.
             v.setSelectedDate(QDate(2031, 3, 10));
             v.setMaxDate(QDate(2031, 3, 13));
         },
         keys({Qt::Key_Down}),
         {},
         [](Shown& s) {
             EXPECT_EQ(s.focused(), QDate(2031, 3, 10));
             // A key that finds no target does not show the keyboard focus cue.
             EXPECT_FALSE(s.view.property("focusIndicatorVisible").toBool());
         }},
        {"without a focus date the arrows start from the first day in range",
         [](CalendarView& v) { v.setDateRange(QDate(2031, 3, 20), QDate()); },
         keys({Qt::Key_Right}),
         {},
         [](Shown& s) {
             // An invalid maximum leaves the range open above 20 March. With no focus date, Right
             // starts from 20 March and lands on 21 March.
             EXPECT_EQ(s.focused(), QDate(2031, 3, 21));
             EXPECT_EQ(s.stateOf(QDate(2031, 3, 21)), "focused");
         }},
        {"a step back from the minimum finds nothing and leaves the focus",
         [](CalendarView& v) {
             // Left from 20 March would reach 19 March, which is before the minimum.
             v.setDateRange(QDate(2031, 3, 20), QDate());
             v.setSelectedDate(QDate(2031, 3, 20));
         },
         keys({Qt::Key_Left}),
         {},
         [](Shown& s) { EXPECT_EQ(s.focused(), QDate(2031, 3, 20)); }},
        {"arrows cross into the next month and page there",
         [](CalendarView& v) { v.setSelectedDate(QDate(2031, 3, 30)); },
         keys({Qt::Key_Right, Qt::Key_Right}),
         {"month 2031-04-01"},
         [](Shown& s) { EXPECT_EQ(s.focused(), QDate(2031, 4, 1)); }},
        {"a first day outside 1..7 takes the locale's and stops following it",
         none,
         [](CalendarView& v) {
             // Day 9 falls back to the en_US first day, Sunday, which differs from the Monday set
             // by Shown, so "first 7" is logged. The en_US locale equals the one already set and
             // logs nothing. The German locale then logs only its locale change, because the first
             // day no longer follows the locale.
             v.setFirstDayOfWeek(Qt::DayOfWeek(9));
             v.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
             v.setLocale(QLocale(QLocale::German, QLocale::Germany));
         },
         {"first 7", "locale de_DE"},
         [](Shown& s) { EXPECT_EQ(s.view.firstDayOfWeek(), Qt::Sunday); }},
        {"after a reset the first day follows the locale again",
         [](CalendarView& v) { v.setFirstDayOfWeek(Qt::Wednesday); },
         [](CalendarView& v) {
             // The Wednesday from setup is not logged. The reset returns to en_US Sunday ("first
             // 7") and makes the first day follow the locale again, so German's Monday is logged
             // as "first 1" before the locale line.
             v.resetFirstDayOfWeek();
             v.setLocale(QLocale(QLocale::German, QLocale::Germany));
         },
         {"first 7", "first 1", "locale de_DE"},
         nullptr},
        {"Page Up at Year level goes back twelve years",
         [](CalendarView& v) { v.setContentLevel(Level::Year); },
         keys({Qt::Key_PageUp}),
         {"month 2019-03-01"},
         [](Shown& s) { EXPECT_EQ(s.view.property("titleText").toString(), "2016 - 2027"); }},
        {"Home, End and Escape are not handled",
         none,
         [](CalendarView& v) {
             // Each of these keys must come back unaccepted, so it can reach the parent widget.
             for (Qt::Key k : {Qt::Key_Home, Qt::Key_End, Qt::Key_Escape}) EXPECT_FALSE(pressKey(&v, k));
         },
         {},
         nullptr},
    };
    // Each case gets a fresh calendar on March 2031, so no state carries over between cases.
    // SCOPED_TRACE adds the case name to any failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown s;
        c.setup(s.view);
        // The log is connected after setup, so signals emitted during setup are not compared.
        SignalLog log(&s.view);
        c.act(s.view);
        EXPECT_EQ(log.lines, c.emitted);
        if (c.check) c.check(s);
    }
}

TEST(CalendarView, GridStartFollowsFirstDayOfWeek) {
    // The grid starts at the most recent first day of the week on or before the 1st.
    Shown s(QDate(2031, 9, 1));  // 1 September 2031 is a Monday
    EXPECT_EQ(s.view.gridStartDate(), QDate(2031, 9, 1));
    s.view.setFirstDayOfWeek(Qt::Tuesday);  // now the month begins on the week's last day
    // With Tuesday first, the most recent Tuesday before Monday 1 September is six days back, 26
    // August.
    EXPECT_EQ(s.view.gridStartDate(), QDate(2031, 8, 26));
    s.view.setFirstDayOfWeek(Qt::Sunday);
    // With Sunday first, the grid backs up one day to Sunday 31 August.
    EXPECT_EQ(s.view.gridStartDate(), QDate(2031, 8, 31));
}

// shiftedVisibleMonth(n) reports the page n steps away without moving to it. A step is one month
// at Day level, one year at Month level and a twelve-year block at Year level.
TEST(CalendarView, PagingLimitsAtTheRangeStart) {
    Shown s(QDate(2031, 3, 1));
    s.view.setDateRange(QDate(2031, 3, 10), QDate(2033, 12, 31));
    // The minimum is 10 March, so no earlier page exists and the backward step returns the current
    // page.
    EXPECT_EQ(s.view.shiftedVisibleMonth(-1), s.view.visibleMonth());
    EXPECT_EQ(s.view.shiftedVisibleMonth(1), QDate(2031, 4, 1));
    s.view.setContentLevel(Level::Month);
    EXPECT_EQ(s.view.shiftedVisibleMonth(-1), s.view.visibleMonth());
    EXPECT_EQ(s.view.shiftedVisibleMonth(1), QDate(2032, 3, 1));
    s.view.setContentLevel(Level::Year);
    // Twelve years on from 2031 would pass the 2033 maximum, so the result is held at the
    // maximum's month.
    EXPECT_EQ(s.view.shiftedVisibleMonth(1), QDate(2033, 12, 1));  // clamped into the range
}

// On a hidden widget a level change lands at once: progress 1.0 and direction 0. On a shown
// widget, Day to Month starts an animation with direction 1 that is still running when checked.
TEST(CalendarView, LevelChangeOnHiddenWidgetHasNoTransition) {
    CalendarView view;
    view.setContentLevel(Level::Year);
    EXPECT_EQ(view.property("contentTransitionProgress").toDouble(), 1.0);
    EXPECT_EQ(view.property("contentTransitionDirection").toInt(), 0);
    Shown s;
    s.view.setContentLevel(Level::Month);
    EXPECT_EQ(s.view.property("contentTransitionDirection").toInt(), 1);
    EXPECT_LT(s.view.property("contentTransitionProgress").toDouble(), 1.0);
}

// Each page has 42 day cells (6 rows of 7) and 12 content cells (the 4-by-3 month or year grid).
TEST(CalendarView, PublishedStateMaps) {
    Shown s(QDate(2031, 3, 1));
    s.view.setDateRange(QDate(2031, 3, 3), QDate());
    s.view.setSelectedDate(QDate(2031, 3, 11));
    pressKey(&s.view, Qt::Key_Right);  // focus cue on 12 March
    const QVariantMap cells = s.view.property("dateCellRects").toMap();
    const QVariantMap circles = s.view.property("dateIndicatorRects").toMap();
    const QVariantMap states = s.view.property("dateVisualStates").toMap();
    // ASSERT is used here because the lookups below index into these maps.
    ASSERT_EQ(cells.size(), 42);
    ASSERT_EQ(circles.size(), 42);
    ASSERT_EQ(states.size(), 42);
    EXPECT_EQ(s.view.property("contentCellRects").toMap().size(), 12);
    EXPECT_EQ(s.view.property("contentIndicatorRects").toMap().size(), 12);
    // 1 March 2031 is a Saturday: the grid starts on Monday 24 February.
    EXPECT_EQ(cells.value("2031-02-24").toRect(), QRect(0, 88, 46, 44));
    EXPECT_EQ(cells.value("2031-03-02").toRect(), QRect(275, 88, 45, 44));
    // The 30 px circle is centered in its cell. The cell's center is (23, 110), so the circle
    // spans 8..38 and 95..125.
    EXPECT_EQ(circles.value("2031-02-24").toRectF(), QRectF(8, 95, 30, 30));
    // 2 March is before the 3 March minimum, so it is disabled. The selected 11th, the focused
    // 12th after Right, and the plain 13th show the other states.
    EXPECT_EQ(states.value("2031-03-02").toString(), "disabled");
    EXPECT_EQ(states.value("2031-03-11").toString(), "selected");
    EXPECT_EQ(states.value("2031-03-12").toString(), "focused");
    EXPECT_EQ(states.value("2031-03-13").toString(), "default");
    // Content cell "12" is the last of the 4-by-3 grid. It ends at x 214 + 106 = 320 and y 277 +
    // 75 = 352, the widget's corners.
    EXPECT_EQ(s.view.property("contentCellRects").toMap().value("12").toRect(), QRect(214, 277, 106, 75));

    // Today is "current", also when selected, and "disabled" outside the range.
    const QDate today = QDate::currentDate();
    Shown t(QDate(today.year(), today.month(), 1));
    t.view.setSelectedDate(today);
    // For today, "current" wins over "selected", and "disabled" wins over "current" once the
    // minimum passes today.
    EXPECT_EQ(t.stateOf(today), "current");
    t.view.setMinDate(today.addDays(1));
    EXPECT_EQ(t.stateOf(today), "disabled");
}

TEST(CalendarView, TitleTexts) {
    Shown s(QDate(2026, 3, 1));
    EXPECT_EQ(s.view.property("titleText").toString(), "March 2026");
    s.view.setContentLevel(Level::Month);
    EXPECT_EQ(s.view.property("titleText").toString(), "2026");
    s.view.setVisibleMonth(QDate(2024, 3, 1));
    s.view.setContentLevel(Level::Year);
    // With 2024 visible, the Year level shows a twelve-year block titled 2016 - 2027.
    EXPECT_EQ(s.view.property("titleText").toString(), "2016 - 2027");
}

TEST(CalendarView, MouseClicks) {
    // The maximum is 27 March, so the 28th is a disabled cell.
    Shown s(QDate(2031, 3, 1));
    s.view.setMaxDate(QDate(2031, 3, 27));
    QSignalSpy activated(&s.view, &CalendarView::dateActivated);
    const QVariantMap cells = s.view.property("dateCellRects").toMap();
    const auto center = [&](const char* key) { return cells.value(key).toRect().center(); };
    // Press on one day and release on another: nothing.
    QTest::mousePress(&s.view, Qt::LeftButton, {}, center("2031-03-10"));
    // A press moves the focus to the pressed day but keeps the focus cue hidden. Activation needs
    // the release on the same cell.
    EXPECT_EQ(s.focused(), QDate(2031, 3, 10));
    EXPECT_FALSE(s.view.property("focusIndicatorVisible").toBool());
    QTest::mouseRelease(&s.view, Qt::LeftButton, {}, center("2031-03-11"));
    EXPECT_EQ(activated.count(), 0);
    // A disabled day: nothing.
    QTest::mouseClick(&s.view, Qt::LeftButton, {}, center("2031-03-28"));
    EXPECT_EQ(activated.count(), 0);
    QTest::mouseClick(&s.view, Qt::LeftButton, {}, center("2031-03-12"));
    ASSERT_EQ(activated.count(), 1);
    // One full click on an enabled day both activates it and selects it.
    EXPECT_EQ(s.view.selectedDate(), QDate(2031, 3, 12));

    // Month level: a click on a month shows it at Day level; Year level: a click shows that year's months.
    MotionMode off(MotionPolicy::Mode::Disabled);
    s.view.setMaxDate(QDate());
    s.view.setContentLevel(Level::Year);
    // The map is read at Year level and reused at Month level, because both levels share the same
    // 12-cell grid.
    const QVariantMap content = s.view.property("contentCellRects").toMap();
    QTest::mouseClick(&s.view, Qt::LeftButton, {}, content.value("3").toRect().center());  // 2030
    EXPECT_EQ(s.view.contentLevel(), Level::Month);
    // Picking a year keeps the month of the page (March) and drops to Month level. Picking month
    // cell "8" then drops to Day level on August 2030.
    EXPECT_EQ(s.view.visibleMonth(), QDate(2030, 3, 1));
    QTest::mouseClick(&s.view, Qt::LeftButton, {}, content.value("8").toRect().center());  // August
    EXPECT_EQ(s.view.contentLevel(), Level::Day);
    EXPECT_EQ(s.view.visibleMonth(), QDate(2030, 8, 1));
    // Title cycles the level; the header's next button pages.
    QTest::mouseClick(&s.view, Qt::LeftButton, {}, s.view.property("titleButtonRect").toRect().center());
    EXPECT_EQ(s.view.contentLevel(), Level::Month);
    QTest::mouseClick(&s.view, Qt::LeftButton, {}, s.view.property("nextButtonRect").toRect().center());
    // At Month level the next button steps one year, from August 2030 to August 2031.
    EXPECT_EQ(s.view.visibleMonth(), QDate(2031, 8, 1));
}

// Wheel events over a point of the view.
struct Wheel {
    explicit Wheel(CalendarView* view) : view(view) {
        // The view reads time through this lambda, so the gaps between events come only from what
        // a test adds to now, in milliseconds.
        view->setWheelClockForTesting([this] { return now; });
    }
    bool send(const QPoint& angle, const QPoint& pixels = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase,
              QPoint at = {160, 200}) {
        // Arguments are position, global position, pixel delta, angle delta, buttons, modifiers,
        // phase and inverted. An angle delta of 120 is one standard wheel notch, and a positive y
        // pages back a month.
        QWheelEvent event(at, view->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(view, &event);
        return event.isAccepted();
    }
    CalendarView* view;
    qint64 now = 1'000'000;
};

// The first two blocks run with animation on. The guard below turns it off for the rest of the
// test.
TEST(CalendarView, WheelNotchesAndBursts) {
    {
        // Two notches 50 ms apart while the page animation runs: one page.
        Shown s(QDate(2031, 3, 1));
        Wheel wheel(&s.view);
        EXPECT_TRUE(wheel.send({0, 120}));
        // One notch up moves from March to February and starts the page animation.
        EXPECT_EQ(s.view.visibleMonth(), QDate(2031, 2, 1));
        ASSERT_LT(s.view.property("monthTransitionProgress").toDouble(), 1.0);
        wheel.now += 50;
        wheel.send({0, 120});
        EXPECT_EQ(s.view.visibleMonth(), QDate(2031, 2, 1));
        // Reversing during the latched transition changes nothing.
        wheel.now += 10;
        wheel.send({0, -120});
        EXPECT_EQ(s.view.visibleMonth(), QDate(2031, 2, 1));
        // Over the header the event is left to the parent.
        EXPECT_FALSE(wheel.send({0, 120}, {}, Qt::NoScrollPhase, {100, 20}));
    }
    {
        // A notch while a page animation started by the keyboard runs is swallowed.
        Shown s(QDate(2031, 3, 1));
        Wheel wheel(&s.view);
        pressKey(&s.view, Qt::Key_PageDown);
        ASSERT_LT(s.view.property("monthTransitionProgress").toDouble(), 1.0);
        EXPECT_TRUE(wheel.send({0, 120}));
        // The keyboard paged to April. The notch up sent during that animation is accepted but
        // does not page.
        EXPECT_EQ(s.view.visibleMonth(), QDate(2031, 4, 1));
    }
    MotionMode off(MotionPolicy::Mode::Disabled);
    {
        // The same two notches once the animation has ended: two pages.
        Shown s(QDate(2031, 3, 1));
        Wheel wheel(&s.view);
        wheel.send({0, 120});
        wheel.now += 50;
        wheel.send({0, 120});
        // With no animation running, each of the two notches pages, so March goes back to January.
        EXPECT_EQ(s.view.visibleMonth(), QDate(2031, 1, 1));
    }
    {
        // A touchpad burst of +30 px every 16 ms: one page after four events, then nothing until a pause.
        Shown s(QDate(2031, 3, 1));
        Wheel wheel(&s.view);
        QSignalSpy pages(&s.view, &CalendarView::visibleMonthChanged);
        for (int i = 0; i < 10; ++i) {
            wheel.send({0, 30}, {0, 30});
            // Four events of +30 px add up to 120, so the page changes on the fourth event (index
            // 3). The rest of the burst adds no more pages.
            EXPECT_EQ(pages.count(), i >= 3 ? 1 : 0) << "event " << i;
            wheel.now += 16;
        }
        // A 230 ms pause ends the burst. Four events of -30 then page forward once, back to March,
        // which makes two page changes in total.
        wheel.now += 230;
        for (int i = 0; i < 4; ++i) wheel.send({0, -30}, {0, -30});
        EXPECT_EQ(pages.count(), 2);
        EXPECT_EQ(s.view.visibleMonth(), QDate(2031, 3, 1));
    }
    {
        // A phased gesture steps at most one page; momentum never steps.
        Shown s(QDate(2031, 3, 1));
        Wheel wheel(&s.view);
        QSignalSpy pages(&s.view, &CalendarView::visibleMonthChanged);
        wheel.send({}, {}, Qt::ScrollBegin);
        // Six updates of -60 px add up to -360, but a phased gesture pages only once, forward to
        // April. The momentum event and the end event add nothing.
        for (int i = 0; i < 6; ++i) wheel.send({0, -60}, {0, -60}, Qt::ScrollUpdate);
        wheel.send({0, -500}, {0, -500}, Qt::ScrollMomentum);
        wheel.send({}, {}, Qt::ScrollEnd);
        EXPECT_EQ(pages.count(), 1);
        EXPECT_EQ(s.view.visibleMonth(), QDate(2031, 4, 1));
    }
}

// ----- accessible

QAccessibleInterface* accessibleOf(QWidget* widget) {
    // The returned interface is the view's own, so later calls compare equal, which the selection
    // event check relies on.
    return QAccessible::queryAccessibleInterface(widget);
}

TEST(CalendarViewAccessible, ChildrenOfThePage) {
    Shown s(QDate(2026, 3, 1));
    QAccessibleInterface* iface = accessibleOf(&s.view);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    // The 45 children are the previous, title and next buttons at 0 to 2, followed by the 42 day
    // cells at 3 to 44.
    ASSERT_EQ(iface->childCount(), 45);
    // 1 March 2026 is a Sunday, so with Monday first the grid starts on Monday 23 February, a day
    // outside the month.
    QAccessibleInterface* first = iface->child(3);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->role(), QAccessible::Cell);
    EXPECT_EQ(first->text(QAccessible::Name), kEnglish.toString(QDate(2026, 2, 23), QLocale::LongFormat));
    EXPECT_EQ(first->text(QAccessible::Description), "Outside current month");
    EXPECT_EQ(iface->indexOfChild(first), 3);
    EXPECT_EQ(iface->child(1)->text(QAccessible::Name), "March 2026");
    EXPECT_EQ(iface->child(1)->text(QAccessible::Description), "Change calendar view");
    // The name defaults to "Calendar" until an accessible name is set. The value is the title
    // text.
    EXPECT_EQ(iface->text(QAccessible::Name), "Calendar");
    EXPECT_EQ(iface->text(QAccessible::Value), "March 2026");
    s.view.setAccessibleName("Due date");
    EXPECT_EQ(iface->text(QAccessible::Name), "Due date");
    auto* table = iface->tableInterface();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), 6);
    EXPECT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->columnDescription(0), "Monday");
    EXPECT_EQ(table->cellAt(0, 0), first);
    // Rectangles in screen coordinates, at rest.
    const QRect cell(s.view.mapToGlobal(QPoint(46, 88)), QSize(46, 44));
    EXPECT_EQ(iface->child(4)->rect(), cell);
    EXPECT_EQ(iface->childAt(cell.center().x(), cell.center().y()), iface->child(4));
    EXPECT_EQ(iface->child(4)->tableCellInterface()->columnIndex(), 1);
    EXPECT_EQ(iface->child(4)->tableCellInterface()->rowIndex(), 0);
    // Header buttons are not table cells.
    EXPECT_FALSE(iface->child(0)->tableCellInterface());

    // Today's cell says so, with "Outside current month" when it lies in the leading or trailing days.
    const QDate today = QDate::currentDate();
    s.view.setVisibleMonth(QDate(today.year(), today.month(), 1));
    // A cell's child index is its day offset from the grid start plus the three header buttons.
    const int todayIndex = int(s.view.gridStartDate().daysTo(today)) + 3;
    EXPECT_EQ(iface->child(todayIndex)->text(QAccessible::Description), "Today");
    s.view.setVisibleMonth(QDate(today.year(), today.month(), 1).addMonths(1));
    const qint64 n = s.view.gridStartDate().daysTo(today);
    // On the next month's page, today shows up only if it falls among the leading days, so the
    // check is skipped when it does not.
    if (n >= 0 && n < 42) {
        EXPECT_EQ(iface->child(int(n) + 3)->text(QAccessible::Description), "Today, Outside current month");
    }
}

TEST(CalendarViewAccessible, MonthLevelAndCachedChildren) {
    Shown s(QDate(2026, 3, 1));
    s.view.setDateRange(QDate(2026, 2, 10), QDate(2026, 10, 5));
    QAccessibleInterface* iface = accessibleOf(&s.view);
    // Child 30 is day offset 27 from the grid start. Its interface is kept to check what happens
    // to it across level changes.
    QAccessibleInterface* cached = iface->child(30);
    ASSERT_TRUE(cached);
    ASSERT_TRUE(cached->isValid());

    s.view.setContentLevel(Level::Month);
    // At Month level there are 15 children: the 3 buttons and 12 months, laid out in 4 rows of 3.
    EXPECT_EQ(iface->childCount(), 15);
    EXPECT_EQ(iface->tableInterface()->rowCount(), 4);
    EXPECT_EQ(iface->tableInterface()->columnCount(), 3);
    // The cached day cell is marked invalid, not deleted, and becomes valid again as the same
    // pointer once the view returns to Day level.
    EXPECT_FALSE(cached->isValid());
    EXPECT_TRUE(cached->state().invalid);
    EXPECT_EQ(iface->tableInterface()->selectedCellCount(), 1);
    // With no selected date, the one selected cell is the visible month, March, at child 3 + 2 =
    // 5.
    EXPECT_EQ(iface->tableInterface()->selectedCells().value(0), iface->child(5));  // March
    EXPECT_TRUE(iface->child(5)->state().selected);
    QAccessibleInterface* january = iface->child(3);
    // The range starts on 10 February, so all of January is outside it. It is disabled and offers
    // no actions.
    EXPECT_TRUE(january->state().disabled);
    EXPECT_TRUE(january->actionInterface()->actionNames().isEmpty());
    EXPECT_EQ(january->text(QAccessible::Name), "January");

    s.view.setContentLevel(Level::Day);
    EXPECT_TRUE(cached->isValid());
    EXPECT_EQ(iface->child(30), cached);
    EXPECT_EQ(cached->text(QAccessible::Name),
              kEnglish.toString(s.view.gridStartDate().addDays(27), QLocale::LongFormat));
}

TEST(CalendarViewAccessible, ButtonsAndPresses) {
    Shown s(QDate(2026, 3, 1));
    // The window must be active before the focus checks at the end can report a focused state.
    s.view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.view));
    s.view.setDateRange(QDate(2026, 3, 5), QDate());
    QAccessibleInterface* iface = accessibleOf(&s.view);
    QAccessibleInterface* previous = iface->child(0);
    QAccessibleInterface* title = iface->child(1);
    const QString press = QAccessibleActionInterface::pressAction();
    // The minimum lies in March, so no earlier page exists and the previous button is disabled. It
    // is enabled once the page moves to April.
    EXPECT_TRUE(previous->state().disabled);
    EXPECT_EQ(previous->actionInterface()->keyBindingsForAction(press), QStringList{"PageUp"});
    EXPECT_EQ(iface->child(2)->actionInterface()->keyBindingsForAction(press), QStringList{"PageDown"});
    EXPECT_EQ(iface->child(3)->actionInterface()->keyBindingsForAction(press), QStringList({"Enter", "Space"}));
    iface->child(2)->actionInterface()->doAction(press);
    EXPECT_EQ(s.view.visibleMonth(), QDate(2026, 4, 1));
    EXPECT_FALSE(previous->state().disabled);
    EXPECT_EQ(previous->actionInterface()->keyBindingsForAction(press), QStringList{"PageUp"});

    // The title press cycles the level and resets the table model.
    EventRecorder recorder;
    title->actionInterface()->doAction(press);
    EXPECT_EQ(s.view.contentLevel(), Level::Month);
    // Each title press cycles Day, then Month, then Year, then back to Day, and posts
    // TableModelChanged.
    EXPECT_FALSE(recorder.ofType(QAccessible::TableModelChanged).isEmpty());
    title->actionInterface()->doAction(press);
    EXPECT_EQ(s.view.contentLevel(), Level::Year);
    title->actionInterface()->doAction(press);
    EXPECT_EQ(s.view.contentLevel(), Level::Day);

    // Pressing a day of the next month selects it and pages there.
    const auto cellOf = [&](const QDate& d) { return iface->child(int(s.view.gridStartDate().daysTo(d)) + 3); };
    recorder.clear();
    // 2 May is a trailing day of the April page. Pressing it selects it, moves to May, focuses it
    // and posts its long-format name as ValueChanged.
    cellOf(QDate(2026, 5, 2))->actionInterface()->doAction(press);
    EXPECT_EQ(s.view.selectedDate(), QDate(2026, 5, 2));
    EXPECT_EQ(s.view.visibleMonth(), QDate(2026, 5, 1));
    EXPECT_EQ(s.view.property("focusedDate").toDate(), QDate(2026, 5, 2));
    // The event's value is optional, and an empty QVariant stands in when it is missing.
    EXPECT_EQ(recorder.ofType(QAccessible::ValueChanged).value(0).value.value_or(QVariant()),
              QVariant(kEnglish.toString(QDate(2026, 5, 2), QLocale::LongFormat)));
    EXPECT_TRUE(iface->state().focused);
    ASSERT_TRUE(iface->focusChild());
    EXPECT_EQ(iface->focusChild()->text(QAccessible::Name), kEnglish.toString(QDate(2026, 5, 2), QLocale::LongFormat));
    // Activating a new date takes the focus cue away again; pressing the selected
    // date on its own page keeps it.
    EXPECT_FALSE(s.view.property("focusIndicatorVisible").toBool());
    cellOf(QDate(2026, 5, 4))->actionInterface()->doAction(press);
    // Pressing a date that is not yet selected keeps the focus cue hidden. Pressing the
    // now-selected date again on its own page shows the cue, while the cell's visual state stays
    // "selected".
    EXPECT_FALSE(s.view.property("focusIndicatorVisible").toBool());
    cellOf(QDate(2026, 5, 4))->actionInterface()->doAction(press);
    EXPECT_TRUE(s.view.property("focusIndicatorVisible").toBool());
    EXPECT_EQ(s.view.property("dateVisualStates").toMap().value("2026-05-04").toString(), "selected");
    s.view.clearFocus();
    // Once the widget loses focus, it reports no focused child.
    EXPECT_FALSE(iface->focusChild());
}

TEST(CalendarViewAccessible, SelectionNotificationWithoutSelection) {
    Shown s(QDate(2026, 3, 1));
    s.view.setSelectedDate(QDate(2026, 3, 9));
    EventRecorder recorder;
    s.view.setSelectedDate(QDate());
    // Clearing the selection posts exactly one Selection event on the view's own interface.
    const auto selection = recorder.ofType(QAccessible::Selection);
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(selection.first().iface, accessibleOf(&s.view));
    const auto values = recorder.ofType(QAccessible::ValueChanged);
    ASSERT_EQ(values.size(), 1);
    // The default of 1 differs from an empty string, so a ValueChanged event without a value fails
    // this comparison.
    EXPECT_EQ(values.first().value.value_or(QVariant(1)), QVariant(QString()));
}

}  // namespace
