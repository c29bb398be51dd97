/*
 * Checks what AutoSuggestBox reports through Qt accessibility. The name comes from the header
 * until an explicit name is set. The popup-related state and the show-menu action appear only once
 * suggestions exist. The tests check which events come from changing suggestions, opening the list
 * and moving the highlight. They also check the controller relation to the suggestion list, offset
 * clamping in the text interface, and that a read-only box rejects edits.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QTest>

#include "kit/collections/list_view.h"
#include "kit/textfields/suggest/auto_suggest_box.h"
#include "kit/textfields/suggest/suggestion_list_popup.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/support/qt_wait.h"

using fluent::testing::EventRecorder;
using fluent::textfields::AutoSuggestBox;

namespace {

// Qt's standard show-menu action, which the box offers only once it has suggestions.
const QString kShowMenu = QAccessibleActionInterface::showMenuAction();

QAccessibleInterface* accessibleOf(AutoSuggestBox* box) {
    return QAccessible::queryAccessibleInterface(box);
}

}  // namespace

// The recorder runs before the header is set, so the single NameChanged comes from the header.
// Once an accessible name is set, a new header neither renames the box nor posts NameChanged.
TEST(AutoSuggestBoxAccessible, NamedByTheHeaderUntilItHasAName) {
    AutoSuggestBox box;
    EventRecorder events;
    box.setHeader(QStringLiteral("Search"));
    QAccessibleInterface* a = accessibleOf(&box);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Search"));
    EXPECT_EQ(events.ofType(QAccessible::NameChanged).size(), 1);

    box.setAccessibleName(QStringLiteral("Find city"));
    events.clear();
    box.setHeader(QStringLiteral("Other"));
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Find city"));
    EXPECT_TRUE(events.ofType(QAccessible::NameChanged).isEmpty());
}

TEST(AutoSuggestBoxAccessible, StateAndActionsFollowTheSuggestions) {
    QWidget window;
    auto* box = new AutoSuggestBox(&window);
    box->setGeometry(10, 10, 200, 32);
    window.resize(300, 400);
    window.show();
    QAccessibleInterface* a = accessibleOf(box);
    QAccessibleActionInterface* actions = a->actionInterface();
    ASSERT_TRUE(actions);

    QAccessible::State st = a->state();
    // With no suggestions, none of the popup-related states are set and the show-menu action is
    // absent, while the ordinary text-field states are present.
    EXPECT_FALSE(st.expandable || st.hasPopup || st.supportsAutoCompletion || st.expanded || st.collapsed);
    EXPECT_FALSE(actions->actionNames().contains(kShowMenu));
    EXPECT_TRUE(st.editable && st.focusable && st.selectableText);

    // The recorder starts only now, so it sees just the events from setSuggestions. These come in
    // a fixed order: StateChanged, ActionChanged, ObjectReorder. The reorder is posted for the
    // suggestion list, identified by its object name.
    EventRecorder events;
    box->setSuggestions({QStringLiteral("alpha"), QStringLiteral("beta")});
    QList<QAccessible::Event> types;
    for (const auto& e : events.events()) types << e.type;
    EXPECT_EQ(types, (QList<QAccessible::Event>{QAccessible::StateChanged, QAccessible::ActionChanged,
                                                QAccessible::ObjectReorder}));
    const QAccessible::State changed = *events.events().at(0).changes;
    EXPECT_TRUE(changed.expandable && changed.hasPopup && changed.supportsAutoCompletion);
    EXPECT_EQ(events.events().at(2).object->objectName(), QStringLiteral("AutoSuggestBoxSuggestionList"));

    // While the list is closed the box reports collapsed. The action's key bindings are Alt+Down
    // and F4.
    st = a->state();
    EXPECT_TRUE(st.expandable && st.hasPopup && st.supportsAutoCompletion && st.collapsed);
    EXPECT_FALSE(st.expanded);
    ASSERT_TRUE(actions->actionNames().contains(kShowMenu));
    EXPECT_EQ(actions->keyBindingsForAction(kShowMenu), (QStringList{"Alt+Down", "F4"}));

    events.clear();
    actions->doAction(kShowMenu);
    EXPECT_TRUE(box->isSuggestionListOpen());
    st = a->state();
    EXPECT_TRUE(st.expanded);
    EXPECT_FALSE(st.collapsed);
    // Opening must post exactly one StateChanged from the box itself, with a mask that flips
    // expanded and collapsed together.
    int expandChanges = 0;
    for (const auto& e : events.ofType(QAccessible::StateChanged)) {
        if (e.object == box && e.changes->expanded && e.changes->collapsed) ++expandChanges;
    }
    EXPECT_EQ(expandChanges, 1);

    events.clear();
    // Moving the highlight into the list posts one ActiveDescendantChanged.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(events.ofType(QAccessible::ActiveDescendantChanged).size(), 1);

    // The box names the popup's list as the one object it controls.
    const auto controllers = a->relations(QAccessible::Controller);
    ASSERT_EQ(controllers.size(), 1);
    EXPECT_EQ(controllers.first().first->object(), box->suggestionPopup()->list());
}

TEST(AutoSuggestBoxAccessible, TextOffsetsAreClampedToTheText) {
    AutoSuggestBox box;
    box.resize(200, 32);
    box.setText(QStringLiteral("abc"));
    QAccessibleTextInterface* text = accessibleOf(&box)->textInterface();
    QAccessibleEditableTextInterface* edit = accessibleOf(&box)->editableTextInterface();
    ASSERT_TRUE(text && edit);

    struct Row {
        int start, end;
        const char* expected;
    };
    // Offsets are clamped. An end of -1 means the end of the text, a start past the text gives "",
    // and -3 and 99 clamp to 0 and 3.
    for (const Row& row : {Row{2, -1, "c"}, Row{5, 1, ""}, Row{-3, 2, "ab"}, Row{0, 99, "abc"}})
        EXPECT_EQ(text->text(row.start, row.end), QString::fromLatin1(row.expected)) << row.start << "," << row.end;

    // A reversed range leaves no selection but still moves the cursor to 2. Scrolling to a
    // substring does not move the cursor.
    text->addSelection(2, 1);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(text->cursorPosition(), 2);
    text->scrollToSubstring(0, 2);
    EXPECT_EQ(text->cursorPosition(), 2);
    // Offset 3, just after the last character, has a valid rectangle, and offset 4 does not.
    EXPECT_TRUE(text->characterRect(3).isValid());
    EXPECT_FALSE(text->characterRect(4).isValid());

    // Inserting at 99 is clamped to the end, and the cursor ends after the inserted text.
    edit->insertText(99, QStringLiteral("x"));
    EXPECT_EQ(box.text(), QStringLiteral("abcx"));
    EXPECT_EQ(box.cursorPosition(), 4);
    EXPECT_EQ(accessibleOf(&box)->text(QAccessible::Value), QStringLiteral("abcx"));

    // Once read-only, both replaceText and setText on Value must leave the text unchanged.
    box.setReadOnly(true);
    const QAccessible::State st = accessibleOf(&box)->state();
    EXPECT_TRUE(st.readOnly);
    EXPECT_FALSE(st.editable);
    edit->replaceText(0, 4, QStringLiteral("zz"));
    accessibleOf(&box)->setText(QAccessible::Value, QStringLiteral("zz"));
    EXPECT_EQ(box.text(), QStringLiteral("abcx"));
}
