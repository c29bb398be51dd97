/*
 * Checks the Pivot tab strip's layout, overflow handling, selection, keyboard input, right-to-left
 * mirroring and accessibility through its public API and simulated input. Most tests build items
 * with the local helper, size the widget, then compare item rectangles and the strip() layout
 * record against fixed pixel values. The strip() result is re-read after each change, so each
 * assertion sees the layout after the latest resize, click or selection. Expected item widths come
 * from the same header-width helper the pivot uses, so text metrics are never hard-coded.
 */
#include "kit/navigation/pivot.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/core/painting.h"

using fluent::navigation::Pivot;
using fluent::navigation::PivotItem;
using fluent::navigation::detail::headerItemWidth;

namespace {

// Builds n items with texts such as "Tab 0", "Tab 1" and so on. The remaining fields are filled by
// position: true in the third slot, the index in the fourth, and defaults elsewhere.
QList<PivotItem> items(int n, const QString& prefix = "Tab") {
    QList<PivotItem> list;
    for (int i = 0; i < n; ++i) list.append({QString("%1 %2").arg(prefix).arg(i), {}, true, i, {}});
    return list;
}

// Recomputes an item's width from the pivot's item font, its current text and whether it has a
// glyph. Layout checks compare against this value instead of fixed text widths.
int naturalWidth(const Pivot& pivot, int index) {
    const PivotItem item = pivot.item(index);
    return headerItemWidth(pivot.itemFont(), item.text, !item.iconGlyph.isEmpty());
}

}  // namespace

TEST(Pivot, ShortItemsSitSideBySideFromTheLeft) {
    Pivot pivot;
    QList<PivotItem> list = items(3);
    list[0].text = "A";
    list[2].iconGlyph = QString(QChar(0xE710));
    pivot.setItems(list);
    pivot.resize(800, 44);
    EXPECT_EQ(naturalWidth(pivot, 0), 48);  // short texts are raised to 48
    // Each item starts where the previous one ended. With no overflow there is no scroll-back
    // button, so item 0 begins at x 0 and every rect is 36 tall from y 4.
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pivot.itemRect(i), QRect(x, 4, naturalWidth(pivot, i), 36)) << i;
        x += naturalWidth(pivot, i);
    }
    const auto& strip = pivot.strip();
    EXPECT_TRUE(strip.hiddenIndexes.isEmpty());
    EXPECT_TRUE(strip.scrollBackRect.isNull());
    EXPECT_TRUE(strip.moreRect.isNull());
    // The icon is a 16 px square, inset 16 px from the item's left edge, at y 14.
    EXPECT_EQ(strip.layouts[2].iconRect, QRect(pivot.itemRect(2).left() + 16, 14, 16, 16));
    // The indicator spans the item minus 16 px on each side, so the 48 px item gives x 16 and
    // width 16, with a 3 px bar at y 37.
    EXPECT_EQ(strip.layouts[0].indicatorRect, QRect(16, 37, 48 - 32, 3));

    // A 300-character label measures 220, so the natural width has a ceiling as well as the 48 px
    // floor.
    PivotItem longItem{QString("x").repeated(300), {}, true, {}, {}};
    pivot.appendItem(longItem);
    EXPECT_EQ(naturalWidth(pivot, 3), 220);
}

TEST(Pivot, ScrollButtonsStepThroughTheItems) {
    Pivot pivot;
    pivot.setItems(items(10));
    // Ten items do not fit in 300 px. Scroll buttons 40 px wide take both ends, and item 0 starts
    // at x 40.
    pivot.resize(300, 44);
    pivot.show();
    const auto& strip = pivot.strip();
    EXPECT_EQ(strip.scrollBackRect, QRect(0, 4, 40, 36));
    EXPECT_EQ(strip.scrollForwardRect, QRect(260, 4, 40, 36));
    EXPECT_EQ(pivot.itemRect(0).left(), 40);
    EXPECT_FALSE(strip.hiddenIndexes.isEmpty());
    // One item per click until the last item is shown; then the arrow is inert.
    int previous = 0;
    // Twelve clicks are more than ten items can need, so the later clicks check that the forward
    // arrow does nothing once index 9 is shown.
    for (int i = 0; i < 12; ++i) {
        const bool canMove = pivot.strip().shownIndexes.last() < 9;
        // (280, 20) falls inside the forward button, which spans x 260 to 299.
        QTest::mouseClick(&pivot, Qt::LeftButton, {}, QPoint(280, 20));
        EXPECT_EQ(pivot.firstVisibleIndex(), canMove ? previous + 1 : previous) << i;
        previous = pivot.firstVisibleIndex();
    }
    EXPECT_EQ(pivot.strip().shownIndexes.last(), 9);
    // (20, 20) hits the back button, which moves the first visible index back by exactly one.
    QTest::mouseClick(&pivot, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(pivot.firstVisibleIndex(), previous - 1);
}

TEST(Pivot, MoreButtonReportsTheHiddenItems) {
    Pivot pivot;
    pivot.setItems(items(10));
    // With MoreButton overflow, the right 40 px hold a single more button instead of scroll
    // arrows, and shown items must end at x 259 or less.
    pivot.setOverflowBehavior(Pivot::OverflowBehavior::MoreButton);
    pivot.resize(300, 44);
    pivot.show();
    const auto& strip = pivot.strip();
    EXPECT_EQ(strip.moreRect, QRect(260, 4, 40, 36));
    EXPECT_LE(pivot.itemRect(strip.shownIndexes.last()).right(), 259);
    // Copied before the click, so the signal payload is compared with the hidden set at click
    // time.
    const QList<int> hidden = strip.hiddenIndexes;
    QSignalSpy spy(&pivot, &Pivot::overflowActivated);
    QTest::mouseClick(&pivot, Qt::LeftButton, {}, QPoint(280, 20));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<QList<int>>(), hidden);
}

