// DataGrid scenarios: a recordings table with a selected row, a sorted column
// and a hovered row; the empty grid with its placeholder; a frameless grid
// that overflows both ways, showing both overlay bars.

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QWidget>

#include "kit/collections/data_grid.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::collections::DataGrid;

namespace {

// Builds a four-column model, with rows computed from their index. For i = 3 the row reads
// live-004.mp4, 20:31 (10 + 21 % 50), 00:18:00 (15 + 3 % 30) and 291 MB (180 + 111 % 400). Started
// therefore stays in 10–59, duration in 15–44 and size in 180–579. The model is parented to the
// object passed in, here the grid.
QStandardItemModel* recordings(QObject* parent, int rows) {
    auto* model = new QStandardItemModel(0, 4, parent);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Segment"), QStringLiteral("Started"), QStringLiteral("Duration"), QStringLiteral("Size")});
    for (int i = 0; i < rows; ++i) {
        QList<QStandardItem*> row;
        row << new QStandardItem(QStringLiteral("live-%1.mp4").arg(i + 1, 3, 10, QLatin1Char('0')))
            << new QStandardItem(QStringLiteral("20:%1").arg(10 + i * 7 % 50, 2, 10, QLatin1Char('0')))
            << new QStandardItem(QStringLiteral("00:%1:00").arg(15 + i % 30, 2, 10, QLatin1Char('0')))
            << new QStandardItem(QStringLiteral("%1 MB").arg(180 + i * 37 % 400));
        // row.last() is the Size item. Its cells and, below, its header (column 3) are right
        // aligned so the numbers line up.
        row.last()->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow(row);
    }
    model->setHeaderData(3, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    return model;
}

// Reparents the grid into a plain widget with a 12 px margin and fixes the grid to the given size.
// The wrapper is what the scenario returns.
QWidget* host(DataGrid* grid, QSize size) {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(12, 12, 12, 12);
    grid->setParent(w);
    grid->setFixedSize(size);
    layout->addWidget(grid);
    return w;
}

}  // namespace

KIT_SHOT_SCENARIO(dataGridTable, "data-grid/table",
                  "DataGrid: row 2 selected (pill in the first column), sorted by Started, the pointer over row 4") {
    auto* grid = new DataGrid;
    grid->setModel(recordings(grid, 6));
    // With row selection, selecting index (1, 0) with the Rows flag highlights the whole second
    // row.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    // Column 1 (Started) shows a descending sort indicator. It is only the header indicator set
    // here; no sort call is made on the model.
    grid->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    grid->selectionModel()->select(grid->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QWidget* w = host(grid, QSize(480, 260));
    QTimer::singleShot(0, grid, [grid] {
        // Deferred so row positions are valid once the grid has been laid out. The point is 60 px
        // in and 10 px below the top of the fourth row (index 3). A buttonless move sent to the
        // viewport makes that row the hovered one.
        const QPoint pos(60, grid->rowViewportPosition(3) + 10);
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(grid->viewport()->mapToGlobal(pos)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &move);
    });
    return w;
}

KIT_SHOT_SCENARIO(dataGridEmpty, "data-grid/empty", "DataGrid without rows: headers and the wrapped placeholder") {
    auto* grid = new DataGrid;
    grid->setModel(recordings(grid, 0));
    grid->setPlaceholderText(
        QStringLiteral("No recordings in this folder yet. Start a recording to see its segments here."));
    return host(grid, QSize(360, 200));
}

KIT_SHOT_SCENARIO(dataGridOverflow, "data-grid/overflow",
                  "DataGrid without border over 40 rows and wide columns, scrolled a little: both overlay bars, current cell framed") {
    auto* grid = new DataGrid;
    // Forty rows overflow the 220 px height. Four columns at 140 px each are 560 px, wider than
    // 360 px, so both directions scroll. The current cell is the third row's Started column.
    grid->setModel(recordings(grid, 40));
    grid->setBorderVisible(false);
    grid->horizontalHeader()->setDefaultSectionSize(140);
    grid->setCurrentIndex(grid->model()->index(2, 1));
    QWidget* w = host(grid, QSize(360, 220));
    QTimer::singleShot(0, grid, [grid] {
        // Focus is set after the grid is shown, so the current cell's focus frame is drawn.
        grid->setFocus();
        // A scroll wakes the overlay bars, which rest transparent.
        grid->verticalScrollBar()->setValue(18);
        grid->horizontalScrollBar()->setValue(24);
    });
    return w;
}
