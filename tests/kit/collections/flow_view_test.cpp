// Flow view: the flow layout's numbers, appending against a full layout, hit
// testing and keyboard geometry, clicks and deferred selection, and the drag
// reorder's drop, bars and hysteresis.

#include "kit/collections/flow_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "kit/collections/drag_reorder.h"
#include "kit/scrolling/scroll_bar.h"
#include "tests/support/qt_wait.h"

using fluent::collections::FlowLine;
using fluent::collections::FlowView;
using fluent::collections::SelectionMode;

namespace {

// An invalid size, the default, leaves Qt::SizeHintRole unset, so the item carries only its text
// and the view has to size it some other way.
QStandardItem* tile(const QString& name, const QSize& size = QSize()) {
    auto* item = new QStandardItem(name);
    if (size.isValid()) item->setData(size, Qt::SizeHintRole);
    return item;
}

// Reads the row texts in model order, so a test can check the order a drop left behind.
QStringList names(const QStandardItemModel& model) {
    QStringList list;
    for (int r = 0; r < model.rowCount(); ++r) list << model.item(r)->text();
    return list;
}

// Six 120x64 tiles in a 300 px wide view. With an 8 px margin and 8 px spacing, two tiles fit per
// line: tiles start at x 8 and 136, and a third would end at 384. So rows 0 and 1 sit on the line
// at y 8, rows 2 and 3 at y 80, and rows 4 and 5 at y 152.
struct FlowFixture : ::testing::Test {
    FlowView view;
    QStandardItemModel model;

