// List view: the click rule, selection modes, the travelling pill, drag reorder,
// the overlay bars and the default delegate's size.

#include "kit/collections/list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>
#include <climits>
#include <memory>

#include "kit/collections/default_list_item_delegate.h"
#include "kit/collections/drag_reorder.h"
#include "kit/collections/selection_indicator.h"
#include "kit/core/fluent_theme_manager.h"
#include "kit/core/kit_resources.h"
#include "kit/scrolling/scroll_bar.h"
#include "tests/support/test_env.h"

using fluent::collections::ListView;
using fluent::collections::SelectionMode;
namespace detail = fluent::collections::detail;
using Direction = ListView::IndicatorMotionDirection;

namespace {

// Produces "Item 0" up to "Item n-1". The reorder tests compare against a fresh call to this as
// the untouched order.
QStringList names(int n) {
    QStringList list;
    for (int i = 0; i < n; ++i) list << QStringLiteral("Item %1").arg(i);
    return list;
}

// Eight rows in a 240x400 view. doItemsLayout runs before any test, so visualRect already holds
// real rows.
struct ListFixture : ::testing::Test {
    ListView view;
    QStringListModel model{names(8)};

    void SetUp() override {
        view.resize(240, 400);
        view.setModel(&model);
        view.show();
        view.doItemsLayout();
    }
    QPoint centre(int row) const { return view.visualRect(model.index(row, 0)).center(); }
    void press(int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mousePress(view.viewport(), Qt::LeftButton, m, centre(row));
    }
    void release(int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, m, centre(row));
    }
    // A click is a press and a release at the same row centre with the same modifiers. That is the
    // case the view treats as a click.
    void click(int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
        press(row, m);
        release(row, m);
    }
    QList<int> selectedRows() const {
        QList<int> rows;
        // selectedRows gives one index per fully selected row; these are sorted for comparison.
        for (const QModelIndex& i : view.selectionModel()->selectedRows()) rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

TEST_F(ListFixture, ReleaseOverAnotherRowSelectsNothingAndPressedLookFollows) {
    QSignalSpy clicked(&view, &ListView::itemClicked);
    // A press records the pressed row but selects nothing. Moving the pointer carries the pressed
    // look to the row under it, row 3.
    press(1);
    EXPECT_EQ(view.pressedRowForTesting(), 1);
    EXPECT_TRUE(selectedRows().isEmpty()) << "a press alone never selects";
    QTest::mouseMove(view.viewport(), centre(3));
    EXPECT_EQ(view.pressedHighlightRowForTesting(), 3);
    // Releasing over a different row changes neither the selection nor the current index, emits no
    // click, and clears the pressed row back to -1.
    release(3);
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_FALSE(view.currentIndex().isValid());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(view.pressedRowForTesting(), -1);

    click(2);
    EXPECT_EQ(selectedRows(), QList<int>{2});
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
}

TEST(ListViewDisabledRows, ClickOnRowWithoutEnabledOrSelectableChangesNothingButReportsClick) {
    // Row 2 loses one flag per pass. Either loss keeps row 0 current and selected and leaves row 2
    // unselected, yet the click on row 2 is still reported.
    for (Qt::ItemFlag missing : {Qt::ItemIsEnabled, Qt::ItemIsSelectable}) {
        QStandardItemModel model;
        for (int i = 0; i < 4; ++i) model.appendRow(new QStandardItem(QStringLiteral("Row %1").arg(i)));
        model.item(2)->setFlags(model.item(2)->flags() & ~Qt::ItemFlags(missing));
        ListView view;
        view.resize(200, 300);
        view.setModel(&model);
        view.show();
        view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        QSignalSpy clicked(&view, &ListView::itemClicked);
        const QPoint p = view.visualRect(model.index(2, 0)).center();
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, p);
        EXPECT_EQ(view.currentIndex().row(), 0) << missing;
        EXPECT_TRUE(view.selectionModel()->isSelected(model.index(0, 0))) << missing;
        EXPECT_FALSE(view.selectionModel()->isSelected(model.index(2, 0))) << missing;
        EXPECT_EQ(clicked.count(), 1) << missing;
    }
}

// One scenario: the clicks in order with their modifiers, then the expected sorted selected rows
// and current row.
struct ModeCase {
    const char* name;
    SelectionMode mode;
    QList<std::pair<int, Qt::KeyboardModifiers>> clicks;
    QList<int> selected;
    int current;
};

TEST_F(ListFixture, SelectionModeTable) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    const ModeCase cases[] = {
        {"none moves only the current row", SelectionMode::None, {{1, none}, {4, none}}, {}, 4},
        {"single replaces", SelectionMode::Single, {{1, none}, {4, none}}, {4}, 4},
        {"multiple toggles", SelectionMode::Multiple, {{1, none}, {4, none}, {1, none}}, {4}, 1},
        {"extended plain replaces", SelectionMode::Extended, {{1, none}, {4, none}}, {4}, 4},
        {"extended ctrl toggles", SelectionMode::Extended, {{1, none}, {4, ctrl}, {6, ctrl}, {4, ctrl}}, {1, 6}, 4},
        {"extended shift spans from current", SelectionMode::Extended, {{2, none}, {5, shift}}, {2, 3, 4, 5}, 5},
        {"extended shift upwards", SelectionMode::Extended, {{5, none}, {3, shift}}, {3, 4, 5}, 3},
        {"extended shift without current", SelectionMode::Extended, {{3, shift}}, {3}, 3},
        {"extended shift ctrl adds", SelectionMode::Extended, {{0, none}, {5, none}, {6, shift | ctrl}}, {5, 6}, 6},
        {"extended shift ctrl keeps", SelectionMode::Extended, {{0, ctrl}, {2, none}, {3, shift | ctrl}}, {2, 3}, 3},
    };
    for (const ModeCase& c : cases) {
        view.setSelectionMode(c.mode);
        // QItemSelectionModel::clear also clears the current index. The "shift without current"
        // case relies on that, because a Shift click with no current row selects only the clicked
        // row.
        view.selectionModel()->clear();
        for (const auto& [row, mods] : c.clicks) click(row, mods);
        EXPECT_EQ(selectedRows(), c.selected) << c.name;
        EXPECT_EQ(view.currentIndex().row(), c.current) << c.name;
    }
}

