/*
 * Exposes a DataGrid to assistive tools as a table whose children are a corner, column headers,
 * row headers and cells, each an interface holding the view by QPointer rather than a QObject of
 * its own. Every child is named by an int key built from its row and column with the column count
 * plus one as stride, and the grid's interface creates children on demand and caches them by that
 * key. The child list holds only the corner, the columns in view and the rows in the viewport, so
 * child indices change as the user scrolls. Selection and editing requests from assistive tools go
 * straight to the view's QItemSelectionModel and model. Any model change other than a data change
 * drops the cached children, because their keys depend on the column count.
 */
#include "kit/collections/data_grid_accessible.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <algorithm>
#include <climits>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/accessibility/accessible_child_cache.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/collections/data_grid.h"

namespace fluent::collections::detail {

namespace {

using SM = QItemSelectionModel;

// The grid seen only through Qt's table API.
int rowCountOf(const QTableView* view) {
    // Counts rows under the view's root index, so a view showing a subtree reports that subtree's
    // size; 0 with no view or no model.
    return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

int columnCountOf(const QTableView* view) {
    return view && view->model() ? view->model()->columnCount(view->rootIndex()) : 0;
}

// Qt's QAbstractItemView selection mode, as opposed to DataGrid's own selectionMode property,
// which returns the kit's SelectionMode type.
QAbstractItemView::SelectionMode qtSelectionMode(const QTableView* view) {
    return static_cast<const QAbstractItemView*>(view)->selectionMode();
}

// Accepts any index with a model and non-negative row and column; it does not check which model
// the index belongs to.
bool usableIndex(const QModelIndex& index) {
    return index.row() >= 0 && index.column() >= 0 && index.model();
}

// A cell counts as editable only if the view has at least one edit trigger and the model flags the
// index ItemIsEditable.
bool editableIndex(const QTableView* view, const QModelIndex& index) {
    return view && view->editTriggers() != QAbstractItemView::NoEditTriggers && index.row() >= 0 &&
           index.column() >= 0 && view->model() && view->model()->flags(index).testFlag(Qt::ItemIsEditable);
}

// The widget's rectangle in global screen coordinates, or an empty QRect for a null widget.
QRect screenRect(const QWidget* widget) {
    return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
}

// (C + 1) x (row + 1) + column + 1, or -1 when it does not fit an int.
int cellKey(qint64 columns, qint64 row, qint64 column) {
    // Example: 3 columns, row 2, column 1 gives 4 × 3 + 1 + 1 = 14. Keys 1..C stay free for the
    // column headers, and multiples of the stride stay free for the row headers.
    const qint64 key = (columns + 1) * (row + 1) + column + 1;
    return key > qint64(INT_MAX) ? -1 : int(key);
}

int rowHeaderKey(qint64 columns, qint64 row) {
    // A row header's key is a multiple of the stride, so decoding gives remainder 0. With 3
    // columns, row 2 gives 12.
    const qint64 key = (columns + 1) * (row + 1);
    return key > qint64(INT_MAX) ? -1 : int(key);
}

class DataGridAccessible;

// Declared ahead because the cells need it before the grid class is complete.
DataGridAccessible* gridAccessible(QTableView* view);

// Asks Qt for the view's registered interface; for a DataGrid this is what
// dataGridAccessibleFactory creates.
QAccessibleInterface* gridInterface(QTableView* view) {
    return view ? QAccessible::queryAccessibleInterface(view) : nullptr;
}

// What the cells, headers and corner share: a leaf without a QObject of its
// own, whose parent is the grid's interface while the grid lives.
class DataGridChildAccessible : public QAccessibleInterface {
public:
    explicit DataGridChildAccessible(QTableView* view) : m_view(view) {}

    QTableView* view() const { return m_view.data(); }

    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Goes back to Qt each time rather than storing the parent, so it returns null once the view
    // is destroyed and the QPointer is cleared.
    QAccessibleInterface* parent() const override { return gridInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

protected:
    // Becomes null when the view is destroyed, which every isValid check relies on.
    QPointer<QTableView> m_view;
};

class DataGridAccessibleCell : public DataGridChildAccessible,
                               public QAccessibleTableCellInterface,
                               public QAccessibleActionInterface {
public:
    DataGridAccessibleCell(QTableView* view, const QModelIndex& index)
        : DataGridChildAccessible(view), m_index(index) {}

    const QPersistentModelIndex& index() const { return m_index; }

    bool isValid() const override {
        // The persistent index must still be valid and still belong to the view's current model;
        // after setModel, old cells turn invalid.
        return m_view && m_view->model() && m_index.isValid() && m_index.model() == m_view->model();
    }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        switch (kind) {
            case QAccessible::Name: {
                const QString name = m_index.data(Qt::AccessibleTextRole).toString();
                // The accessible-text role wins, and the display text is used only when that role
                // is empty.
                return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
            }
            case QAccessible::Description:
                return m_index.data(Qt::AccessibleDescriptionRole).toString();
            case QAccessible::Value:
                return m_index.data(Qt::EditRole).toString();
            default:
                return {};
        }
    }

    void setText(QAccessible::Text kind, const QString& text) override {
        // Only the Value text can be written, and only for an editable cell; any other request is
        // ignored.
        if (kind != QAccessible::Value || !isValid() || !editableIndex(m_view, m_index)) return;
        m_view->model()->setData(m_index, QVariant(text), Qt::EditRole);
    }

    QRect rect() const override {
        // Hidden rows or columns and indexes with no visual rect give an empty rect, which state()
        // reads as invisible.
        if (!isValid() || m_view->isRowHidden(m_index.row()) || m_view->isColumnHidden(m_index.column())) return {};
        const QRect r = m_view->visualRect(m_index);
        if (!r.isValid()) return {};
        // visualRect is in viewport coordinates, so it is shifted by the viewport's global origin.
        return r.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override { return QAccessible::Cell; }

    QAccessible::State state() const override {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            st.invisible = true;
            return st;
        }
        const Qt::ItemFlags flags = m_index.flags();
        st.disabled = !m_view->isEnabled() || !flags.testFlag(Qt::ItemIsEnabled);
        st.readOnly = !editableIndex(m_view, m_index);
        st.editable = !st.disabled && !st.readOnly;
        const QAbstractItemView::SelectionMode mode = qtSelectionMode(m_view);
        // Selectable and focusable go together, and both need an enabled item with
        // ItemIsSelectable while the view allows some selection.
        if (!st.disabled && flags.testFlag(Qt::ItemIsSelectable) && mode != QAbstractItemView::NoSelection) {
            st.selectable = true;
            st.focusable = true;
            st.multiSelectable = mode == QAbstractItemView::MultiSelection;
        }
        st.extSelectable = st.selectable && mode == QAbstractItemView::ExtendedSelection;
        if (const QItemSelectionModel* selection = m_view->selectionModel()) {
            st.selected = selection->isSelected(m_index);
            st.focused = m_index == selection->currentIndex();
        }
        const QVariant check = m_index.data(Qt::CheckStateRole);
        if (flags.testFlag(Qt::ItemIsUserCheckable) && check.isValid()) {
            st.checkable = true;
            // Partially checked counts as unchecked here; only Qt::Checked sets checked.
            st.checked = check.toInt() == Qt::Checked;
        }
        const QRect area = rect();
        const QRect viewport = screenRect(m_view->viewport());
        // Invisible covers an empty rect, a hidden view and a cell scrolled out of the viewport;
        // offscreen is set only for the last case with a non-empty rect.
        st.invisible = area.isEmpty() || !m_view->isVisible() || !viewport.intersects(area);
        st.offscreen = !area.isEmpty() && !viewport.intersects(area);
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // Table cell.
    bool isSelected() const override {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return m_index.column(); }
    int rowIndex() const override { return m_index.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Actions.
    QStringList actionNames() const override {
        // The toggle action is offered only while the cell is selectable, so its list is empty for
        // disabled cells or when the view allows no selection.
        return state().selectable ? QStringList{toggleAction()} : QStringList();
    }
    void doAction(const QString& name) override {
        if (name != toggleAction() || !isValid() || !m_view->selectionModel() || !state().selectable) return;
        SM::SelectionFlags select = SM::ClearAndSelect;
        SM::SelectionFlags toggle = SM::Toggle;
        // The flags widen to whole rows or columns to match the view's selection behavior, as a
        // click would.
        if (m_view->selectionBehavior() == QAbstractItemView::SelectRows) {
            select |= SM::Rows;
            toggle |= SM::Rows;
        } else if (m_view->selectionBehavior() == QAbstractItemView::SelectColumns) {
            select |= SM::Columns;
            toggle |= SM::Columns;
        }
        // In single selection the cell replaces the selection; in every other mode the action
        // flips the cell's state.
        const bool single = qtSelectionMode(m_view) == QAbstractItemView::SingleSelection;
        QItemSelectionModel* selection = m_view->selectionModel();
        // Moves the current index with NoUpdate first so the selection changes only through the
        // select call that follows.
        selection->setCurrentIndex(m_index, SM::NoUpdate);
        selection->select(m_index, single ? select : toggle);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Persistent, so the cell keeps pointing at the same item when rows or columns are inserted or
    // moved.
    QPersistentModelIndex m_index;
};

class DataGridAccessibleHeader : public DataGridChildAccessible {
public:
    DataGridAccessibleHeader(QTableView* view, int section, Qt::Orientation orientation)
        : DataGridChildAccessible(view), m_section(section), m_orientation(orientation) {}
    int section() const { return m_section; }
    Qt::Orientation orientation() const { return m_orientation; }

    // A horizontal header is the column header strip, and a vertical one is the row header strip.
    QHeaderView* headerView() const {
        if (!m_view) return nullptr;
        return m_orientation == Qt::Horizontal ? m_view->horizontalHeader() : m_view->verticalHeader();
    }

    bool isValid() const override {
        if (!m_view || !m_view->model() || m_section < 0) return false;
        // A section is valid only while it is below the current column count (horizontal) or row
        // count (vertical).
        return m_section < (m_orientation == Qt::Horizontal ? columnCountOf(m_view) : rowCountOf(m_view));
    }

    QString text(QAccessible::Text kind) const override {
        if (!isValid() || (kind != QAccessible::Name && kind != QAccessible::Description)) return {};
        const QAbstractItemModel* m = m_view->model();
        if (kind == QAccessible::Description)
            return m->headerData(m_section, m_orientation, Qt::AccessibleDescriptionRole).toString();
        const QString name = m->headerData(m_section, m_orientation, Qt::AccessibleTextRole).toString();
        // The same fallback as cells use: the accessible-text role first, then the display text.
        return name.isEmpty() ? m->headerData(m_section, m_orientation, Qt::DisplayRole).toString() : name;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const QHeaderView* header = headerView();
        if (!header || !isValid() || !header->isVisible() || header->isSectionHidden(m_section)) return {};
        const QPoint origin = header->mapToGlobal(QPoint(0, 0));
        // The section's position inside the header's viewport, so the rect follows horizontal or
        // vertical scrolling.
        const int p = header->sectionViewportPosition(m_section);
        const int s = header->sectionSize(m_section);
        if (m_orientation == Qt::Horizontal) return QRect(origin.x() + p, origin.y(), s, header->height());
        return QRect(origin.x(), origin.y() + p, header->width(), s);
    }

    QAccessible::Role role() const override {
        return m_orientation == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }

    QAccessible::State state() const override {
        QAccessible::State st;
        const QHeaderView* header = headerView();
        st.readOnly = true;
        st.disabled = !header || !header->isEnabled();
        const QRect strip = screenRect(header);
        const QRect area = rect();
        // Invisible unless the header is valid, has a rect, and that rect overlaps the header
        // strip on screen.
        st.invisible = !(isValid() && !area.isEmpty() && strip.intersects(area));
        st.offscreen = !area.isEmpty() && !strip.intersects(area);
        return st;
    }

private:
    int m_section;
    Qt::Orientation m_orientation;
};

class DataGridAccessibleCorner : public DataGridChildAccessible {
public:
    explicit DataGridAccessibleCorner(QTableView* view) : DataGridChildAccessible(view) {}

    // The corner stays valid as long as the view exists, and it is always key 0.
    bool isValid() const override { return !m_view.isNull(); }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Pane; }
    // Reported as invisible and read-only with no rect; it only fills key 0 so the key grid has no
    // gap.
    QAccessible::State state() const override {
        QAccessible::State st;
        st.readOnly = true;
        st.invisible = true;
        return st;
    }
};

class DataGridAccessible : public QAccessibleWidget,
                           public QAccessibleTableInterface,
                           public accessibility::compat::SelectionInterface {
public:
    // Registered with the Table role over the grid widget itself.
    explicit DataGridAccessible(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}
    // Drops the cached children so none outlive their parent interface.
    ~DataGridAccessible() override { clearChildCache(); }

    // Null once the widget is gone, which every method checks before touching the view.
    QTableView* view() const { return qobject_cast<QTableView*>(object()); }

    // ---- navigation --------------------------------------------------------

    QAccessibleInterface* focusChild() const override {
        const QTableView* v = view();
        if (!v || !v->model()) return nullptr;
        const QModelIndex current = v->currentIndex();
        // Without a current cell, no child has focus.
        if (current.row() < 0 || current.column() < 0) return nullptr;
        return cellAt(current.row(), current.column());
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QTableView* v = view();
        if (!v) return nullptr;
        const QPoint point(x, y);
        const qint64 columns = columnCountOf(v);
        const QHeaderView* top = v->horizontalHeader();
        // The column header strip is tested first, then the row header strip, then the viewport,
        // so a point on a header never falls through to a cell.
        if (top && top->isVisible() && screenRect(top).contains(point)) {
            const int l = top->logicalIndexAt(top->mapFromGlobal(point));
            // A horizontal section's key is its logical index plus one.
            return l >= 0 && l < columns ? interfaceForKey(l + 1) : nullptr;
        }
        const QHeaderView* side = v->verticalHeader();
        if (side && side->isVisible() && screenRect(side).contains(point)) {
            const int l = side->logicalIndexAt(side->mapFromGlobal(point));
            return l >= 0 && l < rowCountOf(v) ? interfaceForKey(rowHeaderKey(columns, l)) : nullptr;
        }
        const QModelIndex index = v->indexAt(v->viewport()->mapFromGlobal(point));
        // indexAt expects viewport coordinates, hence the mapping from the global point.
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }

    QAccessibleInterface* child(int i) const override {
        // Rebuilt on every call, so the index of a child depends on the current scroll position
        // and viewport size.
        const QList<int> keys = visibleChildKeys();
        return i >= 0 && i < keys.size() ? interfaceForKey(keys.at(i)) : nullptr;
    }

    int childCount() const override { return int(visibleChildKeys().size()); }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int key = keyOfChild(child);
        // A child that exists but is scrolled out of view gets -1, since its key is not in the
        // visible list.
        return key < 0 ? -1 : int(visibleChildKeys().indexOf(key));
    }

    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        const QTableView* v = view();
        // The grid is read-only when the view has no edit triggers; per-cell editability is left
        // to each cell.
        st.readOnly = !v || v->editTriggers() == QAbstractItemView::NoEditTriggers;
        st.editable = !st.disabled && !st.readOnly;
        if (v) {
            st.multiSelectable = qtSelectionMode(v) == QAbstractItemView::MultiSelection;
            st.extSelectable = qtSelectionMode(v) == QAbstractItemView::ExtendedSelection;
        }
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        if (type == accessibility::compat::SelectionInterfaceType)
            return static_cast<accessibility::compat::SelectionInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // ---- table -------------------------------------------------------------

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }

    QAccessibleInterface* cellAt(int row, int column) const override {
        const QTableView* v = view();
        if (!v || !v->model() || row < 0 || row >= rowCountOf(v) || column < 0 || column >= columnCountOf(v))
            return nullptr;
        // Goes through keyForIndex so a cell reached by coordinates is the same cached interface
        // as one reached by child index.
        return interfaceForKey(keyForIndex(v->model()->index(row, column, v->rootIndex())));
    }

    int selectedCellCount() const override {
        const QTableView* v = view();
        return v && v->selectionModel() ? int(v->selectionModel()->selectedIndexes().size()) : 0;
    }

    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        const QTableView* v = view();
        if (!v || !v->selectionModel()) return cells;
        for (const QModelIndex& index : v->selectionModel()->selectedIndexes()) {
            // Selected indexes that no longer map to a cell are left out, so the list can be
            // shorter than selectedCellCount.
            if (QAccessibleInterface* cell = cellAt(index.row(), index.column())) cells.append(cell);
        }
        return cells;
    }

    QString columnDescription(int column) const override {
        const QTableView* v = view();
        if (!v || column < 0 || column >= columnCountOf(v)) return {};
        // Plain display text only, unlike headers, which prefer the accessible-text role.
        return v->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }

    QString rowDescription(int row) const override {
        const QTableView* v = view();
        if (!v || row < 0 || row >= rowCountOf(v)) return {};
        return v->model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
    }

    int columnCount() const override { return columnCountOf(view()); }
    int rowCount() const override { return rowCountOf(view()); }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }

