/*
 * Tests the accessibility layer of popups. It checks the roles and the states, which follow the
 * open state rather than widget visibility. It checks that a dismiss action is offered only when
 * Escape may close the popup, and that a flyout has a Controlled relation to its anchor. It also
 * checks the exact events sent on open, close and modality changes. Real widgets sit in a
 * HostWindow, interfaces come from Qt's accessibility query, and EventRecorder captures the events
 * sent while a test runs.
 */
#include "kit/dialogs_flyouts/popup_accessible.h"

#include <gtest/gtest.h>

#include "kit/accessibility/accessibility_compat.h"
#include "kit/dialogs_flyouts/flyout.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/dialogs_flyouts/overlay_test_support.h"

using fluent::dialogs_flyouts::Flyout;
using fluent::dialogs_flyouts::Popup;
using fluent::testing::EventRecorder;
using fluent::testing::HostWindow;

namespace {

// Returns the interface Qt builds for the object. The tests keep this one pointer across state
// changes, so each state() call shows the live open state.
QAccessibleInterface* accessibleOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// A closed popup is still a child widget of the host, yet its interface reports it invisible and
// offscreen, not active, not focusable and with no actions. Opening it as modal flips these, and
// it holds focus once open.
TEST(PopupAccessible, StatesFollowTheOpenState) {
    HostWindow host;
    auto* popup = new Popup(&host.window);
    popup->setAnimationEnabled(false);
    QAccessibleInterface* iface = accessibleOf(popup);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Pane);

    QAccessible::State st = iface->state();
    EXPECT_TRUE(st.invisible);
    EXPECT_TRUE(st.offscreen);
    EXPECT_FALSE(st.active);
    EXPECT_FALSE(st.focusable) << "closed, although it has a focus policy";
    EXPECT_TRUE(iface->actionInterface()->actionNames().isEmpty());

    // Modality is set while closed, so the first open state already carries the modal bit.
    popup->setModal(true);
    popup->open();
    st = iface->state();
    EXPECT_FALSE(st.invisible);
    EXPECT_TRUE(st.active);
    EXPECT_TRUE(st.modal);
    EXPECT_TRUE(st.focusable);
    EXPECT_TRUE(st.focused);
}

// The dismiss action exists only while the close policy includes CloseOnEscape. Running it closes
// the popup the way Escape does, as the reported close reason shows.
TEST(PopupAccessible, DismissActionFollowsTheClosePolicy) {
    HostWindow host;
    auto* flyout = new Flyout(&host.window);
    flyout->setAnimationEnabled(false);
    flyout->setClosePolicy(Popup::CloseOnPressOutside);
    flyout->open();
    QAccessibleActionInterface* actions = accessibleOf(flyout)->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString dismiss = fluent::dialogs_flyouts::detail::dismissActionName();
    EXPECT_FALSE(actions->actionNames().contains(dismiss));
    actions->doAction(dismiss);
    EXPECT_TRUE(flyout->isOpen()) << "not allowed without CloseOnEscape";

    // The recorder is created only after the open, so the single ActionChanged counted below comes
    // from the policy change.
    EventRecorder recorder;
    flyout->setClosePolicy(Popup::ClosePolicy(Popup::CloseOnPressOutside | Popup::CloseOnEscape));
    EXPECT_EQ(recorder.ofType(QAccessible::ActionChanged).size(), 1);
    EXPECT_TRUE(actions->actionNames().contains(dismiss));
    EXPECT_EQ(actions->keyBindingsForAction(dismiss), QStringList{QStringLiteral("Escape")});
    EXPECT_EQ(actions->localizedActionName(dismiss), QStringLiteral("Dismiss"));
    EXPECT_EQ(actions->localizedActionDescription(dismiss), QStringLiteral("Closes the transient surface"));

    // The starting value is Programmatic, so the check below passes only if closing reported
    // Escape.
    Popup::CloseReason reason = Popup::Programmatic;
    QObject::connect(flyout, &Popup::closing, [&](Popup::CloseReason r) { reason = r; });
    actions->doAction(dismiss);
    EXPECT_FALSE(flyout->isOpen());
    EXPECT_EQ(reason, Popup::Escape);
}

