// File list: row rules, row geometry, keys, row buttons, progress and hover
// animation permission, measured heights, and the row accessibles.

#include "kit/collections/file_list_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <cmath>
#include <limits>

#include "kit/collections/file_list_item_delegate.h"
#include "kit/collections/file_list_view_p.h"
#include "kit/core/motion_policy.h"
#include "tests/support/qt_wait.h"

using fluent::MotionPolicy;
using fluent::collections::FileListItemDelegate;
using fluent::collections::FileListView;
using fluent::collections::FileListViewPrivate;
namespace detail = fluent::collections::detail;

namespace {

// Builds a row item with the status stored as an int under StatusRole. Progress and metadata are
// written only when given, so a call without them leaves those roles unset and the row rules fall
// back to their defaults. The model takes ownership on appendRow.
QStandardItem* fileItem(const QString& name, FileListView::Status status, const QVariant& progress = {},
                        const QString& metadata = {}) {
    auto* item = new QStandardItem(name);
    item->setData(int(status), FileListView::StatusRole);
    if (progress.isValid()) item->setData(progress, FileListView::ProgressRole);
    if (!metadata.isEmpty()) item->setData(metadata, FileListView::MetadataRole);
    return item;
}

// Saves the process-wide motion mode on construction and restores it on destruction, so a test
// that switches MotionPolicy does not leak that mode into later tests.
struct MotionGuard {
    MotionPolicy::Mode saved = MotionPolicy::instance()->mode();
    ~MotionGuard() { MotionPolicy::instance()->setMode(saved); }
};

// Five rows that the tests address by number: 0 ready and removable, 1 uploading at 0.426 with "12
// MB" metadata, 2 rejected and retryable, 3 ready but not removable, 4 disabled.
struct FileListFixture : ::testing::Test {
    FileListView view;
    QStandardItemModel model;

    // The view is shown, made the active window and exposed before the layout pass, because the
    // hover, painting and accessible-state tests need a real on-screen window. doItemsLayout
    // forces geometry so visualRect is valid right away.
    void SetUp() override {
        model.appendRow(fileItem("ready.png", FileListView::Ready));
        model.appendRow(fileItem("upload.mov", FileListView::Uploading, 0.426, "12 MB"));
        QStandardItem* rejected = fileItem("rejected.zip", FileListView::Rejected);
        rejected->setData(true, FileListView::RetryableRole);
        model.appendRow(rejected);
        QStandardItem* fixed = fileItem("fixed.txt", FileListView::Ready);
        fixed->setData(false, FileListView::RemovableRole);
        model.appendRow(fixed);
        QStandardItem* off = fileItem("disabled.doc", FileListView::Ready);
        off->setEnabled(false);
        model.appendRow(off);
        view.setModel(&model);
        view.resize(400, 360);
        view.show();
        QApplication::setActiveWindow(&view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.doItemsLayout();
    }
    QModelIndex row(int r) const { return model.index(r, 0); }
    // Runs the delegate over the visible rows, as a screen update would.
    void paint() { (void)view.viewport()->grab(); }
    // Recomputes the layout with the same free function the view uses, from the row's current
    // visual rect and direction. Button centres therefore follow any change in row height.
    detail::FileListRowLayout layoutOf(int r) const {
        return detail::fileListRowLayout(QRectF(view.visualRect(row(r))), row(r), view.layoutDirection());
    }
    QPoint removeButton(int r) const { return layoutOf(r).remove.center().toPoint(); }
    QPoint retryButton(int r) const { return layoutOf(r).retry.center().toPoint(); }
    // Sends the key to the view and returns whether the view consumed it.
    bool key(int r, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
        // The row is made current first so the key acts on that row.
        view.setCurrentIndex(row(r));
        QKeyEvent event(QEvent::KeyPress, k, mods, QString(), autoRepeat);
        // A QKeyEvent is constructed accepted, so it is cleared here; the return value then
        // reports only whether the view accepted it.
        event.setAccepted(false);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    // Row accessibles are the list accessible's children in model row order, so child r is row r.
    QAccessibleInterface* rowAccessible(int r) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
        return list ? list->child(r) : nullptr;
    }
};

TEST(FileListRowRules, ProgressStatusAndButtonsReadAsDocumented) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Progress is clamped to [0, 1], and non-finite or missing values read as 0. For example, 1.7
    // becomes 1.0, -0.3 becomes 0.0, NaN and both infinities become 0.0, and 0.426 passes through
    // unchanged.
    const struct {
        QVariant progress;
        double expected;
    } progressCases[] = {{nan, 0.0},  {inf, 0.0},     {-inf, 0.0},      {1.7, 1.0},
                         {-0.3, 0.0}, {0.426, 0.426}, {QVariant(), 0.0}};
    for (const auto& c : progressCases) {
        QStandardItemModel model;
        auto* item = new QStandardItem("f");
        if (c.progress.isValid()) item->setData(c.progress, FileListView::ProgressRole);
        model.appendRow(item);
        EXPECT_DOUBLE_EQ(detail::rowProgress(model.index(0, 0)), c.expected) << c.progress.toDouble();
    }