    QList<int> selectedColumns() const override {
        QList<int> columns;
        const QTableView* v = view();
        if (!v || !v->selectionModel()) return columns;
        // Qt reports only fully selected columns; only those under the view's root index are kept.
        for (const QModelIndex& index : v->selectionModel()->selectedColumns(0)) {
            if (index.parent() == v->rootIndex()) columns.append(index.column());
        }
        return columns;
    }

    QList<int> selectedRows() const override {
        QList<int> rows;
        const QTableView* v = view();
        if (!v || !v->selectionModel()) return rows;
        // Qt reports only fully selected rows; only those under the view's root index are kept.
        for (const QModelIndex& index : v->selectionModel()->selectedRows(0)) {
            if (index.parent() == v->rootIndex()) rows.append(index.row());
        }
        return rows;
    }

    bool isColumnSelected(int column) const override {
        const QTableView* v = view();
        return v && v->selectionModel() && column >= 0 && column < columnCountOf(v) &&
               v->selectionModel()->isColumnSelected(column, v->rootIndex());
    }

    bool isRowSelected(int row) const override {
        const QTableView* v = view();
        return v && v->selectionModel() && row >= 0 && row < rowCountOf(v) &&
               v->selectionModel()->isRowSelected(row, v->rootIndex());
    }

