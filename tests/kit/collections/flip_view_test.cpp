// Flip view: index changes and the slide, the wheel and touchpad gestures, the
// chevrons and keys, page ownership, and its accessible.

#include "kit/collections/flip_view.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "kit/core/motion_policy.h"
#include "tests/kit/accessibility/event_recorder.h"

using fluent::MotionPolicy;
using fluent::WidgetOwnership;
using fluent::collections::FlipView;
using fluent::testing::EventRecorder;

namespace {

// Sets the motion mode for the scope. On exit it resets to Full rather than to the mode that was
// there before.
struct Motion {
    explicit Motion(MotionPolicy::Mode mode) { MotionPolicy::instance()->setMode(mode); }
    ~Motion() { MotionPolicy::instance()->setMode(MotionPolicy::Mode::Full); }
};

// The view is held in a unique_ptr so tests can destroy it early or release it. Pages are held
// through QPointer so deletion can be observed. now is a fake clock handed to the view, which
// makes wheel rest timing deterministic.
struct FlipFixture : ::testing::Test {
    std::unique_ptr<FlipView> view = std::make_unique<FlipView>();
    QList<QPointer<QLabel>> pages;
    qint64 now = 1000;

    void addPages(int n) {
        for (int i = 0; i < n; ++i) {
            auto* page = new QLabel(QStringLiteral("Page %1").arg(i));
            pages << page;
            view->addPage(page);
        }
    }
    void SetUp() override {
        view->resize(400, 270);
        view->setClockForTesting([this] { return now; });
        view->show();
    }
    // Jumps a running slide to its end so its finish handling runs before the next check.
    void finishSlide() {
        QPropertyAnimation* a = view->slideAnimationForTesting();
        if (a->state() == QAbstractAnimation::Running) a->setCurrentTime(a->duration());
    }
    // The angle delta models a mouse wheel, used with NoScrollPhase. A phase together with a pixel
    // delta models a touchpad gesture.
    void wheel(QPoint angle, Qt::ScrollPhase phase = Qt::NoScrollPhase, QPoint pixel = {}) {
        QWheelEvent e(QPointF(200, 100), QPointF(200, 100), pixel, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(view.get(), &e);
    }
    // Sends the enter event directly, because the chevrons only respond while the view is hovered.
    void hover() {
        QEnterEvent e(QPointF(200, 100), QPointF(200, 100), view->mapToGlobal(QPointF(200, 100)));
        QApplication::sendEvent(view.get(), &e);
    }
};

// An index is ignored while there are no pages; adding pages makes page 0 current. Larger indexes
// clamp to the last page. 99 becomes 2, and the later 2 and 7 both resolve to 2 again, so only one
// change signal is emitted.
TEST_F(FlipFixture, IndexIsClampedAndRepeatsAreSilent) {
    QSignalSpy changed(view.get(), &FlipView::currentIndexChanged);
    view->setCurrentIndex(2);
    EXPECT_EQ(view->currentIndex(), -1) << "without pages nothing happens";
    addPages(3);
    EXPECT_EQ(view->currentIndex(), 0) << "the first page becomes current";
    changed.clear();
    view->setCurrentIndex(99);
    EXPECT_EQ(view->currentIndex(), 2);
    view->setCurrentIndex(2);
    view->setCurrentIndex(7);
    EXPECT_EQ(changed.count(), 1);
}

// Jumping from 0 to 2 moves only pages 0 and 2; page 1 stays hidden. The new page starts one view
// width (400) to the right and the old page stays exactly 400 to its left throughout.
TEST_F(FlipFixture, JumpingTwoPagesSlidesOnlyTheOldAndNewPage) {
    addPages(3);
    view->setCurrentIndex(2);
    QPropertyAnimation* a = view->slideAnimationForTesting();
    ASSERT_EQ(a->state(), QAbstractAnimation::Running);
    a->setCurrentTime(0);
    EXPECT_EQ(pages[2]->x(), 400) << "the new page enters from the right";
    EXPECT_EQ(pages[0]->x(), 0);
    EXPECT_FALSE(pages[1]->isVisible());
    a->setCurrentTime(a->duration() / 2);
    EXPECT_GT(pages[2]->x(), 0);
    EXPECT_LT(pages[2]->x(), 400);
    EXPECT_LT(pages[0]->x(), 0) << "the old page leaves to the left";
    EXPECT_EQ(pages[0]->x(), pages[2]->x() - 400);
    finishSlide();
    EXPECT_EQ(pages[2]->geometry(), view->rect());
    EXPECT_FALSE(pages[0]->isVisible());

    // Moving back to a lower index reverses the direction: the entering page starts at -400.
    view->setCurrentIndex(1);
    a->setCurrentTime(0);
    EXPECT_EQ(pages[1]->x(), -400) << "going back the page enters from the left";
    EXPECT_EQ(pages[2]->x(), 0);
}

// With motion disabled the new page takes the full rect at once and the old one is hidden, even in
// vertical orientation.
TEST_F(FlipFixture, DisabledMotionShowsTheNewPageAtOnce) {
    Motion off(MotionPolicy::Mode::Disabled);
    addPages(3);
    view->setOrientation(Qt::Vertical);
    view->setCurrentIndex(1);
    EXPECT_NE(view->slideAnimationForTesting()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(pages[1]->geometry(), view->rect());
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
}

// Wheel events 20 ms apart form one gesture that flips at most once. A following event counts as a
// new gesture only after more than 120 ms of rest. A negative delta moves forward.
TEST_F(FlipFixture, MouseWheelFlipsOnePagePerRestedGesture) {
    Motion off(MotionPolicy::Mode::Disabled);
    addPages(4);
    for (int i = 0; i < 5; ++i) {
        now += 20;
        wheel({0, -120});
    }
    EXPECT_EQ(view->currentIndex(), 1) << "a continuous spin flips once";
    now += 120;
    wheel({0, -120});
    EXPECT_EQ(view->currentIndex(), 1) << "exactly 120 ms is not a rest";
    now += 121;
    wheel({0, -30});
    wheel({0, -30});
    EXPECT_EQ(view->currentIndex(), 2) << "small notches add up to the threshold";
    now += 200;
    wheel({0, 120});
    EXPECT_EQ(view->currentIndex(), 1) << "a positive delta goes back";
}

// A mouse-wheel turn during a slide is discarded, so nothing is left pending when the slide ends.
TEST_F(FlipFixture, WheelDuringSlideIsUsedUpButTouchpadSwipeIsQueued) {
    addPages(4);
    wheel({0, -120});
    ASSERT_EQ(view->currentIndex(), 1);
    ASSERT_EQ(view->slideAnimationForTesting()->state(), QAbstractAnimation::Running);
    now += 500;
    wheel({0, -120});
    finishSlide();
    EXPECT_EQ(view->currentIndex(), 1) << "a wheel turn during the slide leaves no pending step";

    // A touchpad gesture accumulates pixel deltas: -30 alone does not flip, and -60 in total does.
    // After one flip, the rest of the gesture, including momentum, is ignored until ScrollEnd.
    wheel({}, Qt::ScrollBegin);
    wheel({}, Qt::ScrollUpdate, {-30, 0});
    EXPECT_EQ(view->currentIndex(), 1);
    wheel({}, Qt::ScrollUpdate, {-30, 0});
    EXPECT_EQ(view->currentIndex(), 2) << "60 px flips";
    wheel({}, Qt::ScrollUpdate, {-300, 0});
    wheel({}, Qt::ScrollMomentum, {-300, 0});
    wheel({}, Qt::ScrollEnd);
    EXPECT_EQ(view->currentIndex(), 2) << "one page per gesture; momentum never flips";

    // A touchpad step that arrives while a slide runs is queued and applied when the slide
    // finishes. Here +80 goes back one page.
    wheel({}, Qt::ScrollBegin);
    wheel({}, Qt::ScrollUpdate, {80, 0});
    EXPECT_EQ(view->currentIndex(), 2) << "the slide still runs: the step waits";
    finishSlide();
    EXPECT_EQ(view->currentIndex(), 1) << "and goes when the slide ends";
}

// The event is accepted beforehand so the check proves the view itself left it unaccepted. With
// one page the wheel can reach a parent.
TEST_F(FlipFixture, SinglePageLetsTheWheelThrough) {
    addPages(1);
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    e.accept();
    QApplication::sendEvent(view.get(), &e);
    EXPECT_FALSE(e.isAccepted());
}

TEST_F(FlipFixture, ChevronsFlipOnlyOnAReleaseInsideThePressedButton) {
    Motion off(MotionPolicy::Mode::Disabled);
    addPages(3);
    const QPoint next = view->nextButtonRect().center();
    const QPoint previous = view->previousButtonRect().center();
    // The first click lands while the view is not hovered, so it is ignored.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, next);
    EXPECT_EQ(view->currentIndex(), 0) << "buttons only work while hovered";
    hover();
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, next);
    // A press on a chevron flips only if the release is inside that same button.
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_EQ(view->currentIndex(), 0) << "release outside";
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, next);
    EXPECT_EQ(view->currentIndex(), 1);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, previous);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, next);
    EXPECT_EQ(view->currentIndex(), 1) << "press on one, release on the other";
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, previous);
    EXPECT_EQ(view->currentIndex(), 0);
    // On the first page the previous chevron does not exist, so a click there does nothing.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, previous);
    EXPECT_EQ(view->currentIndex(), 0) << "no previous button on the first page";
}