TEST_F(ListFixture, ShiftRangeWithCtrlHeldAddsToExistingSelection) {
    view.setSelectionMode(SelectionMode::Extended);
    click(0);
    click(6, Qt::ControlModifier);
    // After 0 and a Control click on 6, row 6 is current. Shift+Control on 3 then adds 3..6 and
    // keeps 0, giving 0, 3, 4, 5, 6.
    click(3, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 3, 4, 5, 6}));
}

TEST_F(ListFixture, SinglePillTravelsWithLeadingAndTrailingEdges) {
    view.setSelectedIndicatorAnimationEnabled(true);
    click(2);
    // With no earlier selection, the pill already rests on row 2 at full progress. It is 3x16,
    // sits 4 px inside the row's inset rect and is centred vertically.
    const QRectF from = view.selectionIndicatorForTesting().rectFor(model.index(2, 0));
    EXPECT_EQ(view.selectionIndicatorForTesting().currentRect(1.0), from);
    EXPECT_EQ(from.width(), 3);
    EXPECT_EQ(from.height(), 16);
    const QRectF row = QRectF(view.visualRect(model.index(2, 0))).adjusted(2, 1, -2, -1);
    EXPECT_DOUBLE_EQ(from.left(), row.left() + 4);
    EXPECT_DOUBLE_EQ(from.center().y(), row.center().y());

    // Moving down, the bottom edge leads: at t 0.5 it has covered min(0.5*1.35, 1) = 0.675 of the
    // way. The top trails: it covers (t-0.18)/0.82, which is 0.39 at t 0.5. The left edge jumps
    // straight to the target.
    click(5);
    EXPECT_EQ(view.selectedIndicatorMotionDirection(), Direction::Down);
    const QRectF to = view.selectionIndicatorForTesting().rectFor(model.index(5, 0));
    const QRectF mid = view.selectionIndicatorForTesting().currentRect(0.5);
    const double lead = 0.675, trail = (0.5 - 0.18) / 0.82;
    EXPECT_NEAR(mid.bottom(), from.bottom() + lead * (to.bottom() - from.bottom()), 1e-9);
    EXPECT_NEAR(mid.top(), from.top() + trail * (to.top() - from.top()), 1e-9);
    EXPECT_EQ(mid.left(), to.left());
    // At t 0.8 the leading progress would be 1.08, so it is clamped to 1 and the bottom edge is
    // already home.
    EXPECT_NEAR(view.selectionIndicatorForTesting().currentRect(0.8).bottom(), to.bottom(), 1e-9)
        << "the leading edge arrives first";
    EXPECT_EQ(view.selectionIndicatorForTesting().currentRect(0.0), from);
    EXPECT_EQ(view.selectionIndicatorForTesting().currentRect(1.0), to);

    click(1);
    EXPECT_EQ(view.selectedIndicatorMotionDirection(), Direction::Up);
    // Hiding the indicator makes its rect empty even at full progress.
    view.setSelectionIndicatorVisible(false);
    EXPECT_TRUE(view.selectionIndicatorForTesting().currentRect(1.0).isEmpty());
}