    bool selectRow(int row) override {
        QTableView* v = view();
        if (!v || !v->model() || !v->selectionModel() || row < 0 || row >= rowCountOf(v) ||
            qtSelectionMode(v) == QAbstractItemView::NoSelection)
            return false;
        // Selects the whole row through its first cell. lineFlags adds Clear in single selection,
        // so the row replaces the current selection.
        v->selectionModel()->select(v->model()->index(row, 0, v->rootIndex()), lineFlags(v, SM::Select | SM::Rows));
        // Reports success by reading the state back rather than assuming the select call took
        // effect.
        return isRowSelected(row);
    }

    bool selectColumn(int column) override {
        QTableView* v = view();
        if (!v || !v->model() || !v->selectionModel() || column < 0 || column >= columnCountOf(v) ||
            qtSelectionMode(v) == QAbstractItemView::NoSelection)
            return false;
        v->selectionModel()->select(v->model()->index(0, column, v->rootIndex()),
                                    lineFlags(v, SM::Select | SM::Columns));
        return isColumnSelected(column);
    }

    bool unselectRow(int row) override {
        QTableView* v = view();
        if (!v || !v->model() || !v->selectionModel() || row < 0 || row >= rowCountOf(v)) return false;
        // Deselecting is allowed even when the view allows no selection, so stale selections can
        // still be cleared.
        v->selectionModel()->select(v->model()->index(row, 0, v->rootIndex()), SM::Deselect | SM::Rows);
        return !isRowSelected(row);
    }