    // An unset or unknown status (7) reads as Ready. Removable is true unless the role is
    // explicitly false. Retryable is true only for a Rejected row whose RetryableRole is true: an
    // Uploading row with the role set reads false, and so does a Rejected row without it.
    const struct {
        QVariant status;
        QVariant removable;
        QVariant retryable;
        FileListView::Status readStatus;
        bool removableRead;
        bool retryableRead;
    } rowCases[] = {
        {QVariant(), QVariant(), QVariant(), FileListView::Ready, true, false},
        {1, false, true, FileListView::Uploading, false, false},
        {2, QVariant(), true, FileListView::Rejected, true, true},
        {2, true, QVariant(), FileListView::Rejected, true, false},
        {7, QVariant(), true, FileListView::Ready, true, false},
    };
    for (const auto& c : rowCases) {
        QStandardItemModel model;
        auto* item = new QStandardItem("f");
        if (c.status.isValid()) item->setData(c.status, FileListView::StatusRole);
        if (c.removable.isValid()) item->setData(c.removable, FileListView::RemovableRole);
        if (c.retryable.isValid()) item->setData(c.retryable, FileListView::RetryableRole);
        model.appendRow(item);
        const QModelIndex index = model.index(0, 0);
        EXPECT_EQ(detail::rowStatus(index), c.readStatus) << c.status.toInt();
        EXPECT_EQ(detail::isRemovable(index), c.removableRead) << c.status.toInt();
        EXPECT_EQ(detail::isRetryable(index), c.retryableRead) << c.status.toInt();
    }
}

// The percentage is rounded after clamping: 0.426 gives 42.6, shown as 43, and 1.7 clamps to 1.0,
// shown as 100. Rows that are not uploading show only the status word.
TEST(FileListRowRules, StatusTextRoundsThePercentage) {
    QStandardItemModel model;
    model.appendRow(fileItem("a", FileListView::Uploading, 0.426));
    model.appendRow(fileItem("b", FileListView::Uploading, 1.7));
    model.appendRow(fileItem("c", FileListView::Rejected));
    model.appendRow(fileItem("d", FileListView::Ready));
    EXPECT_EQ(FileListItemDelegate::statusText(model.index(0, 0)), "Uploading, 43 percent");
    EXPECT_EQ(FileListItemDelegate::statusText(model.index(1, 0)), "Uploading, 100 percent");
    EXPECT_EQ(FileListItemDelegate::statusText(model.index(2, 0)), "Rejected");
    EXPECT_EQ(FileListItemDelegate::statusText(model.index(3, 0)), "Ready");
}

TEST(FileListRowLayout, ButtonsAndTextColumnInBothDirections) {
    QStandardItemModel model;
    QStandardItem* both = fileItem("both", FileListView::Rejected);
    both->setData(true, FileListView::RetryableRole);
    model.appendRow(both);
    QStandardItem* none = fileItem("none", FileListView::Ready);
    none->setData(false, FileListView::RemovableRole);
    model.appendRow(none);
    // A 400x64 row at y 100. The icon is 20x20 at (64-20)/2 = 22 below the top, so y 122, and sits
    // 12 in from the leading edge; in right-to-left that gives x 400-12-20 = 368.
    const QRectF r(0, 100, 400, 64);

    // Buttons are 32x32 at y 116, with remove 12 from the trailing edge (x 356) and retry 8
    // further in (x 316). Text is inset 12 top and bottom (height 40) and runs from 44 to 8 before
    // retry, 308, so its width is 264. Without buttons it reaches 388, giving width 344, and the
    // button rects are empty.
    const struct {
        int row;
        Qt::LayoutDirection direction;
        QRectF icon, text, remove, retry;
    } cases[] = {
        {0, Qt::LeftToRight, {12, 122, 20, 20}, {44, 112, 264, 40}, {356, 116, 32, 32}, {316, 116, 32, 32}},
        {0, Qt::RightToLeft, {368, 122, 20, 20}, {92, 112, 264, 40}, {12, 116, 32, 32}, {52, 116, 32, 32}},
        {1, Qt::LeftToRight, {12, 122, 20, 20}, {44, 112, 344, 40}, {}, {}},
        {1, Qt::RightToLeft, {368, 122, 20, 20}, {12, 112, 344, 40}, {}, {}},
    };
    for (const auto& c : cases) {
        const detail::FileListRowLayout l = detail::fileListRowLayout(r, model.index(c.row, 0), c.direction);
        EXPECT_EQ(l.icon, c.icon) << c.row << c.direction;
        EXPECT_EQ(l.text, c.text) << c.row << c.direction;
        EXPECT_EQ(l.remove, c.remove) << c.row << c.direction;
        EXPECT_EQ(l.retry, c.retry) << c.row << c.direction;
    }
}

TEST_F(FileListFixture, KeysRequestRemoveAndRetryOnlyWhereTheRowAllowsIt) {
    QSignalSpy removed(&view, &FileListView::removeRequested);
    QSignalSpy retried(&view, &FileListView::retryRequested);
    // Keys the row cannot honour are still consumed: Delete on a non-removable or disabled row,
    // and Ctrl+R on a ready row. Extra modifiers such as Ctrl+Shift+R, and auto-repeated presses,
    // are left unaccepted so they pass on.
    const struct {
        int row;
        int key;
        Qt::KeyboardModifiers mods;
        bool autoRepeat;
        int removes, retries;
        bool consumed;
    } cases[] = {
        {0, Qt::Key_Delete, Qt::NoModifier, false, 1, 0, true},
        {0, Qt::Key_Backspace, Qt::NoModifier, false, 1, 0, true},
        {3, Qt::Key_Delete, Qt::NoModifier, false, 0, 0, true},  // not removable
        {4, Qt::Key_Delete, Qt::NoModifier, false, 0, 0, true},  // not enabled
        {2, Qt::Key_R, Qt::ControlModifier, false, 0, 1, true},  // rejected, retryable
        {0, Qt::Key_R, Qt::ControlModifier, false, 0, 0, true},  // ready: no retry
        {2, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, false, 0, 0, false},
        {2, Qt::Key_R, Qt::ControlModifier, true, 0, 0, false},
        {0, Qt::Key_Delete, Qt::NoModifier, true, 0, 0, false},
    };
    for (const auto& c : cases) {
        // The spies accumulate across cases, so they are cleared before each key.
        removed.clear();
        retried.clear();
        EXPECT_EQ(key(c.row, c.key, c.mods, c.autoRepeat), c.consumed) << c.row << " " << c.key;
        EXPECT_EQ(removed.count(), c.removes) << c.row << " " << c.key;
        EXPECT_EQ(retried.count(), c.retries) << c.row << " " << c.key;
        // The signal carries the model index of the row as its first argument.
        if (!removed.isEmpty()) {
            EXPECT_EQ(removed.first().first().toModelIndex(), row(c.row));
        }
    }
}

TEST_F(FileListFixture, RowButtonFiresOnlyWhenReleasedOnTheSameButton) {
    QSignalSpy removed(&view, &FileListView::removeRequested);
    QSignalSpy retried(&view, &FileListView::retryRequested);
    QWidget* vp = view.viewport();

    // Pressing a row button also makes that row current and focuses the view, as a plain row press
    // does.
    QTest::mousePress(vp, Qt::LeftButton, {}, removeButton(2));
    EXPECT_EQ(view.currentIndex(), row(2)) << "the press makes the row current";
    EXPECT_TRUE(view.hasFocus());
    // The click is tracked per button: a release over a different button of the same row counts as
    // a cancel.
    QTest::mouseRelease(vp, Qt::LeftButton, {}, retryButton(2));
    EXPECT_EQ(removed.count() + retried.count(), 0) << "remove pressed, released over retry";

    QTest::mousePress(vp, Qt::LeftButton, {}, removeButton(0));
    // Dragging off the pressed button and releasing over another row emits nothing.
    QTest::mouseMove(vp, view.visualRect(row(1)).center());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, view.visualRect(row(1)).center());
    EXPECT_EQ(removed.count(), 0) << "moved off and released elsewhere";

