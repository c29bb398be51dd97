/*
 * Tests the Toast notification: card sizing, the action and close buttons, mouse transparency,
 * stacking on a host by placement, the dismiss timer with its hover pause, and the ways a toast is
 * dismissed, including eviction by update key. Host opens toasts on a shown 800 x 600 widget with
 * duration 0, so none of them time out, and presenting a toast adds it to its placement's stack.
 * openToastsOn lists a placement's open toasts in stack order. Position checks add the 16 px
 * margin to the toast's own position, because the widget is 32 px larger than its card.
 */
#include "kit/status_info/toast.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QVariantAnimation>

#include "kit/basicinput/button.h"
#include "kit/core/motion_policy.h"
#include "tests/kit/status_info/status_test_support.h"

using fluent::MotionPolicy;
using fluent::status_info::Toast;
using Placement = Toast::Placement;
using Reason = Toast::DismissReason;
using statustest::MotionScope;
using statustest::waitFor;

namespace {

struct Host {
    Host() {
        widget.resize(800, 600);
        widget.show();
    }
    // Each call creates a toast owned by the host, gives it duration 0 so it stays until
    // dismissed, and presents it on the host.
    Toast* open(const QString& message, Placement placement = Placement::Top, const QString& title = {}) {
        auto* toast = new Toast(&widget);
        toast->setDuration(0);
        toast->setTitle(title);
        toast->setMessage(message);
        toast->setPlacement(placement);
        toast->present(&widget);
        return toast;
    }
    QWidget widget;
};

// Sends an enter event at (5, 5) directly to the widget so the hover pause can be tested without
// moving the real cursor.
void sendEnter(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &enter);
}

TEST(Toast, CardSizes) {
    Toast toast;
    toast.setMessage("Saved");
    // A short message gets the minimum 220 x 52 card, and the widget's hint adds 16 px on each
    // side: 252 x 84.
    EXPECT_EQ(toast.cardSizeForTesting(), QSize(220, 52));
    EXPECT_EQ(toast.sizeHint(), QSize(252, 84));
    toast.setMessage("Recording saved to the disk");
    EXPECT_EQ(toast.cardSizeForTesting().height(), 52);
    // Longer text widens the card, still on one line, up to the 380 px limit; beyond that the text
    // wraps and the card grows taller.
    EXPECT_GT(toast.cardSizeForTesting().width(), 220);
    EXPECT_LE(toast.cardSizeForTesting().width(), 380);
    toast.setMessage(QString("wrapping words ").repeated(20));
    EXPECT_EQ(toast.cardSizeForTesting().width(), 380);
    EXPECT_GT(toast.cardSizeForTesting().height(), 52);

    // A title makes the card as wide as the limit and 16 px margins top and bottom.
    toast.setMessage("Saved");
    toast.setTitle("Recording");
    EXPECT_EQ(toast.cardSizeForTesting(), QSize(380, 76));

    // A host narrower than the limit plus the margins narrows the card, never below 1.
    QWidget narrow;
    narrow.resize(200, 300);
    narrow.show();
    auto* hosted = new Toast(&narrow);
    hosted->setMessage("Saved");
    hosted->present(&narrow);
    // The card on the 200 px host is 200 - 2 x 16 = 168 px wide; it follows the host's resize, and
    // at 20 - 32, a negative width, it is held at 1.
    EXPECT_EQ(hosted->cardSizeForTesting().width(), 168);
    narrow.resize(20, 300);
    QApplication::processEvents();
    EXPECT_EQ(hosted->cardSizeForTesting().width(), 1);
}

TEST(Toast, ActionButtonText) {
    const struct {
        const char* text;
        const char* shown;  // nullptr: hidden
    } cases[] = {{"&&Save", "&Save"}, {"&Retry", "Retry"}, {"", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Toast toast;
        QAction action(QString::fromUtf8(c.text));
        toast.setAction(&action);
        fluent::basicinput::Button* button = toast.actionButtonForTesting();
        EXPECT_EQ(button->isHidden(), c.shown == nullptr);
        if (c.shown) {
            EXPECT_EQ(button->text(), c.shown);
        }
    }
    // A long text wraps inside the button; each line adds its height.
    Toast toast;
    toast.setMessage("Message");
    QAction action(QString("Open the folder that holds the recordings ").repeated(4));
    toast.setAction(&action);
    const QStringList lines = toast.actionButtonForTesting()->text().split('\n');
    // The wrapped text contains line breaks, the button is at least 32 px tall, and the card takes
    // its full 380 px width.
    EXPECT_GT(lines.size(), 1);
    EXPECT_GE(toast.actionButtonForTesting()->height(), 32);
    EXPECT_EQ(toast.cardSizeForTesting().width(), 380);
    QSignalSpy changed(&toast, &Toast::actionChanged);
    {
        QAction gone("Gone");
        toast.setAction(&gone);
    }
    EXPECT_EQ(toast.action(), nullptr);
    EXPECT_TRUE(toast.actionButtonForTesting()->isHidden());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(0).value<QAction*>(), nullptr);
}