// Counts the Controlled relations to the anchor under three filters. The specific flag and
// AllRelations must each give exactly one entry, so the anchor is not listed twice, and an
// unrelated filter gives none. Clearing the anchor removes the relation.
TEST(PopupAccessible, FlyoutControlsItsAnchorOnce) {
    HostWindow host;
    auto* flyout = new Flyout(&host.window);
    flyout->setAnchor(host.button);
    QAccessibleInterface* iface = accessibleOf(flyout);
    QAccessibleInterface* anchorIface = accessibleOf(host.button);
    auto controlled = [&](QAccessible::Relation match) {
        int n = 0;
        for (const auto& [other, relation] : iface->relations(match))
            if (other == anchorIface && (relation & QAccessible::Controlled)) ++n;
        return n;
    };
    EXPECT_EQ(controlled(QAccessible::Controlled), 1);
    EXPECT_EQ(controlled(QAccessible::AllRelations), 1);
    EXPECT_EQ(controlled(QAccessible::Label), 0);
    flyout->setAnchor(nullptr);
    EXPECT_EQ(controlled(QAccessible::Controlled), 0);
}

// Setting modal while closed is silent. Opening sends one StateChanged carrying the invisible,
// active and modal bits, then ActionChanged. A plain popup sends no ContextHelpStart, unlike the
// help surfaces below.
TEST(PopupAccessible, OpenCloseAndModalChangesAreAnnounced) {
    HostWindow host;
    auto* popup = new Popup(&host.window);
    popup->setAnimationEnabled(false);
    EventRecorder recorder;
    popup->setModal(true);  // closed: nothing
    EXPECT_TRUE(recorder.events().isEmpty());

    popup->open();
    ASSERT_EQ(recorder.events().size(), 2);
    EXPECT_EQ(recorder.events().at(0).type, QAccessible::StateChanged);
    const QAccessible::State changes = *recorder.events().at(0).changes;
    EXPECT_TRUE(changes.invisible && changes.active && changes.modal);
    EXPECT_EQ(recorder.events().at(1).type, QAccessible::ActionChanged);
    EXPECT_TRUE(recorder.ofType(QAccessible::ContextHelpStart).isEmpty());

    recorder.clear();
    popup->setModal(false);
    ASSERT_EQ(recorder.events().size(), 1);
    EXPECT_TRUE(recorder.events().at(0).changes->modal);

    recorder.clear();
    // Closing after modal was turned off again sends two events, but modal is not among the
    // changed bits because its value did not change.
    popup->close();
    ASSERT_EQ(recorder.events().size(), 2);
    EXPECT_FALSE(recorder.events().at(0).changes->modal);
}

// The coach mark is read through its meta-object ("open", "target", "close()");
// a plain widget with the two properties stands in for it.
TEST(PopupAccessible, CoachMarkOffersDismissWhileOpen) {
    HostWindow host;
    QWidget mark(&host.window);
    mark.setProperty("target", QVariant::fromValue<QWidget*>(host.button));
    mark.setProperty("open", false);
    mark.show();
    auto accessible =
        std::make_unique<fluent::dialogs_flyouts::detail::CoachMarkAccessible>(&mark, QAccessible::HelpBalloon);
    QAccessibleInterface* iface = accessible.get();
    // Its state follows the open property, not widget visibility. The mark is shown yet reads
    // invisible until open is true, and even when open it is not focusable.
    EXPECT_TRUE(iface->actionInterface()->actionNames().isEmpty());
    EXPECT_TRUE(iface->state().invisible);
    mark.setProperty("open", true);
    EXPECT_FALSE(iface->state().invisible);
    EXPECT_FALSE(iface->state().focusable);
    const QString dismiss = fluent::dialogs_flyouts::detail::dismissActionName();
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(dismiss));
    EXPECT_EQ(iface->actionInterface()->localizedActionDescription(dismiss), QStringLiteral("Closes the help surface"));
    iface->actionInterface()->doAction(dismiss);
    EXPECT_FALSE(mark.isVisible()) << "dismiss calls close()";

    EventRecorder recorder;
    // Announcing an open and then a close gives seven events. Opening adds ContextHelpStart and an
    // Alert after the state and action changes, and closing ends with ContextHelpEnd.
    fluent::dialogs_flyouts::detail::notifyCoachMarkOpenChanged(&mark, true);
    fluent::dialogs_flyouts::detail::notifyCoachMarkOpenChanged(&mark, false);
    QList<QAccessible::Event> types;
    for (const auto& e : recorder.events()) types << e.type;
    EXPECT_EQ(types,
              (QList<QAccessible::Event>{QAccessible::StateChanged, QAccessible::ActionChanged,
                                         QAccessible::ContextHelpStart, QAccessible::Alert, QAccessible::StateChanged,
                                         QAccessible::ActionChanged, QAccessible::ContextHelpEnd}));
}

}  // namespace