    QTest::mouseClick(vp, Qt::LeftButton, {}, retryButton(2));
    ASSERT_EQ(retried.count(), 1);
    EXPECT_EQ(retried.first().first().toModelIndex(), row(2));
    QTest::mouseClick(vp, Qt::LeftButton, {}, removeButton(1));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().first().toModelIndex(), row(1));

    // Confirms the disabled row still lays out a remove button, so the click lands on a button
    // rect and the no-op comes from the disabled state.
    ASSERT_FALSE(layoutOf(4).remove.isEmpty());
    QTest::mouseClick(vp, Qt::LeftButton, {}, removeButton(4));
    EXPECT_EQ(removed.count(), 1) << "a disabled row's button does nothing";
}

TEST_F(FileListFixture, ProgressAnimatesOnlyWhenMotionIsAllowed) {
    MotionGuard guard;
    FileListViewPrivate* d = FileListViewPrivate::get(&view);
    paint();
    ASSERT_TRUE(view.isActiveWindow());
    // shownProgress holds the value last painted, and only for rows the delegate has actually
    // drawn; -1 is the fallback for a missing entry.
    EXPECT_DOUBLE_EQ(d->shownProgress.value(QPersistentModelIndex(row(1)), -1), 0.426) << "painted rows only";

    // A progress change starts an animation from the drawn value to the new one, lasting
    // kAnimationDuration. The map entry is removed once the animation finishes.
    model.setData(row(1), 0.9, FileListView::ProgressRole);
    const detail::ValueAnimation bar = d->progressAnimations.value(QPersistentModelIndex(row(1)));
    EXPECT_DOUBLE_EQ(bar.from, 0.426) << "starts from what was drawn";
    EXPECT_DOUBLE_EQ(bar.to, 0.9);
    EXPECT_EQ(bar.duration, FileListViewPrivate::kAnimationDuration);
    EXPECT_EVENTUALLY(d->progressAnimations.isEmpty(), 5000);
    paint();

    // Either switch alone turns the animation off: motion Disabled with animation enabled, or
    // motion Full with animation disabled. Each then shows the new value at once.
    const struct {
        MotionPolicy::Mode mode;
        bool enabled;
    } atOnce[] = {{MotionPolicy::Mode::Disabled, true}, {MotionPolicy::Mode::Full, false}};
    // next goes 0.1 and then 0.4, so each setData is a real change from the value shown before.
    double next = 0.1;
    for (const auto& c : atOnce) {
        MotionPolicy::instance()->setMode(c.mode);
        view.setAnimationEnabled(c.enabled);
        paint();
        model.setData(row(1), next, FileListView::ProgressRole);
        EXPECT_TRUE(d->progressAnimations.isEmpty()) << int(c.mode);
        EXPECT_DOUBLE_EQ(d->displayedProgress(row(1), next), next);
        next += 0.3;
    }
}

