/*
 * Exercises ScrollView, a QScrollArea subclass with overlay scroll bars, a floating vertical bar,
 * content ownership, animated scrolling and zoom. ViewFixture shows a 200 by 100 view over 400 by
 * 300 content, with events already processed so that scroll ranges are set. The wheel helper posts
 * one wheel event at the viewport centre and reports whether the view kept it; an unaccepted event
 * is left for a parent to handle. ZoomAwareContent records the factor it is told and its size at
 * that moment, which shows whether the view calls it before or after resizing.
 */
#include "kit/scrolling/scroll_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <limits>

#include "kit/scrolling/scroll_bar.h"

using fluent::WidgetOwnership;
using fluent::scrolling::ScrollView;
using fluent::scrolling::ScrollViewZoomAware;
using Mode = ScrollView::ScrollMode;
using Visibility = ScrollView::ScrollBarVisibility;

namespace {

// A shown 200 x 100 view over a 400 x 300 content.
struct ViewFixture {
    QWidget window;
    ScrollView* view;
    QWidget* content;
    ViewFixture() {
        window.resize(300, 200);
        view = new ScrollView(&window);
        view->setGeometry(0, 0, 200, 100);
        content = new QWidget;
        content->resize(400, 300);
        view->setContentWidget(content);
        window.show();
        // Processing events after show lets layout settle, so the bars have their ranges before
        // tests read them.
        QApplication::processEvents();
    }
    QScrollBar* h() const { return view->horizontalScrollBar(); }
    QScrollBar* v() const { return view->verticalScrollBar(); }
};

// Sends one wheel step to the viewport, as the platform would; returns whether it was accepted.
bool wheel(ScrollView* view, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint pixel = {},
           Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    // Wheel input goes to the viewport, as it would from the platform. An angle of 120 is one
    // notch, and a negative y scrolls down.
    QWidget* port = view->viewport();
    const QPointF pos(port->width() / 2.0, port->height() / 2.0);
    QWheelEvent event(pos, QPointF(port->mapToGlobal(pos.toPoint())), pixel, angle, Qt::NoButton, modifiers, phase,
                      false);
    QApplication::sendEvent(port, &event);
    return event.isAccepted();
}

bool animationIdle(QPropertyAnimation* a) {
    return a->state() == QAbstractAnimation::Stopped;
}

class ZoomAwareContent : public QWidget, public ScrollViewZoomAware {
public:
    QSizeF naturalContentSize() const override { return {50, 20}; }
    void onZoomFactorChanged(double factor) override {
        seenFactor = factor;
        // The size is captured at callback time to show whether the call comes before the resize.
        sizeWhenCalled = size();
    }
    double seenFactor = 0;
    QSize sizeWhenCalled;
};

}  // namespace

