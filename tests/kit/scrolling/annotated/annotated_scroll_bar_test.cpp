/*
 * Tests AnnotatedScrollBar, a widget that maps an offset range onto a vertical rail and draws text
 * labels at chosen offsets, dropping rows that would crowd each other. Most tests start from
 * makeExampleBar and drive the widget with synthetic key, wheel and mouse events sent through
 * QApplication::sendEvent. They then read back value(), offsetAt() and labelRows(), along with
 * signal spies. The checks cover rail geometry and the row cache, clamping of range, value and
 * layout properties, key and wheel stepping, pointer presses and drags, the detail tool tip,
 * binding to a QScrollBar, and the accessibility interface with its value, actions and per-label
 * children.
 */
#include "kit/scrolling/annotated/annotated_scroll_bar.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include "kit/scrolling/annotated/annotated_scroll_bar_accessible.h"
#include "kit/textfields/tool_tip.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::scrolling::AnnotatedScrollBar;
using fluent::scrolling::AnnotatedScrollBarLabel;
using fluent::testing::EventRecorder;
using namespace fluent::testing;

namespace {

// The default-sized bar over 0..1000 with labels at 0, 10, 500 and 1000.
std::unique_ptr<AnnotatedScrollBar> makeExampleBar() {
    // Sizing to sizeHint gives the rail geometry that ExampleRailAndCrowdedLabels expects.
    auto bar = std::make_unique<AnnotatedScrollBar>();
    bar->resize(bar->sizeHint());
    bar->setRange(0, 1000);
    // Each entry holds the label text, its offset and a detail text. An empty detail makes the
    // tool tip show the label text instead.
    bar->setLabels({{"A", 0, "Apples"}, {"B", 10, ""}, {"M", 500, "Middle"}, {"Z", 1000, ""}});
    return bar;
}

QList<int> rowOffsets(AnnotatedScrollBar& bar) {
    QList<int> out;
    // Collects the offset of each displayed row, top to bottom, so that dropped labels show up as
    // gaps.
    for (const AnnotatedScrollBar::LabelRow& row : bar.labelRows()) out << row.offset;
    return out;
}

bool sendKey(QWidget* w, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
    // Returns whether the bar accepted the key, which lets tests tell consumed keys from ignored
    // ones.
    return event.isAccepted();
}

bool sendWheel(QWidget* w, QPoint angle) {
    // Wheels at the bar's centre with a zero pixel delta, so only the angle delta drives the bar.
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(pos, QPointF(w->mapToGlobal(pos.toPoint())), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}

// Moves with no button held. Whether this drags depends on an earlier press through the press
// helper.
void sendMove(QWidget* w, QPoint pos) {
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

}  // namespace

TEST(AnnotatedScrollBar, ExampleRailAndCrowdedLabels) {
    auto bar = makeExampleBar();
    EXPECT_EQ(bar->size(), QSize(97, 535));
    const QRectF rail = bar->railRect();
    // The rail runs 498 px down, from 18.5 to 516.5, and takes the rightmost 29 px of the 97 px
    // width.
    EXPECT_DOUBLE_EQ(rail.top(), 18.5);
    EXPECT_DOUBLE_EQ(rail.bottom(), 516.5);
    EXPECT_DOUBLE_EQ(rail.left(), 68);
    EXPECT_DOUBLE_EQ(rail.right(), 97);
    // The row for 10 lies 4 px from the row for 0 and is dropped.
    EXPECT_EQ(rowOffsets(*bar), (QList<int>{0, 500, 1000}));
    // labelIndex points back into the setLabels list, so the row for 500 keeps index 2 even though
    // it is the second row shown.
    EXPECT_EQ(bar->labelRows().at(1).labelIndex, 2);
    // Points above the rail clamp to the minimum. Points below it, such as y 600 on a 535 px bar,
    // clamp to the maximum.
    EXPECT_EQ(bar->offsetAt(QPoint(80, 0)), 0);
    EXPECT_EQ(bar->offsetAt(QPoint(80, 267)), 499);  // (267 - 18.5) / 498 of 1000, rounded
    EXPECT_EQ(bar->offsetAt(QPoint(80, 600)), 1000);

    // Growing the bar makes room; the cache follows the size.
    bar->resize(97, 5000);
    // With enough height, all four labels get rows.
    EXPECT_EQ(rowOffsets(*bar).size(), 4);
}

TEST(AnnotatedScrollBar, LabelLayoutEdgeCases) {
    AnnotatedScrollBar bar;
    bar.resize(bar.sizeHint());
    bar.setRange(0, 100);
    bar.setLabels({{"first", 40, ""}, {"second", 40, ""}});
    // With the default spacing, only one of two labels at the same offset survives. With spacing
    // 0, both are kept.
    ASSERT_EQ(bar.labelRows().size(), 1);
    EXPECT_EQ(bar.labelRows().at(0).text, "first");
    bar.setMinimumLabelSpacing(0);
    ASSERT_EQ(bar.labelRows().size(), 2);
    EXPECT_EQ(bar.labelRows().at(0).text, "first");  // equal positions: list order

    // A single label is always shown, at the nearer end when outside the range.
    bar.setLabels({{"far", 5000, ""}});
    ASSERT_EQ(bar.labelRows().size(), 1);
    // An offset beyond the 0..100 range is placed at the bottom of the rail.
    EXPECT_DOUBLE_EQ(bar.labelRows().at(0).position, bar.railRect().bottom());
}

TEST(AnnotatedScrollBar, RangeValueAndPropertyRules) {
    AnnotatedScrollBar bar;
    bar.resize(bar.sizeHint());
    QSignalSpy range(&bar, &AnnotatedScrollBar::rangeChanged);
    QSignalSpy value(&bar, &AnnotatedScrollBar::valueChanged);
    QSignalSpy requested(&bar, &AnnotatedScrollBar::scrollRequested);
    // Over an empty range the value stays 0, no valueChanged fires, and every offset sits at the
    // middle of the rail.
    bar.setValue(40);  // range 0..0
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(value.count(), 0);
    EXPECT_DOUBLE_EQ(bar.positionForOffset(0), bar.railRect().center().y());

    bar.setRange(0, 10);
    bar.setValue(7);
    // A minimum above the current maximum yields 10..50, with the old maximum as the new minimum.
    // The value 7 is then clamped up to 10, so each of the two spies records two signals.
    bar.setMinimum(50);  // ordered: 10..50
    EXPECT_EQ(bar.minimum(), 10);
    EXPECT_EQ(bar.maximum(), 50);
    EXPECT_EQ(bar.value(), 10);
    EXPECT_EQ(range.count(), 2);
    EXPECT_EQ(range.last().at(0).toInt(), 10);
    EXPECT_EQ(value.count(), 2);
    EXPECT_EQ(requested.count(), 0);  // the property never requests a scroll

    QSignalSpy metrics(&bar, &AnnotatedScrollBar::layoutMetricsChanged);
    // Each layout property is clamped: page step and padding at 0 or more, preferred size at least
    // 1x1 (which sizeHint follows), and line height and fallback at least 1.
    bar.setPageStep(-4);
    EXPECT_EQ(bar.pageStep(), 0);
    bar.setPreferredSize(QSize(0, -5));
    EXPECT_EQ(bar.preferredSize(), QSize(1, 1));
    EXPECT_EQ(bar.sizeHint(), QSize(1, 1));
    bar.setVerticalPadding(-3);
    EXPECT_EQ(bar.verticalPadding(), 0);
    bar.setLabelLineHeight(0);
    EXPECT_EQ(bar.labelLineHeight(), 1);
    bar.setLineStepFallback(0);
    bar.setLineStepFallback(1);  // already 1
    EXPECT_EQ(bar.lineStepFallback(), 1);
    EXPECT_EQ(metrics.count(), 4);
}

TEST(AnnotatedScrollBar, KeysMoveByLineAndPageSteps) {
    struct Case {
        int minimum, maximum, pageStep;
        int line, page;
    };
    // The expected line steps are 5 over 0..100 with no page step, 4 with a page step of 40, and
    // 16 over an empty range.
    for (const Case& c : {Case{0, 100, 0, 5, 5}, Case{0, 100, 40, 4, 40}, Case{0, 0, 0, 16, 16}}) {
        SCOPED_TRACE(c.pageStep);
        AnnotatedScrollBar bar;
        bar.setRange(c.minimum, c.maximum);
        bar.setPageStep(c.pageStep);
        EXPECT_EQ(bar.lineStep(), c.line);
        // A wide range around 0 lets Down and PageUp both move without hitting an end.
        bar.setRange(-1000, 1000);  // room to move both ways
        bar.setPageStep(c.pageStep);
        bar.setValue(0);
        const int line = bar.lineStep();
        EXPECT_TRUE(sendKey(&bar, Qt::Key_Down));
        EXPECT_EQ(bar.value(), line);
        EXPECT_TRUE(sendKey(&bar, Qt::Key_PageUp));
        EXPECT_EQ(bar.value(), line - std::max(line, c.pageStep));
    }
    AnnotatedScrollBar bar;
    bar.setRange(0, 100);
    QSignalSpy requested(&bar, &AnnotatedScrollBar::scrollRequested);
    EXPECT_TRUE(sendKey(&bar, Qt::Key_End));
    EXPECT_EQ(bar.value(), 100);
    EXPECT_TRUE(sendKey(&bar, Qt::Key_Home));
    EXPECT_EQ(bar.value(), 0);
    // Home and End each request a scroll when they move the value.
    EXPECT_EQ(requested.count(), 2);
    EXPECT_TRUE(sendKey(&bar, Qt::Key_Up));  // at the start: taken, no request
    EXPECT_EQ(requested.count(), 2);
    // Horizontal keys are not consumed.
    EXPECT_FALSE(sendKey(&bar, Qt::Key_Right));
    bar.setEnabled(false);
    // A disabled bar ignores keys.
    sendKey(&bar, Qt::Key_End);
    EXPECT_EQ(bar.value(), 0);
}

TEST(AnnotatedScrollBar, WheelTakesOneLineStepPerEvent) {
    AnnotatedScrollBar bar;
    bar.resize(bar.sizeHint());
    bar.setRange(0, 100);
    // A three-notch wheel still moves only one line step, 5 on 0..100, and one notch up returns to
    // 0.
    EXPECT_TRUE(sendWheel(&bar, {0, -360}));
    EXPECT_EQ(bar.value(), 5);
    EXPECT_TRUE(sendWheel(&bar, {0, 120}));
    EXPECT_EQ(bar.value(), 0);
    EXPECT_FALSE(sendWheel(&bar, {-120, 0}));  // horizontal only: not consumed
}

TEST(AnnotatedScrollBar, PointerPressLabelsAndDrag) {
    auto bar = makeExampleBar();
    bar->show();
    QSignalSpy value(bar.get(), &AnnotatedScrollBar::valueChanged);
    QSignalSpy requested(bar.get(), &AnnotatedScrollBar::scrollRequested);
    QSignalSpy activated(bar.get(), &AnnotatedScrollBar::labelActivated);

    // A press where the value already is changes nothing.
    press(bar.get(), QPoint(80, 10));  // above the rail: clamped to offset 0
    release(bar.get(), QPoint(80, 10));
    EXPECT_EQ(value.count(), 0);
    EXPECT_EQ(requested.count(), 0);

    // A press on the label row of 500 activates it and scrolls there.
    const QRect middleRow = bar->labelRows().at(1).rect;
    press(bar.get(), middleRow.center());
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 500);
    EXPECT_EQ(activated.at(0).at(1).toString(), "M");
    EXPECT_EQ(bar->value(), 500);
    EXPECT_EQ(requested.count(), 1);
    // Pressing it again activates again, though the value stays.
    release(bar.get(), middleRow.center());
    // A second press emits labelActivated again but no scrollRequested, because the value is
    // already 500.
    press(bar.get(), middleRow.center());
    EXPECT_EQ(activated.count(), 2);
    EXPECT_EQ(requested.count(), 1);
    // Dragging scrolls.
    sendMove(bar.get(), QPoint(80, 400));
    // While the button is held, a move sets the value to the offset under the pointer.
    EXPECT_EQ(bar->value(), bar->offsetAt(QPoint(80, 400)));
    release(bar.get(), QPoint(80, 400));
    const int afterRelease = bar->value();
    sendMove(bar.get(), QPoint(80, 100));  // no button: no scroll
    EXPECT_EQ(bar->value(), afterRelease);
}

TEST(AnnotatedScrollBar, DetailToolTipFollowsThePointer) {
    auto bar = makeExampleBar();
    bar->show();
    fluent::status_info::ToolTip* tip = bar->detailToolTipForTesting();
    QSignalSpy requestedDetail(bar.get(), &AnnotatedScrollBar::detailLabelRequested);

    // Hovering a label row shows its detail text in the tool tip.
    sendMove(bar.get(), bar->labelRows().at(0).rect.center());
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), "Apples");
    sendMove(bar.get(), bar->labelRows().at(2).rect.center());
    EXPECT_EQ(tip->text(), "Z");           // no detail text: the label itself
    sendMove(bar.get(), QPoint(80, 150));  // between labels, no provider: nothing
    EXPECT_FALSE(tip->isVisible());
    // detailLabelRequested fires for each of the three moves, including the one between labels
    // that showed nothing.
    EXPECT_EQ(requestedDetail.count(), 3);

    // With a provider, hovering between labels shows the provider's text for the offset under the
    // pointer.
    bar->setDetailTextProvider([](int offset) { return QStringLiteral("Offset %1").arg(offset); });
    sendMove(bar.get(), QPoint(80, 150));
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), QStringLiteral("Offset %1").arg(bar->offsetAt(QPoint(80, 150))));

    // Leaving the bar hides the tip. Disabling it hides a tip that a move had just shown again.
    hover(bar.get(), false);
    EXPECT_FALSE(tip->isVisible());
    sendMove(bar.get(), QPoint(80, 150));
    bar->setEnabled(false);
    EXPECT_FALSE(tip->isVisible());
}

