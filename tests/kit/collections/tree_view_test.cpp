// Tree view: check states following the selection down a subtree and
// aggregating up the ancestors, and the header margin and overlay bars.

#include "kit/collections/tree_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "kit/core/motion_policy.h"
#include "kit/scrolling/scroll_bar.h"
#include "tests/support/qt_wait.h"

using fluent::collections::SelectionMode;
using fluent::collections::TreeView;

namespace {

// Gives the item an explicit Unchecked state so the view counts it when aggregating check states;
// an item built as a plain QStandardItem, like b, has no check state at all. The model takes
// ownership once the item is appended.
QStandardItem* checkable(const QString& name) {
    auto* item = new QStandardItem(name);
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    return item;
}

// root
// ├─ a: a1, a2, a3
// └─ b (no check state): b1
struct TreeFixture : ::testing::Test {
    TreeView view;
    QStandardItemModel model;
    // These raw pointers are owned by the model after SetUp appends them; b is left without a
    // check state, which the selection test relies on.
    QStandardItem* root = checkable("root");
    QStandardItem* a = checkable("a");
    QStandardItem* b = new QStandardItem("b");

    // Builds the tree and expands every row so each has a visual rect, then shows the view and
    // waits for exposure so geometry and hit tests run on a real layout; the ASSERT ends the test
    // early if the window never appears.
    void SetUp() override {
        model.appendRow(root);
        root->appendRow(a);
        for (const char* name : {"a1", "a2", "a3"}) a->appendRow(checkable(name));
        root->appendRow(b);
        b->appendRow(checkable("b1"));
        view.setModel(&model);
        view.expandAll();
        view.resize(240, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    Qt::CheckState state(QStandardItem* item) const { return item->checkState(); }
    // Selects or deselects the whole row of the item through the selection model, which is what
    // drives the view's check-state logic in Multiple mode.
    void select(QStandardItem* item, bool on = true) {
        view.selectionModel()->select(
            item->index(),
            (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
    }
    bool selected(QStandardItem* item) const { return view.selectionModel()->isSelected(item->index()); }
};

// In None and Single modes selection must leave check states alone; the mode is streamed into each
// failure message to tell the iterations apart. Selection is not cleared between them.
TEST_F(TreeFixture, SingleModeLeavesCheckStatesAlone) {
    for (SelectionMode mode : {SelectionMode::None, SelectionMode::Single}) {
        view.setSelectionMode(mode);
        select(a);
        EXPECT_EQ(state(a), Qt::Unchecked) << int(mode);
        EXPECT_EQ(state(a->child(0)), Qt::Unchecked) << int(mode);
    }
}

// One of a's three children checked makes a partial, and root partial too. All three make a
// Checked and selected, and root Checked, since a is its only child with a check state. Unchecking
// a2 drops both back to partial. Selecting root checks its whole subtree except b1, which sits
// under the stateless b.
TEST_F(TreeFixture, SelectionChecksTheSubtreeAndAggregatesUpwards) {
    view.setSelectionMode(SelectionMode::Multiple);
    select(a->child(0));
    EXPECT_EQ(state(a->child(0)), Qt::Checked);
    EXPECT_EQ(state(a), Qt::PartiallyChecked);
    EXPECT_FALSE(selected(a)) << "a partially checked parent is not selected";
    EXPECT_EQ(state(root), Qt::PartiallyChecked) << "b has no check state and does not count";

    select(a->child(1));
    select(a->child(2));
    EXPECT_EQ(state(a), Qt::Checked) << "the last child checks the parent";
    EXPECT_TRUE(selected(a));
    EXPECT_EQ(state(root), Qt::Checked);
    EXPECT_EQ(view.currentIndex(), root->index()) << "the last row checked is current";

    select(a->child(1), false);
    EXPECT_EQ(state(a->child(1)), Qt::Unchecked);
    EXPECT_EQ(state(a), Qt::PartiallyChecked);
    EXPECT_FALSE(selected(a));
    EXPECT_EQ(state(root), Qt::PartiallyChecked);

    select(root);
    for (QStandardItem* item : {root, a, a->child(0), a->child(1), a->child(2)}) EXPECT_EQ(state(item), Qt::Checked);
    EXPECT_EQ(state(b->child(0)), Qt::Unchecked) << "a row without a check state blocks its subtree";
}

// With no header the viewport starts 2 pixels down, and a header text pushes it below 8. The five
// rows fit in 300 pixels, so the overlay bar stays hidden until 40 more top-level rows overflow
// it; doItemsLayout forces the relayout, and the bar may show later, hence the 5000 ms wait. The
// native vertical bar must stay hidden, and switching the horizontal overlay bar off keeps it
// hidden.
TEST_F(TreeFixture, HeaderMarginAndOverlayBars) {
    EXPECT_EQ(view.viewport()->geometry().top(), 2);
    view.setHeaderText("Sources");
    EXPECT_GT(view.viewport()->geometry().top(), 8);
    fluent::scrolling::ScrollBar* bar = view.fluentVerticalScrollBar();
    EXPECT_FALSE(bar->isVisible()) << "everything fits";
    for (int i = 0; i < 40; ++i) model.appendRow(new QStandardItem(QString("row %1").arg(i)));
    view.doItemsLayout();
    EXPECT_EVENTUALLY(bar->isVisible(), 5000);
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    view.setHorizontalFluentScrollBarEnabled(false);
    EXPECT_FALSE(view.fluentHorizontalScrollBar()->isVisible());
}

TEST_F(TreeFixture, DropBandsSplitARowIntoBeforeOntoAndAfter) {
    view.setCanReorderItems(true);
    // A 32-pixel row makes the bands easy to read: the table puts offsets 0 to 7 before a2
    // (insertion row 1 under a), 8 to 24 onto a2, and 25 to 31 after it (insertion row 2).
    a->child(1)->setData(QSize(100, 32), Qt::SizeHintRole);
    view.doItemsLayout();
    const QRect target = view.visualRect(a->child(1)->index());
    ASSERT_EQ(target.height(), 32);
    // Pressing on b1 and moving just past startDragDistance starts the drag. Moving upward keeps
    // the pointer off the target row until the band loop begins.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, view.visualRect(b->child(0)->index()).center());
    QTest::mouseMove(view.viewport(), view.visualRect(b->child(0)->index()).center() +
                                          QPoint(0, -(QApplication::startDragDistance() + 2)));
    const struct {
        int y;
        TreeView::DropMode mode;
        int row;  // Between: insertion row under a
    } bands[] = {
        {0, TreeView::DropMode::Between, 1}, {7, TreeView::DropMode::Between, 1},  {8, TreeView::DropMode::Onto, -1},
        {24, TreeView::DropMode::Onto, -1},  {25, TreeView::DropMode::Between, 2}, {31, TreeView::DropMode::Between, 2},
    };
    for (const auto& band : bands) {
        QTest::mouseMove(view.viewport(), QPoint(target.center().x(), target.top() + band.y));
        EXPECT_EQ(view.dropModeForTesting(), band.mode) << band.y;
        if (band.mode == TreeView::DropMode::Onto) {
            EXPECT_EQ(view.dropOntoForTesting(), a->child(1)->index()) << band.y;
        } else {
            EXPECT_EQ(view.dropParentForTesting(), a->index()) << band.y;
            EXPECT_EQ(view.dropRowForTesting(), band.row) << band.y;
        }
    }
    // Releasing at offset 16, inside the onto band, ends the drag; its outcome is not checked
    // here.
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(target.center().x(), target.top() + 16));
}

TEST_F(TreeFixture, NoDropInsideTheOwnSubtreeAndMovesReportTheirRows) {
    view.setCanReorderItems(true);
    QSignalSpy reordered(&view, &TreeView::itemReordered);
    // Each drag presses at the item's centre, moves just past startDragDistance to start dragging,
    // then jumps to the target point; the caller does the release.
    const auto drag = [this](QStandardItem* from, const QPoint& to) {
        const QPoint start = view.visualRect(from->index()).center();
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(view.viewport(), start + QPoint(0, QApplication::startDragDistance() + 2));
        QTest::mouseMove(view.viewport(), to);
    };
    // Dropping a onto its own child a1 is refused: the drop mode is None, yet a drag pixmap is
    // still built, and the release emits no itemReordered.
    drag(a, view.visualRect(a->child(0)->index()).center());
    EXPECT_EQ(view.dropModeForTesting(), TreeView::DropMode::None) << "inside its own subtree";
    EXPECT_FALSE(view.dragPixmapForTesting().isNull());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.visualRect(a->child(0)->index()).center());
    EXPECT_EQ(reordered.count(), 0);

    // a1 down below a3 (after a3): slot 3 under a, reported as row 2.
    const QRect a3 = view.visualRect(a->child(2)->index());
    QStandardItem* a1 = a->child(0);
    drag(a1, QPoint(a3.center().x(), a3.bottom()));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(a3.center().x(), a3.bottom()));
    // The signal's arguments are source parent, source row, target parent and target row; after
    // the move a1 is a's third child and the current row.
    ASSERT_EQ(reordered.count(), 1);
    EXPECT_EQ(reordered.last(), QVariantList({QVariant::fromValue(a->index()), 0, QVariant::fromValue(a->index()), 2}));
    EXPECT_EQ(a->child(2), a1);
    EXPECT_EQ(view.currentIndex(), a1->index());

    // a1 onto b: b's last child, b expanded.
    view.collapse(b->index());
    drag(a1, view.visualRect(b->index()).center());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.visualRect(b->index()).center());
    ASSERT_EQ(reordered.count(), 2);
    EXPECT_EQ(b->child(1), a1);
    EXPECT_TRUE(view.isExpanded(b->index()));

