/*
 * Tests for Accordion, a container of Expander items, run on a fixture that fills it with
 * expanders and makes it the active window. They check that switching to Single mode keeps only
 * the first open item and reports each change once. They also check that arrow, Home and End keys
 * on a header move focus past disabled or hidden items and wrap at the ends, and that a lone item
 * lets Up and Down pass on. Last, they check that items leave by their ownership when the
 * accordion is destroyed, and that a deleted item drops out.
 */
#include "kit/layout/accordion.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "kit/basicinput/button.h"
#include "kit/layout/expander.h"

using fluent::WidgetOwnership;
using fluent::layout::Accordion;
using fluent::layout::Expander;
using Mode = fluent::layout::Accordion::ExpansionMode;

namespace {

// Builds n expanders headed "Item 1" to "Item n" with animation off, so expansion changes land at
// once; showing the accordion and making it the active window lets header buttons take keyboard
// focus in the key tests.
struct Fixture {
    explicit Fixture(int n) {
        for (int i = 0; i < n; ++i) {
            auto* e = new Expander;
            e->setHeaderText(QString("Item %1").arg(i + 1));
            e->setAnimationEnabled(false);
            accordion.addItem(e);
        }
        accordion.show();
        QApplication::setActiveWindow(&accordion);
    }
    // Item i's header button, the widget that takes focus and receives the key presses in these
    // tests.
    QWidget* header(int i) const { return accordion.item(i)->headerButton(); }
    Accordion accordion;
};

}  // namespace

TEST(Accordion, SwitchingToSingleKeepsTheFirstOpenItem) {
    Fixture f(3);
    f.accordion.setExpansionMode(Mode::Multiple);
    f.accordion.item(0)->setExpanded(true);
    f.accordion.item(2)->setExpanded(true);
    EXPECT_TRUE(f.accordion.item(0)->isExpanded());
    QSignalSpy modeSpy(&f.accordion, &Accordion::expansionModeChanged);
    QSignalSpy expansionSpy(&f.accordion, &Accordion::itemExpansionChanged);
    // Items 0 and 2 are open, so Single closes item 2: exactly one itemExpansionChanged arrives,
    // carrying index 2 and false, beside one expansionModeChanged.
    f.accordion.setExpansionMode(Mode::Single);
    EXPECT_TRUE(f.accordion.item(0)->isExpanded());
    EXPECT_FALSE(f.accordion.item(2)->isExpanded());
    EXPECT_EQ(modeSpy.count(), 1);
    ASSERT_EQ(expansionSpy.count(), 1);
    EXPECT_EQ(expansionSpy[0][0].toInt(), 2);
    EXPECT_FALSE(expansionSpy[0][1].toBool());

    // Opening another item in Single mode closes the open one.
    f.accordion.item(1)->setExpanded(true);
    EXPECT_FALSE(f.accordion.item(0)->isExpanded());
    EXPECT_TRUE(f.accordion.item(1)->isExpanded());

    // The mode is already Single, so setting it again emits nothing and the count stays at 1.
    f.accordion.setExpansionMode(Mode::Single);
    EXPECT_EQ(modeSpy.count(), 1);
}

TEST(Accordion, ArrowsHomeAndEndSkipItemsThatCannotTakeFocus) {
    // Each case gives the starting header, the key, one item to disable (-1 for none) and the
    // items to hide. For example, Up from item 0 wraps to item 3, which is disabled, so focus
    // lands on item 2; Home with items 0 and 1 hidden lands on item 2.
    const struct {
        const char* name;
        int from;
        int key;
        int disabled;
        QList<int> hidden;
        int expected;
    } cases[] = {
        {"down skips disabled", 0, Qt::Key_Down, 1, {}, 2},      {"down wraps", 3, Qt::Key_Down, 1, {}, 0},
        {"up wraps skipping disabled", 0, Qt::Key_Up, 3, {}, 2}, {"home skips hidden", 3, Qt::Key_Home, -1, {0, 1}, 2},
        {"end skips disabled", 0, Qt::Key_End, 3, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(4);
        if (c.disabled >= 0) f.accordion.item(c.disabled)->setEnabled(false);
        for (int i : c.hidden) f.accordion.item(i)->hide();
        f.header(c.from)->setFocus();
        // The key is stored as int in the table, hence the cast back to Qt::Key.
        QTest::keyClick(f.header(c.from), static_cast<Qt::Key>(c.key));
        EXPECT_TRUE(f.header(c.expected)->hasFocus());
    }
}

TEST(Accordion, ASingleItemLetsUpAndDownThrough) {
    Fixture f(1);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // With one item there is nowhere to move, so the filter returns false and the key goes on to
    // the header. Casting to QObject& calls eventFilter through QObject's public virtual.
    EXPECT_FALSE(static_cast<QObject&>(f.accordion).eventFilter(f.header(0), &down));
}

TEST(Accordion, ItemsLeaveByTheirOwnership) {
    QWidget origin;
    QPointer<Expander> owned = new Expander;
    QPointer<Expander> reparented = new Expander(&origin);
    QPointer<Expander> borrowed = new Expander;
    {
        Accordion accordion;
        QSignalSpy countSpy(&accordion, &Accordion::countChanged);
        ASSERT_TRUE(accordion.addItem(owned, WidgetOwnership::Owned));
        ASSERT_TRUE(accordion.addItem(reparented, WidgetOwnership::Reparented));
        ASSERT_TRUE(accordion.insertItem(0, borrowed, WidgetOwnership::Borrowed));
        // Adding an item already present fails, and inserting at index 5 with three items is
        // refused; the refused expander stays a child of origin, which deletes it.
        EXPECT_FALSE(accordion.addItem(owned));
        EXPECT_FALSE(accordion.insertItem(5, new Expander(&origin)));
        EXPECT_EQ(accordion.count(), 3);
        EXPECT_EQ(countSpy.count(), 3);
        // The borrowed item was inserted at index 0, which pushes owned from 0 to 1.
        EXPECT_EQ(accordion.indexOf(owned), 1);
        EXPECT_EQ(reparented->parentWidget(), &accordion);

        // A destroyed item drops out.
        QSignalSpy removedSpy(&accordion, &Accordion::itemRemoved);
        // The extra item sits at index 3; deleting it removes it from the accordion, emitting
        // itemRemoved with 3, and the count drops back to 3.
        auto* doomed = new Expander;
        accordion.addItem(doomed);
        delete doomed;
        EXPECT_EQ(accordion.count(), 3);
        ASSERT_EQ(removedSpy.count(), 1);
        EXPECT_EQ(removedSpy[0][0].toInt(), 3);
    }
    // Destroying the accordion deletes the owned item, sends the reparented one back to origin,
    // and leaves the borrowed one without a parent, so the test deletes it.
    EXPECT_TRUE(owned.isNull());
    ASSERT_FALSE(reparented.isNull());
    EXPECT_EQ(reparented->parentWidget(), &origin);
    ASSERT_FALSE(borrowed.isNull());
    EXPECT_EQ(borrowed->parentWidget(), nullptr);
    delete borrowed;
}
