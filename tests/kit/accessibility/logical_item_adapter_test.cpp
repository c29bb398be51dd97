/*
 * Tests the adapter that exposes the painted, widget-less items of one widget as accessible
 * children. ToyItemStrip keeps a plain list of ToyItem records plus selected and focused indices.
 * ToyItemAccessible answers each per-item hook straight from that list, so a test changes the
 * strip and then queries the accessibility tree, with no notification in between. The factory is
 * installed from the strip's constructor, so queryAccessibleInterface on any strip yields a
 * ToyItemAccessible. The tests cover child identity and lifetime, hit testing, state mapping,
 * selection through the press action, and where item notifications are delivered.
 */
#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QWidget>
#include <memory>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/accessibility/accessible_factory.h"
#include "kit/accessibility/logical_item_accessible_adapter.h"
#include "tests/kit/accessibility/event_recorder.h"

using namespace fluent::accessibility;
using fluent::testing::EventRecorder;

namespace {

// One painted item. The defaults make it enabled, visible and selectable, so the fixture's brace
// initialisers only give a rect and a name.
struct ToyItem {
    QRect rect;  // widget coordinates
    QString name;
    bool enabled = true;
    bool invisible = false;
    bool selectable = true;
};

// A widget that paints its items itself; pressing an item selects it.
class ToyItemStrip : public QWidget {
    Q_OBJECT
public:
    ToyItemStrip();
    // Index order here is the child order the adapter exposes. Tests clear, remove and append
    // entries directly, and the adapter sees the change on its next query.
    QList<ToyItem> items;
    // Index of the selected item, -1 for none. itemState compares it with each index, so any value
    // outside the list selects nothing.
    int selected = -1;
    // Index of the focused item, -1 for none, handed out unchanged by focusedItem.
    int focused = -1;
};

// Every hook reads the strip's current list and checks bounds with inRange. An index left behind
// by a removed item therefore yields empty text, an empty rect or a non-existent state rather than
// an out-of-range access.
class ToyItemAccessible : public detail::LogicalItemAccessibleAdapter {
public:
    // The list role is fixed here, and each child reports PageTab through itemRole.
    explicit ToyItemAccessible(ToyItemStrip* strip) : LogicalItemAccessibleAdapter(strip, QAccessible::PageTabList) {}

    // The static_cast holds only because toyItemFactory builds this class for ToyItemStrip objects
    // alone.
    ToyItemStrip* strip() const { return static_cast<ToyItemStrip*>(widget()); }
    bool inRange(int i) const { return i >= 0 && i < strip()->items.size(); }

    int itemCount() const override { return int(strip()->items.size()); }
    QAccessible::Role itemRole(int) const override { return QAccessible::PageTab; }
    // Only the Name text is provided. Every other text kind, and any out-of-range index, gives an
    // empty string.
    QString itemText(int i, QAccessible::Text kind) const override {
        return inRange(i) && kind == QAccessible::Name ? strip()->items.at(i).name : QString();
    }
    // Item rects are stored in widget coordinates. mapToScreen turns them into the screen
    // coordinates that childAt receives, which the tests build with mapToGlobal.
    QRect itemRect(int i) const override { return inRange(i) ? mapToScreen(strip()->items.at(i).rect) : QRect(); }
    // Out of range, the item is reported as not existing and invisible. The vanished-item test
    // expects the child then to read as invalid and invisible.
    detail::LogicalItemState itemState(int i) const override {
        detail::LogicalItemState st;
        if (!inRange(i)) {
            st.exists = false;
            st.invisible = true;
            return st;
        }
        const ToyItem& item = strip()->items.at(i);
        st.enabled = item.enabled;
        st.invisible = item.invisible;
        st.selectable = item.selectable;
        st.selected = strip()->selected == i;
        st.focused = strip()->focused == i;
        return st;
    }
    int focusedItem() const override { return strip()->focused; }
    // Counts every call, whatever the action, so tests can tell whether the selection interface
    // reached doItemAction at all. Only a press on an in-range, selectable item moves the
    // selection.
    void doItemAction(int i, const QString& action) override {
        ++presses;
        if (action == pressAction() && inRange(i) && strip()->items.at(i).selectable) strip()->selected = i;
    }
    // Number of doItemAction calls on this adapter.
    int presses = 0;
};

// Only the object's runtime type decides; the class-name argument is ignored. Returning null for
// any other object lets Qt's lookup go on to the next factory.
QAccessibleInterface* toyItemFactory(const QString&, QObject* object) {
    if (auto* strip = qobject_cast<ToyItemStrip*>(object)) return new ToyItemAccessible(strip);
    return nullptr;
}

ToyItemStrip::ToyItemStrip() {
    // Called on every construction, so the factory is in place before the first interface query on
    // any strip.
    detail::installAccessibleFactoryOnce<&toyItemFactory>();
    // A width of 300 spans all three fixture items, the last of which ends at x = 300.
    setGeometry(100, 100, 300, 40);
}

class LogicalItemAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        strip = std::make_unique<ToyItemStrip>();
        // One spans x 0 to 100 and Two spans 80 to 180, so they overlap on 80 to 100. A gap runs
        // from 180 to 200 before Three. The hit-testing test relies on both.
        strip->items = {
            {QRect(0, 0, 100, 40), "One"}, {QRect(80, 0, 100, 40), "Two"}, {QRect(200, 0, 100, 40), "Three"}};
        // The strip must be shown for hit testing to find anything; the hit-testing test later
        // hides it to check the opposite.
        strip->show();
    }
    ToyItemAccessible* adapter() const {
        // Qt caches one interface per object, so repeated calls return the same adapter.
        // dynamic_cast yields null if the factory did not build a ToyItemAccessible.
        return dynamic_cast<ToyItemAccessible*>(QAccessible::queryAccessibleInterface(strip.get()));
    }
    QPoint global(int x, int y) const { return strip->mapToGlobal(QPoint(x, y)); }

    // Held in a unique_ptr so that a test can destroy the strip part-way through with reset.
    std::unique_ptr<ToyItemStrip> strip;
};