TEST(Pivot, SelectionRulesAndSignals) {
    Pivot pivot;
    pivot.setItems(items(10));
    // Item 2 is disabled, so selecting it is refused.
    pivot.setItemEnabled(2, false);
    pivot.resize(300, 44);
    QSignalSpy selected(&pivot, &Pivot::selectedIndexChanged);
    QSignalSpy current(&pivot, &Pivot::currentChanged);
    QSignalSpy activated(&pivot, &Pivot::itemActivated);

    // The disabled item, -1 and 42 are all refused, and none of them emits selectedIndexChanged.
    pivot.setSelectedIndex(2);
    pivot.setSelectedIndex(-1);
    pivot.setSelectedIndex(42);
    EXPECT_EQ(pivot.selectedIndex(), -1);
    EXPECT_EQ(selected.count(), 0);

    // Beyond the shown run: the selected item becomes the first shown.
    pivot.setSelectedIndex(7);
    EXPECT_EQ(pivot.firstVisibleIndex(), 7);
    EXPECT_EQ(pivot.strip().shownIndexes.first(), 7);
    // Without an application-set description, the pivot's accessible description follows the
    // selected item's text.
    EXPECT_EQ(pivot.accessibleDescription(), "Tab 7");

    // Activating the already selected item emits itemActivated but no second selectedIndexChanged.
    pivot.activateItem(7);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(selected.count(), 1);

    pivot.clearSelection();
    EXPECT_EQ(pivot.selectedIndex(), -1);
    EXPECT_EQ(selected.last()[0].toInt(), -1);
    EXPECT_EQ(current.last()[0].toInt(), -1);
    // currentChanged fired once for selecting 7 and once for clearing.
    EXPECT_EQ(current.count(), 2);
}

TEST(Pivot, CtrlTabActivatesWithoutWrapping) {
    Pivot pivot;
    pivot.setItems(items(3));
    pivot.resize(600, 44);
    pivot.setSelectedIndex(1);
    QSignalSpy activated(&pivot, &Pivot::itemActivated);
    // Ctrl+Tab selects and activates the next item, but at the last item it stays put instead of
    // wrapping to 0.
    QTest::keyClick(&pivot, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pivot.selectedIndex(), 2);
    QTest::keyClick(&pivot, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pivot.selectedIndex(), 2);
    EXPECT_EQ(activated.count(), 2);  // the last item is activated again
    QTest::keyClick(&pivot, Qt::Key_Left);
    EXPECT_EQ(pivot.focusedIndex(), 1);
    EXPECT_EQ(pivot.selectedIndex(), 2);  // arrows move the focus only
}

TEST(Pivot, RightToLeftMirrorsTheStrip) {
    Pivot pivot;
    pivot.setItems(items(10));
    pivot.setLayoutDirection(Qt::RightToLeft);
    pivot.resize(300, 44);
    // In right-to-left layout the scroll-back button moves to the right end at x 260, and item 0
    // ends just left of it at 259.
    EXPECT_EQ(pivot.strip().scrollBackRect, QRect(260, 4, 40, 36));
    EXPECT_EQ(pivot.itemRect(0).right(), 259);
    EXPECT_EQ(
        fluent::navigation::detail::navButtonGlyph(fluent::navigation::detail::HitTarget::ScrollBack, Qt::RightToLeft),
        QString(QChar(0xE974)));
    pivot.setSelectedIndex(0);
    // Left arrow moves focus from 0 to 1 because arrow keys follow the mirrored visual order.
    QTest::keyClick(&pivot, Qt::Key_Left);
    EXPECT_EQ(pivot.focusedIndex(), 1);
}

TEST(Pivot, AccessibleRefusesADisabledItemAndKeepsTheApplicationsDescription) {
    Pivot pivot;
    pivot.setItems(items(3));
    pivot.setItemEnabled(1, false);
    pivot.resize(600, 44);
    pivot.show();
    pivot.setSelectedIndex(0);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pivot);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PageTabList);
    // One accessible child per item, each with a 1-based "Item k of n" description.
    ASSERT_EQ(iface->childCount(), 3);
    EXPECT_EQ(iface->child(1)->role(), QAccessible::PageTab);
    EXPECT_EQ(iface->child(1)->text(QAccessible::Description), "Item 2 of 3");
    auto* selection = fluent::accessibility::compat::selectionInterface(iface);
    ASSERT_NE(selection, nullptr);
    // The selection interface refuses the disabled item and leaves the selection unchanged, but
    // accepts an enabled one.
    EXPECT_FALSE(selection->select(iface->child(1)));
    EXPECT_EQ(pivot.selectedIndex(), 0);
    EXPECT_TRUE(selection->select(iface->child(2)));
    EXPECT_EQ(pivot.selectedIndex(), 2);

    // Once the application sets a description, later selections no longer replace it.
    pivot.setAccessibleDescription("Sections");
    pivot.setSelectedIndex(0);
    EXPECT_EQ(pivot.accessibleDescription(), "Sections");
    // Clearing through the accessible selection interface resets the selection to -1.
    EXPECT_TRUE(selection->clear());
    EXPECT_EQ(pivot.selectedIndex(), -1);
}