TEST(AnnotatedScrollBar, BindsToAScrollBar) {
    QScrollBar source(Qt::Vertical);
    source.setRange(0, 300);
    source.setPageStep(50);
    source.setValue(120);
    QPointer<QScrollBar> guard(&source);
    auto bar = std::make_unique<AnnotatedScrollBar>();
    // Binding copies the source's maximum, page step and value. The bar then follows the source's
    // value, scrollToOffset writes back to it, and binding nullptr stops both.
    bar->bindScrollBar(&source);
    EXPECT_EQ(bar->maximum(), 300);
    EXPECT_EQ(bar->pageStep(), 50);
    EXPECT_EQ(bar->value(), 120);
    source.setValue(200);
    EXPECT_EQ(bar->value(), 200);
    bar->scrollToOffset(20);
    EXPECT_EQ(source.value(), 20);
    bar->bindScrollBar(nullptr);
    source.setValue(250);
    EXPECT_EQ(bar->value(), 20);
}

TEST(AnnotatedScrollBar, AccessibleValueAndActions) {
    auto bar = makeExampleBar();
    bar->show();
    bar->setValue(40);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::ScrollBar);
    EXPECT_EQ(a->text(QAccessible::Name), "Annotated scroll bar");
    EXPECT_EQ(a->text(QAccessible::Value), "40");
    // The bar is editable while enabled and offers no selection interface.
    EXPECT_TRUE(a->state().editable);
    EXPECT_FALSE(a->state().readOnly);
    EXPECT_EQ(a->interface_cast(fluent::accessibility::compat::SelectionInterfaceType), nullptr);

    QAccessibleValueInterface* v = a->valueInterface();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->maximumValue().toInt(), 1000);
    EXPECT_EQ(v->minimumStepSize().toInt(), 50);
    QSignalSpy requested(bar.get(), &AnnotatedScrollBar::scrollRequested);
    // Setting the value through accessibility moves the bar without scrollRequested. A string that
    // is not a number leaves the value unchanged.
    v->setCurrentValue(900);
    v->setCurrentValue(QStringLiteral("not a number"));
    EXPECT_EQ(bar->value(), 900);
    EXPECT_EQ(requested.count(), 0);

    QAccessibleActionInterface* actions = a->actionInterface();
    const QString increase = QAccessibleActionInterface::increaseAction();
    const QString decrease = QAccessibleActionInterface::decreaseAction();
    EXPECT_TRUE(actions->actionNames().contains(increase));
    // The increase action moves by 50, from 900 to 950, and does request a scroll.
    actions->doAction(increase);
    EXPECT_EQ(bar->value(), 950);
    EXPECT_EQ(requested.count(), 1);
    bar->setValue(1000);
    // Increase is offered only below the maximum and decrease only above the minimum. A disabled
    // bar offers neither and ignores doAction.
    EXPECT_FALSE(actions->actionNames().contains(increase));
    EXPECT_TRUE(actions->actionNames().contains(decrease));
    EXPECT_EQ(actions->keyBindingsForAction(decrease), QStringList{"Up"});
    bar->setValue(0);
    EXPECT_TRUE(actions->actionNames().contains(increase));
    EXPECT_FALSE(actions->actionNames().contains(decrease));
    bar->setEnabled(false);
    EXPECT_FALSE(actions->actionNames().contains(increase));
    EXPECT_FALSE(a->state().editable);
    actions->doAction(increase);
    EXPECT_EQ(bar->value(), 0);

    bar->setAccessibleName("Timeline");
    EXPECT_EQ(a->text(QAccessible::Name), "Timeline");
}

