/*
 * Exercises PipsPager, a row of page pips with optional previous and next buttons. The row keeps
 * only a sliding window of pips visible and follows the selection from pointer, keyboard, setters
 * and assistive technology. The helpers build a pager with animation off and size it to its own
 * size hint. They can also list the pages whose pip rect is non-empty, taken here as the visible
 * window, and press at one point then release at another. Most tests build a fresh pager for each
 * case, so no test depends on the state that another test leaves behind.
 */
#include "kit/scrolling/pips_pager.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/scrolling/pips_pager_accessible.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::scrolling::PipsPager;
using Visibility = PipsPager::PipsPagerButtonVisibility;
using fluent::testing::EventRecorder;
using namespace fluent::testing;

namespace {

// A pager that jumps instead of animating, sized to its content.
std::unique_ptr<PipsPager> makePager(int pages, int visible = 5) {
    auto pager = std::make_unique<PipsPager>();
    // With animation off, setSelectedPageIndex moves the window at once, so the tests can read
    // final geometry and offsets without waiting for an animation to finish.
    pager->setSelectionAnimationEnabled(false);
    pager->setNumberOfPages(pages);
    pager->setMaxVisiblePips(visible);
    // The geometry expectations assume the widget is exactly its content size. Any test that later
    // shows buttons must resize again, because the size hint grows.
    pager->resize(pager->sizeHint());
    return pager;
}

// Pages outside the window report an empty pip rect, so the result holds only the shown pages, in
// ascending order. Its first() is the lowest visible page, and its size is the window width.
QList<int> visiblePages(const PipsPager& pager) {
    QList<int> out;
    for (int i = 0; i < pager.numberOfPages(); ++i)
        if (!pager.pipRect(i).isEmpty()) out << i;
    return out;
}

QAccessibleInterface* accessibleOf(PipsPager* pager) {
    // Qt caches one interface per object, so the tests can compare pointers obtained from separate
    // calls.
    return QAccessible::queryAccessibleInterface(pager);
}

// The down and up points may differ, which lets a test press one target and release over another.
void pressAndRelease(QWidget* w, QPoint down, QPoint up) {
    press(w, down);
    release(w, up);
}

}  // namespace

TEST(PipsPager, WindowSlidesWithTheSelection) {
    struct Case {
        int pages, visible, selected;
        int firstShown, slot;
    };
    // Each row lists pages, visible, selected, firstShown and slot. The window starts at selected
    // minus visible/2, clamped to the range 0 to pages minus visible. For example, with 20 pages,
    // 5 visible and page 10 selected: 10-2=8, so slot 2. With page 19: 17 clamps to 15, so slot 4.
    // With 4 visible and page 19: 17 clamps to 16, so slot 3. With 3 pages and 5 visible, all 3
    // pages show and the selected page sits in its own slot.
    const Case cases[] = {
        {20, 5, 10, 8, 2}, {20, 5, 19, 15, 4}, {20, 5, 0, 0, 0},   {20, 5, 1, 0, 1},
        {3, 5, 2, 0, 2},   {20, 4, 10, 8, 2},  {20, 4, 19, 16, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 pages, %2 visible, page %3").arg(c.pages).arg(c.visible).arg(c.selected).toStdString());
        auto pager = makePager(c.pages, c.visible);
        pager->setSelectedPageIndex(c.selected);
        const QList<int> shown = visiblePages(*pager);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first(), c.firstShown);
        // A pager with fewer pages than visible pips shows every page, never an empty slot.
        EXPECT_EQ(shown.size(), std::min(c.pages, c.visible));
        EXPECT_DOUBLE_EQ(pager->selectedVisualOffset(), c.slot);
        EXPECT_DOUBLE_EQ(pager->visibleWindowOffset(), c.firstShown);
        // Pips are one pipCellSize apart along the axis, so the selected pip sits slot cells past
        // the first shown one.
        EXPECT_EQ(pager->pipRect(c.selected),
                  pager->pipRect(c.firstShown).translated(c.slot * pager->pipCellSize(), 0));
    }
}

