/*
 * Google Test cases that drive a DropDownButton with clicks, key presses, menu popups and the Qt
 * accessibility interface, checking that an attached QMenu takes the place of the clicked signal
 * and that the button's open state tracks the menu's visibility. Most cases build a MenuFixture,
 * which gives them a shown window holding a button with a two-item menu attached. sendKey delivers
 * one raw key press straight to a widget, so a case can check a single key without a release.
 * Removing the menu with setMenu(nullptr) makes the same button act as a plain clicking button,
 * and several cases check both modes on one fixture.
 */
#include "kit/basicinput/drop_down_button.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenu>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::basicinput::Button;
using fluent::basicinput::DropDownButton;
using fluent::testing::EventRecorder;
using namespace fluent::testing;

namespace {

// A shown button with a two-item menu.
struct MenuFixture {
    // Members are destroyed in reverse order, so the menu goes before the window and the button it
    // parents; the deletion case below expects the button to let go of a deleted menu.
    QWidget window;
    DropDownButton* button;
    QMenu menu;
    MenuFixture() {
        window.resize(400, 300);
        // Parented to the window, so the window deletes it; the fixture keeps only a raw pointer.
        button = new DropDownButton("Sort", &window);
        button->move(100, 100);
        // The size hint already includes the chevron area (plain width plus 32 at the standard
        // size, as the geometry case checks).
        button->resize(button->sizeHint());
        menu.addAction("By name");
        menu.addAction("By date");
        button->setMenu(&menu);
        window.show();
    }
    // Hides any popup a case left open before the fixture's members are torn down.
    ~MenuFixture() { menu.hide(); }
};

// sendEvent runs the handler synchronously, so the returned flag is the widget's own accept or
// ignore decision for that key.
bool sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}

}  // namespace

// With a menu, a click opens the menu, leaves the button not down and emits no clicked signal.
TEST(DropDownButton, ClickOpensTheMenuWithoutClicking) {
    MenuFixture f;
    QSignalSpy clicked(f.button, &QAbstractButton::clicked);
    QSignalSpy open(f.button, &DropDownButton::openChanged);
    click(f.button);
    EXPECT_TRUE(f.menu.isVisible());
    EXPECT_TRUE(f.button->isOpen());
    EXPECT_FALSE(f.button->isDown());
    EXPECT_EQ(clicked.count(), 0);
    // Below the button, left-aligned.
    EXPECT_EQ(f.menu.geometry().topLeft(), f.button->mapToGlobal(QPoint(0, f.button->height() - 1)));
    f.menu.hide();
    EXPECT_FALSE(f.button->isOpen());
    // Two openChanged emissions: true when the menu showed, false when it hid.
    EXPECT_EQ(open.count(), 2);

    // Without a menu it is a plain button, and the chevron still dips.
    f.button->setMenu(nullptr);
    click(f.button);
    EXPECT_EQ(clicked.count(), 1);
    // The chevron's dip plays on a plain click too, as a 400 ms animation.
    EXPECT_EQ(f.button->pressAnimationForTesting()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(f.button->pressAnimationForTesting()->duration(), 400);
}

TEST(DropDownButton, KeysThatOpenTheMenu) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool opens;
    };
    // Only bare Space, Return, keypad Enter, F4 and Alt+Down open the menu; a modifier on any of
    // the first four, or Down without Alt, leaves it shut.
    const Case cases[] = {
        {Qt::Key_Space, Qt::NoModifier, true},     {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true}, {Qt::Key_F4, Qt::NoModifier, true},
        {Qt::Key_Down, Qt::AltModifier, true},     {Qt::Key_Space, Qt::ShiftModifier, false},
        {Qt::Key_F4, Qt::ControlModifier, false},  {Qt::Key_Return, Qt::AltModifier, false},
        {Qt::Key_Down, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("key %1 mods %2").arg(c.key).arg(int(c.mods)).toStdString());
        // A fresh fixture per row, so a menu opened by one row cannot make the next row pass.
        MenuFixture f;
        sendKey(f.button, c.key, c.mods);
        EXPECT_EQ(f.menu.isVisible(), c.opens);
    }
}