TEST_F(FlipFixture, ArrowKeysFollowTheOrientationAndAreConsumedAtTheEnds) {
    Motion off(MotionPolicy::Mode::Disabled);
    addPages(2);
    struct Case {
        Qt::Orientation orientation;
        Qt::Key back, forward, other;
    };
    // Each orientation uses its own arrow pair. The cross-axis arrow is ignored, and the back
    // arrow is consumed even on the first page.
    for (const Case& c : {Case{Qt::Horizontal, Qt::Key_Left, Qt::Key_Right, Qt::Key_Down},
                          Case{Qt::Vertical, Qt::Key_Up, Qt::Key_Down, Qt::Key_Right}}) {
        view->setOrientation(c.orientation);
        view->setCurrentIndex(0);
        QKeyEvent back(QEvent::KeyPress, c.back, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &back);
        EXPECT_TRUE(back.isAccepted()) << "consumed without a previous page";
        QTest::keyClick(view.get(), c.forward);
        EXPECT_EQ(view->currentIndex(), 1);
        QTest::keyClick(view.get(), c.other);
        EXPECT_EQ(view->currentIndex(), 1);
        QTest::keyClick(view.get(), c.back);
        EXPECT_EQ(view->currentIndex(), 0);
    }
}

TEST_F(FlipFixture, PagesAreLetGoByTheirOwnershipAndDestroyedPagesLeave) {
    QWidget formerParent;
    QPointer<QWidget> owned = new QLabel;
    QPointer<QWidget> reparented = new QLabel(&formerParent);
    QPointer<QWidget> borrowed = new QLabel;
    QPointer<QWidget> doomed = new QLabel;
    // Owned pages die with the view. Reparented pages return to their former parent. Borrowed
    // pages are detached and hidden, and the caller must delete them.
    view->addPage(owned, WidgetOwnership::Owned);
    view->addPage(reparented, WidgetOwnership::Reparented);
    view->addPage(doomed, WidgetOwnership::Borrowed);
    view->addPage(borrowed, WidgetOwnership::Borrowed);
    // Adding a widget that is already a page returns -1.
    EXPECT_EQ(view->addPage(owned), -1) << "already a page";
    EXPECT_EQ(reparented->parentWidget(), view.get());

    Motion off(MotionPolicy::Mode::Disabled);
    view->setCurrentIndex(3);
    QSignalSpy changed(view.get(), &FlipView::currentIndexChanged);
    // Deleting a page before the current one shifts the current index from 3 to 2, so the same
    // page stays current, with one change signal.
    delete doomed.data();
    EXPECT_EQ(view->count(), 3);
    EXPECT_EQ(view->currentIndex(), 2) << "the current page keeps its place";
    EXPECT_EQ(view->widgetAt(2), borrowed.data());
    EXPECT_EQ(changed.count(), 1);

    view.reset();
    EXPECT_TRUE(owned.isNull());
    ASSERT_FALSE(reparented.isNull());
    EXPECT_EQ(reparented->parentWidget(), &formerParent);
    ASSERT_FALSE(borrowed.isNull());
    EXPECT_EQ(borrowed->parentWidget(), nullptr);
    EXPECT_FALSE(borrowed->isVisible());
    delete borrowed.data();
}