    bool unselectColumn(int column) override {
        QTableView* v = view();
        if (!v || !v->model() || !v->selectionModel() || column < 0 || column >= columnCountOf(v)) return false;
        v->selectionModel()->select(v->model()->index(0, column, v->rootIndex()), SM::Deselect | SM::Columns);
        return !isColumnSelected(column);
    }

    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        // Keys are decoded with the current column count: only a data change keeps them meaningful.
        if (!event || event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) clearChildCache();
    }

    // ---- selection ---------------------------------------------------------

    int selectedItemCount() const override { return selectedCellCount(); }
    QList<QAccessibleInterface*> selectedItems() const override { return selectedCells(); }

    bool isSelected(QAccessibleInterface* child) const override {
        const auto* cell = dynamic_cast<const DataGridAccessibleCell*>(child);
        return cell && cell->isSelected();
    }

    bool select(QAccessibleInterface* child) override {
        const auto* cell = dynamic_cast<const DataGridAccessibleCell*>(child);
        return cell && setCellSelected(cell->index(), true);
    }

    bool unselect(QAccessibleInterface* child) override {
        const auto* cell = dynamic_cast<const DataGridAccessibleCell*>(child);
        return cell && setCellSelected(cell->index(), false);
    }

    bool selectAll() override {
        QTableView* v = view();
        if (!v || !v->selectionModel() || qtSelectionMode(v) == QAbstractItemView::NoSelection) return false;
        v->selectAll();
        // An empty model counts as success, since there is nothing that could be selected.
        return v->selectionModel()->hasSelection() || rowCountOf(v) == 0 || columnCountOf(v) == 0;
    }