TEST(ScrollView, ConstructionDefaults) {
    ScrollView view;
    EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(view.widgetResizable());
    EXPECT_TRUE(qobject_cast<fluent::scrolling::ScrollBar*>(view.horizontalScrollBar()));
    EXPECT_TRUE(qobject_cast<fluent::scrolling::ScrollBar*>(view.verticalScrollBar()));
    ASSERT_TRUE(view.cornerWidget());
    EXPECT_EQ(view.cornerWidget()->objectName(), "FluentScrollViewTransparentCorner");
    EXPECT_TRUE(view.cornerWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* floating = view.viewport()->findChild<fluent::scrolling::ScrollBar*>("fluentScrollViewFloatingVerticalBar");
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->isHidden());
    // The viewport background is painted in the theme's canvas colour.
    EXPECT_EQ(view.viewport()->palette().color(QPalette::Window), view.themeColors().bgCanvas);
    EXPECT_EQ(view.horizontalScrollMode(), Mode::Auto);
    EXPECT_EQ(view.verticalScrollBarVisibility(), Visibility::Auto);
    EXPECT_EQ(view.zoomMode(), ScrollView::ZoomMode::Disabled);
    EXPECT_EQ(view.contentOwnership(), WidgetOwnership::Owned);
    EXPECT_EQ(view.contentWidget(), nullptr);
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// What each ownership does with the content when it is replaced.
TEST(ScrollView, OwnershipDecidesWhatHappensToReplacedContent) {
    struct Case {
        WidgetOwnership ownership;
        bool deleted;
        bool backToFormerParent;
    };
    // Owned deletes the old content. Reparented returns it to the parent it had before, and
    // Borrowed leaves it hidden with no parent.
    for (const Case& c : {Case{WidgetOwnership::Owned, true, false}, Case{WidgetOwnership::Reparented, false, true},
                          Case{WidgetOwnership::Borrowed, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.ownership));
        QWidget holder;
        ScrollView view;
        auto* w = new QWidget(&holder);
        w->show();
        QPointer<QWidget> guard(w);
        QSignalSpy widgetSpy(&view, &ScrollView::contentWidgetChanged);
        QSignalSpy ownershipSpy(&view, &ScrollView::contentOwnershipChanged);
        view.setContentWidget(w, c.ownership);
        EXPECT_EQ(view.contentWidget(), w);
        EXPECT_EQ(view.widget(), w);
        EXPECT_EQ(widgetSpy.count(), 1);
        // Owned is the default, so choosing it emits no ownership change.
        EXPECT_EQ(ownershipSpy.count(), c.ownership == WidgetOwnership::Owned ? 0 : 1);

        view.setContentWidget(nullptr);
        ASSERT_EQ(widgetSpy.count(), 2);
        EXPECT_EQ(widgetSpy.last().at(0).value<QWidget*>(), nullptr);
        // Clearing the content resets ownership to Owned.
        EXPECT_EQ(view.contentOwnership(), WidgetOwnership::Owned);
        EXPECT_EQ(guard.isNull(), c.deleted);
        if (!c.deleted) {
            EXPECT_TRUE(w->isHidden());
            EXPECT_EQ(w->parentWidget(), c.backToFormerParent ? &holder : nullptr);
            // A borrowed widget is left without a parent, so the test must delete it itself.
            if (!c.backToFormerParent) delete w;
        }
    }
}

TEST(ScrollView, DestroyingTheViewReleasesContentByOwnership) {
    QWidget holder;
    auto* reparented = new QWidget(&holder);
    auto* owned = new QWidget;
    QPointer<QWidget> ownedGuard(owned);
    {
        ScrollView first;
        first.setContentWidget(reparented, WidgetOwnership::Reparented);
        ScrollView second;
        second.setContentWidget(owned);
    }
    EXPECT_EQ(reparented->parentWidget(), &holder);
    EXPECT_TRUE(reparented->isHidden());
    EXPECT_TRUE(ownedGuard.isNull());
}

TEST(ScrollView, SameWidgetWithAnotherOwnershipOnlyChangesOwnership) {
    QWidget holder;
    ScrollView view;
    auto* w = new QWidget(&holder);
    view.setContentWidget(w, WidgetOwnership::Borrowed);
    QSignalSpy widgetSpy(&view, &ScrollView::contentWidgetChanged);
    QSignalSpy ownershipSpy(&view, &ScrollView::contentOwnershipChanged);
    view.setContentWidget(w, WidgetOwnership::Reparented);
    // Repeating the same ownership is a no-op, so only the first call signals.
    view.setContentWidget(w, WidgetOwnership::Reparented);
    EXPECT_EQ(widgetSpy.count(), 0);
    ASSERT_EQ(ownershipSpy.count(), 1);
    EXPECT_EQ(ownershipSpy.at(0).at(0).value<WidgetOwnership>(), WidgetOwnership::Reparented);
    // The view keeps nothing of the old parent but what the ownership says.
    view.setContentWidget(nullptr);
    EXPECT_EQ(w->parentWidget(), &holder);
}

TEST(ScrollView, WidgetPlacedThroughQScrollAreaIsAdoptedAsOwned) {
    ScrollView view;
    QWidget holder;
    view.setContentWidget(new QWidget(&holder), WidgetOwnership::Reparented);
    QSignalSpy widgetSpy(&view, &ScrollView::contentWidgetChanged);
    QSignalSpy ownershipSpy(&view, &ScrollView::contentOwnershipChanged);
    auto* direct = new QWidget;
    // Calling setWidget through the base class bypasses setContentWidget. Once the view has
    // handled one more event, the widget is reported as new content and adopted as Owned.
    static_cast<QScrollArea&>(view).setWidget(direct);
    QEvent poke(QEvent::User);
    QApplication::sendEvent(&view, &poke);
    ASSERT_EQ(widgetSpy.count(), 1);
    EXPECT_EQ(widgetSpy.at(0).at(0).value<QWidget*>(), direct);
    ASSERT_EQ(ownershipSpy.count(), 1);
    EXPECT_EQ(view.contentWidget(), direct);
    EXPECT_EQ(view.contentOwnership(), WidgetOwnership::Owned);
}

TEST(ScrollView, RefusesToHoldItselfOrAnAncestor) {
    QWidget outer;
    auto* view = new ScrollView(&outer);
    // The view rejects its own ancestor and itself as content. It keeps no content and stays where
    // it was in the widget tree.
    view->setContentWidget(&outer, WidgetOwnership::Borrowed);
    view->setContentWidget(view);
    EXPECT_EQ(view->contentWidget(), nullptr);
    EXPECT_EQ(view->parentWidget(), &outer);
}

TEST(ScrollView, BarPolicyFollowsModeAndVisibility) {
    ViewFixture f;
    f.view->scrollTo(100, 100);
    ASSERT_EQ(f.h()->value(), 100);

    // Disabling an axis turns its bar off and disables it, resets its value to 0, and makes
    // scrollTo ignore that axis while the other axis still moves.
    f.view->setHorizontalScrollMode(Mode::Disabled);
    EXPECT_EQ(f.view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(f.h()->isEnabled());
    EXPECT_EQ(f.h()->value(), 0);
    f.view->scrollTo(150, 150);  // a disabled axis keeps its value
    EXPECT_EQ(f.h()->value(), 0);
    EXPECT_EQ(f.v()->value(), 150);

    f.view->setHorizontalScrollMode(Mode::Enabled);
    f.view->setHorizontalScrollBarVisibility(Visibility::Visible);
    EXPECT_EQ(f.view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(f.h()->isEnabled());

    // Hidden only hides the bar, so programmatic scrolling still works.
    f.view->setHorizontalScrollBarVisibility(Visibility::Hidden);
    EXPECT_EQ(f.view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    f.view->scrollTo(30, 0);  // hidden still scrolls
    EXPECT_EQ(f.h()->value(), 30);

    QSignalSpy spy(f.view, &ScrollView::verticalScrollBarVisibilityChanged);
    // Visibility Disabled behaves like a disabled mode, resetting the value and disabling the bar.
    // Setting it twice signals once.
    f.view->setVerticalScrollBarVisibility(Visibility::Disabled);
    f.view->setVerticalScrollBarVisibility(Visibility::Disabled);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(f.v()->value(), 0);
    EXPECT_FALSE(f.v()->isEnabled());
}

TEST(ScrollView, FloatingBarOnlyWithVisibleAndARange) {
    ViewFixture f;
    auto* floating = f.view->floatingVerticalBarForTesting();
    EXPECT_FALSE(floating->isVisible());
    f.view->setVerticalScrollBarVisibility(Visibility::Visible);
    // With Visible set, the native vertical bar is turned off and the floating bar inside the
    // viewport takes its place.
    EXPECT_EQ(f.view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QApplication::processEvents();
    ASSERT_TRUE(floating->isVisible());
    const QWidget* port = f.view->viewport();
    // The floating bar hugs the viewport's right edge over its full height, and its range mirrors
    // the native bar.
    EXPECT_EQ(floating->geometry(),
              QRect(port->width() - floating->thickness(), 0, floating->thickness(), port->height()));
    EXPECT_EQ(floating->maximum(), f.v()->maximum());

    // The two bars move together.
    floating->setValue(40);
    EXPECT_EQ(f.v()->value(), 40);
    f.view->scrollTo(0, 70);
    EXPECT_EQ(floating->value(), 70);

    // No range: no bar, even with Visible.
    f.content->setFixedHeight(50);
    QApplication::processEvents();
    EXPECT_FALSE(floating->isVisible());
    f.content->setFixedHeight(400);
    QApplication::processEvents();
    EXPECT_TRUE(floating->isVisible());
    f.view->setVerticalScrollMode(Mode::Disabled);
    EXPECT_FALSE(floating->isVisible());
}

TEST(ScrollView, ScrollCallsClampAnimateAndReport) {
    ViewFixture f;
    QSignalSpy position(f.view, &ScrollView::scrollPositionChanged);
    // Targets are clamped to each bar's range, so 1000 becomes the maximum and -5 becomes 0.
    // scrollPositionChanged reports x as its first argument.
    f.view->scrollTo(1000, -5);
    EXPECT_EQ(f.h()->value(), f.h()->maximum());
    EXPECT_EQ(f.v()->value(), 0);
    ASSERT_FALSE(position.isEmpty());
    EXPECT_EQ(position.last().at(0).toInt(), f.h()->maximum());

    f.view->scrollBy(-50, 60, true);
    auto* ha = f.view->horizontalScrollAnimationForTesting();
    auto* va = f.view->verticalScrollAnimationForTesting();
    EXPECT_EQ(va->state(), QAbstractAnimation::Running);
    // Animated programmatic scrolls last 250 ms.
    EXPECT_EQ(va->duration(), 250);
    EXPECT_TRUE(QTest::qWaitFor([&] { return animationIdle(ha) && animationIdle(va); }));
    EXPECT_EQ(f.h()->value(), f.h()->maximum() - 50);
    EXPECT_EQ(f.v()->value(), 60);

    // An animated scroll to where the view already is starts nothing and stops what ran.
    f.view->scrollTo(0, 150, true);
    ASSERT_EQ(va->state(), QAbstractAnimation::Running);
    // Targeting the current position stops both animations instead of starting new ones.
    f.view->scrollTo(f.h()->value(), f.v()->value(), true);
    EXPECT_TRUE(animationIdle(va));
    EXPECT_TRUE(animationIdle(ha));
}

TEST(ScrollView, WheelNotchesAnimateAndAccumulate) {
    ViewFixture f;
    auto* va = f.view->verticalScrollAnimationForTesting();
    // One notch scrolls wheelScrollLines times the bar's single step.
    const int notch = QApplication::wheelScrollLines() * f.v()->singleStep();
    EXPECT_TRUE(wheel(f.view, {0, -120}));
    EXPECT_EQ(f.v()->value(), 0);  // the probe's jump is not shown
    ASSERT_EQ(va->state(), QAbstractAnimation::Running);
    // Wheel animations are shorter than programmatic ones, at 150 ms.
    EXPECT_EQ(va->duration(), 150);
    EXPECT_EQ(va->endValue().toInt(), notch);
    EXPECT_TRUE(wheel(f.view, {0, -120}));
    // A notch during a running animation adds to its target rather than restarting from the
    // current value, so two notches end at twice the notch distance.
    EXPECT_EQ(va->endValue().toInt(), 2 * notch);  // added to the running target
    EXPECT_TRUE(QTest::qWaitFor([&] { return animationIdle(va); }));
    EXPECT_EQ(f.v()->value(), 2 * notch);

    EXPECT_TRUE(wheel(f.view, {-120, 0}));  // horizontal notch
    EXPECT_TRUE(QTest::qWaitFor([&] { return animationIdle(f.view->horizontalScrollAnimationForTesting()); }));
    EXPECT_EQ(f.h()->value(), notch);
}

// At the end of the range a notch is kept without chaining and passed on with it.
TEST(ScrollView, WheelAtTheEndIsKeptOrPassedOn) {
    ViewFixture f;
    f.view->scrollTo(0, f.v()->maximum());
    // Without chaining, a notch past the end is kept even though nothing moves.
    EXPECT_TRUE(wheel(f.view, {0, -120}));
    EXPECT_EQ(f.v()->value(), f.v()->maximum());
    f.view->setScrollChainingEnabled(true);
    // With chaining on, the same notch is left unaccepted for an outer scroller.
    EXPECT_FALSE(wheel(f.view, {0, -120}));
    EXPECT_TRUE(wheel(f.view, {0, 120}));  // away from the end it still scrolls

    // A disabled axis: kept unless chaining is on.
    f.view->setVerticalScrollMode(Mode::Disabled);
    // A disabled axis passes the notch on only when chaining is on.
    EXPECT_FALSE(wheel(f.view, {0, -120}));
    f.view->setScrollChainingEnabled(false);
    EXPECT_TRUE(wheel(f.view, {0, -120}));
    // Nothing can scroll at all: always passed on.
    f.view->setHorizontalScrollMode(Mode::Disabled);
    // With both axes disabled, the notch is passed on whether or not chaining is enabled.
    EXPECT_FALSE(wheel(f.view, {0, -120}));
}

TEST(ScrollView, PixelWheelScrollsAtOnce) {
    ViewFixture f;
    // A pixel delta with an update phase moves the view immediately and starts no animation.
    EXPECT_TRUE(wheel(f.view, {0, -120}, Qt::NoModifier, {0, -30}, Qt::ScrollUpdate));
    EXPECT_GT(f.v()->value(), 0);
    EXPECT_TRUE(animationIdle(f.view->verticalScrollAnimationForTesting()));
}

TEST(ScrollView, ZoomKeepsTheAnchoredContentPointInPlace) {
    ViewFixture f;
    f.view->scrollTo(50, 40);
    QSignalSpy spy(f.view, &ScrollView::zoomFactorChanged);
    f.view->zoomTo(2.0);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(f.view->zoomFactor(), 2.0);
    EXPECT_EQ(f.content->size(), QSize(800, 600));
    QApplication::processEvents();
    // The viewport centre (100, 50) showed content point (150, 90); it now lies at (300, 180).
    const QSize port = f.view->viewport()->size();
    // The new offset is the anchor divided by the old factor, times the new factor, minus half the
    // viewport. For a 200-pixel-wide viewport: (50+100)/1*2-100=200. The viewport size is read
    // back so the formula holds even if bars take space.
    EXPECT_EQ(f.h()->value(), std::lround((50 + port.width() * 0.5) / 1.0 * 2.0 - port.width() * 0.5));
    EXPECT_EQ(f.v()->value(), std::lround((40 + port.height() * 0.5) / 1.0 * 2.0 - port.height() * 0.5));
    // Factors that are fuzzy-equal to the current one change nothing and emit nothing.
    f.view->zoomTo(2.0 + 1e-14);  // fuzzy-equal: nothing
    EXPECT_EQ(spy.count(), 1);
    f.view->resetZoom();
    EXPECT_EQ(f.content->size(), QSize(400, 300));
}

TEST(ScrollView, ZoomClampsAndRejectsNonsense) {
    ScrollView view;
    QSignalSpy zoom(&view, &ScrollView::zoomFactorChanged);
    // NaN and infinite targets are rejected without a signal. zoomBy with 0 or a negative factor
    // is rejected the same way.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        view.zoomTo(bad);
    view.zoomBy(0);
    view.zoomBy(-2);
    view.setZoomFactor(std::nan(""));
    EXPECT_EQ(zoom.count(), 0);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 1.0);

    // The factor is clamped to the range 0.1 to 10.
    view.zoomTo(50);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 10.0);
    // zoomBy multiplies, so 10 times 0.001 is 0.01, which clamps up to the 0.1 minimum.
    view.zoomBy(0.001);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 0.1);

    // Max 0 becomes 0.01 and drags min and the factor with it.
    QSignalSpy minSpy(&view, &ScrollView::minZoomFactorChanged);
    QSignalSpy maxSpy(&view, &ScrollView::maxZoomFactorChanged);
    // The maximum floors at 0.01. Min and the current factor are pulled down to match, and each
    // limit signals once.
    view.setMaxZoomFactor(0);
    EXPECT_DOUBLE_EQ(view.maxZoomFactor(), 0.01);
    EXPECT_DOUBLE_EQ(view.minZoomFactor(), 0.01);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 0.01);
    EXPECT_EQ(minSpy.count(), 1);
    EXPECT_EQ(maxSpy.count(), 1);

    // Min above max pushes max up; max is reported first.
    QList<QString> order;
    QObject::connect(&view, &ScrollView::maxZoomFactorChanged, [&] { order << "max"; });
    QObject::connect(&view, &ScrollView::minZoomFactorChanged, [&] { order << "min"; });
    // Raising the minimum above the maximum raises the maximum too, signalling it first, and the
    // factor follows up to 3.
    view.setMinZoomFactor(3);
    EXPECT_EQ(order, (QList<QString>{"max", "min"}));
    EXPECT_DOUBLE_EQ(view.maxZoomFactor(), 3.0);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 3.0);
}

