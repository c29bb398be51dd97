/*
 * Tests the password box: a reveal button appears with text and widens the right content margin,
 * and a press peeks at the text until any of several triggers ends the peek. Other tests check the
 * echo mode and button for each reveal mode, and that a masked or peeking box never gives its text
 * to the clipboard or to accessibility. The rest cover the reveal button's place under a header
 * and the passwordChanged signal. The Shown fixture gives a focused box in an active window, and
 * startPeek begins a peek with a press that is never released.
 */
#include "kit/textfields/password_box.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "kit/basicinput/button.h"
#include "tests/support/qt_wait.h"

using fluent::textfields::PasswordBox;
using Mode = PasswordBox::PasswordRevealMode;

namespace {

// Each test builds its own window, so peek and focus state never carry over between rows.
struct Shown {
    QWidget window;
    PasswordBox* box;
    Shown() : box(new PasswordBox(&window)) {
        box->setGeometry(10, 10, 200, 32);
        window.resize(240, 120);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitFor([this] { return window.isActiveWindow(); });
        box->setFocus();
    }
    // (12, 12) lies inside the 24x24 reveal button.
    void startPeek() { QTest::mousePress(box->revealButton(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 12)); }
};

}  // namespace

TEST(PasswordBox, RevealButtonAppearsWithTextAndMovesTheMargin) {
    PasswordBox box;
    EXPECT_TRUE(box.revealButton()->isHidden());
    // Without the button the right margin is 8; typing one character shows the button and raises
    // it to 38.
    EXPECT_EQ(box.contentMargins().right(), 8);
    EXPECT_EQ(box.echoMode(), QLineEdit::Password);
    QTest::keyClick(&box, Qt::Key_A);
    EXPECT_FALSE(box.revealButton()->isHidden());
    EXPECT_EQ(box.contentMargins().right(), 38);
    EXPECT_EQ(box.revealButton()->objectName(), QStringLiteral("PasswordBoxRevealButton"));
}

