// Grid view: the drop of a dragged selection, the hysteresis table, deferred
// selection on a press over the selection, drag images, and the overlay bar.

#include "kit/collections/grid_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>

#include "kit/collections/drag_reorder.h"
#include "kit/scrolling/scroll_bar.h"
#include "tests/support/qt_wait.h"

using fluent::collections::GridView;
using fluent::collections::SelectionMode;
namespace detail = fluent::collections::detail;

namespace {

// Six 112x112 cells in a view 3*116+10 wide, so three cells per grid row at a 116 px pitch.
// doItemsLayout makes visualRect valid before any test presses.
struct GridFixture : ::testing::Test {
    GridView view;
    QStandardItemModel model;

    void SetUp() override {
        for (int i = 0; i < 6; ++i) {
            auto* item = new QStandardItem(QString::number(i));
            item->setData(QSize(112, 112), Qt::SizeHintRole);
            model.appendRow(item);
        }
        view.setModel(&model);
        view.resize(3 * 116 + 10, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.doItemsLayout();
    }
    QRect cell(int row) const { return view.visualRect(model.index(row, 0)); }
    QStringList names() const {
        QStringList list;
        for (int r = 0; r < model.rowCount(); ++r) list << model.item(r)->text();
        return list;
    }
    QList<int> selectedRows() const {
        QList<int> rows;
        for (const QModelIndex& i : view.selectionModel()->selectedIndexes()) rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void dragTo(int row, const QPoint& to) {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, cell(row).center());
        // The first move goes two pixels past the drag distance so the drag has started before the
        // pointer reaches its target.
        QTest::mouseMove(view.viewport(), cell(row).center() + QPoint(QApplication::startDragDistance() + 2, 0));
        QTest::mouseMove(view.viewport(), to);
    }
};

TEST(GridReorder, HysteresisFollowsTheCellSize) {
    const struct {
        QSize size;
        double expected;
    } cases[] = {{{112, 112}, 6.72}, {{40, 40}, 4.0}, {{400, 400}, 10.0}, {{0, 0}, 4.0}};
    // A 112 px cell gives 6.72 px. The 40 px and empty cells get the 4 px floor, and the 400 px
    // cell is held to the 10 px passed as the second argument.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(detail::dropHysteresis(c.size, 10.0), c.expected) << c.size.width();
}

TEST_F(GridFixture, DraggingTheSelectionToTheFrontMovesItAsABlock) {
    view.setSelectionMode(SelectionMode::Multiple);
    view.setCanReorderItems(true);
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(model.index(3, 0), QItemSelectionModel::Select);
    QSignalSpy reordered(&view, &GridView::itemReordered);

    // A point 2 px inside cell 0's left edge, halfway down, targets the slot before row 0.
    const QPoint front = cell(0).topLeft() + QPoint(2, 50);
    dragTo(1, front);
    EXPECT_EQ(view.draggedRowsForTesting(), QList<int>({1, 3}));
    EXPECT_EQ(view.dropSlotForTesting(), 0);
    // Two selected cells draw a stacked image 4 px larger than one cell each way.
    EXPECT_EQ(view.dragPixmapForTesting().deviceIndependentSize().toSize(), cell(1).size() + QSize(4, 4));
    // Row 0 makes room for two cells; row 2 wraps to the next grid row.
    EXPECT_EVENTUALLY(view.offsetForTesting(0) == QPointF(2 * 116, 0), 5000);
    EXPECT_EVENTUALLY(view.offsetForTesting(2) == QPointF(-2 * 116, 116), 5000);

    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, front);
    EXPECT_EQ(names(), QStringList({"1", "3", "0", "2", "4", "5"}));
    ASSERT_EQ(reordered.count(), 1);
    // The signal gives the first dragged row and its new index. Selection and current row move
    // with the block.
    EXPECT_EQ(reordered.first(), QVariantList({1, 0}));
    EXPECT_EQ(selectedRows(), QList<int>({0, 1}));
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(view.offsetForTesting(0), QPointF());
}

TEST_F(GridFixture, OneUnselectedCellMovesAloneAndDropInPlaceStillReports) {
    view.setCanReorderItems(true);
    QSignalSpy reordered(&view, &GridView::itemReordered);
    // Row 4 is not selected, so only it is dragged. Dropping it on its own left edge leaves the
    // order alone but still emits (4, 4).
    dragTo(4, cell(4).topLeft() + QPoint(2, 50));
    EXPECT_EQ(view.draggedRowsForTesting(), QList<int>({4}));
    EXPECT_EQ(view.dragPixmapForTesting().deviceIndependentSize().toSize(), cell(4).size()) << "no badge, no stack";
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, cell(4).topLeft() + QPoint(2, 50));
    EXPECT_EQ(names(), QStringList({"0", "1", "2", "3", "4", "5"}));
    ASSERT_EQ(reordered.count(), 1);
    EXPECT_EQ(reordered.first(), QVariantList({4, 4}));
}

