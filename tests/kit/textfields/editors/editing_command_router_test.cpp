/*
 * Tests the editing command router, which enables editing actions and routes them to whichever
 * text editor has focus inside a target widget. The Host fixture sets up a line edit, a text edit,
 * a password box and a focusable bar in an active window, and points the router at that window.
 * Other tests bind the router to an editor directly, mask a password against cut and copy, and run
 * commands shown by a command bar on a selection saved before focus left. The last two check
 * localized labels and that the router's mark is removed from the target when the router is
 * destroyed.
 */
#include "kit/textfields/editing_command_router.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "kit/basicinput/button.h"
#include "kit/textfields/password_box.h"
#include "tests/support/qt_wait.h"

using fluent::textfields::EditingCommandRouter;
using fluent::textfields::PasswordBox;
using Command = EditingCommandRouter::Command;

namespace {

// "UrCCPDA": one letter per command, upper case when enabled.
QString states(const EditingCommandRouter& router) {
    // Letter i stands for Command(i): undo, redo, cut, copy, paste, delete, select all. The enum
    // order must match these letters, and there must be no more than seven commands.
    const QString letters = QStringLiteral("urxcpda");
    QString out;
    for (int i = 0; i < EditingCommandRouter::kCommandCount; ++i) {
        const QChar l = letters.at(i);
        // An enabled action is shown as an upper-case letter.
        out += router.action(Command(i))->isEnabled() ? l.toUpper() : l;
    }
    return out;
}

// The bar takes focus from the editors without being one; the presentation test relies on this.
struct Host {
    QWidget window;
    QLineEdit* line = new QLineEdit(&window);
    QTextEdit* text = new QTextEdit(&window);
    PasswordBox* password = new PasswordBox(&window);
    QWidget* bar = new QWidget(&window);
    EditingCommandRouter router;

    Host() {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w :
             {static_cast<QWidget*>(line), static_cast<QWidget*>(text), static_cast<QWidget*>(password), bar})
            layout->addWidget(w);
        // StrongFocus lets setFocus move focus to the plain bar.
        bar->setFocusPolicy(Qt::StrongFocus);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitFor([this] { return window.isActiveWindow(); });
        // The target is set only after the window is shown and active.
        router.setTarget(&window);
    }
};

}  // namespace

TEST(EditingCommandRouter, FollowsTheFocusedEditorAndRoutesCommandsToIt) {
    Host h;
    // The router marks its target with a property that points back to the router.
    EXPECT_EQ(h.window.property("_ombrekit_editingCommandRouter").value<QObject*>(), &h.router);
    h.line->setText(QStringLiteral("hello"));
    h.line->setFocus();
    // The router follows focus asynchronously, hence the polling wait.
    ASSERT_EVENTUALLY(h.router.editor() == h.line, 5000);
    EXPECT_TRUE(h.router.hasActiveTarget());
    QSignalSpy active(&h.router, &EditingCommandRouter::activeTargetChanged);

    h.router.action(Command::SelectAll)->trigger();
    EXPECT_EQ(h.line->selectedText(), QStringLiteral("hello"));
    h.router.action(Command::Copy)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));

    h.text->setFocus();
    ASSERT_EVENTUALLY(h.router.editor() == h.text, 5000);
    // Moving focus from one editor to another emits activeTargetChanged once, with true.
    ASSERT_EQ(active.count(), 1);
    EXPECT_TRUE(active.at(0).at(0).toBool());
    h.router.action(Command::Paste)->trigger();
    // Paste inserts the "hello" that Copy put on the clipboard earlier.
    EXPECT_EQ(h.text->toPlainText(), QStringLiteral("hello"));
    h.router.action(Command::Undo)->trigger();
    EXPECT_TRUE(h.text->toPlainText().isEmpty());

    // Deleting the focused editor clears the active target. It emits false and disables commands
    // such as Paste.
    delete h.text;
    EXPECT_FALSE(h.router.hasActiveTarget());
    EXPECT_FALSE(active.last().at(0).toBool());
    EXPECT_FALSE(h.router.action(Command::Paste)->isEnabled());
}

TEST(EditingCommandRouter, CapabilitiesFollowTheLineEdit) {
    Host h;
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    // Bound directly: disabling the focused line edit would move the focus, and a target's router with it.
    h.router.setTarget(nullptr);
    h.router.setEditor(h.line);
    // An empty line edit with text on the clipboard allows only Paste.
    EXPECT_EQ(states(h.router), QStringLiteral("urxcPda"));

    QSignalSpy changes(&h.router, &EditingCommandRouter::commandCapabilityChanged);
    h.line->setText(QStringLiteral("abc"));
    h.line->setSelection(1, 1);
    // With one character selected, Cut, Copy, Paste, Delete and Select All are enabled, but Undo
    // and Redo are not.
    EXPECT_EQ(states(h.router), QStringLiteral("urXCPDA"));
    EXPECT_FALSE(changes.isEmpty());
    h.line->selectAll();
    // Select All turns off once everything is already selected.
    EXPECT_EQ(states(h.router), QStringLiteral("urXCPDa"));
    h.line->setReadOnly(true);
    // A read-only editor keeps only Copy.
    EXPECT_EQ(states(h.router), QStringLiteral("urxCpda"));
    h.line->setEnabled(false);
    EXPECT_EQ(states(h.router), QStringLiteral("urxcpda"));
}