TEST_F(FlipFixture, HandlerThatDestroysTheViewMidSignal) {
    addPages(3);
    // The view is released from the unique_ptr because the handler deletes it; the QPointer then
    // shows the deletion took effect.
    FlipView* raw = view.release();
    QPointer<FlipView> guard(raw);
    // A handler deletes the view during currentIndexChanged emitted from showNext. The owned pages
    // are destroyed along with it.
    QObject::connect(raw, &FlipView::currentIndexChanged, [raw] { delete raw; });
    raw->showNext();
    EXPECT_TRUE(guard.isNull());
    for (QPointer<QLabel>& p : pages) EXPECT_TRUE(p.isNull()) << "owned pages died with the view";
}

// --- accessible ---------------------------------------------------------------

QAccessibleInterface* accessible(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

TEST_F(FlipFixture, AccessibleValueActionsAndTexts) {
    QAccessibleInterface* a = accessible(view.get());
    ASSERT_NE(a, nullptr);
    // The view's accessible is a LayeredPane with a value interface. With no pages, the value
    // limits and step are invalid and there are no actions.
    EXPECT_EQ(a->role(), QAccessible::LayeredPane);
    QAccessibleValueInterface* value = a->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_FALSE(value->currentValue().isValid());
    EXPECT_FALSE(value->maximumValue().isValid());
    EXPECT_FALSE(value->minimumStepSize().isValid());
    EXPECT_TRUE(a->actionInterface()->actionNames().isEmpty());

    Motion off(MotionPolicy::Mode::Disabled);
    addPages(3);
    view->setCurrentIndex(1);
    EXPECT_EQ(a->childCount(), 3);
    EXPECT_EQ(a->indexOfChild(accessible(pages[2])), 2);
    // The value is 1-based: index 1 reads 2, ranging from 1 to 3 in steps of 1.
    EXPECT_EQ(value->currentValue(), QVariant(2));
    EXPECT_EQ(value->maximumValue(), QVariant(3));
    EXPECT_EQ(value->minimumValue(), QVariant(1));
    EXPECT_EQ(value->minimumStepSize(), QVariant(1));
    const QStringList both{QAccessibleActionInterface::decreaseAction(), QAccessibleActionInterface::increaseAction()};
    EXPECT_EQ(a->actionInterface()->actionNames(), both);
    // The value text is "Page n of m", followed by the page's accessible name, or else a label's
    // text. The view's own accessible name is never used for it.
    EXPECT_EQ(a->text(QAccessible::Value), "Page 2 of 3: Page 1") << "a label's text names it";
    pages[1]->setText(QString());
    EXPECT_EQ(a->text(QAccessible::Value), "Page 2 of 3");
    view->setAccessibleName(QStringLiteral("Photos"));
    EXPECT_EQ(a->text(QAccessible::Value), "Page 2 of 3") << "the view's own name is not the page's";
    pages[1]->setAccessibleName(QStringLiteral("Sunset"));
    EXPECT_EQ(a->text(QAccessible::Value), "Page 2 of 3: Sunset");

    // Increase on the last page removes the increase action. A value below the range clamps to the
    // first page, which then offers only increase.
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(view->currentIndex(), 2);
    EXPECT_EQ(a->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::decreaseAction()});
    value->setCurrentValue(-4);
    EXPECT_EQ(view->currentIndex(), 0) << "clamped to the first page";
    EXPECT_EQ(a->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::increaseAction()});

    // Key bindings follow the orientation: Left and Right for horizontal, Up and Down for
    // vertical.
    EXPECT_EQ(a->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::decreaseAction()),
              QStringList{"Left"});
    view->setOrientation(Qt::Vertical);
    EXPECT_EQ(a->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::decreaseAction()),
              QStringList{"Up"});
    EXPECT_EQ(a->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::increaseAction()),
              QStringList{"Down"});

    // A disabled view offers no actions and ignores value changes, so the value still reads 1.
    view->setEnabled(false);
    EXPECT_TRUE(a->actionInterface()->actionNames().isEmpty());
    value->setCurrentValue(3);
    EXPECT_EQ(view->currentIndex(), 0) << "a disabled view ignores value changes";
    EXPECT_EQ(value->currentValue(), QVariant(1));
}