    void SetUp() override {
        for (int i = 0; i < 6; ++i) model.appendRow(tile(QString::number(i), QSize(120, 64)));
        view.setModel(&model);
        view.resize(300, 400);
        view.show();
        // An ASSERT inside SetUp stops the test before any of the geometry-based helpers run on a
        // view that never got exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Presses aim at the tile's centre from visualRect, never into the gaps, which hit nothing.
    QPoint centre(int row) const { return view.visualRect(model.index(row, 0)).center(); }
    QList<int> selectedRows() const {
        QList<int> rows;
        // selectedIndexes has no fixed order, so the rows are sorted before tests compare them
        // with a list.
        for (const QModelIndex& i : view.selectionModel()->selectedIndexes()) rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Presses on `row`, moves past the drag distance and on to `to`.
    void dragTo(int row, const QPoint& to) {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre(row));
        // The first move goes two pixels past the platform's drag distance, so the view has
        // entered the drag before the pointer reaches the real target.
        QTest::mouseMove(view.viewport(), centre(row) + QPoint(QApplication::startDragDistance() + 2, 0));
        QTest::mouseMove(view.viewport(), to);
    }
};

// In the first case the third tile would span 264..384, past 300, so it wraps to y 8+64+8 = 80. In
// the second, a 500 px tile still gets a line of its own, and the content widens to 8+500+8 = 516.
// In the third, three narrow tiles share a line whatever their heights. In the fourth, the next
// line starts below the tallest tile: 8+80+8 = 96.
TEST_F(FlowFixture, LinesWrapAtTheAvailableWidth) {
    const struct {
        QList<QSize> sizes;
        QList<QRect> rects;
        int contentWidth;
    } cases[] = {
        {{{120, 64}, {120, 64}, {120, 64}}, {{8, 8, 120, 64}, {136, 8, 120, 64}, {8, 80, 120, 64}}, 300},
        {{{500, 40}, {60, 40}}, {{8, 8, 500, 40}, {8, 56, 60, 40}}, 516},
        {{{60, 40}, {60, 80}, {60, 30}}, {{8, 8, 60, 40}, {76, 8, 60, 80}, {144, 8, 60, 30}}, 300},
        {{{200, 40}, {60, 80}, {60, 30}}, {{8, 8, 200, 40}, {216, 8, 60, 80}, {8, 96, 60, 30}}, 300},
    };
    for (const auto& c : cases) {
        QStandardItemModel sized;
        for (const QSize& s : c.sizes) sized.appendRow(tile("t", s));
        // Each case swaps in its own model, so the layout is rebuilt from scratch for those sizes.
        view.setModel(&sized);
        for (int i = 0; i < c.rects.size(); ++i) EXPECT_EQ(view.itemRectForTesting(i), c.rects.at(i)) << i;
        EXPECT_EQ(view.contentSizeForTesting().width(), c.contentWidth);
    }
    // With no rows the view keeps no lines, and the content size falls back to the viewport's size
    // rather than to zero.
    QStandardItemModel empty;
    view.setModel(&empty);
    EXPECT_TRUE(view.linesForTesting().isEmpty());
    EXPECT_EQ(view.contentSizeForTesting(), view.viewport()->size());
}

// Row 0 stores 0x50 under the chosen role. That size is not used, so the delegate's hint is taken
// instead, raised to at least 24x24. Row 1's 10x10 is raised to the 30x30 minimum. Row 2's 400 px
// width passes a maximum whose width is zero, but a 200x100 maximum caps it to 200 and leaves its
// height of 30 alone.
TEST_F(FlowFixture, ItemSizesFollowRoleBoundsAndFallbacks) {
    QStandardItemModel sized;
    auto* zeroWidth = tile("zero width");
    zeroWidth->setData(QSize(0, 50), Qt::UserRole);
    sized.appendRow(zeroWidth);
    sized.appendRow(tile("tiny", QSize(10, 10)));
    sized.appendRow(tile("wide", QSize(400, 30)));
    view.setItemSizeRole(Qt::UserRole);
    view.setModel(&sized);
    QStyleOptionViewItem option;
    option.font = view.font();
    const QSize hint = view.itemDelegate()->sizeHint(option, sized.index(0, 0));
    EXPECT_EQ(view.itemRectForTesting(0).size(), hint.expandedTo(QSize(24, 24))) << "falls back to the delegate";
    view.setItemSizeRole(Qt::SizeHintRole);
    view.setMinimumItemSize(QSize(30, 30));
    EXPECT_EQ(view.itemRectForTesting(1).size(), QSize(30, 30));
    view.setMaximumItemSize(QSize(0, 100));
    EXPECT_EQ(view.itemRectForTesting(2).size(), QSize(400, 30)) << "a maximum with a zero side is no maximum";
    view.setMaximumItemSize(QSize(200, 100));
    EXPECT_EQ(view.itemRectForTesting(2).size(), QSize(200, 30));

    QSignalSpy spy(&view, &FlowView::defaultItemSizeChanged);
    // An empty default size is not taken: the old 120x64 stays, and no change signal fires. A
    // negative spacing is likewise held at zero.
    view.setDefaultItemSize(QSize(0, 0));
    EXPECT_EQ(view.defaultItemSize(), QSize(120, 64));
    EXPECT_EQ(spy.count(), 0) << "clamped to the current value";
    view.setHorizontalSpacing(-5);
    EXPECT_EQ(view.horizontalSpacing(), 0);
}

TEST(FlowLayout, AppendingGivesTheGeometryOfAFullLayout) {
    // The fixed seed makes every round's sizes, widths and batch sizes the same on each run.
    QRandomGenerator random(4711);
    for (int round = 0; round < 8; ++round) {
        QList<QSize> sizes;
        const int n = 20 + int(random.bounded(60));
        for (int i = 0; i < n; ++i) sizes << QSize(20 + int(random.bounded(260)), 10 + int(random.bounded(90)));
        const int width = 200 + int(random.bounded(400));

        QStandardItemModel growing;
        FlowView appended;
        appended.resize(width, 300);
        appended.setModel(&growing);
        int added = 0;
        // Rows arrive in batches of 1 to 7. Between batches, reading a rect forces a layout, so
        // each batch has to be appended to lines that already exist.
        while (added < n) {
            const int batch = std::min(n - added, 1 + int(random.bounded(7)));
            for (int i = 0; i < batch; ++i) growing.appendRow(tile("t", sizes.at(added + i)));
            // Right after a batch is appended, the laid count still equals the rows laid before
            // it. The new rows are laid later, continuing from there rather than relaying
            // everything. The first batch has nothing laid before it, so it is skipped.
            if (added > 0) {
                EXPECT_EQ(appended.laidCountForTesting(), added) << "continues after the laid rows";
            }
            added += batch;
            (void)appended.itemRectForTesting(0);
        }

        QStandardItemModel whole;
        for (const QSize& s : sizes) whole.appendRow(tile("t", s));
        FlowView full;
        full.resize(width, 300);
        full.setModel(&whole);

        // ASSERT stops the round at the first row whose rect differs, rather than reporting every
        // later row as well.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(appended.itemRectForTesting(i), full.itemRectForTesting(i)) << "round " << round << " row " << i;
        // Besides the rects, each line's row range and vertical extent must match the full layout
        // exactly.
        const QList<FlowLine> a = appended.linesForTesting();
        const QList<FlowLine> b = full.linesForTesting();
        ASSERT_EQ(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a.at(i).firstRow, b.at(i).firstRow);
            EXPECT_EQ(a.at(i).endRow, b.at(i).endRow);
            EXPECT_EQ(a.at(i).top, b.at(i).top);
            EXPECT_EQ(a.at(i).bottom, b.at(i).bottom);
        }
        EXPECT_EQ(appended.contentSizeForTesting(), full.contentSizeForTesting());
    }
}

TEST_F(FlowFixture, HitTestingKeysAndScrolling) {
    // The point (20,76) lies between line one's bottom at 72 and line two's top at 80. The point
    // (132,20) lies between tile 0's right edge at 128 and tile 1's left edge at 136.
    EXPECT_EQ(view.indexAt(QPoint(20, 20)).row(), 0);
    EXPECT_FALSE(view.indexAt(QPoint(20, 76)).isValid()) << "gap between lines";
    EXPECT_FALSE(view.indexAt(QPoint(132, 20)).isValid()) << "gap between items";

    // Up from row 1 has no line above it, so the row stays. Down keeps the column and lands on row
    // 3. End goes to row 5, and Right past the last row stays on it.
    view.setCurrentIndex(model.index(1, 0));
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.currentIndex().row(), 1) << "nothing above the first line";
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex().row(), 3);
    QTest::keyClick(&view, Qt::Key_End);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.currentIndex().row(), 5);

    // At 150 px high, the three lines (bottom at 216 plus the margin) no longer fit. Reading a
    // rect forces the layout, and processEvents lets the scroll range update.
    view.resize(300, 150);
    (void)view.itemRectForTesting(0);
    QApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Only the kit's overlay bar is shown; the native bar keeps the range but stays hidden.
    EXPECT_TRUE(view.fluentVerticalScrollBar()->isVisible());
    EXPECT_FALSE(bar->isVisible());
    view.scrollTo(model.index(0, 0));
    EXPECT_EQ(bar->value(), 0) << "already visible";
    // Scrolling to row 5 moves only as far as needed: the tile's bottom lands on the viewport's
    // last pixel.
    view.scrollTo(model.index(5, 0));
    EXPECT_EQ(bar->value(), view.itemRectForTesting(5).bottom() - view.viewport()->height() + 1);
}

