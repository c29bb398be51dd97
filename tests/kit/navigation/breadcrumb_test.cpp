/*
 * Exercises Breadcrumb's layout into Item, Separator and Overflow segments, its Middle and
 * Beginning overflow modes, proportional shrinking without overflow, clicks and keys,
 * right-to-left mirroring and accessibility. The helpers build numbered items and read back
 * segment kinds and shown indexes, so a whole layout is compared in one assertion. The readers
 * segments, itemRect and hiddenIndexes reflect the current size, so each case resizes before
 * reading.
 */
#include "kit/navigation/breadcrumb.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

#include "kit/accessibility/accessibility_compat.h"

using fluent::navigation::Breadcrumb;
using fluent::navigation::BreadcrumbItem;
using Kind = fluent::navigation::Breadcrumb::SegmentKind;

namespace {

// Items are labelled from "Item 1" upward, with the index in the second field, true in the third,
// and an empty fourth field, which elsewhere carries the accessible name.
QList<BreadcrumbItem> items(int n) {
    QList<BreadcrumbItem> list;
    for (int i = 0; i < n; ++i) list.append({QString("Item %1").arg(i + 1), i, true, {}});
    return list;
}

QList<Kind> kinds(Breadcrumb& bar) {
    QList<Kind> result;
    for (const auto& s : bar.segments()) result.append(s.kind);
    return result;
}

// Collects only Item segments, so separators and the overflow button are skipped.
QList<int> shownItems(Breadcrumb& bar) {
    QList<int> result;
    for (const auto& s : bar.segments())
        if (s.kind == Kind::Item) result.append(s.itemIndex);
    return result;
}

// Exactly the width of items 0, 3 and 4 with the overflow button between.
int middleWidth(const Breadcrumb& bar) {
    // Adds one 16 px overflow button and three 16 px separators between the four shown segments.
    return bar.itemWidth(0) + bar.itemWidth(3) + bar.itemWidth(4) + 16 + 3 * 16;
}

}  // namespace

// An empty bar hints 120 px wide, 20 px high in Standard and 40 px in Large, with a square
// minimum, and leaves Space unaccepted. With one item nothing is hidden even at 5 px, and
// activating that item emits no itemClicked.
TEST(Breadcrumb, EmptyAndSingleItem) {
    Breadcrumb bar;
    EXPECT_EQ(bar.sizeHint(), QSize(120, 20));
    EXPECT_EQ(bar.minimumSizeHint(), QSize(20, 20));
    bar.setBreadcrumbSize(Breadcrumb::BreadcrumbSize::Large);
    EXPECT_EQ(bar.sizeHint(), QSize(120, 40));
    EXPECT_EQ(bar.minimumSizeHint(), QSize(40, 40));
    bar.setBreadcrumbSize(Breadcrumb::BreadcrumbSize::Standard);
    bar.resize(300, 20);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &space);
    EXPECT_FALSE(space.isAccepted());

    QSignalSpy clicked(&bar, &Breadcrumb::itemClicked);
    bar.setItems(items(1));
    bar.setOverflowMode(Breadcrumb::OverflowMode::Middle);
    bar.resize(5, 20);
    EXPECT_TRUE(bar.hiddenIndexes().isEmpty());
    bar.activateItem(0);
    EXPECT_EQ(clicked.count(), 0);
}

// Separators are 16 px wide. An item's rect is itemWidth wide and its content rect is inset 4 px
// each side, so an itemWidth of 60 gives content from x = 4 spanning 52 px.
TEST(Breadcrumb, ThreeItemsAlternateWithSixteenPixelSeparators) {
    Breadcrumb bar;
    bar.setItems(items(3));
    bar.resize(bar.sizeHint());
    EXPECT_EQ(kinds(bar), (QList<Kind>{Kind::Item, Kind::Separator, Kind::Item, Kind::Separator, Kind::Item}));
    const auto segments = bar.segments();
    EXPECT_EQ(segments[1].rect.width(), 16);
    EXPECT_EQ(segments[0].rect, QRect(0, 0, bar.itemWidth(0), 20));
    EXPECT_EQ(segments[0].contentRect, QRect(4, 0, bar.itemWidth(0) - 8, 20));
    EXPECT_EQ(segments[2].rect.left(), bar.itemWidth(0) + 16);
}