TEST(PasswordBox, PeekShowsTheTextUntilEveryEndTrigger) {
    struct Row {
        const char* trigger;
        std::function<void(Shown&)> end;
        bool focusStays;
    };
    // Each row ends a peek in a different way. Focus out and disabling take the focus away, so
    // only the other rows check that the focus stays.
    const QList<Row> rows{
        {"release",
         [](Shown& s) { QTest::mouseRelease(s.box->revealButton(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 12)); },
         true},
        {"pointer leaves the button",
         [](Shown& s) {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(s.box->revealButton(), &leave);
         },
         true},
        {"focus out", [](Shown& s) { s.box->clearFocus(); }, false},
        {"text emptied", [](Shown& s) { s.box->setPassword(QString()); }, true},
        {"disabled", [](Shown& s) { s.box->setEnabled(false); }, false},
        {"read-only", [](Shown& s) { s.box->setReadOnly(true); }, true},
        {"mode Hidden", [](Shown& s) { s.box->setPasswordRevealMode(Mode::Hidden); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trigger);
        Shown s;
        s.box->setPassword(QStringLiteral("secret"));
        s.startPeek();
        ASSERT_TRUE(s.box->isRevealed());
        EXPECT_EQ(s.box->echoMode(), QLineEdit::Normal);
        EXPECT_TRUE(s.box->hasFocus());
        // Every trigger must both end the reveal and restore Password echo.
        row.end(s);
        EXPECT_FALSE(s.box->isRevealed());
        EXPECT_EQ(s.box->echoMode(), QLineEdit::Password);
        if (row.focusStays) {
            EXPECT_TRUE(s.box->hasFocus());
        }
    }
}

TEST(PasswordBox, ContextMenuMasksTheTextBeforeItOpens) {
    Shown s;
    s.box->setPassword(QStringLiteral("secret"));
    s.startPeek();
    ASSERT_TRUE(s.box->isRevealed());
    QLineEdit::EchoMode atMenu = QLineEdit::Normal;
    // The kit menu is a popup window; look at the echo mode when it has opened, then close it.
    QTimer::singleShot(0, [&] {
        // The timer fires inside the menu's own event loop, so it reads the echo mode while the
        // menu is open.
        atMenu = s.box->echoMode();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(20, 10), s.box->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(s.box, &menu);
    ASSERT_EVENTUALLY(!QApplication::activePopupWidget(), 5000);
    EXPECT_EQ(atMenu, QLineEdit::Password);
    EXPECT_FALSE(s.box->isRevealed());
}

TEST(PasswordBox, ModesDecideButtonAndEcho) {
    struct Row {
        Mode mode;
        QLineEdit::EchoMode echo;
        bool button;
    };
    for (const Row& row : {Row{Mode::Peek, QLineEdit::Password, true}, Row{Mode::Hidden, QLineEdit::Password, false},
                           Row{Mode::Visible, QLineEdit::Normal, false}}) {
        PasswordBox box;
        box.setPassword(QStringLiteral("x"));
        QSignalSpy spy(&box, &PasswordBox::passwordRevealModeChanged);
        box.setPasswordRevealMode(row.mode);
        // Peek is already the default, so setting it emits nothing; Hidden and Visible each emit
        // once.
        EXPECT_EQ(spy.count(), row.mode == Mode::Peek ? 0 : 1);
        EXPECT_EQ(box.echoMode(), row.echo);
        EXPECT_EQ(!box.revealButton()->isHidden(), row.button);
        // The margin follows the button: 38 when it shows, 8 when it does not.
        EXPECT_EQ(box.contentMargins().right(), row.button ? 38 : 8);
    }
}

TEST(PasswordBox, TheTextNeverLeavesAMaskedBox) {
    Shown s;
    s.box->setPassword(QStringLiteral("secret"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(s.box);
    ASSERT_TRUE(iface);
    // The box reports itself to accessibility as a password edit.
    EXPECT_TRUE(iface->state().passwordEdit);

    // Masked, and during a peek (where QLineEdit itself would copy).
    for (bool peek : {false, true}) {
        SCOPED_TRACE(peek ? "peeking" : "masked");
        if (peek) s.startPeek();
        ASSERT_EQ(s.box->isRevealed(), peek);
        clipboard->setText(QStringLiteral("before"));
        s.box->selectAll();
        QTest::keyClick(s.box, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(s.box, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
        EXPECT_EQ(s.box->password(), QStringLiteral("secret"));
        EXPECT_FALSE(iface->text(QAccessible::Value).contains(QStringLiteral("secret")));
        // The value is one asterisk per character, six for "secret", as long as the box is masked
        // or peeking.
        EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("******"));
    }

    // Only Visible mode lets Copy reach the clipboard and shows the real value to accessibility.
    s.box->setPasswordRevealMode(Mode::Visible);
    s.box->selectAll();
    QTest::keyClick(s.box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("secret"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("secret"));
}

TEST(PasswordBox, HeaderKeepsTheEyeButtonOnTheField) {
    Shown s;
    s.box->setPassword(QStringLiteral("x"));
    QSignalSpy spy(s.box, &PasswordBox::headerChanged);
    s.box->setHeader(QStringLiteral("Password"));
    EXPECT_EQ(spy.count(), 1);
    // The header raises the height from 32 to 60, so the 32 pixel field starts at y 28.
    EXPECT_EQ(s.box->height(), 60);
    const QRect b = s.box->revealButton()->geometry();
    EXPECT_EQ(b.size(), QSize(24, 24));
    // The button's right edge sits 4 pixels inside the box's last column.
    EXPECT_EQ(b.right(), s.box->width() - 1 - 4);
    // The expected centre is the field's top 28 plus half its height 16, less one, which gives 43.
    EXPECT_EQ(b.center().y(), 28 + 16 - 1);
    s.box->setHeader(QString());
    EXPECT_EQ(s.box->height(), 32);
}

TEST(PasswordBox, SetPasswordReportsTheNewText) {
    PasswordBox box;
    QSignalSpy spy(&box, &PasswordBox::passwordChanged);
    box.setPassword(QStringLiteral("abc"));
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the new text as its first argument.
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("abc"));
}
