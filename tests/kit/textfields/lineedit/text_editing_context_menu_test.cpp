/*
 * Tests for the shared text-editing context menu on LineEdit and Label. The menu is a FluentMenu
 * created as a child with a name per widget kind, and its entries carry icons and shortcut text.
 * Each entry's enabled state follows the field's text, selection, read-only flag, undo history and
 * clipboard, and triggering an entry edits the field. The helpers open the menu through a
 * synthetic right-click and find it among direct children; closeMenu hides it and flushes deferred
 * deletes, so a later lookup by name sees only the newest menu.
 */
#include "kit/textfields/text_editing_context_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "kit/menus_toolbars/fluent_menu.h"
#include "kit/textfields/label.h"
#include "kit/textfields/line_edit.h"

using fluent::textfields::LineEdit;

namespace {

// Positions of the non-separator entries in a full, editable menu; these indices hold only for
// that layout, since read-only fields show fewer entries.
enum Entry { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };

// The event must come back accepted, showing the field handled the right-click; the menu is then
// searched for among direct children only, so menus of nested widgets are not picked up.
QMenu* openMenu(QWidget* field, const QString& name) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field, &event);
    EXPECT_TRUE(event.isAccepted());
    return field->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
}

// Drops separators so that the remaining indices line up with Entry.
QList<QAction*> entries(QMenu* menu) {
    QList<QAction*> out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) out.append(a);
    return out;
}

// Read-only fields get only Copy and Select All, so entries are found by their keys.
bool enabled(QMenu* menu, QKeySequence::StandardKey key) {
    for (QAction* a : menu->actions())
        if (fluent::menus_toolbars::detail::actionMatchesStandardKey(a, key)) return a->isEnabled();
    return false;
}

// The guard turns null once the menu object is destroyed, so the check shows that hiding leads to
// deletion once the DeferredDelete events are flushed.
void closeMenu(QMenu* menu) {
    QPointer<QMenu> guard(menu);
    menu->hide();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

}  // namespace

TEST(TextEditingContextMenu, LineEditEntriesHaveGlyphsShortcutsAndTwoSeparators) {
    LineEdit field;
    QMenu* menu = openMenu(&field, QStringLiteral("FluentLineEdit.ContextMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(dynamic_cast<fluent::menus_toolbars::FluentMenu*>(menu), nullptr);
    const QList<QAction*> list = entries(menu);
    // Lower bounds rather than exact counts, so extra entries may follow without breaking the
    // index checks.
    ASSERT_GE(list.size(), 7);
    int separators = 0;
    for (QAction* a : menu->actions()) separators += a->isSeparator() ? 1 : 0;
    EXPECT_GE(separators, 2);
    for (int i = Undo; i <= SelectAll; ++i) {
        EXPECT_FALSE(list[i]->icon().isNull()) << i;
        EXPECT_FALSE(fluent::menus_toolbars::actionShortcutText(menu, list[i]).isEmpty()) << i;
    }
    // Entries are matched to standard keys, and Copy must match only its own key, not Paste.
    EXPECT_TRUE(fluent::menus_toolbars::detail::actionMatchesStandardKey(list[Copy], QKeySequence::Copy));
    EXPECT_FALSE(fluent::menus_toolbars::detail::actionMatchesStandardKey(list[Copy], QKeySequence::Paste));
    closeMenu(menu);

    // A second right-click leaves only the new menu behind.
    QMenu* second = openMenu(&field, QStringLiteral("FluentLineEdit.ContextMenu"));
    EXPECT_EQ(field.findChildren<QMenu*>(QStringLiteral("FluentLineEdit.ContextMenu")).size(), 1);
    closeMenu(second);
}

TEST(TextEditingContextMenu, EntriesAreEnabledPerState) {
    struct Row {
        const char* name;
        std::function<void(LineEdit&)> setup;
        bool undo, cut, copy, paste, selectAll;
    };
    // Typing through a key event, unlike setText, leaves an undo step, so only that row expects
    // Undo to be enabled.
    auto typed = [](LineEdit& f) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&f, &press);
    };
    // Paste depends on the clipboard holding text, which is set before the loop; Select All is off
    // when the text is empty or already fully selected.
    const Row rows[] = {
        {"empty", [](LineEdit&) {}, false, false, false, true, false},
        {"text, no selection", [](LineEdit& f) { f.setText(QStringLiteral("hello")); }, false, false, false, true,
         true},
        {"part selected",
         [](LineEdit& f) {
             f.setText(QStringLiteral("hello"));
             f.setSelection(1, 2);
         },
         false, true, true, true, true},
        {"all selected",
         [](LineEdit& f) {
             f.setText(QStringLiteral("hello"));
             f.selectAll();
         },
         false, true, true, true, false},
        {"read-only selection",
         [](LineEdit& f) {
             f.setText(QStringLiteral("hello"));
             f.setSelection(0, 2);
             // Read-only keeps Copy and Select All but turns off Cut and Paste, even with a
             // selection.
             f.setReadOnly(true);
         },
         false, false, true, false, true},
        {"after typing", typed, true, false, false, true, true},
    };
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    for (const Row& r : rows) {
        // Each row gets a fresh field, so no row inherits another's text, selection or undo
        // history.
        LineEdit field;
        r.setup(field);
        QMenu* menu = openMenu(&field, QStringLiteral("FluentLineEdit.ContextMenu"));
        ASSERT_NE(menu, nullptr) << r.name;
        EXPECT_EQ(enabled(menu, QKeySequence::Undo), r.undo) << r.name;
        EXPECT_EQ(enabled(menu, QKeySequence::Cut), r.cut) << r.name;
        EXPECT_EQ(enabled(menu, QKeySequence::Copy), r.copy) << r.name;
        EXPECT_EQ(enabled(menu, QKeySequence::Paste), r.paste) << r.name;
        EXPECT_EQ(enabled(menu, QKeySequence::SelectAll), r.selectAll) << r.name;
        for (QAction* a : entries(menu)) EXPECT_FALSE(a->icon().isNull()) << r.name;
        closeMenu(menu);
    }
}

