#pragma once

// The data grid as a table for assistive technology: the grid with Qt's table
// and selection interfaces, and lazily made children for the corner, the
// column and row headers and the cells. Only the children inside the viewport
// are enumerated, so a grid over any model answers with a bounded list.

class QAccessibleInterface;
class QObject;
class QString;

namespace fluent::collections::detail {

// Gives a DataGrid its table accessible; null for anything else.
QAccessibleInterface* dataGridAccessibleFactory(const QString& key, QObject* object);

// Installs the factory once per process; the grid's constructor calls it.
void installDataGridAccessibleFactory();

}  // namespace fluent::collections::detail