TEST(EditingCommandRouter, RefusesCutAndCopyOfAMaskedPassword) {
    struct Row {
        PasswordBox::PasswordRevealMode mode;
        bool peek;
        bool allowed;
    };
    // The rows cover Peek mode without and during a peek, Hidden, and Visible. Only Visible may
    // copy or cut.
    for (const Row& row : {Row{PasswordBox::PasswordRevealMode::Peek, false, false},
                           Row{PasswordBox::PasswordRevealMode::Peek, true, false},
                           Row{PasswordBox::PasswordRevealMode::Hidden, false, false},
                           Row{PasswordBox::PasswordRevealMode::Visible, false, true}}) {
        // The trace label is the mode times ten plus one if peeking.
        SCOPED_TRACE(int(row.mode) * 10 + int(row.peek));
        Host h;
        h.password->setPasswordRevealMode(row.mode);
        h.password->setPassword(QStringLiteral("secret"));
        h.password->setFocus();
        ASSERT_EVENTUALLY(h.router.editor() == h.password, 5000);
        if (row.peek) {
            // The press is never released, so the peek lasts for the rest of the iteration.
            QTest::mousePress(h.password->revealButton(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
            ASSERT_TRUE(h.password->isRevealed());
        }
        h.password->selectAll();
        EXPECT_EQ(h.router.action(Command::Copy)->isEnabled(), row.allowed);
        EXPECT_EQ(h.router.action(Command::Cut)->isEnabled(), row.allowed);
        // Delete is still allowed on a masked selection, because no text leaves the box.
        EXPECT_TRUE(h.router.action(Command::Delete)->isEnabled());

        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(h.password, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  row.allowed ? QStringLiteral("secret") : QStringLiteral("before"));
        QTest::keyClick(h.password, Qt::Key_X, Qt::ControlModifier);
        // When Ctrl+X is refused, the password stays as it was.
        EXPECT_EQ(h.password->password().isEmpty(), row.allowed);
    }
}

TEST(EditingCommandRouter, PresentedCommandsActOnTheSavedSelection) {
    Host h;
    h.line->setText(QStringLiteral("hello world"));
    h.line->setFocus();
    ASSERT_EVENTUALLY(h.router.editor() == h.line, 5000);
    h.line->setSelection(0, 5);
    // A command bar inside the target shows the actions and takes the focus;
    // QLineEdit drops its selection on focus loss.
    h.bar->setProperty("_ombrekit_commandActionPresentation", true);
    for (int i = 0; i < EditingCommandRouter::kCommandCount; ++i) h.bar->addAction(h.router.action(Command(i)));
    h.bar->setFocus();
    ASSERT_EVENTUALLY(h.bar->hasFocus(), 5000);
    ASSERT_FALSE(h.line->hasSelectedText());
    EXPECT_TRUE(h.router.isPresented());
    // The actions act on the selection saved before the focus left, even though the line edit no
    // longer has one.
    h.router.refreshCapabilities();
    EXPECT_TRUE(h.router.action(Command::Cut)->isEnabled());
    EXPECT_TRUE(h.router.action(Command::Copy)->isEnabled());
    EXPECT_TRUE(h.router.action(Command::Delete)->isEnabled());
    h.router.action(Command::Delete)->trigger();
    // Delete removes the saved range 0 to 5, "hello", leaving " world".
    EXPECT_EQ(h.line->text(), QStringLiteral(" world"));

    h.bar->hide();
    // Hiding the bar ends the presentation.
    EXPECT_FALSE(h.router.isPresented());
}

TEST(EditingCommandRouter, LabelsComeFromQtWithTheKitTextsAsFallBack) {
    EditingCommandRouter router;
    for (int i = 0; i < EditingCommandRouter::kCommandCount; ++i)
        EXPECT_FALSE(router.action(Command(i))->text().isEmpty()) << i;
    EXPECT_EQ(router.action(Command::Undo)->text(), QStringLiteral("&Undo"));
    EXPECT_EQ(router.action(Command::SelectAll)->text(), QStringLiteral("Select All"));
    // A label set by hand must survive the LanguageChange that the target receives below.
    router.action(Command::Copy)->setText(QStringLiteral("Duplicate"));
    QWidget target;
    router.setTarget(&target);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&target, &change);
    EXPECT_EQ(router.action(Command::Copy)->text(), QStringLiteral("Duplicate"));
    EXPECT_EQ(router.action(Command::Paste)->text(), QStringLiteral("&Paste"));
}

// Destroying the router removes its property from a target that outlives it.
TEST(EditingCommandRouter, DestructionUnmarksTheTarget) {
    QWidget target;
    {
        EditingCommandRouter router;
        router.setTarget(&target);
        EXPECT_TRUE(target.property("_ombrekit_editingCommandRouter").isValid());
    }
    EXPECT_FALSE(target.property("_ombrekit_editingCommandRouter").isValid());
}