TEST(PipsPager, GeometryOfButtonsAndPips) {
    auto pager = makePager(5);
    // Five pages with 12-pixel cells give a width of 60, and with no buttons the height is one
    // cell.
    EXPECT_EQ(pager->sizeHint(), QSize(60, 12));
    pager->setPreviousButtonVisibility(Visibility::Visible);
    pager->setNextButtonVisibility(Visibility::VisibleOnPointerOver);  // keeps its space
    // Each button adds a 24-pixel square at one end, and the height grows to the button size.
    EXPECT_EQ(pager->sizeHint(), QSize(24 + 60 + 24, 24));
    pager->resize(pager->sizeHint());
    EXPECT_EQ(pager->previousButtonRect(), QRect(0, 0, 24, 24));
    EXPECT_EQ(pager->nextButtonRect(), QRect(84, 0, 24, 24));
    // The first pip sits just past the 24-pixel previous button. Its y of 6 centres a 12-pixel
    // cell in the 24-pixel height.
    EXPECT_EQ(pager->pipRect(0), QRect(24, 6, 12, 12));

    pager->setLayoutDirection(Qt::RightToLeft);
    // In right-to-left layout the previous button moves to the right end (108-24=84), and pip 0
    // sits just inside it at 84-12=72.
    EXPECT_EQ(pager->previousButtonRect(), QRect(84, 0, 24, 24));
    EXPECT_EQ(pager->pipRect(0), QRect(72, 6, 12, 12));

    pager->setLayoutDirection(Qt::LeftToRight);
    pager->setOrientation(Qt::Vertical);
    // Vertical orientation swaps the axes, giving 24 wide by 24+60+24 tall. Pip 1 is then at
    // y=24+12=36, centred at x=6.
    EXPECT_EQ(pager->sizeHint(), QSize(24, 108));
    pager->resize(pager->sizeHint());
    EXPECT_EQ(pager->nextButtonRect(), QRect(0, 84, 24, 24));
    EXPECT_EQ(pager->pipRect(1), QRect(6, 36, 12, 12));
}

TEST(PipsPager, SetterClampsAndSignals) {
    PipsPager pager;
    EXPECT_EQ(pager.numberOfPages(), 5);
    EXPECT_EQ(pager.selectionAnimationDuration(), 250);
    EXPECT_EQ(pager.focusPolicy(), Qt::StrongFocus);
    // A negative page count floors at 0. Cell size and selected diameter floor at 1, and the
    // animation duration floors at 0.
    pager.setNumberOfPages(-3);
    EXPECT_EQ(pager.numberOfPages(), 0);
    pager.setPipCellSize(0);
    pager.setSelectedPipDiameter(-1);
    pager.setSelectionAnimationDuration(-5);
    EXPECT_EQ(pager.pipCellSize(), 1);
    EXPECT_EQ(pager.selectedPipDiameter(), 1);
    EXPECT_EQ(pager.selectionAnimationDuration(), 0);

    auto lowered = makePager(10);
    lowered->setSelectedPageIndex(8);
    QSignalSpy page(lowered.get(), &PipsPager::selectedPageIndexChanged);
    QSignalSpy both(lowered.get(), &PipsPager::selectedIndexChanged);
    QSignalSpy count(lowered.get(), &PipsPager::numberOfPagesChanged);
    // Lowering the count below the selection pulls the selection to the last page, 3. The change
    // is reported once as the pair (old 8, new 3), alongside one index change and one count
    // change.
    lowered->setNumberOfPages(4);
    EXPECT_EQ(lowered->selectedPageIndex(), 3);
    ASSERT_EQ(both.count(), 1);
    EXPECT_EQ(both.at(0).at(0).toInt(), 8);
    EXPECT_EQ(both.at(0).at(1).toInt(), 3);
    EXPECT_EQ(page.count(), 1);
    EXPECT_EQ(count.count(), 1);
    // An out-of-range index leaves the selection at 3 and emits nothing further.
    lowered->setSelectedPageIndex(99);
    EXPECT_EQ(lowered->selectedPageIndex(), 3);
    EXPECT_EQ(page.count(), 1);
}

