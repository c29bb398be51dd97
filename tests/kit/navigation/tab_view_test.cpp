/*
 * Drives TabView and its TabStrip, mostly in a 640 x 40 view. It covers tab geometry in
 * SizeToContent, Equal and Compact width modes, including overflow, and moveTab with the signals
 * it emits. It also covers wheel scrolling by whole tabs with a carried remainder, drag
 * reordering, Ctrl accelerators routed to the active view, and the accessibility tree of tabs and
 * the add item. The tabs helper titles tabs A, B, C in order, so joining texts() checks an order
 * at a glance. Drag and hover tests show the view and fix the motion policy for their scope with
 * MotionMode.
 */
#include "kit/navigation/tab_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "kit/navigation/tab_strip.h"
#include "tests/kit/navigation/navigation_test_support.h"

using fluent::navigation::TabItem;
using fluent::navigation::TabStrip;
using fluent::navigation::TabView;

namespace {

// Titles come from consecutive letters starting at A, so they stay letters only for n up to 26;
// every tab gets the same icon glyph.
QList<TabItem> tabs(int n, const QString& icon = {}) {
    QList<TabItem> list;
    for (int i = 0; i < n; ++i) {
        TabItem tab;
        tab.text = QString(QChar('A' + i));
        tab.iconGlyph = icon;
        list.append(tab);
    }
    return list;
}

// Titles are read back in display order, so join("") gives a compact string such as "ABCD" to
// compare.
QStringList texts(const TabView& view) {
    QStringList result;
    for (int i = 0; i < view.tabCount(); ++i) result << view.tabAt(i).text;
    return result;
}

// The event lands at local (10,10), carries both pixel and angle deltas, has no scroll phase and
// is not inverted; passing an empty pixel delta lets a test exercise the angle path alone.
void sendWheel(QWidget* target, QPoint pixels, QPoint angle) {
    QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), pixels, angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace

TEST(TabView, SizeToContentAndEqualLayouts) {
    TabView view;
    view.resize(640, 40);
    // Texts that measure exactly 60 px: the widest run of one repeated letter that fits.
    const QFontMetrics metrics(view.tabStrip()->tabFont());
    QString text;
    while (metrics.horizontalAdvance(text + "i") <= 60 && metrics.boundingRect(text + "i").width() <= 60) text += "i";
    // The test takes the larger of advance and ink width, which the loop keeps at or below 60.
    const int measured = std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
    QList<TabItem> three = tabs(3, QString(QChar(0xE8A5)));
    for (TabItem& tab : three) tab.text = text;
    view.setTabs(three);
    view.setTabWidthMode(TabView::TabWidthMode::SizeToContent);
    // Each SizeToContent tab is 56 + text + 2 + 32 px; with text measuring 60 that is 150, so
    // three tabs end at 450, clear of the add button.
    const int width = 56 + measured + 2 + 32;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view.tabRect(i), QRect(i * width, 4, width, 32)) << i;
    // The 40 px add button sits at the right edge: 640 - 40 = 600.
    EXPECT_EQ(view.addTabButtonRect(), QRect(600, 4, 40, 32));

    view.setTabWidthMode(TabView::TabWidthMode::Equal);
    // Equal mode splits the 600 px left of the add button evenly: 600 / 3 = 200 each.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view.tabRect(i), QRect(i * 200, 4, 200, 32)) << i;