TEST(ListViewIndicator, InterpolationTable) {
    // The pill moves up by 80 px, so the top edge leads. At t 0.5 the top is 100-0.675*80 = 46,
    // and the bottom is 116-0.39*80, about 84.8. At t 0.1 the top has moved 0.135*80, while the
    // bottom stays at 116 because the trailing edge has not started before t 0.18. None, and Right
    // on this vertical pair, give the target rect.
    const QRectF from(10, 100, 3, 16), to(10, 20, 3, 16);
    struct Case {
        Direction d;
        double t;
        QRectF expected;
    };
    const double lead = std::min(0.5 * 1.35, 1.0), trail = (0.5 - 0.18) / 0.82;
    const Case cases[] = {
        {Direction::None, 0.5, to},
        {Direction::Up, 0.5, QRectF(QPointF(10, 100 + lead * -80), QPointF(13, 116 + trail * -80))},
        {Direction::Up, 0.1, QRectF(QPointF(10, 100 + 0.135 * -80), QPointF(13, 116))},
        {Direction::Right, 0.5, QRectF(QPointF(10, 20), QPointF(13, 36))},
    };
    for (const Case& c : cases) {
        const QRectF r = detail::SelectionIndicator::interpolate(from, to, c.t, c.d);
        EXPECT_NEAR(r.top(), c.expected.top(), 1e-9) << int(c.d) << " " << c.t;
        EXPECT_NEAR(r.bottom(), c.expected.bottom(), 1e-9) << int(c.d) << " " << c.t;
        EXPECT_NEAR(r.left(), c.expected.left(), 1e-9) << int(c.d) << " " << c.t;
    }
}

// In a left-to-right flow the pill lies under the row: 45% of the row's inset width, held between
// 16 and 24 px, 3 px tall, 4 px above the inset bottom, and centred horizontally.
TEST_F(ListFixture, HorizontalFlowPutsAShortBarUnderTheRowAndMovesRight) {
    view.setFlow(QListView::LeftToRight);
    view.doItemsLayout();
    click(0);
    click(1);
    EXPECT_EQ(view.selectedIndicatorMotionDirection(), Direction::Right);
    const QRectF row = QRectF(view.visualRect(model.index(1, 0))).adjusted(2, 1, -2, -1);
    const QRectF pill = view.selectionIndicatorForTesting().rectFor(model.index(1, 0));
    const double w = std::max(std::min(row.width() * 0.45, 24.0), 16.0);
    EXPECT_DOUBLE_EQ(pill.width(), w);
    EXPECT_DOUBLE_EQ(pill.height(), 3);
    EXPECT_DOUBLE_EQ(pill.bottom(), row.bottom() - 4);
    EXPECT_DOUBLE_EQ(pill.center().x(), row.center().x());
}