TEST(PipsPager, SelectionGlidesUnlessAnimationIsOff) {
    auto pager = makePager(20);
    // Animation is turned back on after makePager, so this selection change glides instead of
    // jumping.
    pager->setSelectionAnimationEnabled(true);
    pager->setSelectedPageIndex(10);
    QVariantAnimation* window = pager->windowAnimationForTesting();
    ASSERT_EQ(window->state(), QAbstractAnimation::Running);
    // The window animation holds a keyframe at the halfway step of 4.0, which is midway between
    // its start of 0 and its end of 8.
    EXPECT_DOUBLE_EQ(window->keyValueAt(0.5).toDouble(), 4.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->state() == QAbstractAnimation::Stopped; }));
    EXPECT_DOUBLE_EQ(pager->visibleWindowOffset(), 8.0);

    // A zero duration behaves like disabled animation. The window jumps straight to 15, the
    // stopped animation is not restarted, and the selection lands in the last slot.
    pager->setSelectionAnimationDuration(0);
    pager->setSelectedPageIndex(19);
    EXPECT_EQ(window->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(pager->visibleWindowOffset(), 15.0);
    EXPECT_DOUBLE_EQ(pager->selectedVisualOffset(), 4.0);
}

TEST(PipsPager, PointerSelectsOnlyWhatWasPressed) {
    auto pager = makePager(5);
    pager->setPreviousButtonVisibility(Visibility::Visible);
    pager->setNextButtonVisibility(Visibility::Visible);
    // Showing the buttons enlarged the size hint, so the pager is resized before any button rect
    // is used for clicks.
    pager->resize(pager->sizeHint());
    QSignalSpy spy(pager.get(), &PipsPager::selectedPageIndexChanged);

    // The previous button does nothing on the first page.
    pressAndRelease(pager.get(), pager->previousButtonRect().center(), pager->previousButtonRect().center());
    EXPECT_EQ(spy.count(), 0);
    // Press one pip, release over another: nothing.
    pressAndRelease(pager.get(), pager->pipRect(1).center(), pager->pipRect(3).center());
    EXPECT_EQ(spy.count(), 0);
    pressAndRelease(pager.get(), pager->pipRect(3).center(), pager->pipRect(3).center());
    EXPECT_EQ(pager->selectedPageIndex(), 3);
    pressAndRelease(pager.get(), pager->nextButtonRect().center(), pager->nextButtonRect().center());
    EXPECT_EQ(pager->selectedPageIndex(), 4);
    // The next button does nothing on the last page.
    pressAndRelease(pager.get(), pager->nextButtonRect().center(), pager->nextButtonRect().center());
    EXPECT_EQ(pager->selectedPageIndex(), 4);
    pressAndRelease(pager.get(), pager->previousButtonRect().center(), pager->previousButtonRect().center());
    EXPECT_EQ(pager->selectedPageIndex(), 3);

    pager->setEnabled(false);
    // A disabled pager ignores pointer input, so the selection stays on page 3.
    pressAndRelease(pager.get(), pager->pipRect(0).center(), pager->pipRect(0).center());
    EXPECT_EQ(pager->selectedPageIndex(), 3);
}