TEST(Toast, MouseTransparencyAndAccessibleName) {
    Toast toast;
    // A toast lets mouse events pass through unless it is closable or pauses on hover, since both
    // of those need the pointer.
    EXPECT_TRUE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));
    toast.setClosable(true);
    EXPECT_FALSE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));
    toast.setClosable(false);
    toast.setPauseOnHoverEnabled(true);
    EXPECT_FALSE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));

    toast.setTitle("Disk");
    toast.setMessage("Almost full");
    // With no explicit name, the accessible name joins the title and message as "title: message";
    // once a name is set, it stays through message changes.
    EXPECT_EQ(toast.accessibleName(), "Disk: Almost full");
    toast.setAccessibleName("Storage");
    toast.setMessage("Full");
    EXPECT_EQ(toast.accessibleName(), "Storage");
    EXPECT_EQ(toast.closeButtonForTesting()->accessibleName(), "Dismiss notification");
}

TEST(ToastStack, TopStackAndDismissingTheMiddle) {
    Host host;
    Toast* first = host.open("One");
    Toast* second = host.open("Two", Placement::Top, "Title");
    Toast* third = host.open("Three");
    ASSERT_EQ(second->cardSizeForTesting().height(), 76);
    EXPECT_EQ(Toast::openToastsOn(&host.widget, Placement::Top), QList<Toast*>({first, second, third}));
    // Positions are read only after the last card has finished coming in.
    EXPECT_TRUE(waitFor([&] { return third->toastProgress() == 1.0; }));
    // Top cards stack downward from y 0, each step being the previous card's height plus an 8 px
    // gap: the 52 px card puts the next at 60, and the 76 px titled card adds 84 to reach 144. In
    // the x check, 16 is the margin and 110 is half of the 220 px card.
    EXPECT_EQ(first->pos().y(), 0);
    EXPECT_EQ(second->pos().y(), 60);
    EXPECT_EQ(third->pos().y(), 144);
    // Top is centred on the surface's centre column (399 of 0..799).
    EXPECT_EQ(first->pos().x() + 16 + 110, 399);

    QStringList order;
    QObject::connect(second, &Toast::isOpenChanged, [&](bool open) { order << QString("open=%1").arg(open); });
    QObject::connect(second, &Toast::dismissed, [&] { order << "dismissed"; });
    QObject::connect(second, &Toast::dismissedWithReason, [&](Reason r) { order << QString("reason=%1").arg(int(r)); });
    // The close button is clicked twice; the signals arrive once each, in the order
    // isOpenChanged(false), dismissed, then dismissedWithReason with value 4.
    second->setClosable(true);
    second->closeButtonForTesting()->click();
    second->closeButtonForTesting()->click();
    ASSERT_TRUE(waitFor([&] { return !second->isOpen(); }));
    EXPECT_EQ(order, QStringList({"open=0", "dismissed", "reason=4"}));
    EXPECT_EQ(second->dismissReasonForTesting(), Reason::Programmatic);

    // The third card moves up by the dismissed card's height plus the gap, animated.
    EXPECT_EQ(first->pos().y(), 0);
    EXPECT_EQ(third->positionAnimationForTesting()->state(), QAbstractAnimation::Running);
    // The animation heads for 60, the slot the second card left: 144 - (76 + 8) = 60.
    EXPECT_EQ(third->positionAnimationForTesting()->endValue().toPointF().y(), 60.0);
    EXPECT_TRUE(waitFor([&] { return third->pos().y() == 60; }));
}