TEST_F(FileListFixture, HoverFadesInOnlyWhenMotionIsAllowed) {
    MotionGuard guard;
    FileListViewPrivate* d = FileListViewPrivate::get(&view);
    const QPoint over = view.visualRect(row(0)).center();
    // Entering a row sets hoveredIndex and starts a fade toward 1 lasting kAnimationDuration.
    QTest::mouseMove(view.viewport(), over);
    EXPECT_EQ(d->hoveredIndex, QPersistentModelIndex(row(0)));
    const detail::ValueAnimation fade = d->hoverAnimations.value(QPersistentModelIndex(row(0)));
    EXPECT_EQ(fade.to, 1.0);
    EXPECT_EQ(fade.duration, FileListViewPrivate::kAnimationDuration) << "fading in";
    EXPECT_EVENTUALLY(d->hoverProgress(row(0)) == 1.0, 5000);

    // With motion disabled, hover jumps: the new row reads 1 at once and the row left behind drops
    // to 0 with no fade out.
    MotionPolicy::instance()->setMode(MotionPolicy::Mode::Disabled);
    QTest::mouseMove(view.viewport(), view.visualRect(row(1)).center());
    EXPECT_EQ(d->hoverProgress(row(1)), 1.0);
    EXPECT_EQ(d->hoverProgress(row(0)), 0.0);

    // Over a row button, the view records which button is hovered and shows a pointing-hand
    // cursor.
    QTest::mouseMove(view.viewport(), removeButton(1));
    EXPECT_EQ(d->hoveredButton, detail::RemoveRowButton);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(FileListFixture, WrappedNamesGrowTheRowAndAWidthChangeForgetsHeights) {
    // A name with no break points forces wrapping, so this row can no longer use the default
    // height.
    model.setData(row(0), QString("a-very-long-file-name-without-any-break-").repeated(6) + ".png");
    paint();
    // Only rows whose height differs from the default are measured: the wrapped name, and the
    // uploading row, which is 72 because of its bar. Measured heights are multiples of 4, and
    // plain rows stay at 64.
    EXPECT_EQ(view.measuredRowCountForTesting(), 2) << "the wrapped row and the uploading row with its bar";
    EXPECT_EVENTUALLY(view.visualRect(row(0)).height() > 72, 5000);
    EXPECT_EQ(view.visualRect(row(0)).height() % 4, 0);
    EXPECT_EQ(view.visualRect(row(1)).height(), 72) << "one line each and the bar";
    EXPECT_EQ(view.visualRect(row(2)).height(), 64) << "one line each: the default";

    // Any width change can move the wrap points, so every measured height is dropped.
    view.resize(600, 360);
    EXPECT_EQ(view.measuredRowCountForTesting(), 0);
}

TEST_F(FileListFixture, RowAccessiblesReadNamesDescriptionsAndActions) {
    // AccessibleTextRole takes precedence over the display text as the row's name.
    model.setData(row(3), "Accessible fixed", Qt::AccessibleTextRole);
    const QString focus = QAccessibleActionInterface::setFocusAction();
    // The description joins metadata and status text with ". ". Enabled rows always offer the
    // focus action, plus remove when removable and retry when retryable. The disabled row offers
    // no actions and reports itself disabled.
    const struct {
        int row;
        QString name;
        QString description;
        QStringList actions;
        bool disabled;
    } cases[] = {
        {0, "ready.png", "Ready", {focus, "remove"}, false},
        {1, "upload.mov", "12 MB. Uploading, 43 percent", {focus, "remove"}, false},
        {2, "rejected.zip", "Rejected", {focus, "remove", "retry"}, false},
        {3, "Accessible fixed", "Ready", {focus}, false},
        {4, "disabled.doc", "Ready", {}, true},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* item = rowAccessible(c.row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), c.name);
        EXPECT_EQ(item->text(QAccessible::Description), c.description);
        EXPECT_EQ(item->actionInterface()->actionNames(), c.actions) << c.row;
        EXPECT_EQ(item->state().disabled, c.disabled) << c.row;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&view)->indexOfChild(item), c.row);
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Files");
    EXPECT_EQ(list->childCount(), 5);

    // The key bindings shown to assistive tools match the keys the view handles.
    QAccessibleActionInterface* actions = rowAccessible(2)->actionInterface();
    EXPECT_EQ(actions->keyBindingsForAction("remove"), QStringList({"Delete", "Backspace"}));
    EXPECT_EQ(actions->keyBindingsForAction("retry"), QStringList({"Ctrl+R"}));
    EXPECT_EQ(actions->localizedActionName("retry"), "Retry file");
    QSignalSpy retried(&view, &FileListView::retryRequested);
    // doAction("retry") emits the same signal as the key and the button. The focus action makes
    // the row current, focuses the view and makes that row the list's focus child.
    actions->doAction("retry");
    EXPECT_EQ(retried.count(), 1);
    actions->doAction(focus);
    EXPECT_EQ(view.currentIndex(), row(2));
    EXPECT_TRUE(view.hasFocus());
    EXPECT_TRUE(rowAccessible(2)->state().focused);
    EXPECT_EQ(list->focusChild(), rowAccessible(2));
}