// In Multiple mode, each selected row's pill grows about its centre from 35% of the full height at
// progress 0 to the full rect at 1. An unselected row gets an empty rect.
TEST_F(ListFixture, MultiplePillsGrowFromAThirdAndOnlyColumnZeroCounts) {
    view.setSelectionMode(SelectionMode::Multiple);
    click(1);
    const QRectF full = view.selectionIndicatorForTesting().rectFor(model.index(1, 0));
    EXPECT_NEAR(view.selectionIndicatorForTesting().rowRect(1, 0.0).height(), full.height() * 0.35, 1e-9);
    EXPECT_EQ(view.selectionIndicatorForTesting().rowRect(1, 1.0), full);
    EXPECT_DOUBLE_EQ(view.selectionIndicatorForTesting().rowRect(1, 0.0).center().y(), full.center().y());
    EXPECT_TRUE(view.selectionIndicatorForTesting().rowRect(2, 1.0).isEmpty()) << "unselected rows draw no pill";
    // With animation off, a selected row's progress reads 1 at once.
    view.setSelectedIndicatorAnimationEnabled(false);
    EXPECT_DOUBLE_EQ(view.selectionIndicatorForTesting().rowProgress(model.index(1, 0)), 1.0);
}

// A list model that refuses every move.
class RefusingModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    // Always returns false, so the view has to leave the order as it was.
    bool moveRows(const QModelIndex&, int, int, const QModelIndex&, int) override { return false; }
};

struct ReorderCase {
    int from;
    // A dropBefore of -1 aims 4 px below the last row. Any other value aims 3 px inside the top of
    // that row.
    int dropBefore;  // row whose top half receives the drop; -1: below the last row
    int expectedTo;  // -1: nothing moves
};

// Presses at the row centre and moves 30 px down to start the drag. Only then does it move to the
// target and release there.
void dragRow(ListView& view, int from, int dropBefore) {
    QAbstractItemModel* m = view.model();
    const QPoint start = view.visualRect(m->index(from, 0)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
    QPoint target;
    if (dropBefore < 0) {
        target = view.visualRect(m->index(m->rowCount() - 1, 0)).bottomLeft() + QPoint(10, 4);
    } else {
        target = view.visualRect(m->index(dropBefore, 0)).topLeft() + QPoint(10, 3);
    }
    QTest::mouseMove(view.viewport(), start + QPoint(0, 30));
    ASSERT_TRUE(view.dragReorderForTesting().isDragging());
    QTest::mouseMove(view.viewport(), target);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, target);
}

// The rows are 0..4. Row 1 dropped at the end lands on 4. Row 0 dropped before row 2 lands on 1,
// since its own removal shifts the later rows up. A drop before itself, or before the next row,
// moves nothing and emits nothing.
TEST(ListViewReorder, DropTable) {
    const ReorderCase cases[] = {
        {1, -1, 4},  // to the end
        {3, 0, 0},   // to the top
        {0, 2, 1},   // down past one row
        {2, 2, -1},  // before itself
        {2, 3, -1},  // before the next row
    };
    // Each case gets a fresh five-row model and view, so earlier drops cannot shift later cases.
    for (const ReorderCase& c : cases) {
        QStringListModel model(names(5));
        ListView view;
        view.resize(240, 400);
        view.setModel(&model);
        view.setCanReorderItems(true);
        view.show();
        view.doItemsLayout();
        QSignalSpy reordered(&view, &ListView::itemReordered);
        const QString moving = model.stringList().at(c.from);
        dragRow(view, c.from, c.dropBefore);
        EXPECT_FALSE(view.dragReorderForTesting().isDragging());
        // After the drop, the drag is over and the row offsets are back to zero.
        EXPECT_EQ(view.dragReorderForTesting().offset(1), 0.0);
        if (c.expectedTo < 0) {
            EXPECT_EQ(reordered.count(), 0) << c.from << "->" << c.dropBefore;
            EXPECT_EQ(model.stringList(), names(5));
            continue;
        }
        ASSERT_EQ(reordered.count(), 1) << c.from << "->" << c.dropBefore;
        EXPECT_EQ(reordered.at(0).at(0).toInt(), c.from);
        EXPECT_EQ(reordered.at(0).at(1).toInt(), c.expectedTo);
        // The moved text must sit at the reported row, and that row becomes current.
        EXPECT_EQ(model.stringList().at(c.expectedTo), moving);
        EXPECT_EQ(view.currentIndex().row(), c.expectedTo);
    }
}

