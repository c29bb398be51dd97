// Tree view: check states following the selection down a subtree and
// aggregating up the ancestors, and the header margin and overlay bars.

#include "kit/collections/tree_view.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include "kit/scrolling/scroll_bar.h"
#include "tests/support/qt_wait.h"

using fluent::collections::SelectionMode;
using fluent::collections::TreeView;

namespace {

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
    QStandardItem* root = checkable("root");
    QStandardItem* a = checkable("a");
    QStandardItem* b = new QStandardItem("b");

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
    void select(QStandardItem* item, bool on = true) {
        view.selectionModel()->select(
            item->index(),
            (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
    }
    bool selected(QStandardItem* item) const { return view.selectionModel()->isSelected(item->index()); }
};

TEST_F(TreeFixture, SingleModeLeavesCheckStatesAlone) {
    for (SelectionMode mode : {SelectionMode::None, SelectionMode::Single}) {
        view.setSelectionMode(mode);
        select(a);
        EXPECT_EQ(state(a), Qt::Unchecked) << int(mode);
        EXPECT_EQ(state(a->child(0)), Qt::Unchecked) << int(mode);
    }
}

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

}  // namespace