TEST(DropDownButton, OpenStateFollowsTheMenu) {
    MenuFixture f;
    // The button notices a popup it did not start, so isOpen reports true.
    f.menu.popup(QPoint(0, 0));  // opened by someone else
    EXPECT_TRUE(f.button->isOpen());
    f.menu.hide();

    // Attaching a menu that is already showing opens the button at once.
    QMenu other;
    other.addAction("Only");
    other.popup(QPoint(0, 0));
    f.button->setMenu(&other);
    EXPECT_TRUE(f.button->isOpen());
    other.hide();

    // Deleting the attached menu.
    auto* doomed = new QMenu;
    doomed->addAction("x");
    f.button->setMenu(doomed);
    doomed->popup(QPoint(0, 0));
    // The spy starts after setMenu, so it counts only the emission caused by the deletion.
    QSignalSpy menuChanged(f.button, &DropDownButton::menuChanged);
    delete doomed;
    EXPECT_FALSE(f.button->isOpen());
    EXPECT_EQ(menuChanged.count(), 1);
    EXPECT_EQ(f.button->menu(), nullptr);
    QSignalSpy clicked(f.button, &QAbstractButton::clicked);
    // Once its menu is gone the button clicks normally again.
    click(f.button);
    EXPECT_EQ(clicked.count(), 1);

    // An empty menu that never shows does not leave the button open.
    QMenu empty;
    f.button->setMenu(&empty);
    click(f.button);
    // qWaitFor spins the event loop until the button reports closed, so the close may arrive after
    // the click returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.button->isOpen(); }));
}

TEST(DropDownButton, GeometryChevronAndRightToLeft) {
    Button plain("Sort");
    DropDownButton button("Sort");
    // The chevron area is 32 px at the standard size and 28 px at Small.
    EXPECT_EQ(button.chevronAreaWidth(), 32);
    EXPECT_EQ(button.sizeHint(), plain.sizeHint() + QSize(32, 0));
    button.setFluentSize(Button::Small);
    EXPECT_EQ(button.chevronAreaWidth(), 28);
    button.setFluentSize(Button::StandardSize);
    button.resize(120, 32);
    // Content keeps the width minus the chevron area: 120 - 32 = 88.
    EXPECT_EQ(button.contentRect(QRectF(0, 0, 120, 32)), QRectF(0, 0, 88, 32));
    // A 12 px chevron with its right edge 12 px in from the button's right edge (96 to 108),
    // vertically centred: (32 - 12) / 2 = 10.
    EXPECT_EQ(button.chevronRect(), QRectF(96, 10, 12, 12));

    button.setPressProgress(1.7);
    // Press progress is clamped to 1.0.
    EXPECT_DOUBLE_EQ(button.pressProgress(), 1.0);
    button.setPressProgress(0.5);
    EXPECT_EQ(button.chevronRect(), QRectF(96, 13, 12, 12));  // 3 px lower at the middle of the dip

    button.setLayoutDirection(Qt::RightToLeft);
    // Mirrored: 120 - 108 = 12, and the content moves right by the 32 px chevron area, to x
    // 32..120.
    EXPECT_EQ(button.chevronRect().left(), 12);
    EXPECT_EQ(button.contentRect(QRectF(0, 0, 120, 32)), QRectF(32, 0, 88, 32));
}

TEST(DropDownButton, RightToLeftMenuLinesUpWithTheRightEdge) {
    MenuFixture f;
    f.button->setLayoutDirection(Qt::RightToLeft);
    sendKey(f.button, Qt::Key_F4);
    ASSERT_TRUE(f.menu.isVisible());
    // The menu's left edge plus its size-hint width must equal the global x of the button's right
    // edge.
    EXPECT_EQ(f.menu.geometry().left() + f.menu.sizeHint().width(),
              f.button->mapToGlobal(QPoint(f.button->width(), 0)).x());
}