    bool clear() override {
        QTableView* v = view();
        if (!v || !v->selectionModel()) return false;
        v->selectionModel()->clearSelection();
        // Returns true only if the selection model reports no selection afterwards.
        return !v->selectionModel()->hasSelection();
    }

    // ---- children ----------------------------------------------------------

    QList<int> visibleChildKeys() const {
        QList<int> keys;
        const QTableView* v = view();
        if (!v || !v->model()) return keys;
        // Key 0, the corner, is always first whenever a model is set.
        keys.append(0);
        const int rows = rowCountOf(v);
        const int columns = columnCountOf(v);
        const QWidget* viewport = v->viewport();

        QList<int> visibleColumns;
        const int width = viewport ? viewport->width() : 0;
        if (const QHeaderView* header = v->horizontalHeader()) {
            for (int visual = 0; visual < header->count(); ++visual) {
                const int l = header->logicalIndex(visual);
                if (l < 0 || l >= columns || v->isColumnHidden(l)) continue;
                const int p = header->sectionViewportPosition(l);
                // A viewport with no width yet lets every non-hidden column through; otherwise a
                // section must overlap the range from 0 to the width.
                if (width <= 0 || (p < width && p + header->sectionSize(l) > 0)) visibleColumns.append(l);
            }
        }
        if (visibleColumns.isEmpty()) {
            // When no column passes the viewport test, up to kFallbackColumns non-hidden columns
            // are taken in logical order instead.
            for (int c = 0; c < columns && visibleColumns.size() < kFallbackColumns; ++c) {
                if (!v->isColumnHidden(c)) visibleColumns.append(c);
            }
        }
        // Column header keys follow the corner in visual order, each being the logical column plus
        // one.
        for (const int c : std::as_const(visibleColumns)) keys.append(c + 1);

        if (rows <= 0) return keys;
        // rowAt gives -1 above all rows, so this clamps to row 0.
        int first = std::max(v->rowAt(0), 0);
        int last = viewport ? v->rowAt(std::max(viewport->height() - 1, 0)) : -1;
        // rowAt gives -1 when the viewport reaches past the last row, so the range is estimated
        // instead. Example: a height of 300 with a default section size of 30 gives a span of 12,
        // so last becomes min(rows - 1, first + 12).
        if (last < first) {
            const QHeaderView* side = v->verticalHeader();
            const int step = std::max(side ? side->defaultSectionSize() : 1, 1);
            const int span = std::max(viewport ? viewport->height() / step + 2 : 8, 1);
            last = int(std::min<qint64>(rows - 1, qint64(first) + span));
        }
        for (int r = first; r <= last && r < rows; ++r) {
            if (v->isRowHidden(r)) continue;
            const int header = rowHeaderKey(columns, r);
            // Keys grow with the row, so once a header overflows, every later row would overflow
            // too.
            if (header < 0) break;
            keys.append(header);
            for (const int c : std::as_const(visibleColumns)) {
                const int key = cellKey(columns, r, c);
                // A row header can fit while some of its cells overflow; those cells are skipped
                // and the header is kept.
                if (key >= 0) keys.append(key);
            }
        }
        return keys;
    }