    // Ten tabs overflow: the backward button comes first, then three 173 px tabs.
    QList<TabItem> ten = tabs(10, QString(QChar(0xE8A5)));
    for (TabItem& tab : ten) tab.text = text;
    view.setTabs(ten);
    // Once tabs overflow, the backward scroll button takes x 0 to 40, so the first shown tab
    // starts at 40.
    EXPECT_EQ(view.tabStrip()->scrollBackwardRect(), QRect(0, 4, 40, 32));
    EXPECT_EQ(view.tabStrip()->shownIndexes(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(view.tabRect(0), QRect(40, 4, 173, 32));
    EXPECT_EQ(view.tabRect(2), QRect(40 + 2 * 173, 4, 173, 32));
    // Tab 5 is scrolled out of view, so its rect is null rather than clipped.
    EXPECT_TRUE(view.tabRect(5).isNull());
    view.setAddTabButtonVisible(false);
    // Hiding the add button makes its rect null.
    EXPECT_TRUE(view.addTabButtonRect().isNull());
}

TEST(TabView, MoveTabCarriesTheSelection) {
    // Each case starts with tab 2 (C) selected, and the selection follows C; for example, moving 0
    // to 3 shifts B, C and D left, so C ends at index 1.
    const struct {
        int from, to;
        QString order;
        int selection;
    } cases[] = {{0, 3, "BCDA", 1}, {3, 0, "DABC", 3}, {2, 0, "CABD", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order.toStdString());
        TabView view;
        view.setTabs(tabs(4));
        view.setSelectedIndex(2);
        QSignalSpy moved(&view, &TabView::tabMoved);
        QSignalSpy changed(&view, &TabView::tabsChanged);
        QSignalSpy selected(&view, &TabView::selectedIndexChanged);
        QSignalSpy current(&view, &TabView::currentChanged);
        // When a move shifts the selected index, tabMoved, tabsChanged, selectedIndexChanged and
        // currentChanged each fire exactly once.
        EXPECT_TRUE(view.moveTab(c.from, c.to));
        EXPECT_EQ(texts(view).join(""), c.order);
        EXPECT_EQ(view.selectedIndex(), c.selection);
        EXPECT_EQ(moved.count(), 1);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(selected.count(), 1);
        EXPECT_EQ(current.count(), 1);
    }
    TabView view;
    view.setTabs(tabs(4));
    view.setSelectedIndex(3);
    QSignalSpy moved(&view, &TabView::tabMoved);
    QSignalSpy selected(&view, &TabView::selectedIndexChanged);
    // A move to the same index, or with an index outside 0 to 3, is refused and emits nothing.
    EXPECT_FALSE(view.moveTab(1, 1));
    EXPECT_FALSE(view.moveTab(-1, 0));
    EXPECT_FALSE(view.moveTab(0, 4));
    EXPECT_EQ(moved.count(), 0);
    // Swapping 0 and 1 while tab 3 is selected leaves the selected index at 3, so
    // selectedIndexChanged stays silent.
    EXPECT_TRUE(view.moveTab(0, 1));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(selected.count(), 0);

    // A disabled tab cannot be selected: it clears the selection.
    QList<TabItem> list = tabs(3);
    list[2].enabled = false;
    view.setTabs(list);
    view.setSelectedIndex(0);
    QSignalSpy cleared(&view, &TabView::selectedIndexChanged);
    // Asking for the disabled tab does not keep index 0; it clears the selection to -1 with one
    // signal.
    view.setSelectedIndex(2);
    EXPECT_EQ(view.selectedIndex(), -1);
    ASSERT_EQ(cleared.count(), 1);
    EXPECT_EQ(cleared[0][0].toInt(), -1);
    // Out-of-range tabAt returns a default TabItem whose closable and enabled fields read true.
    EXPECT_TRUE(view.tabAt(-1).closable);
    EXPECT_TRUE(view.tabAt(3).enabled);
}

TEST(TabView, WheelScrollsByWholeTabs) {
    TabView view;
    view.resize(640, 40);
    view.setTabs(tabs(10, QString(QChar(0xE8A5))));
    TabStrip* strip = view.tabStrip();
    // Layout is computed first so the scroll bar has a range that can hold the value 5.
    strip->ensureLayout();
    strip->scrollBar()->setValue(5);
    // A first 60 units of delta moves nothing; all 60 is kept as the remainder.
    sendWheel(strip, QPoint(0, 60), QPoint(0, 60));
    EXPECT_EQ(strip->scrollBar()->value(), 5);
    EXPECT_EQ(strip->wheelRemainder(), 60);
    // The second 60 is enough for one step back: a positive delta lowers the value from 5 to 4,
    // and 40 is carried.
    sendWheel(strip, QPoint(0, 60), QPoint(0, 60));
    EXPECT_EQ(strip->scrollBar()->value(), 4);
    EXPECT_EQ(strip->wheelRemainder(), 40);
    // One notch away from the user scrolls one more tab back (the remainder stays).
    sendWheel(strip, QPoint(), QPoint(0, 120));
    // With an empty pixel delta, the 120 angle delta moves exactly one tab and leaves the carried
    // 40 untouched.
    EXPECT_EQ(strip->scrollBar()->value(), 3);
    EXPECT_EQ(strip->wheelRemainder(), 40);
}

TEST(TabView, DraggingATabRequestsTheMove) {
    // Disabled motion lets the test read the slid tab position right after the move event.
    fluent::testing::MotionMode motion(fluent::MotionPolicy::Mode::Disabled);
    TabView view;
    view.resize(640, 40);
    view.setTabs(tabs(5));
    view.setTabReorderEnabled(true);
    view.show();
    TabStrip* strip = view.tabStrip();
    QSignalSpy requested(strip, &TabStrip::tabMoveRequested);
    QSignalSpy moved(&view, &TabView::tabMoved);
    const QRect one = view.tabRect(1), three = view.tabRect(3), four = view.tabRect(4);
    QTest::mousePress(strip, Qt::LeftButton, {}, one.center());
    // Past the centre of tab 3 but not of tab 4.
    const QPoint drop((three.center().x() + four.center().x()) / 2, one.center().y());
    // The move is built by hand so buttons() reports the left button held while the pointer
    // crosses the tabs.
    QMouseEvent move(QEvent::MouseMove, QPointF(drop), strip->mapToGlobal(QPointF(drop)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &move);
    EXPECT_TRUE(strip->isDragging());
    EXPECT_EQ(strip->dropTargetIndex(), 3);
    // Tabs 2 and 3 slide left by tab 1's width.
    const auto* entry = strip->layoutEntryFor(3);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(strip->visualEntry(*entry).tabRect.left(), entry->tabRect.left() - one.width());
    EXPECT_FALSE(strip->dropIndicatorRect().isEmpty());
    // Releasing requests a move from 1 to 3; the view carries it out, so B lands after D, giving
    // ACDBE.
    QTest::mouseRelease(strip, Qt::LeftButton, {}, drop);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].toInt(), 1);
    EXPECT_EQ(requested[0][1].toInt(), 3);
    EXPECT_EQ(texts(view).join(""), "ACDBE");
    EXPECT_EQ(moved.count(), 1);
    EXPECT_FALSE(strip->isDragging());
}

TEST(TabView, ClickSelectsAndReorderOffOnlyHovers) {
    TabView view;
    view.resize(640, 40);
    view.setTabs(tabs(4));
    view.show();
    TabStrip* strip = view.tabStrip();
    QTest::mouseClick(strip, Qt::LeftButton, {}, view.tabRect(2).center());
    EXPECT_EQ(view.selectedIndex(), 2);
    QSignalSpy requested(strip, &TabStrip::tabMoveRequested);
    // Reordering was never enabled here, so dragging tab 0 onto tab 3 requests no move and leaves
    // the order and the selection unchanged.
    QTest::mousePress(strip, Qt::LeftButton, {}, view.tabRect(0).center());
    QTest::mouseMove(strip, view.tabRect(3).center());
    QTest::mouseRelease(strip, Qt::LeftButton, {}, view.tabRect(3).center());
    EXPECT_EQ(requested.count(), 0);
    EXPECT_EQ(texts(view).join(""), "ABCD");
    EXPECT_EQ(view.selectedIndex(), 2);
}

TEST(TabView, AcceleratorsActOnTheActiveViewAndAreConsumed) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new TabView;
    QList<TabItem> list = tabs(4);
    list[1].closable = false;
    view->setTabs(list);
    auto* edit = new QLineEdit;
    layout->addWidget(view);
    layout->addWidget(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    // Clicking a tab makes this view the active one for accelerators, even after focus goes back
    // to the line edit.
    QTest::mouseClick(view->tabStrip(), Qt::LeftButton, {}, view->tabRect(1).center());
    ASSERT_EQ(TabView::activeTabView(), view);
    EXPECT_EQ(view->selectedIndex(), 1);
    edit->setFocus();

    QSignalSpy closeSpy(view, &TabView::tabCloseRequested);
    QSignalSpy addSpy(view, &TabView::addTabRequested);
    QKeyEvent ctrlW(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
    // The test accepts either a true return or the accepted flag as a sign that the view consumed
    // Ctrl+W before the edit.
    EXPECT_TRUE(qApp->notify(edit, &ctrlW) || ctrlW.isAccepted());
    EXPECT_EQ(closeSpy.count(), 0);  // tab 1 is not closable: consumed, nothing emitted
    // Ctrl+digit selects by position: Ctrl+3 picks index 2, Ctrl+5 is beyond the four tabs and
    // changes nothing, and Ctrl+9 picks the last tab.
    QTest::keyClick(edit, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(view->selectedIndex(), 2);
    QTest::keyClick(edit, Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(view->selectedIndex(), 2);
    QTest::keyClick(edit, Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(view->selectedIndex(), 3);
    // Ctrl+W on the selected, closable tab 3 emits tabCloseRequested with index 3.
    QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(closeSpy.count(), 1);
    EXPECT_EQ(closeSpy[0][0].toInt(), 3);
    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(addSpy.count(), 1);

    // With accelerators off, the view stops taking Ctrl keys, so the edit handles them and
    // addTabRequested stays at one.
    view->setKeyboardAcceleratorsEnabled(false);
    edit->setText("x");
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // select all reaches the line edit
    EXPECT_EQ(edit->selectedText(), "x");
    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(addSpy.count(), 1);
}

TEST(TabView, AccessibleTabsAndTheAddItem) {
    TabView view;
    view.resize(640, 40);
    view.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PageTabList);
    // An empty view still has one child: the add item.
    ASSERT_EQ(iface->childCount(), 1);
    QAccessibleInterface* add = iface->child(0);
    EXPECT_EQ(add->role(), QAccessible::PushButton);
    EXPECT_EQ(add->text(QAccessible::Name), "Add tab");
    auto* addActions = add->actionInterface();
    EXPECT_EQ(addActions->keyBindingsForAction(QAccessibleActionInterface::pressAction()), QStringList{"Ctrl+T"});
    view.setAddTabButtonVisible(false);
    // Hiding the add button keeps its interface alive but marks it invisible and withdraws its
    // actions.
    EXPECT_TRUE(add->state().invisible);
    EXPECT_TRUE(addActions->actionNames().isEmpty());
    view.setAddTabButtonVisible(true);

    view.setTabs(tabs(10));
    view.setTabReorderEnabled(true);
    view.setSelectedIndex(0);
    // Ten tabs plus the add item give eleven children, with the tabs at children 0 to 9.
    ASSERT_EQ(iface->childCount(), 11);
    const QString press = QAccessibleActionInterface::pressAction();
    auto actions = [&](int i) { return iface->child(i)->actionInterface()->actionNames(); };
    // A move action is offered only toward a neighbour that exists: the first tab can only move
    // forward and the last only backward.
    EXPECT_EQ(actions(0), (QStringList{press, "Close tab", "Move tab forward"}));
    EXPECT_EQ(actions(9), (QStringList{press, "Close tab", "Move tab backward"}));
    auto bindings = [&](int i, const QString& action) {
        return iface->child(i)->actionInterface()->keyBindingsForAction(action);
    };
    // Press bindings run from Ctrl+1 to Ctrl+9, so the tenth tab has none.
    EXPECT_EQ(bindings(0, press), QStringList{"Ctrl+1"});
    EXPECT_EQ(bindings(8, press), QStringList{"Ctrl+9"});
    EXPECT_TRUE(bindings(9, press).isEmpty());
    EXPECT_EQ(bindings(0, "Close tab"), QStringList{"Ctrl+W"});
    // Descriptions give the 1-based position and the count.
    EXPECT_EQ(iface->child(3)->text(QAccessible::Description), "Item 4 of 10");

    QSignalSpy closeSpy(&view, &TabView::tabCloseRequested);
    // "Close tab" only emits the request; "Move tab backward" on child 2 (C) actually reorders, so
    // C becomes index 1.
    iface->child(2)->actionInterface()->doAction("Close tab");
    ASSERT_EQ(closeSpy.count(), 1);
    EXPECT_EQ(closeSpy[0][0].toInt(), 2);
    iface->child(2)->actionInterface()->doAction("Move tab backward");
    EXPECT_EQ(view.tabAt(1).text, "C");

    view.setTabReorderEnabled(false);
    // With reordering off, both move actions disappear.
    EXPECT_EQ(actions(1), (QStringList{press, "Close tab"}));
    view.setKeyboardAcceleratorsEnabled(false);
    EXPECT_TRUE(bindings(0, press).isEmpty());
}

TEST(TabView, CompactTabsWidenUnderThePointer) {
    // Full motion makes the strip create a reveal animation, which the test then drives by setting
    // its time.
    fluent::testing::MotionMode motion(fluent::MotionPolicy::Mode::Full);
    TabView view;
    view.resize(640, 40);
    view.setTabWidthMode(TabView::TabWidthMode::Compact);
    view.setTabs(tabs(3));
    view.setSelectedIndex(0);
    view.show();
    TabStrip* strip = view.tabStrip();
    // An unhovered compact tab is 48 px wide and has no close button.
    EXPECT_EQ(view.tabRect(1).width(), 48);
    EXPECT_TRUE(strip->closeButtonRect(1).isNull());
    QTest::mouseMove(strip, view.tabRect(1).center());
    QVariantAnimation* reveal = strip->compactRevealAnimationForTesting(1);
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->duration(), 150);
    // Hovering starts the reveal at 48 px; only the end of its 150 ms run gives 80 px and shows
    // the close button.
    EXPECT_EQ(view.tabRect(1).width(), 48);
    reveal->setCurrentTime(150);
    EXPECT_EQ(view.tabRect(1).width(), 80);
    EXPECT_FALSE(strip->closeButtonRect(1).isNull());
    // Moving off every tab runs tab 1's animation again, and run to its end it brings the width
    // back to 48.
    QTest::mouseMove(strip, view.tabRect(2).center() + QPoint(200, 0));  // off every tab
    ASSERT_NE(strip->compactRevealAnimationForTesting(1), nullptr);
    strip->compactRevealAnimationForTesting(1)->setCurrentTime(150);
    EXPECT_EQ(view.tabRect(1).width(), 48);
}