TEST(PipsPager, KeysFollowTheAxisAndDirection) {
    struct Case {
        Qt::Orientation orientation;
        Qt::LayoutDirection direction;
        int key;
        int expected;  // from page 2 of 5
        bool accepted;
    };
    // Arrow keys act only along the pager's axis. Right-to-left swaps Left and Right, while Home
    // and End work on either axis. Cross-axis arrows and Space are left unaccepted and move
    // nothing, so a parent can still use them.
    const Case cases[] = {
        {Qt::Horizontal, Qt::LeftToRight, Qt::Key_Right, 3, true},
        {Qt::Horizontal, Qt::LeftToRight, Qt::Key_Left, 1, true},
        {Qt::Horizontal, Qt::RightToLeft, Qt::Key_Right, 1, true},
        {Qt::Horizontal, Qt::LeftToRight, Qt::Key_Down, 2, false},
        {Qt::Vertical, Qt::LeftToRight, Qt::Key_Down, 3, true},
        {Qt::Vertical, Qt::LeftToRight, Qt::Key_Up, 1, true},
        {Qt::Vertical, Qt::LeftToRight, Qt::Key_Left, 2, false},
        {Qt::Horizontal, Qt::LeftToRight, Qt::Key_Home, 0, true},
        {Qt::Vertical, Qt::LeftToRight, Qt::Key_End, 4, true},
        {Qt::Horizontal, Qt::LeftToRight, Qt::Key_Space, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto pager = makePager(5);
        pager->setOrientation(c.orientation);
        pager->setLayoutDirection(c.direction);
        pager->setSelectedPageIndex(2);
        // The event is sent directly so that its accepted flag can be read back after the pager
        // handles it.
        QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(pager.get(), &event);
        EXPECT_EQ(pager->selectedPageIndex(), c.expected);
        EXPECT_EQ(event.isAccepted(), c.accepted);
    }
    // At the end the axis key is still taken.
    auto pager = makePager(5);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(pager.get(), &left);
    EXPECT_TRUE(left.isAccepted());
}

TEST(PipsPager, NoPagesDrawsNothingAndIgnoresKeys) {
    auto pager = makePager(0);
    pager->setPreviousButtonVisibility(Visibility::Visible);
    pager->setNextButtonVisibility(Visibility::Visible);
    // With no pages only the two 24-pixel buttons take space, giving 48 by 24.
    EXPECT_EQ(pager->sizeHint(), QSize(48, 24));
    EXPECT_TRUE(pager->accessibleDescription().isEmpty());
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(pager.get(), &end);
    // With nothing to select, even Home and End fall through unaccepted.
    EXPECT_FALSE(end.isAccepted());
    pager->resize(pager->sizeHint());
    const QImage image = render(pager.get());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
}

TEST(PipsPager, DescriptionTracksTheSelectionUnlessTheAppSetOne) {
    auto pager = makePager(5);
    // The generated description has the form selected+1 / pageCount.
    EXPECT_EQ(pager->accessibleDescription(), "1 / 5");
    pager->setSelectedPageIndex(2);
    EXPECT_EQ(pager->accessibleDescription(), "3 / 5");
    pager->setAccessibleDescription("Photos");
    pager->setSelectedPageIndex(4);
    pager->setNumberOfPages(7);
    // Once the application sets its own description, later selection and count changes leave it
    // untouched.
    EXPECT_EQ(pager->accessibleDescription(), "Photos");
}

TEST(PipsPager, AccessibleItemsNamesAndStates) {
    auto pager = makePager(5);
    pager->setNextButtonVisibility(Visibility::Visible);
    pager->resize(pager->sizeHint());
    pager->show();
    QAccessibleInterface* a = accessibleOf(pager.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::PageTabList);
    // The pager has five pip children at indices 0 to 4, followed by the previous and next buttons
    // at 5 and 6.
    ASSERT_EQ(a->childCount(), 7);
    QAccessibleInterface* pip = a->child(2);
    EXPECT_EQ(pip->role(), QAccessible::PageTab);
    EXPECT_EQ(pip->text(QAccessible::Name), "Page 3 of 5");
    EXPECT_TRUE(pip->text(QAccessible::Description).isEmpty());
    // Accessible rects are in global coordinates, so the widget-local pip rect is mapped through
    // mapToGlobal.
    EXPECT_EQ(pip->rect(), QRect(pager->mapToGlobal(pager->pipRect(2).topLeft()), pager->pipRect(2).size()));

    QAccessibleInterface* previous = a->child(5);
    QAccessibleInterface* next = a->child(6);
    EXPECT_EQ(previous->text(QAccessible::Name), "Previous page");
    EXPECT_EQ(previous->role(), QAccessible::PushButton);
    // On page 0 the previous button is disabled. Being collapsed, it is also invisible, which is a
    // different state from offscreen.
    EXPECT_TRUE(previous->state().disabled);   // first page
    EXPECT_TRUE(previous->state().invisible);  // collapsed
    EXPECT_FALSE(previous->state().offscreen);
    // A disabled button exposes no actions.
    EXPECT_TRUE(previous->actionInterface()->actionNames().isEmpty());
    EXPECT_FALSE(next->state().disabled);
    EXPECT_FALSE(next->state().invisible);

    // Pressing a pip or a button moves the selection.
    pip->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pager->selectedPageIndex(), 2);
    EXPECT_TRUE(pip->state().selected);
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pager->selectedPageIndex(), 3);

    // Selecting through the selection interface presses the pip; buttons cannot be selected.
    auto* selection = static_cast<fluent::accessibility::compat::SelectionInterface*>(
        a->interface_cast(fluent::accessibility::compat::SelectionInterfaceType));
    ASSERT_TRUE(selection);
    EXPECT_TRUE(selection->select(a->child(0)));
    EXPECT_EQ(pager->selectedPageIndex(), 0);
    EXPECT_FALSE(selection->select(next));
    EXPECT_FALSE(selection->unselect(a->child(0)));

    // The window hides far pages: they are offscreen.
    auto many = makePager(20);
    many->show();
    QAccessibleInterface* m = accessibleOf(many.get());
    // With 20 pages and page 0 selected, the window covers pages 0 to 4. Page 12 is therefore
    // offscreen and page 4 is not.
    EXPECT_TRUE(m->child(12)->state().offscreen);
    EXPECT_FALSE(m->child(4)->state().offscreen);
}

