/*
 * Tests that a SplitButton splits its face into a primary part that clicks and a secondary part
 * that opens the attached menu, acting only when the release lands on the part that was pressed.
 * SplitFixture places a 140 x 32 button in a shown window, adopting a button passed in (used for
 * ToggleSplitButton) or creating a SplitButton, and attaches a one-item menu. primary() and
 * secondary() give points inside each part in left-to-right layout. Further cases cover the part
 * bounce animation, keys, right-to-left mirroring, the toggle variant's painting and the
 * accessible actions.
 */
#include "kit/basicinput/split_button.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

#include "kit/basicinput/toggle_split_button.h"
#include "tests/kit/basicinput/buttons/widget_probe.h"

using fluent::basicinput::SplitButton;
using fluent::basicinput::ToggleSplitButton;
using namespace fluent::testing;

namespace {

// A shown 140 x 32 split button with a menu.
struct SplitFixture {
    QWidget window;
    SplitButton* button;
    QMenu menu;
    // When b is given it is reparented to the window, which then owns and deletes it.
    explicit SplitFixture(SplitButton* b = nullptr) {
        window.resize(400, 300);
        button = b ? b : new SplitButton("Send");
        button->setParent(&window);
        button->setGeometry(100, 100, 140, 32);
        menu.addAction("Send later");
        button->setMenu(&menu);
        window.show();
    }
    ~SplitFixture() { menu.hide(); }
    QPoint primary() const { return QPoint(20, 16); }
    // x 125 lies in the secondary part, the right-hand 32 px (108 to 140) in left-to-right layout;
    // x 20 lies well inside the primary part.
    QPoint secondary() const { return QPoint(125, 16); }
};

bool sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}

}  // namespace

