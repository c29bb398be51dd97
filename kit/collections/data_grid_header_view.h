#pragma once

// The data grid's header in both orientations: every section painted from the
// grid's theme tokens (flat surface, hover and press fills, hairline dividers,
// secondary elided text, a chevron sort indicator). Sizing, moving and sorting
// stay QHeaderView's.

#include <QHeaderView>
#include <QPointer>

namespace fluent::collections {
class DataGrid;
}

namespace fluent::collections::detail {

class DataGridHeaderView : public QHeaderView {
public:
    DataGridHeaderView(Qt::Orientation orientation, DataGrid* grid);
    ~DataGridHeaderView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QPointer<DataGrid> m_grid;
};

}  // namespace fluent::collections::detail
