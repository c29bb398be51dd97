/*
 * Exercises the Stepper widget through its public API and its ForTesting accessors: size hints in
 * both orientations, refusal of out-of-range indexes and orientations, connector geometry between
 * steps, arrow-key focus among enabled steps, choice of focus proxy, the accessibility tree of
 * steps, and how replacing the item list treats the current step. Each test builds its own Stepper
 * from StepperItem values made by the local step helper. Tests show the widget only when geometry
 * or focus matters. Results are read back through signal spies, accessibility interfaces or the
 * testing accessors.
 */
#include "kit/navigation/stepper.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "kit/accessibility/accessibility_compat.h"
#include "tests/kit/accessibility/event_recorder.h"

using fluent::navigation::Stepper;
using fluent::navigation::StepperItem;

namespace {

// Fills all four StepperItem fields; the defaults give an enabled Pending step with no
// description, so most calls pass only a title.
StepperItem step(const QString& title, const QString& description = {}, int state = Stepper::Pending,
                 bool enabled = true) {
    StepperItem item;
    item.title = title;
    item.description = description;
    item.state = state;
    item.enabled = enabled;
    return item;
}

}  // namespace

TEST(Stepper, SizeHintsAndRefusedValues) {
    Stepper stepper;
    EXPECT_EQ(stepper.sizeHint(), QSize(112, 104));
    EXPECT_EQ(stepper.minimumSizeHint(), QSize(96, 104));
    stepper.setOrientation(Qt::Vertical);
    EXPECT_EQ(stepper.sizeHint(), QSize(320, 64));
    EXPECT_EQ(stepper.minimumSizeHint(), QSize(96, 64));
    for (int i = 0; i < 6; ++i) stepper.appendItem(step(QString::number(i)));
    // Six vertical steps raise the height hint from the empty 64 to 360 while the width stays 320,
    // so the vertical hint grows with the item count.
    EXPECT_EQ(stepper.sizeHint(), QSize(320, 360));

    // Indexes below -1 or at or past the item count (6) are refused silently; 3 and then -1, which
    // clears the current step, are accepted and emit once each, hence two.
    QSignalSpy spy(&stepper, &Stepper::currentIndexChanged);
    stepper.setCurrentIndex(-2);
    stepper.setCurrentIndex(6);
    EXPECT_EQ(spy.count(), 0);
    stepper.setCurrentIndex(3);
    stepper.setCurrentIndex(-1);
    EXPECT_EQ(spy.count(), 2);
    // An orientation value that is neither Horizontal nor Vertical is ignored, so the vertical
    // orientation set earlier stays.
    stepper.setOrientation(static_cast<Qt::Orientation>(3));
    EXPECT_EQ(stepper.orientation(), Qt::Vertical);
}

TEST(Stepper, ConnectorsJoinTheCirclesWithAGap) {
    Stepper stepper;
    stepper.setItems({step("One", {}, Stepper::Completed), step("Two")});
    stepper.resize(400, 104);
    stepper.show();
    QWidget* first = stepper.stepButton(0);
    // Two steps in a horizontal stepper split the viewport width evenly between their buttons.
    EXPECT_EQ(first->width(), stepper.viewport()->width() / 2);
    // half is taken with integer division before becoming a double; for a 400 px viewport, half is
    // 200, so the connector would run from 100 + 22 = 122 to 300 - 22 = 278, leaving a 22 px gap
    // at each end.
    const double half = stepper.viewport()->width() / 2;
    const QLineF line = stepper.connectorForTesting(0);
    EXPECT_DOUBLE_EQ(line.p1().x(), half / 2 + 22);
    EXPECT_DOUBLE_EQ(line.p2().x(), half + half / 2 - 22);
    EXPECT_DOUBLE_EQ(line.p1().y(), 24);
    // The first step is Completed, so its outgoing connector reports full progress.
    EXPECT_DOUBLE_EQ(stepper.completedProgressForTesting(0), 1.0);

    // Steps closer than 44 px get no connector.
    stepper.setOrientation(Qt::Vertical);
    EXPECT_FALSE(stepper.connectorForTesting(0).isNull());
    // With no items at all, asking for connector 0 yields a null line rather than failing.
    stepper.setItems({});
    EXPECT_TRUE(stepper.connectorForTesting(0).isNull());
}

TEST(Stepper, ArrowsWalkToEnabledStepsWithoutWrapping) {
    Stepper stepper;
    // B and D are disabled, so A and C are the only steps that can take focus.
    stepper.setItems({step("A"), step("B", {}, Stepper::Pending, false), step("C"), step("D", {}, 0, false)});
    stepper.resize(500, 104);
    stepper.show();
    // The window is activated first so that setFocus and key clicks actually land on the step
    // buttons.
    QApplication::setActiveWindow(&stepper);
    stepper.stepButton(0)->setFocus();
    // Right from A skips disabled B and lands on C.
    QTest::keyClick(stepper.stepButton(0), Qt::Key_Right);
    EXPECT_TRUE(stepper.stepButton(2)->hasFocus());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // C is the last enabled step: the filter still consumes Right, but focus stays on C, so the
    // arrows do not wrap back to A.
    EXPECT_TRUE(static_cast<QObject&>(stepper).eventFilter(stepper.stepButton(2), &right));
    EXPECT_TRUE(stepper.stepButton(2)->hasFocus());
    // Home jumps to the first enabled step.
    QTest::keyClick(stepper.stepButton(2), Qt::Key_Home);
    EXPECT_TRUE(stepper.stepButton(0)->hasFocus());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Down is not handled in the horizontal orientation, so the filter returns false and the key
    // passes on.
    EXPECT_FALSE(static_cast<QObject&>(stepper).eventFilter(stepper.stepButton(0), &down));

    QSignalSpy requested(&stepper, &Stepper::stepRequested);
    // Return on the focused step emits stepRequested once; the test then expects current index 0.
    QTest::keyClick(stepper.stepButton(0), Qt::Key_Return);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(stepper.currentIndex(), 0);
}