// From slot 1, each pixel past the cell's midpoint adds 2 px to the pointer's lead for slot 2. The
// slot only changes once that lead beats the 6.72 px hysteresis of a 112 px cell.
TEST_F(GridFixture, NeighbouringSlotNeedsAClearLead) {
    view.setCanReorderItems(true);
    // Slot 1 is cell 1's left edge, slot 2 its right edge (cell 5 is dragged).
    const int left = cell(1).left();
    const int right = cell(1).right();
    const int y = cell(1).center().y();
    dragTo(5, QPoint(left, y));
    ASSERT_EQ(view.dropSlotForTesting(), 1);
    const int mid = (left + right) / 2;
    QTest::mouseMove(view.viewport(), QPoint(mid + 3, y));
    EXPECT_EQ(view.dropSlotForTesting(), 1) << "6 px closer is within 6.72 px";
    QTest::mouseMove(view.viewport(), QPoint(mid + 4, y));
    EXPECT_EQ(view.dropSlotForTesting(), 2) << "8 px closer";
}

TEST_F(GridFixture, PressOnTheSelectionDefersTheSelection) {
    view.setSelectionMode(SelectionMode::Extended);
    view.setCanReorderItems(true);
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
    QSignalSpy clicked(&view, &GridView::itemClicked);

    // A press on a selected cell keeps rows 0 and 2 selected, in case a drag follows. The release
    // without a drag reduces the selection to the pressed cell and emits one click.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, cell(2).center());
    EXPECT_EQ(selectedRows(), QList<int>({0, 2}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, cell(2).center());
    EXPECT_EQ(selectedRows(), QList<int>({2}));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toInt(), 2);

    // Row 0 is added back so that rows 0 and 2 are both selected. Then a Control click on row 2
    // removes just that cell.
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::ControlModifier, cell(2).center());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::ControlModifier, cell(2).center());
    EXPECT_EQ(selectedRows(), QList<int>({0})) << "Control toggles the pressed cell";
}

TEST_F(GridFixture, OverlayBarShowsOnlyWhenThereIsSomethingToScroll) {
    fluent::scrolling::ScrollBar* bar = view.fluentVerticalScrollBar();
    // Six cells fit in 400 px, so the overlay bar stays hidden until thirty more rows overflow the
    // view. Showing it is not immediate, so the test polls.
    EXPECT_FALSE(bar->isVisible());
    for (int i = 0; i < 30; ++i) {
        auto* item = new QStandardItem(QString::number(i));
        item->setData(QSize(112, 112), Qt::SizeHintRole);
        model.appendRow(item);
    }
    view.doItemsLayout();
    EXPECT_EVENTUALLY(bar->isVisible(), 5000);
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    view.setHeaderText("Scenes");
    const int top = bar->geometry().top();
    EXPECT_GT(top, 2) << "below the header";
    // Even when the view is squeezed to 10 px high, the bar's height stays non-negative.
    view.resize(view.width(), 10);
    EXPECT_GE(bar->height(), 0);

    QSignalSpy spy(&view, &GridView::cellSizeChanged);
    // Setting the current cell size again emits nothing.
    view.setCellSize(view.cellSize());
    EXPECT_EQ(spy.count(), 0);
    // A value cast from 7 is reported back unchanged, while the base QAbstractItemView is given
    // SingleSelection.
    view.setSelectionMode(SelectionMode(7));
    EXPECT_EQ(view.selectionMode(), SelectionMode(7));
    EXPECT_EQ(view.QAbstractItemView::selectionMode(), QAbstractItemView::SingleSelection);
}

}  // namespace