TEST(ScrollView, NaturalSizeFallsBackToOneByOne) {
    ScrollView view;
    auto* empty = new QWidget;
    empty->resize(0, 0);
    view.setContentWidget(empty);
    // Content with a zero size falls back to a natural size of 1 by 1.
    EXPECT_EQ(view.naturalContentSizeForTesting(), QSizeF(1, 1));
    view.zoomTo(2.0);
    EXPECT_EQ(empty->size(), QSize(2, 2));
    // The zoomed size is also set as the minimum, so layout cannot shrink the content below it.
    EXPECT_EQ(empty->minimumSize(), QSize(2, 2));
}

TEST(ScrollView, ZoomAwareContentIsToldBeforeItIsResized) {
    ScrollView view;
    auto* content = new ZoomAwareContent;
    view.setContentWidget(content);
    // A zoom-aware widget supplies its own natural size of 50 by 20, and the view applies it on
    // adoption.
    EXPECT_EQ(view.naturalContentSizeForTesting(), QSizeF(50, 20));
    EXPECT_EQ(content->size(), QSize(50, 20));
    view.zoomTo(1.5);
    EXPECT_DOUBLE_EQ(content->seenFactor, 1.5);
    // The widget is told the new factor while it still has its old size. The resize to 75 by 30,
    // which is 50 by 20 times 1.5, comes after.
    EXPECT_EQ(content->sizeWhenCalled, QSize(50, 20));
    EXPECT_EQ(content->size(), QSize(75, 30));
}