    // Below the last row: the end of the top level (once b's reveal is over).
    EXPECT_EVENTUALLY(view.expandAnimationForTesting()->state() != QAbstractAnimation::Running, 5000);
    const QPoint below(20, view.viewport()->height() - 2);
    drag(a1, below);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(model.item(model.rowCount() - 1), a1);
}

TEST_F(TreeFixture, CurrentRowMotionReadsDirectionAndLevel) {
    using Direction = TreeView::IndicatorVerticalDirection;
    using Transition = TreeView::IndicatorHierarchyTransition;
    // A fresh selection model has no current index, so the first setCurrentIndex starts from
    // nowhere; the view owns it as its parent.
    view.setSelectionModel(new QItemSelectionModel(&model, &view));
    view.setCurrentIndex(a->index());
    EXPECT_FALSE(view.motionOriginForTesting().isValid()) << "the first current row has nowhere to come from";
    EXPECT_EQ(view.indicatorMotionDirection(), Direction::None);
    EXPECT_EQ(view.indicatorHierarchyTransition(), Transition::None);
    EXPECT_EQ(view.indicatorMotionProgress(), 1.0);

    // With the animation off, each step completes at once, so direction and transition can be read
    // right after setCurrentIndex. Direction compares vertical position and transition compares
    // depth, so b1 to root counts as Outward even though it climbs two levels.
    view.setIndicatorMotionAnimationEnabled(false);
    const struct {
        QStandardItem* to;
        Direction direction;
        Transition transition;
    } steps[] = {
        {a->child(0), Direction::Down, Transition::Inward},     // parent to its first child
        {a->child(2), Direction::Down, Transition::SameLevel},  // siblings
        {a->child(1), Direction::Up, Transition::SameLevel},
        {a, Direction::Up, Transition::Outward},  // child to its parent
        {b->child(0), Direction::Down, Transition::Inward},
        {root, Direction::Up, Transition::Outward},
    };
    for (const auto& step : steps) {
        view.setCurrentIndex(step.to->index());
        EXPECT_EQ(view.indicatorMotionDirection(), step.direction) << step.to->text().toStdString();
        EXPECT_EQ(view.indicatorHierarchyTransition(), step.transition) << step.to->text().toStdString();
        EXPECT_EQ(view.indicatorMotionProgress(), 1.0) << "no animation: the motion is complete at once";
    }

    view.setIndicatorMotionAnimationEnabled(true);
    // The current row is root after the table, so this move to a is animated and reads progress 0
    // before any tick.
    view.setCurrentIndex(a->index());
    EXPECT_EQ(view.indicatorMotionProgress(), 0.0) << "an animated motion starts at 0";
    view.setAutoScroll(false);  // scrolling to the row would expand its parent again
    // Collapsing a hides a1; making a hidden row current drops the motion origin and the
    // direction.
    view.collapse(a->index());
    view.setCurrentIndex(a->child(0)->index());
    EXPECT_FALSE(view.motionOriginForTesting().isValid()) << "a hidden current row resets the motion";
    EXPECT_EQ(view.indicatorMotionDirection(), Direction::None);
}

TEST_F(TreeFixture, DuringARevealAPointBelowTheUncoveredPartHitsTheRowDrawnThere) {
    // The motion policy is global, so its mode is saved here and restored at the end; Full mode
    // turns on the expand reveal.
    const fluent::MotionPolicy::Mode saved = fluent::MotionPolicy::instance()->mode();
    fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Full);
    view.collapse(a->index());
    view.expand(a->index());
    QVariantAnimation* reveal = view.expandAnimationForTesting();
    ASSERT_EQ(reveal->state(), QAbstractAnimation::Running);
    EXPECT_EQ(reveal->duration(), 150);
    reveal->setCurrentTime(0);  // nothing uncovered yet: the rows below still stand where they were
    const QRect parent = view.visualRect(a->index());
    // The point is 3 pixels under a's row. At time 0 none of a's children are uncovered, so the
    // hit test returns b, the row drawn there; at 150 ms, the full duration, it returns a1.
    const QPoint belowParent(parent.center().x(), parent.bottom() + 3);
    EXPECT_EQ(view.indexAt(belowParent), b->index());
    reveal->setCurrentTime(150);
    EXPECT_EQ(view.indexAt(belowParent), a->child(0)->index()) << "fully uncovered: Qt's own layout";

    // a is already expanded here; collapsing it while the reveal runs stops the animation.
    view.expand(a->index());
    view.collapse(a->index());
    EXPECT_NE(reveal->state(), QAbstractAnimation::Running) << "collapsing ends the reveal";
    fluent::MotionPolicy::instance()->setMode(saved);
}

}  // namespace