TEST_F(FlipFixture, AccessibleEventsOnIndexChanges) {
    Motion off(MotionPolicy::Mode::Disabled);
    addPages(5);
    EventRecorder recorder;
    struct Case {
        int from, to;
        bool actionChanged;
    };
    // Every index change sends one ValueChanged with the 1-based value. ActionChanged is sent only
    // when the set of available actions changes: leaving page 0 adds decrease, and reaching the
    // last page removes increase. A move between 1 and 2 sends none.
    for (const Case& c : {Case{1, 2, false}, Case{0, 1, true}, Case{3, 4, true}}) {
        view->setCurrentIndex(c.from);
        recorder.clear();
        view->setCurrentIndex(c.to);
        ASSERT_EQ(recorder.ofType(QAccessible::ValueChanged).size(), 1) << c.from << "->" << c.to;
        EXPECT_EQ(*recorder.ofType(QAccessible::ValueChanged).first().value, QVariant(c.to + 1));
        EXPECT_EQ(recorder.ofType(QAccessible::ActionChanged).size(), c.actionChanged ? 1 : 0)
            << c.from << "->" << c.to;
    }
    recorder.clear();
    // Setting the current index to itself sends no events.
    view->setCurrentIndex(view->currentIndex());
    EXPECT_TRUE(recorder.events().isEmpty());

    // Changing orientation sends ActionChanged, because the actions' key bindings change.
    view->setOrientation(Qt::Vertical);
    EXPECT_EQ(recorder.ofType(QAccessible::ActionChanged).size(), 1) << "the key bindings changed";
}

}  // namespace
