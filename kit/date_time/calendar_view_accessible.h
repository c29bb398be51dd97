#pragma once

// The calendar's accessible: a table whose children are the three header
// buttons followed by the cells of the current page, and the notifications
// the calendar posts when its focus, selection or page changes.

#include <QAccessibleWidget>
#include <QHash>

class QObject;
class QString;

namespace fluent::date_time {
class CalendarView;
}

namespace fluent::date_time::detail {

class CalendarViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit CalendarViewAccessible(QWidget* calendar);
    ~CalendarViewAccessible() override;

    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // What the children ask of their calendar.
    CalendarView* calendar() const;
    QRect childRect(int index) const;
    bool isChildEnabled(int index) const;
    int selectedCellIndex() const;
    int focusedCellIndex() const;
    // Year of a Year-level cell; 0 for an index past the page or without a widget.
    int yearOfCell(int cell) const;
    QString cellText(int cell, QAccessible::Text kind) const;
    // What a click on the child does.
    void activateChild(int index);

private:
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface* calendarViewAccessibleFactory(const QString& key, QObject* object);
void installCalendarViewAccessibleFactory();

void notifyCalendarFocusChanged(QObject* calendar);
void notifyCalendarModelReset(QObject* calendar);
void notifyCalendarSelectionChanged(QObject* calendar);

}  // namespace fluent::date_time::detail
