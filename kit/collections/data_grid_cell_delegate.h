#pragma once

// The data grid's cells: surface, hover and selection fills, a hairline row
// divider, the accent pill of a selected row and the current cell's focus
// frame, then Qt's styled content with 12 px of horizontal padding. Rows are
// at least 36 px high.

#include <QPointer>
#include <QStyledItemDelegate>

namespace fluent::collections {
class DataGrid;
}

namespace fluent::collections::detail {

class DataGridCellDelegate : public QStyledItemDelegate {
public:
    static constexpr int kMinimumRowHeight = 36;
    static constexpr int kHorizontalPadding = 12;

    explicit DataGridCellDelegate(DataGrid* grid);
    ~DataGridCellDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<DataGrid> m_grid;
};

}  // namespace fluent::collections::detail