    QAccessibleInterface* interfaceForKey(int key) const {
        QTableView* v = view();
        if (!v || !v->model() || key < 0) return nullptr;
        // Reusing the cached interface gives the same object for a key until the cache is cleared.
        if (QAccessibleInterface* known = m_children.find(key)) return known;
        const int stride = columnCountOf(v) + 1;
        const int q = key / stride;
        // Decoding with 3 columns (stride 4): key 14 gives q 3 and m 2, so row 2, column 1; key 12
        // gives row header 2; key 2 gives column header 1.
        const int m = key % stride;
        QAccessibleInterface* made = nullptr;
        if (q == 0 && m == 0) {
            made = new DataGridAccessibleCorner(v);
        } else if (q == 0) {
            made = new DataGridAccessibleHeader(v, m - 1, Qt::Horizontal);
        } else if (m == 0) {
            made = new DataGridAccessibleHeader(v, q - 1, Qt::Vertical);
        } else {
            const QModelIndex index = v->model()->index(q - 1, m - 1, v->rootIndex());
            // When the model cannot make the index, nothing is cached and the caller gets null.
            if (!usableIndex(index)) return nullptr;
            made = new DataGridAccessibleCell(v, index);
        }
        // The cache's insert result is what the caller receives.
        return m_children.insert(key, made);
    }