TEST(DropDownButton, AccessibleActionsAndBindings) {
    MenuFixture f;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.button);
    ASSERT_TRUE(a);
    // With a menu, only the show-menu action is offered, bound to four keys, and an invoked press
    // action is ignored.
    EXPECT_EQ(a->role(), QAccessible::ButtonMenu);
    QAccessibleActionInterface* actions = a->actionInterface();
    const QString show = QAccessibleActionInterface::showMenuAction();
    const QString press = QAccessibleActionInterface::pressAction();
    EXPECT_EQ(actions->actionNames(), QStringList{show});
    EXPECT_EQ(actions->keyBindingsForAction(show), (QStringList{"Space", "Enter", "Alt+Down", "F4"}));
    EXPECT_TRUE(actions->keyBindingsForAction(press).isEmpty());
    QSignalSpy clicked(f.button, &QAbstractButton::clicked);
    actions->doAction(press);  // not offered with a menu
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(a->state().collapsed);
    EXPECT_TRUE(a->state().expandable);
    EXPECT_TRUE(a->state().hasPopup);
    actions->doAction(show);
    EXPECT_TRUE(f.menu.isVisible());
    EXPECT_TRUE(a->state().expanded);
    EXPECT_FALSE(a->state().collapsed);
    f.menu.hide();

    f.button->setMenu(nullptr);
    // Removing the menu clears all four popup-related state flags together.
    EXPECT_FALSE(a->state().expandable || a->state().hasPopup || a->state().expanded || a->state().collapsed);
    EXPECT_EQ(actions->actionNames(), QStringList{press});
    // As a plain button only press is offered, bound to Space; once checkable, toggle replaces it.
    EXPECT_EQ(actions->keyBindingsForAction(press), QStringList{"Space"});
    EXPECT_TRUE(actions->keyBindingsForAction(show).isEmpty());
    actions->doAction(press);
    EXPECT_EQ(clicked.count(), 1);
    f.button->setCheckable(true);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});

    f.button->setEnabled(false);
    EXPECT_TRUE(actions->actionNames().isEmpty());
    // Disabled: no actions are offered, but key bindings are still reported.
    EXPECT_FALSE(actions->keyBindingsForAction(QAccessibleActionInterface::toggleAction()).isEmpty());
}

TEST(DropDownButton, AccessibleNameDropsMnemonics) {
    DropDownButton button("Save && &Close");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&button);
    // "&&" turns into a literal ampersand and a lone "&" mnemonic marker is dropped; an explicit
    // accessible name replaces the derived one.
    EXPECT_EQ(a->text(QAccessible::Name), "Save & Close");
    button.setAccessibleName("Finish");
    EXPECT_EQ(a->text(QAccessible::Name), "Finish");
}

TEST(DropDownButton, PostsMenuAndExpandedEvents) {
    MenuFixture f;
    EventRecorder recorder;
    QMenu other;
    other.addAction("x");
    // Swapping one menu for another changes only the offered actions, so no StateChanged is
    // posted.
    f.button->setMenu(&other);  // replaced: actions only
    EXPECT_EQ(recorder.ofType(QAccessible::ActionChanged).size(), 1);
    EXPECT_TRUE(recorder.ofType(QAccessible::StateChanged).isEmpty());
    f.button->setMenu(nullptr);  // removed: the menu states too
    ASSERT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 1);
    EXPECT_TRUE(recorder.ofType(QAccessible::StateChanged).at(0).changes->hasPopup);
    recorder.clear();
    // Opening posts one StateChanged whose changes include expanded.
    f.button->setOpen(true);
    ASSERT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 1);
    EXPECT_TRUE(recorder.ofType(QAccessible::StateChanged).at(0).changes->expanded);
}