TEST_F(FlowFixture, ClicksSelectOnReleaseAndPressOnSelectionWaits) {
    view.setSelectionMode(SelectionMode::Multiple);
    QSignalSpy clicked(&view, &FlowView::itemClicked);
    // Pressing on one tile and releasing on another emits no click and selects nothing.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre(0));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(clicked.count(), 0) << "released over another item";
    EXPECT_TRUE(selectedRows().isEmpty());

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre(0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
    EXPECT_EQ(selectedRows(), QList<int>({0, 2}));

    // With reordering on, a press on an already selected tile leaves the selection as it is, so a
    // drag could carry it. The release without any movement then acts as a plain click and keeps
    // only row 2.
    view.setCanReorderItems(true);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(selectedRows(), QList<int>({0, 2})) << "a press on the selection keeps it for a drag";
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(selectedRows(), QList<int>({2})) << "released without a drag: a plain click";
    EXPECT_EQ(clicked.last().first().toInt(), 2);
}

TEST_F(FlowFixture, DraggingTheSelectionToTheFrontMovesItAsABlock) {
    view.setSelectionMode(SelectionMode::Multiple);
    view.setCanReorderItems(true);
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(model.index(3, 0), QItemSelectionModel::Select);
    QSignalSpy reordered(&view, &FlowView::itemReordered);

    // The pointer ends at (10,30), just inside the left edge of tile 0, so the drop goes before
    // row 0.
    dragTo(1, QPoint(10, 30));
    EXPECT_EQ(view.draggedRowsForTesting(), QList<int>({1, 3}));
    EXPECT_EQ(view.dropIndexForTesting(), 0);
    const QPixmap image = view.dragPixmapForTesting();
    // The pixmap is one 120x64 tile with a second layer offset by 4 px, hence 124x68.
    EXPECT_EQ(image.deviceIndependentSize().toSize(), QSize(124, 68)) << "two layers 4 px apart";
    // The rest slides aside.
    EXPECT_EVENTUALLY(view.displacementForTesting(0) == QPointF(0, 72), 5000);

    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(10, 30));
    EXPECT_EQ(names(model), QStringList({"1", "3", "0", "2", "4", "5"}));
    ASSERT_EQ(reordered.count(), 1);
    // The signal carries the first dragged row and the index the block now starts at. Selection
    // and current row follow the block to rows 0 and 1.
    EXPECT_EQ(reordered.first(), QVariantList({1, 0}));
    EXPECT_EQ(selectedRows(), QList<int>({0, 1}));
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(view.displacementForTesting(2), QPointF()) << "offsets dropped after the drop";
}