// At exactly middleWidth, the first and last two items fit, items 1 and 2 go behind the overflow
// button, and clicking the button reports those hidden indexes.
TEST(Breadcrumb, MiddleOverflowKeepsTheEndsAndReportsTheRest) {
    Breadcrumb bar;
    bar.setItems(items(5));
    bar.setOverflowMode(Breadcrumb::OverflowMode::Middle);
    bar.resize(middleWidth(bar), 20);
    EXPECT_EQ(bar.hiddenIndexes(), (QList<int>{1, 2}));
    EXPECT_EQ(shownItems(bar), (QList<int>{0, 3, 4}));
    EXPECT_EQ(kinds(bar), (QList<Kind>{Kind::Item, Kind::Separator, Kind::Overflow, Kind::Separator, Kind::Item,
                                       Kind::Separator, Kind::Item}));
    // A hidden item has a null rect, not an empty one at some position.
    EXPECT_TRUE(bar.itemRect(1).isNull());

    QSignalSpy overflow(&bar, &Breadcrumb::overflowActivated);
    const QPoint button = bar.segments()[2].rect.center();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, button);
    ASSERT_EQ(overflow.count(), 1);
    EXPECT_EQ(overflow[0][0].value<QList<int>>(), (QList<int>{1, 2}));

    // Beginning mode in the same width keeps the longest tail behind the button.
    bar.setOverflowMode(Breadcrumb::OverflowMode::Beginning);
    // Beginning mode starts with the button and keeps a suffix ending at the last item, with every
    // earlier item hidden.
    EXPECT_EQ(kinds(bar).first(), Kind::Overflow);
    const QList<int> tail = shownItems(bar);
    ASSERT_FALSE(tail.isEmpty());
    EXPECT_EQ(tail.last(), 4);
    EXPECT_EQ(bar.hiddenIndexes().size() + tail.size(), 5);
    for (int i = 0; i < tail.first(); ++i) EXPECT_TRUE(bar.hiddenIndexes().contains(i));

    // A widget without width uses its size hint: nothing overflows.
    bar.resize(0, 20);
    EXPECT_TRUE(bar.hiddenIndexes().isEmpty());
}

// With no overflow mode, half the natural width still shows every item. Segments fit the width,
// the first item shrinks below its natural width, and the long second item (segment 2) stays wider
// than the short first, so shrinking is proportional.
TEST(Breadcrumb, WithoutOverflowItemsShrinkInProportion) {
    Breadcrumb bar;
    bar.setItems({{"Short", {}, true, {}}, {"A much longer label", {}, true, {}}, {"End", {}, true, {}}});
    bar.resize(bar.sizeHint().width() / 2, 20);
    EXPECT_TRUE(bar.hiddenIndexes().isEmpty());
    const auto segments = bar.segments();
    int total = 0;
    for (const auto& s : segments) total += s.rect.width();
    EXPECT_LE(total, bar.width());
    EXPECT_LT(segments[0].rect.width(), bar.itemWidth(0));
    EXPECT_GT(segments[2].rect.width(), segments[0].rect.width());
}

// itemRect follows the latest resize and setItems: item 2 shows at 2000 px, is hidden at
// middleWidth, and item 1 is shown again once two items replace five.
TEST(Breadcrumb, ReadersSeeTheLayoutOfTheCurrentSize) {
    Breadcrumb bar;
    bar.setItems(items(5));
    bar.setOverflowMode(Breadcrumb::OverflowMode::Middle);
    bar.resize(2000, 20);
    EXPECT_FALSE(bar.itemRect(2).isNull());
    bar.resize(middleWidth(bar), 20);
    EXPECT_TRUE(bar.itemRect(2).isNull());
    bar.setItems(items(2));
    EXPECT_FALSE(bar.itemRect(1).isNull());
}