TEST(ListViewReorder, RefusingModelKeepsOrderAndStandardModelFallsBackToTakeAndInsert) {
    RefusingModel refusing(names(5));
    QStandardItemModel standard;
    for (const QString& s : names(5)) standard.appendRow(new QStandardItem(s));
    for (QAbstractItemModel* model :
         {static_cast<QAbstractItemModel*>(&refusing), static_cast<QAbstractItemModel*>(&standard)}) {
        ListView view;
        view.resize(240, 400);
        view.setModel(model);
        view.setCanReorderItems(true);
        view.show();
        view.doItemsLayout();
        QSignalSpy reordered(&view, &ListView::itemReordered);
        // Row 1 is dragged below the last row. The refusing model keeps "Item 4" last, emits
        // nothing and has no current row. The standard model ends with "Item 1" last, one signal
        // and a valid current index.
        dragRow(view, 1, -1);
        const bool isStandard = model == &standard;
        EXPECT_EQ(reordered.count(), isStandard ? 1 : 0);
        EXPECT_EQ(model->index(4, 0).data().toString(),
                  isStandard ? QStringLiteral("Item 1") : QStringLiteral("Item 4"));
        EXPECT_EQ(view.currentIndex().isValid(), isStandard);
    }
}

TEST_F(ListFixture, DragDisplacesRowsBetweenDraggedRowAndDropRow) {
    view.setCanReorderItems(true);
    const QPoint start = centre(1);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
    // The pointer goes 4 px below row 7, so the drop row is 8, the row count, meaning the end.
    const QPoint end = view.visualRect(model.index(7, 0)).bottomLeft() + QPoint(10, 4);
    QTest::mouseMove(view.viewport(), end);
    ASSERT_TRUE(view.dragReorderForTesting().isDragging());
    EXPECT_EQ(view.dragReorderForTesting().dropRow(), 8);
    EXPECT_EQ(view.dragReorderForTesting().dropRowAt(end), 8);
    const int h = view.visualRect(model.index(1, 0)).height();
    // Rows 2 to 7 slide up by one row height to fill the gap, and row 4 is checked. Offsets
    // animate, so events are pumped until row 4 arrives. Row 0, above the drag, and the dragged
    // row 1 keep a zero offset.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return view.dragReorderForTesting().offset(4) == -h;
    }));
    EXPECT_EQ(view.dragReorderForTesting().offset(0), 0.0);
    EXPECT_EQ(view.dragReorderForTesting().offset(1), 0.0);
    EXPECT_FALSE(view.dragPixmapForTesting(1).isNull());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, end);
    EXPECT_EQ(model.stringList().at(7), QStringLiteral("Item 1"));
}

TEST(ListViewScrollBars, OverlayBarFollowsNativeRangeAndVisibility) {
    QStringListModel model(names(3));
    ListView view;
    view.resize(200, 300);
    view.setModel(&model);
    view.show();
    view.doItemsLayout();
    view.layoutScrollBars();
    fluent::scrolling::ScrollBar* bar = view.fluentVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("fluentListViewScrollBar"));
    // Three rows fit in 300 px, so the overlay bar stays hidden.
    EXPECT_FALSE(bar->isVisible()) << "everything fits";

    model.setStringList(names(60));
    view.doItemsLayout();
    view.layoutScrollBars();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(bar->maximum(), view.verticalScrollBar()->maximum());
    EXPECT_EQ(bar->pageStep(), view.verticalScrollBar()->pageStep());
    // The bar mirrors the native bar's maximum and page step. It lies 1 px in from the right edge,
    // 2 px down, and 4 px shorter than the 299 px span.
    EXPECT_EQ(bar->geometry(), QRect(199 - bar->thickness() - 1, 2, bar->thickness(), 299 - 4));
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());

    // Values flow both ways between the overlay bar and the native bar.
    bar->setValue(120);
    EXPECT_EQ(view.verticalScrollBar()->value(), 120);
    view.verticalScrollBar()->setValue(40);
    EXPECT_EQ(bar->value(), 40);

    view.setHeaderText(QStringLiteral("Header"));
    auto* header = view.findChild<QLabel*>(QStringLiteral("fluentListViewHeader"));
    ASSERT_NE(header, nullptr);
    view.layoutScrollBars();
    // With a header, the bar starts 2 px below it. Empty header text removes the header again.
    EXPECT_EQ(bar->geometry().top(), header->geometry().bottom() + 2);
    view.setHeaderText(QString());
    EXPECT_EQ(view.header(), nullptr);
}