TEST_F(FlowFixture, DropSlotsSitInTheGapsAndNeighboursNeedAClearLead) {
    view.setCanReorderItems(true);
    // Row 5 is dragged alone, which leaves five tiles and one bar before each of them plus one
    // after the last.
    dragTo(5, QPoint(20, 30));
    const QList<QRect> bars = view.dropSlotsForTesting();
    ASSERT_EQ(bars.size(), 6) << "five remaining items, six bars";
    EXPECT_EQ(bars.at(0).left(), 8) << "the start of a line is not shifted";
    // A bar between two tiles sits half the 8 px spacing before the next tile. A bar at a line's
    // start stays on the tile's edge.
    EXPECT_EQ(bars.at(1).left(), 136 - 4) << "half the spacing left of the next item";
    EXPECT_EQ(view.dropIndexForTesting(), 0);

    const double threshold = fluent::collections::detail::dropHysteresis(view.defaultItemSize(), 12.0);
    EXPECT_EQ(threshold, 4.0);
    // The midpoint between the bars at 8 and 132 is 70. At x 71 the distances are 63 and 61, a 2
    // px lead, under the 4 px threshold. At x 74 they are 66 and 58, an 8 px lead, so the drop
    // moves to slot 1.
    const int mid = (bars.at(0).left() + bars.at(1).left()) / 2;
    const int y = bars.at(0).center().y();
    QTest::mouseMove(view.viewport(), QPoint(mid + 1, y));
    EXPECT_EQ(view.dropIndexForTesting(), 0) << "closer to slot 1 by 2 px only";
    QTest::mouseMove(view.viewport(), QPoint(mid + 4, y));
    EXPECT_EQ(view.dropIndexForTesting(), 1) << "closer by 8 px";

    QTest::mouseMove(view.viewport(), bars.at(5).center());
    EXPECT_EQ(view.dropIndexForTesting(), 5);
    // Dropping row 5 on the bar after the last tile puts it back at the end, so the order is
    // unchanged.
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, bars.at(5).center());
    EXPECT_EQ(names(model), QStringList({"0", "1", "2", "3", "4", "5"})) << "the last slot is the end";
}

TEST_F(FlowFixture, AHeaderNamesTheViewUnlessSomeoneElseDid) {
    // Header text sets the accessible name and replaces one it set earlier. Once a name is set
    // explicitly, later headers leave it alone.
    view.setHeaderText("Scenes");
    EXPECT_EQ(view.accessibleName(), "Scenes");
    view.setHeaderText("Sources");
    EXPECT_EQ(view.accessibleName(), "Sources");
    view.setAccessibleName("My tiles");
    view.setHeaderText("Other");
    EXPECT_EQ(view.accessibleName(), "My tiles");
}

TEST_F(FlowFixture, ADisabledViewIgnoresThePointer) {
    QSignalSpy pressed(&view, &FlowView::pressed);
    // When disabled, the view emits no pressed signal, and no current tile ends up selected.
    view.setEnabled(false);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_FALSE(view.currentIndex().isValid() && view.selectionModel()->isSelected(view.currentIndex()));
}

}  // namespace