TEST(ToastStack, WithoutFullMotionTheStackJumps) {
    MotionScope reduced(MotionPolicy::Mode::Reduced);
    Host host;
    host.open("One");
    Toast* second = host.open("Two");
    Toast* third = host.open("Three");
    second->dismiss();
    ASSERT_TRUE(waitFor([&] { return !second->isOpen(); }));
    // Under reduced motion the gap closes by moving the card straight to its slot, with no
    // animation running.
    EXPECT_NE(third->positionAnimationForTesting()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(third->pos().y(), 60);
}

TEST(ToastStack, PlacementsAndDirections) {
    const struct {
        Placement placement;
        bool rightToLeft;
        int cardX;  // -1: centred
        bool bottom;
    } cases[] = {
        {Placement::TopStart, false, 16, false},
        {Placement::TopStart, true, 800 - 16 - 220, false},
        {Placement::TopEnd, false, 800 - 16 - 220, false},
        {Placement::TopEnd, true, 16, false},
        {Placement::Top, true, -1, false},
        {Placement::BottomStart, false, 16, true},
        {Placement::Bottom, false, -1, true},
        {Placement::BottomEnd, true, 16, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("placement %1 rtl %2").arg(int(c.placement)).arg(c.rightToLeft).toStdString());
        // Motion is disabled for each case so positions are final at once; the scope is restored
        // at the end of every iteration.
        MotionScope off(MotionPolicy::Mode::Disabled);
        Host host;
        host.widget.setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        Toast* a = host.open("A", c.placement);
        Toast* b = host.open("B", c.placement);
        const int cardX = a->pos().x() + 16;
        // A centred card's left edge is 399 - 110 = 289.
        EXPECT_EQ(cardX, c.cardX < 0 ? 399 - 110 : c.cardX);
        if (c.bottom) {
            // The first card's bottom edge sits 16 px above the surface's; the next 8 px above it.
            EXPECT_EQ(a->pos().y() + 16 + 52, 600 - 16);
            // The second bottom card's bottom edge sits 8 px above the first card's top edge.
            EXPECT_EQ(b->pos().y() + 16 + 52, a->pos().y() + 16 - 8);
        } else {
            EXPECT_EQ(a->pos().y(), 0);
            EXPECT_EQ(b->pos().y(), 60);
        }
    }

    // A Top card wider than the surface sits at the left margin; resizing the host moves it at once.
    Host host;
    host.widget.resize(300, 400);
    Toast* wide = host.open("Wide", Placement::Top, "Title");
    EXPECT_EQ(wide->pos().x() + 16, 16);
    host.widget.resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(wide->positionAnimationForTesting()->state(), QAbstractAnimation::Stopped);
    // Once the host grows back to 800 px, the titled 380 px card is recentred without animation:
    // 399 - 190 = 209.
    EXPECT_EQ(wide->pos().x() + 16, 399 - 190);
}

TEST(ToastStack, MovingToAnotherPlacementClosesTheGap) {
    MotionScope off(MotionPolicy::Mode::Disabled);
    Host host;
    Toast* first = host.open("One");
    Toast* second = host.open("Two");
    // Moving the first toast to another placement takes it out of the Top stack, so the second one
    // moves up to y 0, and BottomEnd lists only the moved toast.
    first->setPlacement(Placement::BottomEnd);
    EXPECT_EQ(second->pos().y(), 0);
    EXPECT_EQ(Toast::openToastsOn(&host.widget, Placement::BottomEnd), QList<Toast*>({first}));
}

TEST(ToastTimer, TimesOutPausesOnHoverAndNeverWithZero) {
    Host host;
    auto* toast = new Toast(&host.widget);
    toast->setMessage("Timed");
    toast->setDuration(-5);
    // A negative duration is stored as 0, and with zero duration presenting starts no dismiss
    // timer.
    EXPECT_EQ(toast->duration(), 0);
    toast->present(&host.widget);
    EXPECT_FALSE(toast->dismissTimerForTesting()->isActive());

    QSignalSpy reasons(toast, &Toast::dismissedWithReason);
    toast->setPauseOnHoverEnabled(true);
    // Changing the duration of an open toast starts the timer.
    toast->setDuration(5000);
    ASSERT_TRUE(toast->dismissTimerForTesting()->isActive());
    // Entering pauses the timer and keeps the time left; leaving restarts it with exactly that
    // time as its interval.
    sendEnter(toast);
    EXPECT_FALSE(toast->dismissTimerForTesting()->isActive());
    const int left = toast->remainingMsForTesting();
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 5000);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(toast, &leave);
    ASSERT_TRUE(toast->dismissTimerForTesting()->isActive());
    EXPECT_EQ(toast->dismissTimerForTesting()->interval(), left);

    // A 30 ms duration restarts the timer, and the toast then times out with reason TimedOut.
    toast->setDuration(30);
    ASSERT_TRUE(waitFor([&] { return reasons.count() == 1; }));
    EXPECT_EQ(reasons.first().at(0).value<Reason>(), Reason::TimedOut);
}