TEST(ScrollView, AnimatedZoomRunsThroughTheProperty) {
    ViewFixture f;
    auto* za = f.view->zoomAnimationForTesting();
    // An animated zoom drives the zoom factor through a 250 ms animation and ends at 400 by 300
    // times 3.
    f.view->zoomTo(3.0, true);
    ASSERT_EQ(za->state(), QAbstractAnimation::Running);
    EXPECT_EQ(za->duration(), 250);
    EXPECT_TRUE(QTest::qWaitFor([&] { return animationIdle(za); }));
    EXPECT_DOUBLE_EQ(f.view->zoomFactor(), 3.0);
    EXPECT_EQ(f.content->size(), QSize(1200, 900));
}

// Ctrl+wheel zooms only with zoomMode Enabled; the calls work either way.
TEST(ScrollView, CtrlWheelZoomOnlyWhenEnabled) {
    ViewFixture f;
    // With zoom mode Disabled, Ctrl+wheel does not zoom.
    wheel(f.view, {0, 120}, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.view->zoomFactor(), 1.0);
    f.view->setZoomMode(ScrollView::ZoomMode::Enabled);
    EXPECT_TRUE(wheel(f.view, {0, 120}, Qt::ControlModifier));
    EXPECT_NEAR(f.view->zoomFactor(), 1.1, 1e-9);
    EXPECT_TRUE(wheel(f.view, {0, -240}, Qt::ControlModifier));
    // Each notch multiplies or divides by 1.1, so -240 is two notches down: 1.1 divided by 1.21 is
    // 1/1.1.
    EXPECT_NEAR(f.view->zoomFactor(), 1.1 / 1.21, 1e-9);
    EXPECT_EQ(f.v()->value(), 0);  // zooming never scrolled
}

