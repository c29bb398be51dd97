// Stack view: the recorded signal sequences of clear, pop and adoption, the
// transition geometry, the base's own operations, keys and ownership.

#include "kit/collections/stack_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "kit/core/motion_policy.h"
#include "tests/support/qt_wait.h"

using fluent::MotionPolicy;
using fluent::WidgetOwnership;
using fluent::collections::StackView;
using Status = StackView::StackViewItemStatus;
using Operation = StackView::StackViewTransitionOperation;
using Type = StackView::StackViewTransitionType;

namespace {

// Returns the object name used in log entries, or the literal "null", so a missing widget (such as
// the target of a Clear) still prints as a readable token.
QString nameOf(QObject* o) {
    return o ? o->objectName() : QStringLiteral("null");
}

// Maps a status to the word used in the expected logs; any value other than the three named ones
// falls through to "Deactivating".
QString statusName(Status s) {
    switch (s) {
        case Status::Inactive:
            return "Inactive";
        case Status::Activating:
            return "Activating";
        case Status::Active:
            return "Active";
        case Status::Deactivating:
        default:
            return "Deactivating";
    }
}

// Only Pop, Clear and Push get their own names; every other operation prints "Other".
QString operationName(Operation o) {
    return o == Operation::Pop ? "Pop" : o == Operation::Clear ? "Clear" : o == Operation::Push ? "Push" : "Other";
}

// Each test starts with a shown 400x300 view. Tests that replace the view must call record()
// again, because the connections belong to the old view object.
struct StackFixture : ::testing::Test {
    // Held by unique_ptr so a test can swap in a fresh view per case, or destroy it mid-test with
    // reset().
    std::unique_ptr<StackView> view = std::make_unique<StackView>();
    // One entry per emitted signal, in emission order, so a whole sequence can be compared as a
    // single string.
    QStringList log;

