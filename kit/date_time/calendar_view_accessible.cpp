/*
 * Exposes a CalendarView to assistive technology as a table whose first three children are the
 * previous, title and next header buttons, followed by the cells of the current page in row-major
 * order. CalendarViewAccessible answers every table query from the live widget state, so the row
 * count, column count and cell meaning follow the content level at the moment of the call.
 * Children are small CalendarViewAccessibleChild objects that are created lazily, registered with
 * QAccessible and cached by index. Each child looks up the table interface again on every call and
 * keeps no state of its own. Activation is forwarded to CalendarView's public methods. The free
 * notify functions post focus, model-reset, selection and value events for the widget to call
 * after it changes.
 */
#include "kit/date_time/calendar_view_accessible.h"

#include <QCoreApplication>
#include <QPointer>

#include "kit/accessibility/accessible_events.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/date_time/calendar_view.h"
#include "kit/date_time/calendar_view_p.h"

namespace fluent::date_time::detail {

namespace {

namespace events = accessibility::detail;

// Uses the "CalendarView" translation context, so these strings translate together with the
// widget's own strings.
QString calendarText(const char* text) {
    return QCoreApplication::translate("CalendarView", text);
}

// The header buttons come before the cells, so child index = cell + kButtons; day cell 0 is child
// 3.
constexpr int kButtons = 3;

// A header button or a cell of the page; answers for whatever sits at its index now.
class CalendarViewAccessibleChild : public QAccessibleInterface,
                                    public QAccessibleTableCellInterface,
                                    public QAccessibleActionInterface {
public:
    // The QPointer becomes null when the widget is destroyed, which makes every query on this
    // child return an empty or invalid result instead of touching a dead widget.
    CalendarViewAccessibleChild(CalendarView* calendar, int index) : m_calendar(calendar), m_index(index) {}

    const CalendarView* calendarWidget() const { return m_calendar; }
    int index() const { return m_index; }

    // The index is fixed but the child count depends on the level: child 20, created at Day level
    // (45 children), becomes invalid once the level switches to Month or Year (15 children).
    bool isValid() const override {
        const CalendarViewAccessible* owner = calendarAccessible();
        return owner && m_index >= 0 && m_index < owner->childCount();
    }
    // Children are not QObjects; they exist only as registered accessible interfaces.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_calendar ? QAccessible::queryAccessibleInterface(m_calendar.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // Only Name, Description and Value carry text. The title button's Name and Value read the
    // "titleText" dynamic property that updateVisualState publishes.
    QString text(QAccessible::Text kind) const override {
        const CalendarViewAccessible* owner = calendarAccessible();
        if (!owner || !isValid()) return {};
        if (kind != QAccessible::Name && kind != QAccessible::Description && kind != QAccessible::Value) return {};
        switch (m_index) {
            case 0:
                return kind == QAccessible::Name ? calendarText("Previous page") : QString();
            case 1: {
                if (kind == QAccessible::Description) return calendarText("Change calendar view");
                return m_calendar->property("titleText").toString();
            }
            case 2:
                return kind == QAccessible::Name ? calendarText("Next page") : QString();
            default:
                return owner->cellText(m_index - kButtons, kind);
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // Global screen coordinates, taken from the table's childRect.
    QRect rect() const override {
        const CalendarViewAccessible* owner = calendarAccessible();
        return owner ? owner->childRect(m_index) : QRect();
    }
    QAccessible::Role role() const override { return m_index < kButtons ? QAccessible::PushButton : QAccessible::Cell; }

    // A child whose index is outside the current page reports itself invalid and invisible. Header
    // buttons never get the selectable, selected or focused flags.
    QAccessible::State state() const override {
        QAccessible::State st;
        const CalendarViewAccessible* owner = calendarAccessible();
        if (!owner || !isValid()) {
            st.invalid = true;
            st.invisible = true;
            return st;
        }
        const bool enabled = owner->isChildEnabled(m_index);
        st.disabled = !enabled;
        st.focusable = enabled;
        if (m_index >= kButtons) {
            st.selectable = enabled;
            // When selectedCellIndex returns -1, the sum is 2, a button index, so no cell can
            // match.
            st.selected = m_index == owner->selectedCellIndex() + kButtons;
            st.focused = m_index == owner->focusedCellIndex() + kButtons;
        }
        const QRect r = rect();
        st.invisible = !m_calendar->isVisible() || r.isEmpty();
        const QRect widgetRect(m_calendar->mapToGlobal(QPoint(0, 0)), m_calendar->size());
        // Offscreen means the child has a rectangle but it lies entirely outside the widget's
        // global rectangle.
        st.offscreen = !r.isEmpty() && !r.intersects(widgetRect);
        return st;
    }

    // Buttons expose only the action interface; cells also expose the table-cell interface.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::TableCellInterface && m_index >= kButtons)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // Cell interface.
    bool isSelected() const override {
        const CalendarViewAccessible* owner = calendarAccessible();
        return owner && m_index >= kButtons && m_index == owner->selectedCellIndex() + kButtons;
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Row and column follow from the row-major cell number: at Day level, child 12 is cell 9,
    // which gives row 1 and column 2.
    int columnIndex() const override {
        const CalendarViewAccessible* owner = calendarAccessible();
        return owner && m_index >= kButtons ? (m_index - kButtons) % owner->columnCount() : -1;
    }
    int rowIndex() const override {
        const CalendarViewAccessible* owner = calendarAccessible();
        return owner && m_index >= kButtons ? (m_index - kButtons) / owner->columnCount() : -1;
    }
    int columnExtent() const override { return m_index >= kButtons ? 1 : 0; }
    int rowExtent() const override { return m_index >= kButtons ? 1 : 0; }
    QAccessibleInterface* table() const override { return parent(); }

    // Action interface.
    QStringList actionNames() const override {
        const CalendarViewAccessible* owner = calendarAccessible();
        if (owner && owner->isChildEnabled(m_index)) return {pressAction()};
        return {};
    }
    void doAction(const QString& name) override {
        CalendarViewAccessible* owner = calendarAccessible();
        if (owner && name == pressAction() && owner->isChildEnabled(m_index)) owner->activateChild(m_index);
    }
    // Lists the keys that do the same thing from the keyboard. The title button has no key
    // binding.
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != pressAction()) return {};
        switch (m_index) {
            case 0:
                return {QStringLiteral("PageUp")};
            case 1:
                return {};
            case 2:
                return {QStringLiteral("PageDown")};
            default:
                return {QStringLiteral("Enter"), QStringLiteral("Space")};
        }
    }

private:
    // Looked up on every call. The dynamic_cast yields null when the widget's interface is not a
    // CalendarViewAccessible.
    CalendarViewAccessible* calendarAccessible() const {
        if (!m_calendar) return nullptr;
        return dynamic_cast<CalendarViewAccessible*>(QAccessible::queryAccessibleInterface(m_calendar.data()));
    }

    QPointer<CalendarView> m_calendar;
    int m_index;
};

}  // namespace

// The widget itself is reported with the Table role.
CalendarViewAccessible::CalendarViewAccessible(QWidget* calendar) : QAccessibleWidget(calendar, QAccessible::Table) {}

// Deletes every child interface that child() registered, so none outlives the table. The map is
// emptied before the deletions begin.
CalendarViewAccessible::~CalendarViewAccessible() {
    const QList<QAccessible::Id> ids = m_children.values();
    m_children.clear();
    for (QAccessible::Id id : ids) QAccessible::deleteAccessibleInterface(id);
}

CalendarView* CalendarViewAccessible::calendar() const {
    return qobject_cast<CalendarView*>(object());
}

int CalendarViewAccessible::rowCount() const {
    const CalendarView* view = calendar();
    // Day pages are 6 x 7; month and year pages are 4 x 3.
    return view && view->contentLevel() == Level::Day ? 6 : 4;
}

int CalendarViewAccessible::columnCount() const {
    const CalendarView* view = calendar();
    return view && view->contentLevel() == Level::Day ? 7 : 3;
}

// 45 children at Day level (42 cells plus 3 buttons), 15 at Month or Year level, and 0 once the
// widget is gone.
int CalendarViewAccessible::childCount() const {
    return calendar() ? rowCount() * columnCount() + kButtons : 0;
}

// A cached id whose interface has since been deleted resolves to null. Its stale entry is dropped,
// and a fresh child is created and registered under the same index.
QAccessibleInterface* CalendarViewAccessible::child(int index) const {
    CalendarView* view = calendar();
    if (!view || index < 0 || index >= childCount()) return nullptr;
    const auto it = m_children.constFind(index);
    if (it != m_children.constEnd()) {
        if (QAccessibleInterface* cached = QAccessible::accessibleInterface(it.value())) return cached;
        m_children.remove(index);
    }
    auto* made = new CalendarViewAccessibleChild(view, index);
    m_children.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

// Only children of this table's own widget are recognised; any other interface yields -1.
int CalendarViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell = dynamic_cast<const CalendarViewAccessibleChild*>(child);
    return cell && calendar() && cell->calendarWidget() == calendar() ? cell->index() : -1;
}

QAccessibleInterface* CalendarViewAccessible::cellAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    // Cells are row-major after the buttons: row 2, column 4 at Day level is 4 + 2 * 7 + 3 = child
    // 21.
    return child(column + row * columnCount() + kButtons);
}

QString CalendarViewAccessible::columnDescription(int column) const {
    const CalendarView* view = calendar();
    if (!view || view->contentLevel() != Level::Day || column < 0 || column > 6) return {};
    // Maps a column to a Qt::DayOfWeek (1 = Monday … 7 = Sunday). With Sunday as the first day,
    // column 0 gives (0 + 7 - 1) % 7 + 1 = 7 and column 1 gives (1 + 6) % 7 + 1 = 1.
    const int weekday = (column + int(view->firstDayOfWeek()) - 1) % 7 + 1;
    return view->locale().standaloneDayName(weekday, QLocale::LongFormat);
}

// Cells outside 0..11 give 0. Otherwise the result is the cell offset added to yearBlockStart of
// the page year.
int CalendarViewAccessible::yearOfCell(int cell) const {
    const CalendarView* view = calendar();
    if (!view || cell < 0 || cell > 11) return 0;
    return cell + yearBlockStart(view->d->pageMonth().year());
}

// The cell's row and column are found by dividing by the column count of the current level (7 or
// 3); the rectangle is then mapped to global coordinates. At Day level, index 10 is cell 7, which
// is row 1, column 0.
QRect CalendarViewAccessible::childRect(int index) const {
    const CalendarView* view = calendar();
    if (!view || index < 0 || index >= childCount()) return {};
    QRect r;
    if (index == 0)
        r = calendarPreviousButtonRect(view);
    else if (index == 1)
        r = titleButtonRect(view);
    else if (index == 2)
        r = calendarNextButtonRect(view);
    else if (view->contentLevel() == Level::Day)
        r = calendarDateCellRect(view, (index - kButtons) / 7, (index - kButtons) % 7);
    else
        r = calendarContentCellRect(view, (index - kButtons) / 3, (index - kButtons) % 3);
    return {view->mapToGlobal(r.topLeft()), r.size()};
}

// x and y are global coordinates, because childRect is global. The scan is linear and the first
// hit wins, so buttons are checked before cells.
QAccessibleInterface* CalendarViewAccessible::childAt(int x, int y) const {
    for (int i = 0; i < childCount(); ++i) {
        if (childRect(i).contains(x, y)) return child(i);
    }
    return nullptr;
}

// Previous and next are enabled only when paging that way would change the visible month; the
// title is always enabled. A cell is enabled when its date, its month in the page year, or its
// year is within range.
bool CalendarViewAccessible::isChildEnabled(int index) const {
    const CalendarView* view = calendar();
    if (!view || !view->isEnabled() || index < 0 || index >= childCount()) return false;
    switch (index) {
        case 0:
            return view->shiftedVisibleMonth(-1) != view->visibleMonth();
        case 1:
            return true;
        case 2:
            return view->shiftedVisibleMonth(1) != view->visibleMonth();
        default:
            break;
    }
    const int cell = index - kButtons;
    switch (view->contentLevel()) {
        case Level::Day:
            return view->isDateInRange(view->gridStartDate().addDays(cell));
        case Level::Month:
            return view->isMonthInRange(view->d->pageMonth().year(), cell + 1);
        case Level::Year:
            return view->isYearInRange(yearOfCell(cell));
    }
    return false;
}

// At Day level, the result is the selected date's offset from the first grid cell, or -1 when the
// date is invalid or outside the grid. At Month and Year level, the page month itself is the
// selection; at Year level, page year 2025 gives 2025 % 12 = 9.
int CalendarViewAccessible::selectedCellIndex() const {
    const CalendarView* view = calendar();
    if (!view) return -1;
    switch (view->contentLevel()) {
        case Level::Day: {
            const QDate selected = view->selectedDate();
            if (!selected.isValid()) return -1;
            const qint64 n = view->gridStartDate().daysTo(selected);
            return n >= 0 && n < kGridCells ? int(n) : -1;
        }
        case Level::Month:
            return view->d->pageMonth().month() - 1;
        case Level::Year:
            return view->d->pageMonth().year() % 12;
    }
    return -1;
}

// Without keyboard focus there is no focused cell. On month and year pages, focus sits on the
// selected cell. On the day page, it follows the "focusedDate" dynamic property.
int CalendarViewAccessible::focusedCellIndex() const {
    const CalendarView* view = calendar();
    if (!view || !view->hasFocus()) return -1;
    if (view->contentLevel() != Level::Day) return selectedCellIndex();
    const QDate focused = view->property("focusedDate").toDate();
    if (!focused.isValid()) return -1;
    const qint64 n = view->gridStartDate().daysTo(focused);
    return n >= 0 && n < kGridCells ? int(n) : -1;
}

// A day cell's Name and Value are the long-format date. Its Description joins "Today" and "Outside
// current month" as they apply, and is empty when neither applies.
QString CalendarViewAccessible::cellText(int cell, QAccessible::Text kind) const {
    const CalendarView* view = calendar();
    if (!view) return {};
    const QLocale locale = view->locale();
    switch (view->contentLevel()) {
        case Level::Day: {
            const QDate date = view->gridStartDate().addDays(cell);
            if (kind != QAccessible::Description) return locale.toString(date, QLocale::LongFormat);
            QStringList parts;
            if (date == QDate::currentDate()) parts << calendarText("Today");
            const QDate month = view->d->pageMonth();
            if (date.month() != month.month() || date.year() != month.year())
                parts << calendarText("Outside current month");
            return parts.join(QStringLiteral(", "));
        }
        case Level::Month:
            return kind == QAccessible::Description ? QString()
                                                    : locale.standaloneMonthName(cell + 1, QLocale::LongFormat);
        case Level::Year:
            return kind == QAccessible::Description ? QString() : QString::number(yearOfCell(cell));
    }
    return {};
}

// The focused cell becomes the focus child; buttons never do.
QAccessibleInterface* CalendarViewAccessible::focusChild() const {
    const int cell = focusedCellIndex();
    return cell >= 0 ? child(cell + kButtons) : nullptr;
}

// Without an accessible name, the name defaults to "Calendar". The Value is the selected date in
// long format, or the title text when nothing is selected.
QString CalendarViewAccessible::text(QAccessible::Text kind) const {
    const CalendarView* view = calendar();
    if (!view) return {};
    switch (kind) {
        case QAccessible::Name:
            return view->accessibleName().isEmpty() ? calendarText("Calendar") : view->accessibleName();
        case QAccessible::Description:
            return view->accessibleDescription();
        case QAccessible::Value:
            return view->selectedDate().isValid() ? view->locale().toString(view->selectedDate(), QLocale::LongFormat)
                                                  : view->property("titleText").toString();
        default:
            return QAccessibleWidget::text(kind);
    }
}

// Focusable and selectable follow the widget's enabled state.
QAccessible::State CalendarViewAccessible::state() const {
    QAccessible::State st = QAccessibleWidget::state();
    const CalendarView* view = calendar();
    st.focusable = view && view->isEnabled();
    st.focused = view && view->hasFocus();
    st.selectable = st.focusable;
    return st;
}

// Advertises the table interface so that clients can use rowCount, cellAt and the selection
// queries.
void* CalendarViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// There is at most one selected cell, and none when the selection lies outside the page.
int CalendarViewAccessible::selectedCellCount() const {
    return selectedCellIndex() >= 0 ? 1 : 0;
}

// Returns the same single cell that selectedCellIndex reports, as a one-element list, or an empty
// list.
QList<QAccessibleInterface*> CalendarViewAccessible::selectedCells() const {
    const int cell = selectedCellIndex();
    if (cell < 0) return {};
    QAccessibleInterface* iface = child(cell + kButtons);
    return iface ? QList<QAccessibleInterface*>{iface} : QList<QAccessibleInterface*>{};
}

// Held in a QPointer because setFocus can run handlers that destroy the widget; each later step
// checks the pointer again. Button presses count as keyboard paging (fromKeyboard = true).
void CalendarViewAccessible::activateChild(int index) {
    QPointer<CalendarView> view = calendar();
    if (!view || !isChildEnabled(index)) return;
    if (index < kButtons) {
        view->setFocus(Qt::OtherFocusReason);
        if (!view) return;
        if (index == 1)
            view->cycleContentLevel();
        else
            view->stepVisiblePeriod(index == 0 ? -1 : 1, true);
        return;
    }
    // On a month page, the chosen month of the page year becomes visible and the level drops to
    // Day. On a year page, the page month is kept, the chosen year is set and the level drops to
    // Month.
    const int cell = index - kButtons;
    const QDate page = view->d->pageMonth();
    switch (view->contentLevel()) {
        case Level::Month:
            view->setFocus(Qt::OtherFocusReason);
            if (view) view->setVisibleMonth(QDate(page.year(), cell + 1, 1));
            if (view) view->setContentLevel(Level::Day);
            return;
        case Level::Year:
            view->setFocus(Qt::OtherFocusReason);
            if (view) view->setVisibleMonth(QDate(yearOfCell(cell), page.month(), 1));
            if (view) view->setContentLevel(Level::Month);
            return;
        case Level::Day:
            break;
    }
    // The cue goes on here; activateDate then takes it away again when the
    // date is new or the page turns, as for every other activation.
    const QDate date = view->gridStartDate().addDays(cell);
    // The focus state is read before setFocus, because only a widget that already had focus needs
    // the manual Focus event below.
    const bool hadFocus = view->hasFocus();
    view->d->focusedDate = date;
    view->d->focusIndicatorVisible = true;
    view->updateVisualState();
    view->setFocus(Qt::OtherFocusReason);
    if (!view) return;
    // When the widget already had focus, setFocus brings no focus-in event, so the move to the new
    // cell is announced here directly.
    if (hadFocus) {
        if (QAccessibleInterface* focus = focusChild()) {
            QAccessibleEvent event(focus, QAccessible::Focus);
            events::postAccessibleEvent(&event);
        }
    }
    view->activateDate(date);
}

// The class key is ignored; only CalendarView objects get this interface.
QAccessibleInterface* calendarViewAccessibleFactory(const QString&, QObject* object) {
    auto* view = dynamic_cast<CalendarView*>(object);
    return view ? new CalendarViewAccessible(view) : nullptr;
}

// The accessibility helper makes repeated calls install the factory only once.
void installCalendarViewAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&calendarViewAccessibleFactory>();
}