TEST(ListViewHeader, ClearingTextKeepsCallersWidget) {
    ListView view;
    auto* own = new QLabel(QStringLiteral("mine"));
    // Setting header text puts a new header in place of the caller's label, which is hidden, not
    // deleted. Clearing the text leaves a header the caller set.
    view.setHeader(own);
    view.setHeaderText(QStringLiteral("x"));
    EXPECT_NE(view.header(), own);
    EXPECT_TRUE(own->isHidden()) << "replaced, not deleted";
    view.setHeader(own);
    view.setHeaderText(QString());
    EXPECT_EQ(view.header(), own);
}

TEST(DefaultListItemDelegate, SizeHintRaisesHeightAndWidensRow) {
    QStringListModel model(QStringList{QStringLiteral("Short")});
    ListView view;
    view.setModel(&model);
    auto* delegate = qobject_cast<fluent::collections::DefaultListItemDelegate*>(view.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.font = view.font();
    const QSize base = QStyledItemDelegate().sizeHint(option, model.index(0, 0));
    const QSize hint = delegate->sizeHint(option, model.index(0, 0));
    // The delegate keeps the base width plus 26 px and raises the height to at least 36.
    EXPECT_EQ(hint.height(), std::max(base.height(), 36));
    EXPECT_EQ(hint.width(), base.width() + 26);
}

TEST(DefaultListItemDelegate, RowStateTable) {
    using fluent::collections::detail::RowVisualState;
    using fluent::collections::detail::rowVisualState;
    // The first flag gates the pressed looks: with it false, a true second flag gives None or
    // Selected, never a pressed state.
    EXPECT_EQ(rowVisualState(false, true, false), RowVisualState::None) << "sunken needs the pointer";
    EXPECT_EQ(rowVisualState(true, false, false), RowVisualState::Hover);
    EXPECT_EQ(rowVisualState(true, true, false), RowVisualState::Pressed);
    EXPECT_EQ(rowVisualState(false, true, true), RowVisualState::Selected);
    EXPECT_EQ(rowVisualState(true, false, true), RowVisualState::SelectedHover);
    EXPECT_EQ(rowVisualState(true, true, true), RowVisualState::SelectedPressed);
}

TEST(ListViewDragImage, ScaledSizeRoundsAndClamps) {
    using fluent::collections::detail::scaledSize;
    // 33*1.5 = 49.5 rounds to 50. INT_MAX*2 and -INT_MAX*2 clamp to INT_MAX and INT_MIN instead of
    // overflowing.
    EXPECT_EQ(scaledSize(QSize(100, 33), 1.5), QSize(150, 50));
    EXPECT_EQ(scaledSize(QSize(INT_MAX, -INT_MAX), 2.0), QSize(INT_MAX, INT_MIN));
}

}  // namespace

namespace {

TEST(ListViewScrolling, WheelScrollsThroughTheControllerAndChainingIsForwarded) {
    QStringListModel model(names(60));
    ListView view;
    view.resize(200, 300);
    view.setModel(&model);
    view.show();
    view.doItemsLayout();
    int chainingSignals = 0;
    QObject::connect(&view, &ListView::scrollChainingEnabledChanged, &view, [&] { ++chainingSignals; });
    // Setting the same value twice emits the change signal only once.
    view.setScrollChainingEnabled(true);
    view.setScrollChainingEnabled(true);
    EXPECT_TRUE(view.scrollChainingEnabled());
    EXPECT_EQ(chainingSignals, 1);

    // A -120 y delta is one wheel notch downwards. The scroll is animated, so events are pumped
    // until the value moves, and then the overlay bar must show the same value.
    QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return view.verticalScrollBar()->value() > 0;
    }));
    EXPECT_EQ(view.fluentVerticalScrollBar()->value(), view.verticalScrollBar()->value());
}

}  // namespace