TEST(AnnotatedScrollBar, AccessibleLabelsKeepDroppedRowsOffscreen) {
    auto bar = makeExampleBar();
    bar->show();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar.get());
    // There is one child per label, four in all, even though only three rows are displayed.
    ASSERT_EQ(a->childCount(), 4);
    QAccessibleInterface* apples = a->child(0);
    EXPECT_EQ(apples->role(), QAccessible::Link);
    EXPECT_EQ(apples->text(QAccessible::Name), "A");
    EXPECT_EQ(apples->text(QAccessible::Description), "Apples");
    EXPECT_EQ(apples->text(QAccessible::Value), "0");
    EXPECT_FALSE(apples->state().offscreen);
    EXPECT_TRUE(apples->state().linked);
    const QRect row = bar->labelRows().at(0).rect;
    // The child's rect is the row rect in global coordinates.
    EXPECT_EQ(apples->rect(), QRect(bar->mapToGlobal(row.topLeft()), row.size()));

    QAccessibleInterface* dropped = a->child(1);
    EXPECT_TRUE(dropped->text(QAccessible::Description).isEmpty());
    EXPECT_EQ(dropped->text(QAccessible::Value), "10");
    // A dropped row is offscreen with an empty rect. Its press action still activates the label
    // and scrolls to its offset.
    EXPECT_TRUE(dropped->state().offscreen);
    EXPECT_TRUE(dropped->rect().isEmpty());
    QSignalSpy activated(bar.get(), &AnnotatedScrollBar::labelActivated);
    QSignalSpy requested(bar.get(), &AnnotatedScrollBar::scrollRequested);
    dropped->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 10);
    EXPECT_EQ(bar->value(), 10);
    EXPECT_EQ(requested.count(), 1);
}

TEST(AnnotatedScrollBar, PostsActionAndValueEvents) {
    auto bar = makeExampleBar();
    QAccessible::queryAccessibleInterface(bar.get());
    EventRecorder recorder;
    bar->setValue(300);
    bar->scrollToOffset(310);
    bar->setRange(0, 200);  // clamps the value too
    // Across setValue, scrollToOffset and the clamping setRange, exactly one ActionChanged is
    // posted, alongside one ValueChanged per call.
    EXPECT_EQ(recorder.ofType(QAccessible::ActionChanged).size(), 1);
    const QList<fluent::testing::RecordedEvent> values = recorder.ofType(QAccessible::ValueChanged);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values.at(1).value->toInt(), 310);
    EXPECT_EQ(values.at(2).value->toInt(), 200);
}