// Posts a Focus event on the focused cell. Nothing is posted when no cell is focused or no
// interface exists.
void notifyCalendarFocusChanged(QObject* calendar) {
    if (!calendar) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(calendar);
    if (!iface) return;
    if (QAccessibleInterface* focus = iface->focusChild()) {
        QAccessibleEvent event(focus, QAccessible::Focus);
        events::postAccessibleEvent(&event);
    }
}

// A model reset tells clients to re-read the table's rows, columns and cells.
void notifyCalendarModelReset(QObject* calendar) {
    if (!calendar) return;
    QAccessibleTableModelChangeEvent event(calendar, QAccessibleTableModelChangeEvent::ModelReset);
    events::postAccessibleEvent(&event);
}

// The Selection event is aimed at the selected cell when one is in the grid, and at the table
// otherwise. A value change with the long-format date, or an empty string, follows.
void notifyCalendarSelectionChanged(QObject* calendar) {
    if (!calendar) return;
    QAccessibleInterface* target = QAccessible::queryAccessibleInterface(calendar);
    auto* table = dynamic_cast<CalendarViewAccessible*>(target);
    if (table && table->selectedCellIndex() >= 0) target = table->child(table->selectedCellIndex() + kButtons);
    if (target) {
        QAccessibleEvent event(target, QAccessible::Selection);
        events::postAccessibleEvent(&event);
    }
    auto* view = qobject_cast<CalendarView*>(calendar);
    const QString value = view && view->selectedDate().isValid()
                              ? view->locale().toString(view->selectedDate(), QLocale::LongFormat)
                              : QString();
    QAccessibleValueChangeEvent change(calendar, value);
    events::postAccessibleEvent(&change);
}

}  // namespace fluent::date_time::detail
