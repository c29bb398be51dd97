/*
 * Tests SelectorBar's animated selection indicator, invisible and disabled items, overflow that
 * keeps the selection shown, activation, and size hints. MotionMode is constructed with Full in
 * the indicator test so that a selection change on a shown bar animates. The indicator is read
 * from animatedIndicatorRect() and from the property of the same name, and both must agree at each
 * step. indicatorAnimationForTesting exposes the running QVariantAnimation so the test can jump
 * its time and sample key values.
 */
#include "kit/navigation/selector_bar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include "tests/kit/navigation/navigation_test_support.h"

using fluent::MotionPolicy;
using fluent::navigation::SelectorBar;
using fluent::navigation::SelectorBarItem;
using fluent::testing::MotionMode;

namespace {

// Builds n items labelled "Section 0", "Section 1" and so on, with every other field left at its
// default.
QList<SelectorBarItem> items(int n) {
    QList<SelectorBarItem> list;
    for (int i = 0; i < n; ++i) {
        SelectorBarItem item;
        item.text = QString("Section %1").arg(i);
        list.append(item);
    }
    return list;
}

}  // namespace

TEST(SelectorBar, IndicatorNarrowsTravelsAndWidens) {
    MotionMode motion(MotionPolicy::Mode::Full);
    SelectorBar bar;
    bar.setItems(items(3));
    bar.resize(600, 44);
    // Centred under a slot (integer halving puts it up to two pixels left).
    auto centredUnder = [&bar](const QRect& r, int index) {
        return std::abs(r.center().x() - bar.itemRect(index).center().x()) <= 2;
    };
    // Hidden: the indicator jumps.
    bar.setSelectedIndex(0);
    const QRect restA = bar.animatedIndicatorRect();
    // At rest the indicator is 20 px wide and 3 px high, and its top sits 2 px above the item's
    // bottom edge.
    EXPECT_EQ(restA.width(), 20);
    EXPECT_TRUE(centredUnder(restA, 0));
    EXPECT_EQ(restA.top(), bar.itemRect(0).bottom() - 2);
    EXPECT_EQ(restA.height(), 3);

    bar.show();
    bar.setSelectedIndex(2);
    QVariantAnimation* animation = bar.indicatorAnimationForTesting();
    ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->duration(), 150);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
    const QRect start = bar.animatedIndicatorRect();
    // The animation first narrows the indicator to 16 px while it is still under the old item.
    EXPECT_EQ(start.width(), 16);
    EXPECT_TRUE(centredUnder(start, 0));
    EXPECT_EQ(bar.property("animatedIndicatorRect").toRect(), start);

    // Under the new item at 55 % of the way, still 16 px wide.
    const QRect middle = animation->keyValueAt(0.55).toRect();
    EXPECT_EQ(middle.width(), 16);
    EXPECT_TRUE(centredUnder(middle, 2));
    // At 10 ms of 150, the centre lies strictly between the old and new items, and the property
    // still matches the getter mid-flight.
    animation->setCurrentTime(10);
    const QRect moving = bar.animatedIndicatorRect();
    EXPECT_EQ(bar.property("animatedIndicatorRect").toRect(), moving);
    EXPECT_GT(moving.center().x(), start.center().x());
    EXPECT_LT(moving.center().x(), bar.itemRect(2).center().x());

    // At the full duration, the indicator widens back to 20 px under the new item.
    animation->setCurrentTime(150);
    EXPECT_EQ(bar.animatedIndicatorRect().width(), 20);
    EXPECT_TRUE(centredUnder(bar.animatedIndicatorRect(), 2));

    QSignalSpy selection(&bar, &SelectorBar::selectionChanged);
    // Clearing leaves a null indicator rect and emits selectionChanged once, with -1 and a
    // default-constructed item.
    bar.clearSelection();
    EXPECT_TRUE(bar.animatedIndicatorRect().isNull());
    ASSERT_EQ(selection.count(), 1);
    EXPECT_EQ(selection[0][0].toInt(), -1);
    EXPECT_EQ(selection[0][1].value<SelectorBarItem>().text, QString());
}

TEST(SelectorBar, InvisibleItemsGetNoSlotAndCannotBeReached) {
    SelectorBar bar;
    bar.setItems(items(4));
    // An invisible item gets a null rect and is listed in hiddenIndexes. Selecting it is refused,
    // and keyboard focus skips it.
    bar.setItemVisible(1, false);
    bar.resize(800, 44);
    EXPECT_TRUE(bar.itemRect(1).isNull());
    EXPECT_TRUE(bar.hiddenIndexes().contains(1));
    bar.setSelectedIndex(1);
    EXPECT_EQ(bar.selectedIndex(), -1);
    bar.setSelectedIndex(0);
    // Right arrow from 0 skips invisible item 1 and lands on 2.
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.focusedIndex(), 2);
    bar.setItemEnabled(3, false);
    // End stops at 2 because item 3 is disabled.
    QTest::keyClick(&bar, Qt::Key_End);
    EXPECT_EQ(bar.focusedIndex(), 2);
    QTest::keyClick(&bar, Qt::Key_Home);
    EXPECT_EQ(bar.focusedIndex(), 0);
    // Home and the arrow keys move focus only, so the selection stays on item 0.
    EXPECT_TRUE(bar.item(0).selected);
    EXPECT_FALSE(bar.item(2).selected);

    bar.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(iface, nullptr);
    // The invisible item is reported as invisible and disabled, but not offscreen.
    const QAccessible::State hidden = iface->child(1)->state();
    EXPECT_TRUE(hidden.invisible);
    EXPECT_TRUE(hidden.disabled);
    EXPECT_FALSE(hidden.offscreen);
}

TEST(SelectorBar, OverflowMakesNoEmptySlotsAndKeepsTheSelectionInView) {
    SelectorBar bar;
    bar.setItems(items(12));
    bar.resize(800, 44);
    bar.setSelectedIndex(9);
    // At each narrower width, selected item 9 must stay among the shown items, and no slot may
    // have zero width.
    for (int width : {400, 250, 130, 90}) {
        SCOPED_TRACE(width);
        bar.resize(width, 44);
        const auto& strip = bar.strip();
        EXPECT_TRUE(strip.shownIndexes.contains(9));
        for (const auto& layout : strip.layouts) EXPECT_GT(layout.rect.width(), 0);
    }

    bar.resize(300, 44);
    bar.setSelectedIndex(0);
    // Selecting 0 on a narrower bar brings the strip back to start at item 0.
    EXPECT_EQ(bar.strip().shownIndexes.first(), 0);
    bar.setItemVisible(1, false);
    bar.scrollBy(1);
    EXPECT_EQ(bar.firstVisibleIndex(), 2);  // the invisible item is skipped
}

TEST(SelectorBar, ActivatingTheSelectedItemDoesNothing) {
    SelectorBar bar;
    bar.setItems(items(2));
    bar.resize(400, 44);
    bar.setSelectedIndex(0);
    QSignalSpy activated(&bar, &SelectorBar::itemActivated);
    // Activating the selected item emits nothing, while activating a different item emits once.
    bar.activateItem(0);
    EXPECT_EQ(activated.count(), 0);
    bar.activateItem(1);
    EXPECT_EQ(activated.count(), 1);
    // For two items the preferred size is 520 by 44 and the minimum is 120 by 44.
    EXPECT_EQ(bar.sizeHint(), QSize(520, 44));
    EXPECT_EQ(bar.minimumSizeHint(), QSize(120, 44));
}