namespace {

// Every paint path (surface, placeholder, pressed row, pills, drop line and drag
// image, corner mask, border) in both themes.
TEST(ListViewPainting, PaintsEveryLayerInBothThemes) {
    // The theme is global, so it is set to Light again after the loop for later tests.
    for (fluent::Theme theme : {fluent::Theme::Light, fluent::Theme::Dark}) {
        fluent::FluentThemeManager::instance().setTheme(theme);
        QWidget parent;
        parent.resize(260, 320);
        QStringListModel model(names(5));
        auto* view = new ListView(&parent);
        view->setGeometry(0, 0, 240, 300);
        view->setModel(&model);
        view->setCanReorderItems(true);
        view->setFooterText(QStringLiteral("Footer"));
        parent.show();
        view->onThemeChanged();
        view->doItemsLayout();
        view->setCurrentIndex(model.index(1, 0));
        const QPoint start = view->visualRect(model.index(1, 0)).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
        // The grab during the drag must differ from the grab while only pressed, since the drag
        // paints its own layers.
        const QImage pressed = view->grab().toImage();
        QTest::mouseMove(view->viewport(), start + QPoint(0, 60));
        ASSERT_TRUE(view->dragReorderForTesting().isDragging());
        const QImage dragging = view->grab().toImage();
        EXPECT_NE(pressed, dragging);
        // The viewport's origin is taken while rows are shown, then reused to sample the
        // placeholder in the empty model.
        const QPoint vpOrigin = view->viewport()->geometry().topLeft();
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, start + QPoint(0, 60));

        QStringListModel empty;
        view->setModel(&empty);
        view->setPlaceholderText(QStringLiteral("Nothing here"));
        const QImage placeholder = view->grab().toImage();
        // The placeholder state fills the viewport with the layer colour at (120,20).
        EXPECT_EQ(placeholder.pixelColor(vpOrigin + QPoint(120, 20)).rgb(), view->themeColors().bgLayer.rgb());
    }
    fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Light);
}

struct ThemeScope {
    // Sets a theme for one scope. The destructor restores Light even when an ASSERT leaves early.
    explicit ThemeScope(fluent::Theme theme) { fluent::FluentThemeManager::instance().setTheme(theme); }
    ~ThemeScope() { fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Light); }
};

// A shown list of `rows` in a plain parent, laid out and painted in the current theme.
struct ShownList {
    QWidget parent;
    QStringListModel model;
    ListView* view = nullptr;
    // The view sits 10 px inside its parent. The pill animation is off so grabs show final
    // positions. The parent is made the active window before the first layout.
    explicit ShownList(const QStringList& rows, QSize size = QSize(240, 300)) : model(rows) {
        parent.resize(size + QSize(20, 20));
        view = new ListView(&parent);
        view->setGeometry(QRect(QPoint(10, 10), size));
        view->setModel(&model);
        view->setSelectedIndicatorAnimationEnabled(false);
        parent.show();
        QApplication::setActiveWindow(&parent);
        view->onThemeChanged();
        view->doItemsLayout();
    }
    QImage viewport() const { return view->viewport()->grab().toImage(); }
    QRect rowRect(int row) const { return view->visualRect(model.index(row, 0)); }
};

TEST(ListViewPainting, CornersTakeTheSurfaceBehindTheView) {
    ThemeScope dark(fluent::Theme::Dark);
    {
        ShownList list(names(3));  // an unthemed parent: the theme's canvas
        // With no surface colour set on the parent, the corner pixel takes the theme's canvas
        // colour.
        EXPECT_EQ(list.viewport().pixelColor(0, 0).rgb(), list.view->themeColors().bgCanvas.rgb());
    }
    {
        ShownList list(names(3));  // a kit surface sets its colour for what lies on it
        // The parent's "fluentSurfaceColor" property wins over the canvas. The viewport is
        // repainted so the grab shows the new colour.
        list.parent.setProperty("fluentSurfaceColor", QColor(10, 20, 30));
        list.view->viewport()->update();
        EXPECT_EQ(list.viewport().pixelColor(0, 0).rgb(), QColor(10, 20, 30).rgb());
    }
}