// What a press on one part and a release on another does.
TEST(SplitButton, PressAndReleaseTable) {
    struct Case {
        const char* name;
        bool pressSecondary;
        QPoint release;  // relative to the button
        int clicks;
        bool menuOpens;
    };
    // Only primary-to-primary clicks and only secondary-to-secondary opens the menu; a release on
    // the other part or outside cancels both.
    const Case cases[] = {
        {"primary to primary", false, {20, 16}, 1, false},  {"primary to secondary", false, {125, 16}, 0, false},
        {"primary to outside", false, {300, 16}, 0, false}, {"secondary to secondary", true, {125, 16}, 0, true},
        {"secondary to primary", true, {20, 16}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitFixture f;
        QSignalSpy clicked(f.button, &QAbstractButton::clicked);
        press(f.button, c.pressSecondary ? f.secondary() : f.primary());
        EXPECT_FALSE(f.menu.isVisible());  // never on press
        // Pressing the secondary part does not set the QAbstractButton down state.
        EXPECT_EQ(f.button->isDown(), !c.pressSecondary);
        release(f.button, c.release);
        EXPECT_EQ(clicked.count(), c.clicks);
        EXPECT_EQ(f.menu.isVisible(), c.menuOpens);
        EXPECT_EQ(f.button->isOpen(), c.menuOpens);
        EXPECT_FALSE(f.button->isDown());
        // pressedPart returns to NoPart after every release, whatever the outcome.
        EXPECT_EQ(f.button->pressedPart(), SplitButton::NoPart);
    }
}

TEST(SplitButton, PartsBounceAndFollowThePointer) {
    SplitFixture f;
    EXPECT_EQ(f.button->partAt(f.primary()), SplitButton::Primary);
    EXPECT_EQ(f.button->partAt(f.secondary()), SplitButton::Secondary);
    EXPECT_EQ(f.button->partAt(QPoint(-1, 5)), SplitButton::NoPart);
    press(f.button, f.secondary());
    // A press starts that part's bounce, a 400 ms animation.
    EXPECT_EQ(f.button->animatedPart(), SplitButton::Secondary);
    EXPECT_EQ(f.button->partAnimationForTesting()->duration(), 400);
    release(f.button, QPoint(20, 16));

    f.button->setMenu(nullptr);
    QSignalSpy clicked(f.button, &QAbstractButton::clicked);
    // Without a menu the secondary part still bounces but neither clicks nor opens anything.
    press(f.button, f.secondary());  // without a menu: only the bounce
    release(f.button, f.secondary());
    EXPECT_EQ(clicked.count(), 0);

    f.button->setSecondaryWidth(0);
    // A zero secondary width hands every pixel, up to the last column 139, to the primary part.
    EXPECT_EQ(f.button->partAt(QPoint(139, 16)), SplitButton::Primary);
}

TEST(SplitButton, KeysClickOrOpen) {
    SplitFixture f;
    QSignalSpy clicked(f.button, &QAbstractButton::clicked);
    tapKey(f.button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(f.menu.isVisible());
    // Shift+F4 does not open the menu, while Alt+Down does.
    sendKey(f.button, Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_FALSE(f.menu.isVisible());
    sendKey(f.button, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(f.menu.isVisible());
}

TEST(SplitButton, RightToLeftPutsTheSecondaryPartFirst) {
    SplitFixture f;
    f.button->setLayoutDirection(Qt::RightToLeft);
    // Mirrored: the secondary part becomes the left 32 px.
    EXPECT_EQ(f.button->secondaryRect(), QRect(0, 0, 32, 32));
    EXPECT_EQ(f.button->partAt(QPoint(10, 16)), SplitButton::Secondary);
    press(f.button, QPoint(10, 16));
    release(f.button, QPoint(10, 16));
    ASSERT_TRUE(f.menu.isVisible());
    // Right-aligned to the whole button.
    EXPECT_EQ(f.menu.geometry().left() + f.menu.sizeHint().width(), f.button->mapToGlobal(QPoint(140, 0)).x());
}

TEST(SplitButton, ToggleSplitButtonTogglesOnlyFromThePrimaryPart) {
    auto* toggle = new ToggleSplitButton("Bold");
    SplitFixture f(toggle);
    EXPECT_TRUE(toggle->isCheckable());
    // Opening the menu from the secondary part leaves the check state alone.
    press(toggle, f.secondary());
    release(toggle, f.secondary());
    EXPECT_FALSE(toggle->isChecked());
    f.menu.hide();
    press(toggle, f.primary());
    release(toggle, f.primary());
    EXPECT_TRUE(toggle->isChecked());

    // Checked: the accent fill with the accent divider colour.
    toggle->clearFocus();
    const fluent::ThemeColors& c = toggle->themeColors();
    const QImage image = render(toggle);
    // (60, 3) is inside the primary part near the top and (108, 16) is on the divider between the
    // parts; each is compared within a tolerance of 3 per channel.
    EXPECT_TRUE(near(image.pixel(60, 3), composite({c.accentDefault}), 3));
    EXPECT_TRUE(near(image.pixel(108, 16), composite({c.accentDefault, c.strokeDivider}), 3));
}

TEST(SplitButton, AccessibleActionsInOrder) {
    SplitFixture f;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.button);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::ButtonMenu);
    QAccessibleActionInterface* actions = a->actionInterface();
    const QString press = QAccessibleActionInterface::pressAction();
    const QString show = QAccessibleActionInterface::showMenuAction();
    // Press comes before show-menu; Space is bound to press and Alt+Down and F4 to show-menu.
    EXPECT_EQ(actions->actionNames(), (QStringList{press, show}));
    EXPECT_EQ(actions->keyBindingsForAction(press), QStringList{"Space"});
    EXPECT_EQ(actions->keyBindingsForAction(show), (QStringList{"Alt+Down", "F4"}));
    QSignalSpy clicked(f.button, &QAbstractButton::clicked);
    actions->doAction(press);
    EXPECT_EQ(clicked.count(), 1);
    actions->doAction(show);
    EXPECT_TRUE(f.menu.isVisible());
    EXPECT_TRUE(a->state().expanded);
    f.menu.hide();
    f.button->setEnabled(false);
    EXPECT_TRUE(actions->actionNames().isEmpty());
    // Disabled: nothing is offered, yet the press binding is still listed.
    EXPECT_EQ(actions->keyBindingsForAction(press), QStringList{"Space"});

    ToggleSplitButton toggle("Bold");
    QAccessibleInterface* t = QAccessible::queryAccessibleInterface(&toggle);
    EXPECT_EQ(t->role(), QAccessible::ButtonMenu);
    // Without an attached menu the toggle variant offers only the toggle action.
    EXPECT_EQ(t->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
}
