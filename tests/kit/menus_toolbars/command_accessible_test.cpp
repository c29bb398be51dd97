/*
 * Tests that tagging a widget with a command role makes Qt's accessibility lookup return an
 * interface with the matching role, name, shortcut, press action and states. `tagged` sets the
 * role property before querying, so the lookup already sees the tag. `commandAccessibleFactory`
 * returns null for untagged widgets, for a role value outside the table and for non-widget
 * objects. `setCommandExpandState` changes expand flags only on More buttons. It posts a
 * StateChanged event only when those flags actually change, which `EventRecorder` captures.
 */
#include "kit/menus_toolbars/command_accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPushButton>
#include <QSignalSpy>

#include "tests/kit/accessibility/event_recorder.h"

using namespace fluent::menus_toolbars::detail;

namespace {

// Tags the widget first and only then queries, because the interface's role is chosen from the
// property at lookup time.
QAccessibleInterface* tagged(QWidget* w, CommandAccessibleRole role) {
    setCommandAccessibleRole(w, int(role));
    return QAccessible::queryAccessibleInterface(w);
}

}  // namespace

// Each tag maps to a Qt role. The row-like tags give ToolBar, the menu-like ones PopupMenu, the
// two button tags PushButton and a menu row MenuItem.
TEST(CommandAccessible, RolesByTag) {
    const struct {
        CommandAccessibleRole tag;
        QAccessible::Role role;
    } cases[] = {
        {CommandAccessibleRole::Toolbar, QAccessible::ToolBar},
        {CommandAccessibleRole::Menu, QAccessible::PopupMenu},
        {CommandAccessibleRole::PrimaryRow, QAccessible::ToolBar},
        {CommandAccessibleRole::MenuContent, QAccessible::PopupMenu},
        {CommandAccessibleRole::BarButton, QAccessible::PushButton},
        {CommandAccessibleRole::MenuRow, QAccessible::MenuItem},
        {CommandAccessibleRole::MoreButton, QAccessible::PushButton},
    };
    for (const auto& c : cases) {
        QWidget w;
        QAccessibleInterface* iface = tagged(&w, c.tag);
        ASSERT_NE(iface, nullptr);
        // Streams the numeric tag so that a failing case shows which row of the table it came
        // from.
        EXPECT_EQ(iface->role(), c.role) << int(c.tag);
    }
    QWidget untagged;
    // With no role property at all, the factory declines the widget.
    EXPECT_EQ(commandAccessibleFactory(QString(), &untagged), nullptr);
    // A role value of 7 is not one of the tags above, so the factory declines it as well.
    untagged.setProperty(kCommandAccessibleRoleProperty, 7);
    EXPECT_EQ(commandAccessibleFactory(QString(), &untagged), nullptr);
    QObject notAWidget;
    notAWidget.setProperty(kCommandAccessibleRoleProperty, 4);
    // Even with a role value set, a plain QObject gets no interface; the factory only accepts
    // widgets.
    EXPECT_EQ(commandAccessibleFactory(QString(), &notAWidget), nullptr);
}

TEST(CommandAccessible, NameShortcutAndPress) {
    QPushButton button;
    QAccessibleInterface* iface = tagged(&button, CommandAccessibleRole::BarButton);
    button.setAccessibleName(QStringLiteral("Widget name"));
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);

    // Empty command text: the widget's own name.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Widget name"));
    // With no shortcut property set, the press action has no key bindings.
    EXPECT_TRUE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()).isEmpty());

    // Command text and shortcut are plain dynamic properties. The same interface reads them again
    // on each query, so no re-tagging is needed.
    button.setProperty(kCommandTextProperty, QStringLiteral("Save"));
    button.setProperty(kCommandShortcutProperty, QStringLiteral("Ctrl+S"));
    // The command text takes precedence over the widget's accessible name set earlier.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Save"));
    EXPECT_EQ(iface->text(QAccessible::Accelerator), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()), QStringList{"Ctrl+S"});

    QSignalSpy clicked(&button, &QPushButton::clicked);
    // Pressing through the accessibility API clicks the button, giving exactly one `clicked`
    // emission.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);

    // Disabled: neither focusable nor pressable, whatever its focus policy.
    button.setFocusPolicy(Qt::StrongFocus);
    button.setEnabled(false);
    EXPECT_FALSE(iface->state().focusable);
    EXPECT_TRUE(actions->actionNames().isEmpty());
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The count stays at 1, which shows the press was ignored while the button was disabled.
    EXPECT_EQ(clicked.count(), 1);

    button.setEnabled(true);
    button.setCheckable(true);
    button.setChecked(true);
    EXPECT_TRUE(iface->state().checkable);
    // The checkable and checked states follow the button's own check state.
    EXPECT_TRUE(iface->state().checked);
}

TEST(CommandAccessible, MoreButtonExpandStatePostsOnChangeOnly) {
    QPushButton more;
    QPushButton bar;
    QAccessibleInterface* moreIface = tagged(&more, CommandAccessibleRole::MoreButton);
    QAccessibleInterface* barIface = tagged(&bar, CommandAccessibleRole::BarButton);
    fluent::testing::EventRecorder recorder;

    // The third argument turns the expandable flags on and the second picks expanded over
    // collapsed. All off matches the initial state, so nothing is posted.
    setCommandExpandState(&more, false, false);
    EXPECT_TRUE(recorder.events().isEmpty());
    QAccessible::State st = moreIface->state();
    EXPECT_FALSE(st.expandable || st.hasPopup || st.expanded || st.collapsed);

    setCommandExpandState(&more, false, true);
    st = moreIface->state();
    EXPECT_TRUE(st.expandable && st.hasPopup && st.collapsed);
    EXPECT_FALSE(st.expanded);
    ASSERT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 1);
    const QAccessible::State changes = *recorder.ofType(QAccessible::StateChanged)[0].changes;
    // A single event's change mask covers all four flags at once rather than one event per flag.
    EXPECT_TRUE(changes.expanded && changes.collapsed && changes.expandable && changes.hasPopup);

    setCommandExpandState(&more, false, true);
    // Repeating the same state posts no further event.
    EXPECT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 1);

    setCommandExpandState(&more, true, true);
    st = moreIface->state();
    EXPECT_TRUE(st.expanded);
    EXPECT_FALSE(st.collapsed);
    // Switching from collapsed to expanded posts exactly one more event.
    EXPECT_EQ(recorder.ofType(QAccessible::StateChanged).size(), 2);

    // A bar button never reports expand states.
    setCommandExpandState(&bar, true, true);
    st = barIface->state();
    EXPECT_FALSE(st.expandable || st.hasPopup || st.expanded || st.collapsed);

    // Both setters are called with a null widget; the test only requires that they return.
    setCommandExpandState(nullptr, true, true);
    setCommandAccessibleRole(nullptr, 4);
}