TEST(PipsPager, AccessibleWithNoPagesHasTwoDisabledButtons) {
    QWidget window;
    auto* pager = new PipsPager(&window);
    pager->setNumberOfPages(0);
    window.show();
    pager->setFocus();
    QAccessibleInterface* a = accessibleOf(pager);
    // With zero pages only the two buttons remain as children, now at indices 0 and 1.
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->text(QAccessible::Name), "Previous page");
    EXPECT_EQ(a->child(1)->text(QAccessible::Name), "Next page");
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(a->child(i)->state().disabled);
        EXPECT_TRUE(a->child(i)->actionInterface()->actionNames().isEmpty());
    }
    // Nothing is selectable, so no child is reported as focused even though the pager was given
    // focus.
    EXPECT_EQ(a->focusChild(), nullptr);
}

TEST(PipsPager, PostsReorderSelectionFocusAndStateEvents) {
    QWidget window;
    auto* pager = new PipsPager(&window);
    pager->setSelectionAnimationEnabled(false);
    window.show();
    accessibleOf(pager);
    EventRecorder recorder;
    pager->setMaxVisiblePips(3);
    pager->setNumberOfPages(8);
    pager->setPipCellSize(14);  // no reorder for sizes
    // The max-visible and page-count changes each post one ObjectReorder event.
    EXPECT_EQ(recorder.ofType(QAccessible::ObjectReorder).size(), 2);

    pager->setSelectedPageIndex(6);
    const QList<fluent::testing::RecordedEvent> selections = recorder.ofType(QAccessible::Selection);
    ASSERT_EQ(selections.size(), 1);
    // The Selection event names the newly selected pip's interface, not the pager itself.
    EXPECT_EQ(selections.at(0).iface, accessibleOf(pager)->child(6));

    // The window must be active for setFocus to take effect. Accessible focus is then reported on
    // the selected pip.
    QApplication::setActiveWindow(&window);
    pager->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pager->hasFocus());
    ASSERT_FALSE(recorder.ofType(QAccessible::Focus).isEmpty());
    EXPECT_EQ(recorder.ofType(QAccessible::Focus).last().iface, accessibleOf(pager)->child(6));
    EXPECT_EQ(accessibleOf(pager)->focusChild(), accessibleOf(pager)->child(6));
    recorder.clear();
    pager->setEnabled(false);
    // Disabling posts exactly one StateChanged event.
    EXPECT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 1);
    // A disabled pager is not operable from assistive technology either.
    accessibleOf(pager)->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pager->selectedPageIndex(), 6);
}