// Dark pixels of text in a row, left of the text start excluded (the selection pill sits there).
int inkIn(const QImage& image, const QRect& row) {
    // Counts pixels darker than gray 110 from 24 px in to 8 px short of the right edge of each
    // line of the row.
    int ink = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left() + 24; x < row.right() - 8; ++x) ink += qGray(image.pixel(x, y)) < 110 ? 1 : 0;
    return ink;
}

TEST(ListViewPainting, SelectedRowIsSemibold) {
    // The kit's own faces must be loaded for a Semibold weight to paint visibly heavier.
    ASSERT_TRUE(fluent::initializeResources());  // the kit's own faces, Regular and Semibold
    ShownList list({QStringLiteral("Camera source"), QStringLiteral("Camera source")});
    list.view->setCurrentIndex(list.model.index(0, 0));
    const QImage image = list.viewport();
    const int selected = inkIn(image, list.rowRect(0));
    const int plain = inkIn(image, list.rowRect(1));
    ASSERT_GT(plain, 0);
    // Both rows hold the same text, so the current row must carry more than 10% more dark pixels
    // than the other.
    EXPECT_GT(selected, plain * 11 / 10) << selected << " vs " << plain;
}

TEST(ListViewPainting, PartlyVisibleLastRowStaysInsideTheBorder) {
    for (fluent::Theme theme : {fluent::Theme::Light, fluent::Theme::Dark}) {
        ThemeScope scope(theme);
        ShownList probe(names(1));
        // A one-row probe gives the row height. The real list is 2.5 rows high, so its last row is
        // cut off at the bottom.
        const int rowHeight = probe.rowRect(0).height();
        ShownList list({QStringLiteral("Camera"), QStringLiteral("Screen"), QStringLiteral("A long source name")},
                       QSize(240, rowHeight * 2 + rowHeight / 2));
        list.view->setHeaderText(QStringLiteral("Sources"));
        QApplication::processEvents();
        const QImage image = list.viewport();
        const int bottom = image.height() - 1;
        // Every pixel of the last line from x 12 to 12 px short of the right must match the one
        // sampled left of centre, so no row paint reaches the border line.
        const QColor border = image.pixelColor(image.width() / 2 - 60, bottom);
        for (int x = 12; x < image.width() - 12; ++x)
            ASSERT_EQ(image.pixelColor(x, bottom), border) << "x " << x << " theme " << int(theme);
    }
}

TEST(ListViewPainting, KeyboardFocusMarksTheCurrentRowInEveryMode) {
    for (SelectionMode mode : {SelectionMode::Single, SelectionMode::Multiple}) {
        SCOPED_TRACE(int(mode));
        ShownList list(names(4));
        auto* other = new QLabel(QStringLiteral("x"), &list.parent);
        other->setFocusPolicy(Qt::StrongFocus);
        other->show();
        list.view->setSelectionMode(mode);
        // Row 0 is selected while row 2 is only current, so any difference in row 2 comes from
        // focus alone.
        list.view->selectionModel()->select(list.model.index(0, 0), QItemSelectionModel::Select);
        list.view->selectionModel()->setCurrentIndex(list.model.index(2, 0), QItemSelectionModel::NoUpdate);
        list.view->setFocus(Qt::MouseFocusReason);
        const QImage pointer = list.viewport().copy(list.rowRect(2));
        // Focus leaves for the label and comes back by Tab. The row-2 grab then differs from the
        // one taken under mouse focus.
        other->setFocus(Qt::MouseFocusReason);
        list.view->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(list.view->hasFocus());
        const QImage keyboard = list.viewport().copy(list.rowRect(2));
        EXPECT_NE(pointer, keyboard) << "the current row shows where the keyboard is";
    }
}

}  // namespace