TEST(Stepper, NoEnabledStepMeansNoFocus) {
    Stepper stepper;
    stepper.setItems({step("A", {}, 0, false), step("B", {}, 0, false)});
    EXPECT_EQ(stepper.focusProxy(), nullptr);
    EXPECT_EQ(stepper.focusPolicy(), Qt::NoFocus);
    // While every step is disabled there is no proxy and focus is refused; enabling B through
    // setItem makes its button the focus proxy.
    stepper.setItem(1, step("B"));
    EXPECT_EQ(stepper.focusProxy(), stepper.stepButton(1));
}

TEST(Stepper, AccessibleStepsDescribeTheirState) {
    Stepper stepper;
    stepper.setItems({step("Plan", "", Stepper::Completed), step("Build", "desc", Stepper::Completed),
                      step("Ship", "later", Stepper::Pending, false)});
    stepper.setCurrentIndex(1);
    stepper.resize(400, 104);
    stepper.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&stepper);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PageTabList);
    ASSERT_EQ(iface->childCount(), 3);
    QAccessibleInterface* second = iface->child(1);
    EXPECT_EQ(second->object(), stepper.stepButton(1));
    EXPECT_EQ(second->role(), QAccessible::PageTab);
    EXPECT_EQ(second->parent(), iface);
    EXPECT_EQ(second->text(QAccessible::Name), "Build");
    // The description joins the item description, the state words and the position with "; ", and
    // the state words are comma-separated, so the current Completed step reads "Completed, Current
    // step".
    EXPECT_EQ(second->text(QAccessible::Description), "desc; Completed, Current step; Step 2 of 3");
    EXPECT_TRUE(second->state().selected);
    // An empty description still leaves its separator, so the text starts with "; ".
    EXPECT_EQ(iface->child(0)->text(QAccessible::Description), "; Completed; Step 1 of 3");

    QAccessibleInterface* third = iface->child(2);
    // A disabled step adds "Unavailable" after its state and is neither focusable, selectable nor
    // given any action.
    EXPECT_EQ(third->text(QAccessible::Description), "later; Pending, Unavailable; Step 3 of 3");
    EXPECT_TRUE(third->state().disabled);
    EXPECT_FALSE(third->state().focusable);
    EXPECT_FALSE(third->state().selectable);
    EXPECT_TRUE(third->actionInterface()->actionNames().isEmpty());
    // Selecting through the accessibility selection interface changes currentIndex, but the
    // disabled third step is refused and the index stays 1.
    auto* selection = fluent::accessibility::compat::selectionInterface(iface);
    ASSERT_NE(selection, nullptr);
    EXPECT_FALSE(selection->select(third));
    EXPECT_EQ(stepper.currentIndex(), 1);
    EXPECT_TRUE(selection->select(iface->child(0)));
    EXPECT_EQ(stepper.currentIndex(), 0);

    // Disabling the whole stepper makes even the enabled first step read as disabled.
    stepper.setEnabled(false);
    EXPECT_TRUE(iface->child(0)->state().disabled);
}

TEST(Stepper, StepButtonOutlivingItsStepperIsInvalid) {
    auto* stepper = new Stepper;
    stepper->setItems({step("A")});
    QWidget* button = stepper->stepButton(0);
    // Detaching the button lets it outlive the stepper; afterwards its interface reports invalid
    // and invisible with an empty name.
    button->setParent(nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    delete stepper;
    ASSERT_NE(iface, nullptr);
    EXPECT_TRUE(iface->state().invalid);
    EXPECT_TRUE(iface->state().invisible);
    EXPECT_TRUE(iface->text(QAccessible::Name).isEmpty());
    delete button;
}

// A shorter list that drops the current step clears it openly: owners and screen
// readers hear of it; a list that keeps it changes nothing about it.
TEST(Stepper, ShorterItemsThatDropTheCurrentStepClearIt) {
    Stepper stepper;
    stepper.setItems({step("Account"), step("Profile"), step("Done")});
    stepper.setCurrentIndex(2);
    QSignalSpy current(&stepper, &Stepper::currentIndexChanged);
    fluent::testing::EventRecorder events;

    // A list of the same length keeps index 2 even though that step's title changed, so neither
    // currentIndexChanged nor an accessibility Selection event fires.
    stepper.setItems({step("Account"), step("Profile"), step("Review")});
    EXPECT_EQ(current.count(), 0);
    EXPECT_TRUE(events.ofType(QAccessible::Selection).isEmpty());

    QStringList order;
    // These connections are made only now, so the order list records just the shrinking call.
    QObject::connect(&stepper, &Stepper::itemsChanged, [&] { order << "items"; });
    QObject::connect(&stepper, &Stepper::currentIndexChanged, [&](int i) { order << QString::number(i); });
    // One item cannot hold index 2: itemsChanged comes first, then currentIndexChanged(-1), and a
    // single Selection event names the stepper itself.
    stepper.setItems({step("Account")});
    EXPECT_EQ(stepper.currentIndex(), -1);
    EXPECT_EQ(order, (QStringList{"items", "-1"}));
    const auto selection = events.ofType(QAccessible::Selection);
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(selection.first().object, &stepper);
}
