/*
 * Exercises the InfoBar widget through its setters and testing accessors: default state and size
 * hints, the pixel layout of title, message, action widget and close button in single- and
 * multi-line modes, the open and close signals, setter clamping, action-widget ownership, and the
 * accessibility interface. Each test builds its own bar on the stack, so no state carries between
 * tests. The geometry tests resize and show the bar before reading label rectangles. The
 * accessibility tests create an EventRecorder only after setup, so only the events from the step
 * under test are counted.
 */
#include "kit/status_info/info_bar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include "kit/basicinput/button.h"
#include "kit/core/theme_tokens.h"
#include "kit/status_info/status_presentation_accessible.h"
#include "kit/textfields/label.h"
#include "tests/kit/status_info/status_test_support.h"

using fluent::status_info::InfoBar;
using fluent::testing::EventRecorder;
using Severity = InfoBar::InfoBarSeverity;
using statustest::countOf;

namespace {

// A fixed-size stand-in for the application's action widget.
class ActionStub : public QWidget {
public:
    explicit ActionStub(QSize hint) : m_hint(hint) {}
    // The bar reads this hint to place and size the action widget, which keeps the layout
    // arithmetic exact; for example, a 60x24 hint lands at x = 541 - 60 in the single-line test.
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// Rebuilds the exact style-sheet text the bar is expected to set on its labels, so the comparison
// is purely textual; any change to spacing, channel order or the transparent background breaks
// equality, e.g. opaque black gives "color: rgba(0, 0, 0, 255); background: transparent;".
QString colorSheet(const QColor& c) {
    return QStringLiteral("color: rgba(%1, %2, %3, %4); background: transparent;")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

TEST(InfoBar, DefaultsAndSizeHints) {
    InfoBar bar;
    EXPECT_TRUE(bar.isOpen());
    EXPECT_TRUE(bar.isClosable());
    EXPECT_TRUE(bar.singleLine());
    EXPECT_EQ(bar.severity(), Severity::Informational);
    EXPECT_EQ(bar.sizeHint(), QSize(600, 50));
    EXPECT_EQ(bar.minimumSizeHint(), QSize(240, 50));
    EXPECT_EQ(bar.badgeColorForTesting(), bar.themeColors().accentDefault);
    EXPECT_EQ(bar.backgroundColorForTesting(), bar.themeColors().systemInfoBg);

    // Multi-line: the minimum heights hold a short message; an action widget raises the floor.
    bar.setSingleLine(false);
    bar.setMessage("Short");
    // The multi-line floor is 110 px for a short message; an 80x32 action raises it by 48 to 158.
    EXPECT_EQ(bar.sizeHint(), QSize(600, 110));
    auto* action = new ActionStub(QSize(80, 32));
    bar.setActionWidget(action);
    EXPECT_EQ(bar.sizeHint(), QSize(600, 158));

    // A message that wraps to many lines grows past the floor by its own height.
    bar.setActionWidget(nullptr);
    // Clearing the action first releases the widget from the bar, so the test deletes it itself;
    // ActionWidgetOwnership shows that a released widget is not freed by the bar.
    delete action;
    bar.setMessage(QString("word ").repeated(200));
    const int grown = bar.sizeHint().height();
    EXPECT_GT(grown, 110);
    bar.resize(bar.sizeHint());
    bar.show();
    // The message label ends 15 px above the bar's bottom, so the grown height is the wrapped text
    // plus a fixed bottom margin; a hint of 200 would put the label's last row at y 184.
    EXPECT_EQ(bar.messageLabelForTesting()->geometry().bottom() + 1, grown - 15);

    bar.setIsOpen(false);
    // A closed bar asks for no space at all, so a surrounding layout collapses it.
    EXPECT_EQ(bar.sizeHint(), QSize(0, 0));
    EXPECT_EQ(bar.minimumSizeHint(), QSize(0, 0));
}

TEST(InfoBar, SingleLineGeometry) {
    InfoBar bar;
    bar.setTitle("Title");
    bar.setMessage("Message");
    bar.resize(600, 50);
    bar.show();
    const QRect title = bar.titleLabelForTesting()->geometry();
    const QRect message = bar.messageLabelForTesting()->geometry();
    // At 600 px wide the text column starts at x 44 and ends at 541, the close button fills
    // 553..585 with a 12 px gap before it and 15 px after it, and 9 + 32 + 9 centres the button
    // vertically in 50.
    EXPECT_EQ(title.x(), 44);
    EXPECT_EQ(title.y(), 15);
    EXPECT_EQ(message.x(), title.right() + 1 + 12);
    EXPECT_EQ(message.right() + 1, 541);
    EXPECT_EQ(bar.closeButtonForTesting()->geometry(), QRect(553, 9, 32, 32));

    // Not closable: the text runs to the right margin.
    bar.setIsClosable(false);
    // Without the close button, the text column reaches 585, the right edge the button had.
    EXPECT_EQ(bar.messageLabelForTesting()->geometry().right() + 1, 585);
    EXPECT_FALSE(bar.closeButtonForTesting()->isVisible());

    // An action widget sits at the text's right end and the message stops 8 px before it.
    bar.setIsClosable(true);
    auto* action = new ActionStub(QSize(60, 24));
    bar.setActionWidget(action);
    // The action is centred vertically: (50 - 24) / 2 = 13.
    EXPECT_EQ(action->geometry(), QRect(541 - 60, 13, 60, 24));
    EXPECT_EQ(bar.messageLabelForTesting()->geometry().right() + 1, 541 - 60 - 8);

    // A long message is elided; the title keeps its full width.
    bar.setActionWidget(nullptr);
    delete action;
    bar.setMessage(QString("very long message ").repeated(40));
    // The title keeps its full rectangle, so the message alone absorbs the missing width.
    EXPECT_TRUE(bar.messageLabelForTesting()->isElided());
    EXPECT_EQ(bar.titleLabelForTesting()->geometry(), title);
    EXPECT_FALSE(bar.titleLabelForTesting()->isElided());
}

TEST(InfoBar, MultiLineGeometry) {
    InfoBar bar;
    bar.setSingleLine(false);
    bar.setTitle("Title");
    bar.setMessage("Message");
    auto* action = new ActionStub(QSize(900, 10));
    bar.setActionWidget(action);
    bar.resize(bar.sizeHint());
    bar.show();
    // In multi-line mode, title and message stack in one 497 px column (44 to 541), each one 20 px
    // line, with the title at y 13.
    EXPECT_EQ(bar.titleLabelForTesting()->geometry(), QRect(44, 13, 497, 20));
    // The message ends at y 53, and the action below it starts 12 px lower at 65; its 900 px hint
    // is cut to the column and its 10 px height is raised to 20.
    EXPECT_EQ(bar.messageLabelForTesting()->geometry(), QRect(44, 33, 497, 20));
    // Under the message, as wide as the text column at most, at least one line high.
    EXPECT_EQ(action->geometry(), QRect(44, 65, 497, 20));
    // Centred on the title line: 13 - (32 - 20) / 2.
    EXPECT_EQ(bar.closeButtonForTesting()->geometry().topLeft(), QPoint(553, 7));
}

TEST(InfoBar, CloseButtonAndIsOpen) {
    InfoBar bar;
    bar.show();
    QStringList order;
    // Recording both signals into one list checks their order: isOpenChanged(false) must come
    // before closed.
    QObject::connect(&bar, &InfoBar::isOpenChanged, [&](bool open) { order << QString("open=%1").arg(open); });
    QObject::connect(&bar, &InfoBar::closed, [&] { order << "closed"; });

    bar.closeButtonForTesting()->click();
    EXPECT_EQ(order, QStringList({"open=0", "closed"}));
    // Dismissing hides the widget as well as clearing isOpen.
    EXPECT_FALSE(bar.isVisible());

    order.clear();
    bar.setIsOpen(true);
    EXPECT_TRUE(bar.isVisible());
    EXPECT_TRUE(bar.closeButtonForTesting()->isVisible());
    bar.setIsOpen(false);
    // setIsOpen emits only isOpenChanged; closed comes only from the dismiss paths, so "closed" is
    // absent here.
    EXPECT_EQ(order, QStringList({"open=1", "open=0"}));

    // Disabled: the close button does nothing, the text greys and the badge takes the disabled accent.
    bar.setIsOpen(true);
    order.clear();
    bar.setEnabled(false);
    bar.closeButtonForTesting()->click();
    EXPECT_TRUE(order.isEmpty());
    EXPECT_TRUE(bar.isOpen());
    // Text colour reaches the labels through their style sheets, so the check compares against
    // colorSheet output; re-enabling restores textPrimary.
    EXPECT_EQ(bar.titleLabelForTesting()->styleSheet(), colorSheet(bar.themeColors().textDisabled));
    EXPECT_EQ(bar.badgeColorForTesting(), bar.themeColors().accentDisabled);
    bar.setEnabled(true);
    EXPECT_EQ(bar.titleLabelForTesting()->styleSheet(), colorSheet(bar.themeColors().textPrimary));
    EXPECT_TRUE(bar.closeButtonForTesting()->isEnabled());
}

TEST(InfoBar, SetterRules) {
    InfoBar bar;
    QSignalSpy radius(&bar, &InfoBar::cornerRadiusChanged);
    // A negative radius clamps to 0 and still emits once, so the default is non-zero; setting 0
    // again is a no-op and emits nothing.
    bar.setCornerRadius(-5);
    EXPECT_EQ(bar.cornerRadius(), 0);
    EXPECT_EQ(radius.count(), 1);
    bar.setCornerRadius(0);
    EXPECT_EQ(radius.count(), 1);

    QSignalSpy width(&bar, &InfoBar::preferredWidthChanged);
    // A width of 0 is rejected: the value stays 600 and no signal fires.
    bar.setPreferredWidth(0);
    EXPECT_EQ(bar.preferredWidth(), 600);
    EXPECT_EQ(width.count(), 0);
    bar.setPreferredWidth(400);
    // preferredWidth feeds the width of sizeHint directly; the single-line height stays 50.
    EXPECT_EQ(bar.sizeHint(), QSize(400, 50));

    bar.setCloseButtonSize(24);
    EXPECT_EQ(bar.closeButtonForTesting()->size(), QSize(24, 24));
    EXPECT_EQ(bar.closeButtonForTesting()->accessibleName(), "Dismiss notification");
    bar.setCloseButtonAccessibleName("Close");
    EXPECT_EQ(bar.closeButtonForTesting()->accessibleName(), "Close");
    // An empty name falls back to the default "Dismiss notification" rather than leaving the
    // button unnamed.
    bar.setCloseButtonAccessibleName("");
    EXPECT_EQ(bar.closeButtonForTesting()->accessibleName(), "Dismiss notification");

    // Error severity switches both the badge and the background to the critical colours.
    bar.setSeverity(Severity::Error);
    EXPECT_EQ(bar.badgeColorForTesting(), bar.themeColors().systemCritical);
    EXPECT_EQ(bar.backgroundColorForTesting(), bar.themeColors().systemCriticalBg);
}

TEST(InfoBar, ActionWidgetOwnership) {
    InfoBar bar;
    bar.show();
    QSignalSpy changed(&bar, &InfoBar::actionWidgetChanged);
    auto* first = new QPushButton("Retry");
    bar.setActionWidget(first);
    // The bar reparents the action and shows it, and gives it the object name
    // "InfoBarActionWidget" only when the widget has no name yet, as "undo" on the second button
    // shows.
    EXPECT_EQ(first->parentWidget(), &bar);
    EXPECT_EQ(first->objectName(), "InfoBarActionWidget");
    EXPECT_TRUE(first->isVisible());

    auto* second = new QPushButton("Undo");
    second->setObjectName("undo");
    bar.setActionWidget(second);
    // The QPointer proves that replacing an action does not delete the old one: it is unparented
    // and hidden, and the caller owns it and must delete it.
    QPointer<QPushButton> released(first);
    ASSERT_TRUE(released);
    EXPECT_EQ(first->parentWidget(), nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(second->objectName(), "undo");
    delete first;

    // Deleting the current action directly makes the bar drop it and emit
    // actionWidgetChanged(nullptr), giving three emissions: first, second, then null.
    delete second;
    EXPECT_EQ(bar.actionWidget(), nullptr);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.last().at(0).value<QWidget*>(), nullptr);
}

// ----- accessible

TEST(InfoBarAccessible, NameDescriptionAndAnnouncements) {
    InfoBar bar;
    bar.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_TRUE(iface);
    // The bar exposes itself as a Notification, not as a plain grouping.
    EXPECT_EQ(iface->role(), QAccessible::Notification);

    EventRecorder recorder;
    bar.setSeverity(Severity::Warning);
    bar.setTitle("Disk");
    bar.setMessage("Almost full");
    // The accessible name joins title and message as "Title: Message", and the description is the
    // severity word.
    EXPECT_EQ(iface->text(QAccessible::Name), "Disk: Almost full");
    EXPECT_EQ(iface->text(QAccessible::Description), "Warning");
    const auto spoken = recorder.ofType(fluent::accessibility::compat::AnnouncementEventType);
    // Each of the three setters announces once, prefixing the severity to the name; the two text
    // setters each raise NameChanged, and severity raises DescriptionChanged.
    ASSERT_EQ(spoken.size(), 3);
    EXPECT_EQ(spoken.last().message, "Warning: Disk: Almost full");
    EXPECT_EQ(spoken.last().politeness, fluent::accessibility::compat::AnnouncementPoliteness::Polite);
    EXPECT_EQ(countOf(recorder, QAccessible::NameChanged), 2);
    EXPECT_EQ(countOf(recorder, QAccessible::DescriptionChanged), 1);

    recorder.clear();
    bar.setSeverity(Severity::Error);
    ASSERT_EQ(recorder.ofType(fluent::accessibility::compat::AnnouncementEventType).size(), 1);
    // Error severity raises politeness to Assertive, whereas Warning was Polite.
    EXPECT_EQ(recorder.ofType(fluent::accessibility::compat::AnnouncementEventType).first().politeness,
              fluent::accessibility::compat::AnnouncementPoliteness::Assertive);

    // An explicit name wins and suppresses NameChanged, but the bar still speaks.
    bar.setAccessibleName("Storage");
    recorder.clear();
    bar.setTitle("");
    bar.setMessage("");
    EXPECT_EQ(iface->text(QAccessible::Name), "Storage");
    EXPECT_EQ(countOf(recorder, QAccessible::NameChanged), 0);
    // With title and message both empty, the announcement falls back to the severity word alone.
    EXPECT_EQ(recorder.ofType(fluent::accessibility::compat::AnnouncementEventType).last().message, "Error");
}

// Opening speaks the bar; where Qt has no announcements, a name change that
// carries the bar's text reaches screen readers instead.
TEST(InfoBarAccessible, OpeningReachesScreenReadersWithItsText) {
    InfoBar bar;
    // The content is built while the bar is closed and the recorder is created afterwards, so only
    // the events of opening are captured.
    bar.setIsOpen(false);
    bar.setSeverity(Severity::Error);
    bar.setTitle("Recording stopped");
    bar.setMessage("The disk is full");
    EventRecorder recorder;
    bar.setIsOpen(true);
    const auto spoken = recorder.ofType(fluent::accessibility::compat::AnnouncementEventType);
    ASSERT_EQ(spoken.size(), 1);
    EXPECT_EQ(spoken.first().message, "Error: Recording stopped: The disk is full");
    const auto named = recorder.ofType(QAccessible::NameChanged);
    // Which path is checked depends on the compat flag: either a real announcement with no
    // NameChanged, or a NameChanged whose interface already carries the new text.
    if (fluent::accessibility::compat::kQtSpeaksAnnouncements) {
        EXPECT_TRUE(named.isEmpty());
    } else {
        ASSERT_EQ(named.size(), 1);
        ASSERT_TRUE(named.first().iface);
        EXPECT_EQ(named.first().iface->text(QAccessible::Name), "Recording stopped: The disk is full");
    }

    recorder.clear();
    bar.setIsOpen(false);  // closing speaks nothing
    EXPECT_TRUE(recorder.ofType(QAccessible::NameChanged).isEmpty());
}

TEST(InfoBarAccessible, ChildrenStateAndDismiss) {
    InfoBar bar;
    auto* action = new QPushButton("Retry");
    bar.setActionWidget(action);
    bar.resize(600, 50);
    bar.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_TRUE(iface);
    // While open, the children are the action first and the close button second; index 2 is out of
    // range and yields null.
    ASSERT_EQ(iface->childCount(), 2);
    EXPECT_EQ(iface->child(0)->object(), action);
    EXPECT_EQ(iface->child(1)->object(), bar.closeButtonForTesting());
    EXPECT_EQ(iface->indexOfChild(iface->child(1)), 1);
    EXPECT_EQ(iface->child(2), nullptr);
    const QPoint closeCentre = bar.closeButtonForTesting()->mapToGlobal(bar.closeButtonForTesting()->rect().center());
    // childAt takes global coordinates, hence the mapToGlobal of the button centre.
    ASSERT_TRUE(iface->childAt(closeCentre.x(), closeCentre.y()));
    EXPECT_EQ(iface->childAt(closeCentre.x(), closeCentre.y())->object(), bar.closeButtonForTesting());
    // The bar reports active while open but is not itself focusable; focus belongs to its buttons.
    EXPECT_TRUE(iface->state().active);
    EXPECT_FALSE(iface->state().focusable);

    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_TRUE(actions);
    // A single "dismiss" action is offered, and only while the bar is enabled and open.
    EXPECT_EQ(actions->actionNames(), QStringList{"dismiss"});
    EXPECT_EQ(actions->localizedActionName("dismiss"), "Dismiss");
    EXPECT_EQ(actions->localizedActionDescription("dismiss"), "Dismisses the notification");
    bar.setEnabled(false);
    EXPECT_TRUE(actions->actionNames().isEmpty());
    bar.setEnabled(true);

    QSignalSpy closed(&bar, &InfoBar::closed);
    EventRecorder recorder;
    actions->doAction("dismiss");
    EXPECT_EQ(closed.count(), 1);
    QList<QAccessible::Event> types;
    for (const auto& e : recorder.events()) types << e.type;
    // Dismissing emits closed once and posts exactly StateChanged, ActionChanged and
    // ObjectReorder, in that order; the first event's diff flags active, invisible and offscreen
    // together.
    EXPECT_EQ(types, QList<QAccessible::Event>(
                         {QAccessible::StateChanged, QAccessible::ActionChanged, QAccessible::ObjectReorder}));
    const QAccessible::State changes = *recorder.events().first().changes;
    EXPECT_TRUE(changes.active && changes.invisible && changes.offscreen);

    // Closed: no children, no actions, invisible and offscreen; a second dismiss does nothing.
    EXPECT_EQ(iface->childCount(), 0);
    EXPECT_TRUE(actions->actionNames().isEmpty());
    EXPECT_TRUE(iface->state().invisible);
    EXPECT_TRUE(iface->state().offscreen);
    // A closed bar lists no actions, so this second dismiss emits nothing.
    actions->doAction("dismiss");
    EXPECT_EQ(closed.count(), 1);
}

}  // namespace