TEST_F(FileListFixture, RowAccessiblesAreReusedUntilTheModelChanges) {
    // Row accessibles are cached per row, so repeated queries return the same interface.
    QAccessibleInterface* first = rowAccessible(1);
    EXPECT_EQ(rowAccessible(1), first);
    const QAccessible::Id firstId = QAccessible::uniqueId(first);
    // Removing an earlier row keeps the cached interface of the row that moved; it is now found at
    // index 0.
    model.removeRow(0);
    EXPECT_EQ(QAccessible::accessibleInterface(firstId), first) << "the row itself survived, now at 0";
    EXPECT_EQ(rowAccessible(0), first);

    QAccessibleInterface* gone = rowAccessible(3);
    const QAccessible::Id goneId = QAccessible::uniqueId(gone);
    // Removing a row unregisters its interface, so its id no longer resolves.
    model.removeRow(3);
    EXPECT_EQ(QAccessible::accessibleInterface(goneId), nullptr);

    QAccessibleInterface* before = rowAccessible(0);
    const QAccessible::Id beforeId = QAccessible::uniqueId(before);
    // clear() drops every cached row interface, and a new row gets a fresh one with the new name.
    model.clear();
    model.appendRow(fileItem("new", FileListView::Ready));
    EXPECT_EQ(QAccessible::accessibleInterface(beforeId), nullptr);
    EXPECT_EQ(rowAccessible(0)->text(QAccessible::Name), "new");
}

TEST_F(FileListFixture, ScrolledOutAndHiddenRowsReportOffscreen) {
    // Twenty-three rows of at least 64 pixels cannot fit in a 360-pixel view, so row 20 lies below
    // the viewport.
    for (int i = 0; i < 20; ++i) model.appendRow(fileItem(QString("more %1").arg(i), FileListView::Ready));
    view.doItemsLayout();
    EXPECT_FALSE(rowAccessible(0)->state().offscreen);
    EXPECT_TRUE(rowAccessible(20)->state().offscreen);
    // A hidden view reports all rows invisible and offscreen with an empty rect.
    view.hide();
    EXPECT_TRUE(rowAccessible(0)->state().invisible);
    EXPECT_TRUE(rowAccessible(0)->state().offscreen);
    EXPECT_TRUE(rowAccessible(0)->rect().isEmpty());
}

}  // namespace