// Runs without and with an application-set name. With auto-truncation, clicking item 1 emits
// itemClicked with its index, itemActivated with the item as the second argument, and itemsChanged
// once, leaving two items. The derived name joins the remaining texts with " > ", while a name the
// application set is kept.
TEST(Breadcrumb, ClickTruncatesAndRenamesUnlessTheApplicationNamedIt) {
    for (bool ownName : {false, true}) {
        SCOPED_TRACE(ownName);
        Breadcrumb bar;
        bar.setItems(items(4));
        EXPECT_EQ(bar.accessibleName(), "Item 1 > Item 2 > Item 3 > Item 4");
        if (ownName) bar.setAccessibleName("Path");
        bar.setAutoTruncateOnItemClick(true);
        bar.resize(bar.sizeHint());
        QSignalSpy clicked(&bar, &Breadcrumb::itemClicked);
        QSignalSpy activated(&bar, &Breadcrumb::itemActivated);
        QSignalSpy changed(&bar, &Breadcrumb::itemsChanged);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.itemRect(1).center());
        ASSERT_EQ(clicked.count(), 1);
        EXPECT_EQ(clicked[0][0].toInt(), 1);
        ASSERT_EQ(activated.count(), 1);
        EXPECT_EQ(activated[0][1].value<BreadcrumbItem>().text, "Item 2");
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(bar.itemCount(), 2);
        EXPECT_EQ(bar.accessibleName(), ownName ? "Path" : "Item 1 > Item 2");
    }
}

TEST(Breadcrumb, RightToLeftMirrorsAndLeftMovesTowardsTheEnd) {
    Breadcrumb bar;
    bar.setItems(items(4));
    bar.setLayoutDirection(Qt::RightToLeft);
    // 40 px of slack keeps the items at their natural widths; right to left, they still hug the
    // right edge.
    bar.resize(bar.sizeHint().width() + 40, 20);
    EXPECT_EQ(bar.itemRect(0).right(), bar.width() - 1);
    EXPECT_LT(bar.itemRect(1).right(), bar.itemRect(0).left());
    bar.show();
    bar.setFocus();
    // Focus starts on the first item, which in right to left is the rightmost.
    EXPECT_EQ(bar.focusedItemIndex(), 0);
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(bar.focusedItemIndex(), 1);
    // End stops on item 2 rather than the last item, which is the current location; a further Left
    // then has nowhere to go.
    QTest::keyClick(&bar, Qt::Key_End);
    EXPECT_EQ(bar.focusedItemIndex(), 2);  // the last item is the current location
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(bar.focusedItemIndex(), 2);
}

// The bar is a List with no selection interface, and each item child is a Link. Its name is the
// accessible name if set, else the text, and its description gives its position. The last item is
// selected, not focusable and has no actions. Another item is focusable, its press emits
// itemClicked, and its rect is the item rect in global coordinates.
TEST(Breadcrumb, AccessibleItemsAreLinksAndTheLastIsTheCurrentLocation) {
    Breadcrumb bar;
    bar.setItems({{"Home", {}, true, {}}, {"Docs", {}, true, "Documents"}, {"Item 3", {}, true, {}}});
    bar.resize(bar.sizeHint());
    bar.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::List);
    EXPECT_EQ(iface->interface_cast(fluent::accessibility::compat::SelectionInterfaceType), nullptr);
    ASSERT_EQ(iface->childCount(), 3);
    QAccessibleInterface* last = iface->child(2);
    EXPECT_EQ(last->role(), QAccessible::Link);
    EXPECT_EQ(last->text(QAccessible::Name), "Item 3");
    EXPECT_EQ(last->text(QAccessible::Description), "Current location, Item 3 of 3");
    EXPECT_FALSE(last->state().focusable);
    EXPECT_TRUE(last->state().selected);
    EXPECT_TRUE(last->actionInterface()->actionNames().isEmpty());

    QAccessibleInterface* docs = iface->child(1);
    EXPECT_EQ(docs->text(QAccessible::Name), "Documents");
    EXPECT_EQ(docs->text(QAccessible::Description), "Item 2 of 3");
    EXPECT_TRUE(docs->state().focusable);
    QSignalSpy clicked(&bar, &Breadcrumb::itemClicked);
    docs->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(docs->rect(), QRect(bar.mapToGlobal(bar.itemRect(1).topLeft()), bar.itemRect(1).size()));
}