TEST(TextEditingContextMenu, EntriesActOnTheField) {
    LineEdit field;
    field.setText(QStringLiteral("hello world"));
    auto run = [&](Entry entry) {
        QMenu* menu = openMenu(&field, QStringLiteral("FluentLineEdit.ContextMenu"));
        ASSERT_NE(menu, nullptr);
        entries(menu)[entry]->trigger();
        closeMenu(menu);
    };
    run(SelectAll);
    EXPECT_EQ(field.selectedText(), QStringLiteral("hello world"));
    // Selects "hello " (six characters), so Cut leaves "world" and puts "hello " on the clipboard.
    field.setSelection(0, 6);
    run(Cut);
    EXPECT_EQ(field.text(), QStringLiteral("world"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello "));
    // Position 5 is the end of "world", so the pasted "hello " is appended.
    field.setCursorPosition(5);
    run(Paste);
    EXPECT_EQ(field.text(), QStringLiteral("worldhello "));
    // Undo reverts only the paste, back to "world".
    run(Undo);
    EXPECT_EQ(field.text(), QStringLiteral("world"));
    field.setSelection(0, 1);
    run(Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("w"));
    // Delete removes the "w" still selected after Copy.
    run(Delete);
    EXPECT_EQ(field.text(), QStringLiteral("orld"));
}

TEST(TextEditingContextMenu, LabelEntriesGetGlyphsByKeyAndNullMenuIsRefused) {
    fluent::textfields::Label label(QStringLiteral("Some text"));
    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QMenu* menu = openMenu(&label, QStringLiteral("FluentLabel.ContextMenu"));
    ASSERT_NE(menu, nullptr);
    // Every entry of the label's menu must carry an icon, assigned by matching the entry's
    // standard key rather than its position.
    for (QAction* a : entries(menu)) EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    closeMenu(menu);
    // A null menu is refused with false instead of being shown.
    EXPECT_FALSE(fluent::menus_toolbars::detail::showTextEditingContextMenu(&label, nullptr, QPoint(), QString()));
}