TEST(ScrollView, NativeZoomGestureSequence) {
    ViewFixture f;
    // The lambda builds a native gesture at viewport point (10, 10) and returns whether the view
    // accepted it.
    const auto send = [&](Qt::NativeGestureType type, double value) {
        QWidget* port = f.view->viewport();
        const QPointF pos(10, 10);
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, pos, pos,
                                  QPointF(port->mapToGlobal(pos.toPoint())), value, QPointF());
        QApplication::sendEvent(port, &event);
        return event.isAccepted();
    };
    send(Qt::ZoomNativeGesture, 0.5);
    EXPECT_DOUBLE_EQ(f.view->zoomFactor(), 1.0);  // zoom mode off

    f.view->setZoomMode(ScrollView::ZoomMode::Enabled);
    EXPECT_TRUE(send(Qt::BeginNativeGesture, 0));
    // A zoom step multiplies the factor by 1 plus the value, so 1 times 1.5 gives 1.5.
    EXPECT_TRUE(send(Qt::ZoomNativeGesture, 0.5));
    EXPECT_DOUBLE_EQ(f.view->zoomFactor(), 1.5);
    // A value of 9 would multiply by 10, but the step is capped at 4, so 1.5 times 4 gives 6.
    EXPECT_TRUE(send(Qt::ZoomNativeGesture, 9));  // one step is at most x4
    EXPECT_DOUBLE_EQ(f.view->zoomFactor(), 6.0);
    // While the gesture is active, wheel events are swallowed and smart zoom is ignored.
    const int before = f.v()->value();
    EXPECT_TRUE(wheel(f.view, {0, -120}));
    EXPECT_EQ(f.v()->value(), before);
    EXPECT_TRUE(animationIdle(f.view->verticalScrollAnimationForTesting()));
    EXPECT_TRUE(send(Qt::EndNativeGesture, 0));
    // The smart zoom gesture is accepted but starts no zoom animation.
    EXPECT_TRUE(send(Qt::SmartZoomNativeGesture, 0));
    EXPECT_TRUE(animationIdle(f.view->zoomAnimationForTesting()));
    // Rotation is not handled, so the event is left unaccepted.
    EXPECT_FALSE(send(Qt::RotateNativeGesture, 0));
}