// With an empty list, every lookup must answer null, zero or an empty list without touching an
// item.
TEST_F(LogicalItemAdapter, NoItemsMeansNothingToFind) {
    strip->items.clear();
    ToyItemAccessible* a = adapter();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_EQ(a->child(0), nullptr);
    EXPECT_EQ(a->childAt(global(10, 10).x(), global(10, 10).y()), nullptr);
    EXPECT_EQ(a->focusChild(), nullptr);
    EXPECT_EQ(a->selectedItemCount(), 0);
    EXPECT_TRUE(a->selectedItems().isEmpty());
}

TEST_F(LogicalItemAdapter, SameChildTwiceUntilItsRegistrationIsGone) {
    ToyItemAccessible* a = adapter();
    // Children are cached: asking twice for index 1 must give the same pointer.
    QAccessibleInterface* first = a->child(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(a->child(1), first);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Two"));
    EXPECT_EQ(first->role(), QAccessible::PageTab);
    EXPECT_EQ(first->parent(), a);
    EXPECT_EQ(a->indexOfChild(first), 1);
    // A logical child has no QObject of its own; it is reached only through the adapter and its
    // index.
    EXPECT_EQ(first->object(), nullptr);
    EXPECT_TRUE(first->isValid());

    const QAccessible::Id oldId = QAccessible::uniqueId(first);
    // Deleting the child through QAccessible drops it from the registry. The adapter must then
    // build a fresh child with a new id instead of returning the freed pointer.
    QAccessible::deleteAccessibleInterface(oldId);
    QAccessibleInterface* fresh = a->child(1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(QAccessible::uniqueId(fresh), oldId);
    EXPECT_EQ(a->child(1), fresh);
    // Index 3 is one past the last of the three items.
    EXPECT_EQ(a->child(3), nullptr);
    EXPECT_EQ(a->child(-1), nullptr);
}

TEST_F(LogicalItemAdapter, HitTestPrefersTheHighestIndexAndSkipsInvisibleItems) {
    ToyItemAccessible* a = adapter();
    // x 90 lies in both One and Two; the later index, Two, wins. x 190 lies in the gap between Two
    // and Three.
    const QPoint overlap = global(90, 20);  // inside "One" and "Two"
    EXPECT_EQ(a->childAt(overlap.x(), overlap.y()), a->child(1));
    const QPoint onlyOne = global(10, 20);
    EXPECT_EQ(a->childAt(onlyOne.x(), onlyOne.y()), a->child(0));
    const QPoint gap = global(190, 20);
    EXPECT_EQ(a->childAt(gap.x(), gap.y()), nullptr);

    // Once Two is invisible, the overlap point falls through to One, and a point that only Two
    // covered finds nothing.
    strip->items[1].invisible = true;
    EXPECT_EQ(a->childAt(overlap.x(), overlap.y()), a->child(0));
    const QPoint onlyTwo = global(150, 20);
    EXPECT_EQ(a->childAt(onlyTwo.x(), onlyTwo.y()), nullptr);

    // Hiding the widget hides every child: hit tests fail, and each child's state reports
    // invisible.
    strip->hide();
    EXPECT_EQ(a->childAt(onlyOne.x(), onlyOne.y()), nullptr);
    for (int i = 0; i < a->childCount(); ++i) EXPECT_TRUE(a->child(i)->state().invisible) << i;
}

TEST_F(LogicalItemAdapter, ChildStateFollowsTheItem) {
    ToyItemAccessible* a = adapter();
    // Both indices are set to 0, so the first item is focused and selected in the state the
    // adapter derives.
    strip->focused = 0;
    strip->selected = 0;
    QAccessible::State st = a->child(0)->state();
    EXPECT_TRUE(st.focusable && st.selectable && st.focused && st.selected);
    EXPECT_FALSE(st.disabled || st.invisible || st.offscreen || st.invalid);
    EXPECT_EQ(a->focusChild(), a->child(0));
    EXPECT_EQ(a->child(0)->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    strip->items[2].enabled = false;  // disabled wins over focusable and selectable
    st = a->child(2)->state();
    EXPECT_TRUE(st.disabled);
    EXPECT_FALSE(st.focusable || st.selectable);
    EXPECT_TRUE(a->child(2)->actionInterface()->actionNames().isEmpty());

    strip->items[1].rect = QRect();  // nothing to show: offscreen
    EXPECT_TRUE(a->child(1)->state().offscreen);
    strip->items[1].invisible = true;  // invisible is not also offscreen
    st = a->child(1)->state();
    EXPECT_TRUE(st.invisible);
    EXPECT_FALSE(st.offscreen);
}

TEST_F(LogicalItemAdapter, SelectionGoesThroughThePressAction) {
    ToyItemAccessible* a = adapter();
    // select is routed into doItemAction with the press action, which is why the press count
    // rises.
    compat::SelectionInterface* sel = compat::selectionInterface(a);
    ASSERT_NE(sel, nullptr);
    EXPECT_TRUE(sel->select(a->child(2)));
    EXPECT_EQ(a->presses, 1);
    EXPECT_TRUE(sel->isSelected(a->child(2)));
    EXPECT_EQ(sel->selectedItemCount(), 1);
    EXPECT_EQ(sel->selectedItems(), QList<QAccessibleInterface*>{a->child(2)});
    EXPECT_EQ(sel->selectedItem(0), a->child(2));

    // An unselectable item is refused before doItemAction is called, so the press count stays at
    // 1.
    strip->items[0].selectable = false;
    EXPECT_FALSE(sel->select(a->child(0)));  // not pressed at all
    EXPECT_EQ(a->presses, 1);
    // A press can only select, so unselect, selectAll and clear all return false and leave the
    // selection as it was.
    EXPECT_FALSE(sel->unselect(a->child(2)));
    EXPECT_FALSE(sel->selectAll());
    EXPECT_FALSE(sel->clear());
    EXPECT_TRUE(sel->isSelected(a->child(2)));
    EXPECT_FALSE(sel->isSelected(nullptr));
}

TEST_F(LogicalItemAdapter, ChildOfAVanishedItemOrWidgetIsInvalid) {
    ToyItemAccessible* a = adapter();
    // The child for index 2 is kept across the removal of its item.
    QAccessibleInterface* third = a->child(2);
    // Removing the last item leaves index 2 out of range. The cached child stays alive but must
    // read as invalid and invisible, and child(2) must answer null.
    strip->items.removeLast();
    EXPECT_FALSE(third->isValid());
    QAccessible::State st = third->state();
    EXPECT_TRUE(st.invalid && st.invisible);
    EXPECT_EQ(a->child(2), nullptr);
    strip->items.append({QRect(200, 0, 50, 40), "Back"});
    EXPECT_EQ(a->child(2), third);  // the same child describes whatever item has the index now
    EXPECT_EQ(third->text(QAccessible::Name), QStringLiteral("Back"));

    // This id is kept to check that it is unregistered along with the widget.
    const QAccessible::Id childId = QAccessible::uniqueId(a->child(0));
    // Destroying the widget must also unregister its logical children, so the child id resolves to
    // nothing.
    strip.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(childId), nullptr);
}

TEST_F(LogicalItemAdapter, ItemNotificationsReachTheChildOrElseTheAdapter) {
    ToyItemAccessible* a = adapter();
    QWidget plain;
    EventRecorder recorder;

    // notifyLogicalItemFocused returns the interface the event was posted for, here the cached
    // child for index 1.
    EXPECT_EQ(detail::notifyLogicalItemFocused(strip.get(), 1), a->child(1));
    detail::notifyLogicalItemSelected(strip.get(), 2);
    detail::notifyLogicalItemStateChanged(strip.get(), 7);  // out of range: the adapter
    detail::notifyLogicalItemFocused(&plain, 0);            // not an adapter: its own interface
    // A null widget posts nothing, so five calls record four events.
    detail::notifyLogicalItemSelected(nullptr, 0);

    const auto& events = recorder.events();
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0].type, QAccessible::Focus);
    EXPECT_EQ(events[0].iface, a->child(1));
    // An event for a logical child carries only the interface, no object.
    EXPECT_EQ(events[0].object, nullptr);
    EXPECT_EQ(events[1].type, QAccessible::Selection);
    EXPECT_EQ(events[1].iface, a->child(2));
    EXPECT_EQ(events[2].type, QAccessible::StateChanged);
    EXPECT_EQ(events[2].iface, a);
    // The state change for the out-of-range item must carry a change set with the listed flags set
    // and checked, expanded and linked clear.
    ASSERT_TRUE(events[2].changes.has_value());
    const QAccessible::State& c = *events[2].changes;
    EXPECT_TRUE(c.disabled && c.selected && c.focusable && c.focused && c.readOnly && c.invisible && c.offscreen &&
                c.selectable && c.hasPopup);
    EXPECT_FALSE(c.checked || c.expanded || c.linked);
    EXPECT_EQ(events[3].type, QAccessible::Focus);
    // A widget that is not an adapter gets the event on its own interface, compared by pointer
    // because Qt caches it.
    EXPECT_EQ(events[3].iface, QAccessible::queryAccessibleInterface(&plain));
}

}  // namespace

#include "logical_item_adapter_test.moc"