    // Creates a parentless label whose object name equals its text, so nameOf prints "A", "B" and
    // so on. Who deletes it depends on the ownership it is handed over with.
    QWidget* page(const char* name) {
        auto* w = new QLabel(QString::fromLatin1(name));
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    // Call this after building the stack, so the setup signals stay out of the log and only the
    // operation under test is recorded.
    void record() {
        StackView* v = view.get();
        QObject::connect(v, &StackView::depthChanged, [this](int n) { log << QStringLiteral("depth(%1)").arg(n); });
        QObject::connect(v, &StackView::currentItemChanged,
                         [this](QWidget* w) { log << "current(" + nameOf(w) + ")"; });
        QObject::connect(v, &StackView::initialItemChanged,
                         [this](QWidget* w) { log << "initial(" + nameOf(w) + ")"; });
        QObject::connect(v, &StackView::busyChanged, [this](bool b) { log << (b ? "busy(true)" : "busy(false)"); });
        QObject::connect(v, &StackView::itemPushed, [this](QWidget* w) { log << "pushed(" + nameOf(w) + ")"; });
        QObject::connect(v, &StackView::itemPopped, [this](QWidget* w) { log << "popped(" + nameOf(w) + ")"; });
        QObject::connect(v, &StackView::itemStatusChanged,
                         [this](QWidget* w, Status s) { log << "status(" + nameOf(w) + "," + statusName(s) + ")"; });
        QObject::connect(v, &StackView::transitionStarted, [this](Operation o, QWidget* from, QWidget* to) {
            log << "started(" + operationName(o) + "," + nameOf(from) + "," + nameOf(to) + ")";
        });
        QObject::connect(v, &StackView::transitionFinished, [this](Operation o, QWidget* from, QWidget* to) {
            log << "finished(" + operationName(o) + "," + nameOf(from) + "," + nameOf(to) + ")";
        });
    }
    // Empties the log after joining, so the next expectation sees only what happened after this
    // call.
    std::string joined() {
        const std::string s = log.join(' ').toStdString();
        log.clear();
        return s;
    }
    void SetUp() override {
        view->resize(400, 300);
        view->show();
    }
};

TEST_F(StackFixture, EmptyViewDefaults) {
    EXPECT_EQ(view->sizeHint(), QSize(360, 240));
    EXPECT_EQ(view->minimumSizeHint(), QSize(120, 80));
    EXPECT_EQ(view->transitionDuration(), 250);
    QSignalSpy duration(view.get(), &StackView::transitionDurationChanged);
    // A negative duration is clamped to 0, and setting 0 again emits nothing, so the spy counts
    // exactly one change.
    view->setTransitionDuration(-5);
    EXPECT_EQ(view->transitionDuration(), 0);
    view->setTransitionDuration(0);
    EXPECT_EQ(duration.count(), 1);
    record();
    // A null initial item on an empty stack succeeds and emits nothing, because there is nothing
    // to clear and nothing to push.
    EXPECT_TRUE(view->setInitialItem(nullptr, WidgetOwnership::Owned)) << "clearing an empty stack";
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(view->pop());
}

TEST_F(StackFixture, ClearReportsEveryItemThenTheTransition) {
    QPointer<QWidget> a = page("A");
    QPointer<QWidget> b = page("B");
    // With animation off, the whole clear, including the transition, runs inside the call.
    view->setTransitionAnimationEnabled(false);
    view->setInitialItem(a);
    ASSERT_TRUE(view->push(b));
    record();
    // Items are reported from the bottom (A) up, each Deactivating, then Inactive, then popped.
    // Next come depth, initial and current. The transition then runs from the old top B to
    // nothing, and finished follows busy(false).
    EXPECT_TRUE(view->clear());
    EXPECT_EQ(joined(),
              "status(A,Deactivating) status(A,Inactive) popped(A) status(B,Deactivating) status(B,Inactive) "
              "popped(B) depth(0) initial(null) current(null) busy(true) started(Clear,B,null) busy(false) "
              "finished(Clear,B,null)");
    EXPECT_EQ(view->depth(), 0);
    // The default ownership ends in deletion, but not synchronously, so the deferred deletes need
    // the event loop.
    ASSERT_EVENTUALLY(a.isNull() && b.isNull(), 5000);
}

TEST_F(StackFixture, PopWithoutAnimationRunsItsWholeSequenceSynchronously) {
    // Each case disables motion differently: an Immediate type, a zero duration, or animation
    // switched off. All three must produce the same synchronous sequence.
    struct Case {
        Type type;
        int duration;
        bool animation;
    };
    for (const Case& c :
         {Case{Type::Immediate, 250, true}, Case{Type::SlideFade, 0, true}, Case{Type::ScaleFade, 250, false}}) {
        // Replacing the view destroys the previous case's view together with its items.
        view = std::make_unique<StackView>();
        view->resize(400, 300);
        view->show();
        view->setTransitionType(c.type);
        view->setTransitionDuration(c.duration);
        view->setTransitionAnimationEnabled(c.animation);
        QWidget* a = page("A");
        QPointer<QWidget> b = page("B");
        view->setInitialItem(a);
        view->push(b, WidgetOwnership::Borrowed);
        record();
        EXPECT_TRUE(view->pop());
        // The popped item starts deactivating, and the item below starts activating, before popped
        // is emitted. Both settle only after transitionStarted, and finished still comes after
        // busy(false).
        EXPECT_EQ(joined(),
                  "status(B,Deactivating) status(A,Activating) popped(B) depth(1) current(A) busy(true) "
                  "started(Pop,B,A) status(A,Active) status(B,Inactive) busy(false) finished(Pop,B,A)")
            << int(c.type);
        ASSERT_FALSE(b.isNull());
        // Borrowed means the view hands B back detached, hidden and no longer indexed, rather than
        // deleting it, so the loop deletes it itself.
        EXPECT_EQ(b->parentWidget(), nullptr) << "a borrowed item is detached";
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(view->indexOf(b), -1);
        EXPECT_EQ(view->currentWidget(), a);
        delete b.data();
    }
}

TEST_F(StackFixture, SlideAndScaleStartAndEndRectangles) {
    struct Case {
        Type type;
        Qt::Orientation orientation;
        QSize size;
        QRect incomingStart;
        QRect outgoingEnd;
        double incomingOpacity;
    };
    // Slide starts the incoming item a quarter of the extent back: 400/4 gives -100, 402/4 = 100.5
    // gives -101, and a height of 300 gives -75. ScaleFade starts it enlarged about the centre:
    // 209x105 at ((200-209)/2, (100-105)/2), rounded to (-5,-3). The incoming opacity starts at
    // 0.85 for slide and 0 for scale.
    const Case cases[] = {
        {Type::SlideFade, Qt::Horizontal, {400, 300}, {-100, 0, 400, 300}, {400, 0, 400, 300}, 0.85},
        {Type::SlideFade, Qt::Horizontal, {402, 300}, {-101, 0, 402, 300}, {402, 0, 402, 300}, 0.85},
        {Type::SlideFade, Qt::Vertical, {400, 300}, {0, -75, 400, 300}, {0, 300, 400, 300}, 0.85},
        {Type::ScaleFade, Qt::Horizontal, {200, 100}, {-5, -3, 209, 105}, {6, 3, 188, 94}, 0.0},
    };
    for (const Case& c : cases) {
        view = std::make_unique<StackView>();
        view->resize(c.size);
        view->show();
        view->setTransitionType(c.type);
        view->setOrientation(c.orientation);
        QWidget* a = page("A");
        QWidget* b = page("B");
        view->setInitialItem(a);
        // B is pushed without animation so that only the pop creates an animation group; animation
        // is turned back on before the pop.
        view->setTransitionAnimationEnabled(false);
        view->push(b);
        view->setTransitionAnimationEnabled(true);
        ASSERT_TRUE(view->pop());
        QParallelAnimationGroup* group = view->transitionGroupForTesting();
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(view->isBusy());
        // Driving the group's time by hand puts the widgets at exact positions without waiting for
        // timers.
        group->setCurrentTime(0);
        EXPECT_EQ(a->geometry(), c.incomingStart) << int(c.type) << " " << c.size.width();
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(a->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_DOUBLE_EQ(effect->opacity(), c.incomingOpacity);
        // Steps to just before the end and then to the end, so the group completes. Busy may only
        // clear once the event loop runs.
        group->setCurrentTime(group->duration() - 1);
        group->setCurrentTime(group->duration());
        ASSERT_EVENTUALLY(!view->isBusy(), 5000);
        // Once finished, the incoming item fills the view and carries no opacity effect.
        EXPECT_EQ(a->geometry(), view->rect());
        EXPECT_EQ(a->graphicsEffect(), nullptr) << "the engine removes its effects";
    }
}

TEST_F(StackFixture, OutgoingEndAndTurningAnimationOffMidway) {
    QWidget* a = page("A");
    QPointer<QWidget> b = page("B");
    view->setInitialItem(a);
    view->setTransitionAnimationEnabled(false);
    view->push(b);
    view->setTransitionAnimationEnabled(true);
    // B gets an effect of its own before the pop; the later check shows it is removed, not
    // restored, by the animated transition.
    b->setGraphicsEffect(new QGraphicsOpacityEffect);
    view->pop();
    QParallelAnimationGroup* group = view->transitionGroupForTesting();
    ASSERT_NE(group, nullptr);
    // At the midpoint, the outgoing B has moved right and is partly faded.
    group->setCurrentTime(group->duration() / 2);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(b->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_GT(b->x(), 0);
    EXPECT_LT(effect->opacity(), 1.0);
    record();
    // Switching animation off during a transition completes it inside the setter. The remaining
    // statuses, busy(false) and finished are all emitted before the setter returns.
    view->setTransitionAnimationEnabled(false);
    EXPECT_FALSE(view->isBusy());
    EXPECT_EQ(joined(), "status(A,Active) status(B,Inactive) busy(false) finished(Pop,B,A)")
        << "finished before the setter returns";
    EXPECT_EQ(b->graphicsEffect(), nullptr) << "an item loses its own effect in an animated transition";
    // B had the default ownership, so it is deleted after the pop, but only once deferred deletes
    // run.
    ASSERT_EVENTUALLY(b.isNull(), 5000);
}

TEST_F(StackFixture, AdoptionThroughTheBase) {
    record();
    QWidget* a = page("A");
    // Adding through QStackedWidget makes the first widget current, so the view adopts it as a
    // Borrowed stack item and emits the full push sequence.
    view->addWidget(a);
    EXPECT_EQ(joined(), "pushed(A) depth(1) initial(A) current(A) status(A,Active)");
    EXPECT_EQ(view->itemOwnership(a), WidgetOwnership::Borrowed);

    QWidget* b = page("B");
    view->addWidget(b);
    EXPECT_TRUE(log.isEmpty()) << "a second widget is not current, so not adopted";
    // The view's own setCurrentIndex adopts B on top (depth 2), but B stays Inactive and hidden
    // while A remains shown.
    view->setCurrentIndex(view->indexOf(b));
    EXPECT_EQ(joined(), "pushed(B) depth(2) current(B) status(B,Inactive)")
        << "adopted behind the live top item: reports the status it stores";
    EXPECT_EQ(view->itemStatus(b), Status::Inactive);
    EXPECT_FALSE(b->isVisible());

    // Calling the base class's setCurrentIndex directly switches the shown widget, and the view
    // then settles the statuses to match.
    view->QStackedWidget::setCurrentIndex(view->indexOf(b));
    EXPECT_EQ(joined(), "status(A,Inactive) status(B,Active)") << "the base's own selection settles the statuses";
    EXPECT_TRUE(b->isVisible());
    // Selecting A through the view moves it to the top, leaving B at the bottom, so B becomes the
    // initial item.
    view->setCurrentIndex(view->indexOf(a));
    EXPECT_EQ(joined(), "status(B,Inactive) status(A,Active) initial(B) current(A)");
    // Selecting the current item again changes nothing and emits nothing.
    view->setCurrentIndex(view->indexOf(a));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(StackFixture, SetCurrentIndexMovesTheBottomItemToTheTop) {
    view->setTransitionAnimationEnabled(false);
    QWidget* a = page("A");
    QWidget* b = page("B");
    QWidget* c = page("C");
    view->setInitialItem(a);
    view->push(b);
    view->push(c);
    record();
    // Selecting the bottom item moves it to the top instead of popping. Depth stays 3, B becomes
    // the initial item, and C is hidden rather than removed.
    view->setCurrentIndex(view->indexOf(a));
    EXPECT_EQ(joined(), "status(C,Inactive) status(A,Active) initial(B) current(A)");
    EXPECT_EQ(view->depth(), 3);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(c->isVisible());
}

TEST_F(StackFixture, SetInitialItemKeepsAWidgetThatIsAlreadyAnOwnedItem) {
    view->setTransitionAnimationEnabled(false);
    QPointer<QWidget> a = page("A");
    QPointer<QWidget> b = page("B");
    view->setInitialItem(a, WidgetOwnership::Owned);
    view->push(b, WidgetOwnership::Owned);
    record();
    // Setting an owned item as the initial item again rebuilds the stack around it. The log shows
    // no popped entries, only A pushed again as the sole item.
    EXPECT_TRUE(view->setInitialItem(a, WidgetOwnership::Owned));
    EXPECT_EQ(joined(), "pushed(A) depth(1) current(A) status(A,Active)");
    // Flushing deferred deletes shows that the owned B is deleted, while A survives the loss of
    // its old record.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
    ASSERT_FALSE(a.isNull()) << "the kept widget is not deleted with its old record";
    EXPECT_EQ(view->currentItem(), a.data());
    EXPECT_TRUE(a->isVisible());
}

TEST_F(StackFixture, BaseRemovalAndDestructionLeaveTheStack) {
    view->setTransitionAnimationEnabled(false);
    QPointer<QWidget> a = page("A");
    QPointer<QWidget> b = page("B");
    QPointer<QWidget> c = page("C");
    view->setInitialItem(a, WidgetOwnership::Owned);
    view->push(b, WidgetOwnership::Owned);
    view->push(c, WidgetOwnership::Owned);
    record();
    // Removal through the base still deactivates C, activates B and lowers the depth, but leaves C
    // alive despite its Owned ownership.
    view->removeWidget(c);
    EXPECT_EQ(joined(), "status(C,Inactive) status(B,Active) depth(2) current(B)");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(c.isNull()) << "removal through the base does not apply the ownership";
    delete c.data();

    // Deleting an item widget directly also takes it off the stack and promotes A with depth 1.
    delete b.data();
    EXPECT_EQ(joined(), "status(A,Active) depth(1) current(A)");
    EXPECT_EQ(view->currentWidget(), a.data());
}

TEST_F(StackFixture, DestroyingTheViewHonoursEachOwnership) {
    view->setTransitionAnimationEnabled(false);
    QWidget formerParent;
    QPointer<QWidget> owned = page("A");
    // This label has a parent before it is pushed as Reparented; destroying the view must hand it
    // back to that parent.
    QPointer<QWidget> reparented = new QLabel(&formerParent);
    QPointer<QWidget> borrowed = page("C");
    view->setInitialItem(owned, WidgetOwnership::Owned);
    view->push(reparented, WidgetOwnership::Reparented);
    view->push(borrowed, WidgetOwnership::Borrowed);
    record();
    // Destroying the view emits nothing. The owned item is deleted at once, the reparented one
    // goes back hidden under formerParent, and the borrowed one is left hidden with no parent.
    view.reset();
    EXPECT_TRUE(log.isEmpty()) << "no signal from the destructor";
    EXPECT_TRUE(owned.isNull()) << "deleted at once";
    ASSERT_FALSE(reparented.isNull());
    EXPECT_EQ(reparented->parentWidget(), &formerParent);
    EXPECT_TRUE(reparented->isHidden());
    ASSERT_FALSE(borrowed.isNull());
    EXPECT_EQ(borrowed->parentWidget(), nullptr);
    EXPECT_TRUE(borrowed->isHidden());
    // The borrowed page outlives the view, so it must be deleted here.
    delete borrowed.data();
}

TEST_F(StackFixture, GoBackKeys) {
    view->setInitialItem(page("A"));
    // With a single item there is nothing to go back to, so the key is left unaccepted for the
    // base to handle.
    QKeyEvent lone(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &lone);
    EXPECT_FALSE(lone.isAccepted()) << "one item: the base handles the key";

    view->setTransitionAnimationEnabled(false);
    view->push(page("B"));
    view->setTransitionAnimationEnabled(true);
    // Alt+Left starts an animated pop: depth drops to 1 at once while the transition keeps the
    // view busy.
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(view->isBusy());
    EXPECT_EQ(view->depth(), 1);
    // A back key during the transition is accepted but starts no second pop.
    QKeyEvent busy(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &busy);
    EXPECT_TRUE(busy.isAccepted()) << "swallowed while a transition runs";
    EXPECT_EQ(view->depth(), 1);
}

TEST_F(StackFixture, HandlersThatDestroyTheViewMidOperation) {
    // Each pass deletes the view from a different signal emitted during pop (itemPopped,
    // transitionStarted or busyChanged). The QPointer confirms the deletion happened, and pop must
    // return without touching the deleted view.
    for (int when = 0; when < 3; ++when) {
        auto* raw = new StackView;
        raw->setTransitionAnimationEnabled(false);
        raw->setInitialItem(page("A"));
        raw->push(page("B"));
        QPointer<StackView> guard(raw);
        auto kill = [raw] { delete raw; };
        if (when == 0) QObject::connect(raw, &StackView::itemPopped, kill);
        if (when == 1) QObject::connect(raw, &StackView::transitionStarted, kill);
        if (when == 2) QObject::connect(raw, &StackView::busyChanged, kill);
        raw->pop();
        EXPECT_TRUE(guard.isNull()) << when;
    }
}

}  // namespace