    int keyForIndex(const QModelIndex& index) const {
        const QTableView* v = view();
        // An index from another model, or one with a negative row or column, has no key.
        if (!v || index.row() < 0 || index.column() < 0 || !index.model() || index.model() != v->model()) return -1;
        return cellKey(columnCountOf(v), index.row(), index.column());
    }

    void clearChildCache() { m_children.clear(); }

    bool setCellSelected(const QModelIndex& index, bool select) {
        QTableView* v = view();
        if (!v || !usableIndex(index) || !v->selectionModel() || qtSelectionMode(v) == QAbstractItemView::NoSelection)
            return false;
        SM::SelectionFlags flags = select ? SM::Select : SM::Deselect;
        if (v->selectionBehavior() == QAbstractItemView::SelectRows) flags |= SM::Rows;
        if (v->selectionBehavior() == QAbstractItemView::SelectColumns) flags |= SM::Columns;
        // Single selection adds Clear when selecting, so the chosen cell replaces the old one.
        if (select && qtSelectionMode(v) == QAbstractItemView::SingleSelection) flags |= SM::Clear;
        v->selectionModel()->select(index, flags);
        // Success means the index's selection state now matches the request.
        return v->selectionModel()->isSelected(index) == select;
    }

private:
    // The cap on fallback columns when the viewport test accepts none.
    static constexpr int kFallbackColumns = 8;

    static SM::SelectionFlags lineFlags(const QTableView* v, SM::SelectionFlags flags) {
        // The only change: Clear is added in single selection so a line never adds to an existing
        // selection.
        if (qtSelectionMode(v) == QAbstractItemView::SingleSelection) flags |= SM::Clear;
        return flags;
    }

    // The child's key by its class; -1 for a child of another grid or an unknown one.
    int keyOfChild(const QAccessibleInterface* child) const {
        const QTableView* v = view();
        if (!child || !v) return -1;
        if (const auto* cell = dynamic_cast<const DataGridAccessibleCell*>(child))
            return cell->view() == v ? keyForIndex(cell->index()) : -1;
        if (const auto* header = dynamic_cast<const DataGridAccessibleHeader*>(child)) {
            if (header->view() != v) return -1;
            return header->orientation() == Qt::Horizontal ? header->section() + 1
                                                           : rowHeaderKey(columnCountOf(v), header->section());
        }
        if (const auto* corner = dynamic_cast<const DataGridAccessibleCorner*>(child))
            return corner->view() == v ? 0 : -1;
        return -1;
    }

    // Mutable so const navigation methods can fill the cache as children are first asked for.
    mutable accessibility::detail::AccessibleChildCache m_children;
};

DataGridAccessible* gridAccessible(QTableView* view) {
    // Null when the view's registered interface is not a DataGridAccessible, for example a plain
    // QTableView.
    return dynamic_cast<DataGridAccessible*>(gridInterface(view));
}

QList<QAccessibleInterface*> DataGridAccessibleCell::columnHeaderCells() const {
    DataGridAccessible* grid = gridAccessible(m_view.data());
    const int c = m_index.column();
    if (!grid || c < 0 || c >= columnCountOf(m_view)) return {};
    // A cell's column header is the key of its column plus one, taken from the same cache.
    QAccessibleInterface* header = grid->interfaceForKey(c + 1);
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>();
}

QList<QAccessibleInterface*> DataGridAccessibleCell::rowHeaderCells() const {
    DataGridAccessible* grid = gridAccessible(m_view.data());
    const int r = m_index.row();
    if (!grid || r < 0 || r >= rowCountOf(m_view)) return {};
    // The row header's key is computed with the current column count, matching how
    // visibleChildKeys and interfaceForKey encode it.
    QAccessibleInterface* header = grid->interfaceForKey(rowHeaderKey(columnCountOf(m_view), r));
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>();
}

}  // namespace

QAccessibleInterface* dataGridAccessibleFactory(const QString&, QObject* object) {
    // Only DataGrid objects get this interface; for any other object it returns null and leaves
    // the object to other factories.
    if (auto* grid = dynamic_cast<DataGrid*>(object)) return new DataGridAccessible(grid);
    return nullptr;
}

void installDataGridAccessibleFactory() {
    // Registers dataGridAccessibleFactory through the kit's accessibility factory helper.
    accessibility::detail::installAccessibleFactoryOnce<&dataGridAccessibleFactory>();
}

}  // namespace fluent::collections::detail