TEST(ToastDismissal, ActionAnimationOffHideAndDeletion) {
    Host host;
    Toast* toast = host.open("Action");
    ASSERT_TRUE(waitFor([&] { return toast->toastProgress() == 1.0; }));
    QAction action("Undo");
    QSignalSpy triggered(&action, &QAction::triggered);
    QSignalSpy reasons(toast, &Toast::dismissedWithReason);
    toast->setAction(&action);
    // Clicking the action button triggers the QAction and starts a fade-out, so the toast is still
    // open until animation is switched off; the reason is then ActionInvoked.
    toast->actionButtonForTesting()->click();
    EXPECT_EQ(triggered.count(), 1);
    // Switching animation off mid-fade completes the dismissal at once.
    EXPECT_TRUE(toast->isOpen());
    toast->setAnimationEnabled(false);
    EXPECT_FALSE(toast->isOpen());
    ASSERT_EQ(reasons.count(), 1);
    EXPECT_EQ(reasons.first().at(0).value<Reason>(), Reason::ActionInvoked);

    // Hiding a toast in the middle of its fade-out completes the dismissal.
    toast->setAnimationEnabled(true);
    // With animation back on, presenting reopens the same toast.
    toast->present(&host.widget);
    ASSERT_TRUE(waitFor([&] { return toast->toastProgress() == 1.0; }));
    toast->dismiss();
    ASSERT_TRUE(toast->isOpen());
    toast->hide();
    EXPECT_FALSE(toast->isOpen());

    // A managed toast is deleted once dismissed.
    QPointer<Toast> managed = Toast::showMessage(&host.widget, "", "Bye");
    ASSERT_TRUE(managed);
    EXPECT_TRUE(managed->property("_fluentManagedToast").toBool());
    managed->dismiss();
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return managed.isNull();
    }));
}

TEST(ToastDismissal, UpdateKeyReplacesInPlace) {
    MotionScope off(MotionPolicy::Mode::Disabled);
    Host host;
    Toast* first = host.open("One");
    first->setUpdateKey("upload");
    Toast* second = host.open("Two");
    QSignalSpy firstReasons(first, &Toast::dismissedWithReason);

    auto* replacement = new Toast(&host.widget);
    replacement->setUpdateKey("upload");
    replacement->setMessage("One, again");
    QSignalSpy updated(replacement, &Toast::updated);
    QSignalSpy presented(replacement, &Toast::presented);
    // Presenting a toast with the same update key as an open one evicts the old toast at once and
    // takes its slot: updated fires instead of presented, and the replacement sits first, at y 0,
    // ahead of the second toast.
    replacement->present(&host.widget);
    EXPECT_FALSE(first->isOpen());
    ASSERT_EQ(firstReasons.count(), 1);
    EXPECT_EQ(firstReasons.first().at(0).value<Reason>(), Reason::Evicted);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(presented.count(), 0);
    EXPECT_EQ(Toast::openToastsOn(&host.widget, Placement::Top), QList<Toast*>({replacement, second}));
    EXPECT_EQ(replacement->pos().y(), 0);

    // Presenting an open toast again only restarts it.
    replacement->present(&host.widget);
    // Presenting the open toast again counts as another update and leaves it open.
    EXPECT_EQ(updated.count(), 2);
    EXPECT_TRUE(replacement->isOpen());
}

// Eviction closes the old toast at once but leaves its settings alone; the newcomer
// takes the old placement through its setter, so owners hear of it.
TEST(ToastDismissal, EvictionLeavesTheOldToastsSettingsAndAnnouncesThePlacement) {
    // Full motion is set explicitly to show that eviction skips the fade even with animations on.
    MotionScope on(MotionPolicy::Mode::Full);
    Host host;
    auto* first = new Toast(&host.widget);
    first->setDuration(0);
    first->setPlacement(Placement::Bottom);
    first->setUpdateKey("upload");
    first->present(&host.widget);
    QSignalSpy firstAnimation(first, &Toast::animationEnabledChanged);

    auto* replacement = new Toast(&host.widget);
    replacement->setDuration(0);
    replacement->setUpdateKey("upload");
    QSignalSpy placement(replacement, &Toast::placementChanged);
    // The replacement has no placement set of its own, so it takes Bottom from the evicted toast
    // through its setter and emits placementChanged once.
    replacement->present(&host.widget);

    EXPECT_FALSE(first->isOpen());  // gone at once, with animations on
    // The evicted toast keeps animationEnabled true and emits no change, so the instant close does
    // not come from switching its animation setting off.
    EXPECT_TRUE(first->animationEnabled());
    EXPECT_EQ(firstAnimation.count(), 0);
    EXPECT_EQ(replacement->placement(), Placement::Bottom);
    ASSERT_EQ(placement.count(), 1);
    EXPECT_EQ(placement.first().at(0).value<Placement>(), Placement::Bottom);
    EXPECT_EQ(Toast::openToastsOn(&host.widget, Placement::Bottom), QList<Toast*>({replacement}));

    // Presented again later, the evicted toast animates in as before.
    replacement->setUpdateKey("other");
    first->present(&host.widget);
    EXPECT_TRUE(first->isOpen());
    // The old toast starts below full progress, which shows that its entrance animates again.
    EXPECT_LT(first->toastProgress(), 1.0);
    EXPECT_TRUE(waitFor([&] { return first->toastProgress() >= 1.0; }));
}

}  // namespace
