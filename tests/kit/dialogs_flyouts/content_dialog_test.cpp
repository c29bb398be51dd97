/*
 * Tests ContentDialog, a modal dimmed dialog with a title, an optional content widget and up to
 * three footer buttons, opened over a HostWindow from the shared overlay test support. The first
 * test checks how the title and footer buttons show and hide with their texts, and how the default
 * button's style follows them. The next drives exec() through each button and Escape from the
 * opened signal and checks the returned code. The rest check the content geometry with animation
 * off, the focus and accessible name on opening, and where the focus goes once dismissal starts.
 */
#include "kit/dialogs_flyouts/content_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QTimer>

#include "kit/basicinput/button.h"
#include "kit/textfields/label.h"
#include "tests/kit/dialogs_flyouts/overlay_test_support.h"

using fluent::basicinput::Button;
using fluent::dialogs_flyouts::ContentDialog;
using fluent::testing::HostWindow;
using fluent::testing::pressKey;
using fluent::testing::tapKey;

namespace {

// The title and footer start hidden, and each appears only once it is given text.
TEST(ContentDialog, PartsFollowTheirTexts) {
    HostWindow host;
    ContentDialog dialog(&host.window);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(dialog.isDim());
    EXPECT_FALSE(dialog.dragEnabled());
    EXPECT_GE(dialog.minimumWidth(), 352);
    EXPECT_TRUE(dialog.titleLabel()->isHidden());
    EXPECT_TRUE(dialog.footer()->isHidden());

    int titleSignals = 0;
    QObject::connect(&dialog, &ContentDialog::titleChanged, [&] { ++titleSignals; });
    dialog.setTitle(QStringLiteral("Stop the output?"));
    // Setting the same title a second time emits nothing, so titleChanged fires on a change and
    // not on every call.
    dialog.setTitle(QStringLiteral("Stop the output?"));
    EXPECT_EQ(titleSignals, 1);
    EXPECT_FALSE(dialog.titleLabel()->isHidden());

    dialog.setPrimaryButtonText(QStringLiteral("Stop"));
    dialog.setCloseButtonText(QStringLiteral("Cancel"));
    // Secondary has no text and stays hidden, so making it the default leaves both visible buttons
    // in the Standard style.
    dialog.setDefaultButton(ContentDialog::Secondary);  // its text is empty
    EXPECT_FALSE(dialog.footer()->isHidden());
    EXPECT_FALSE(dialog.primaryButton()->isHidden());
    EXPECT_TRUE(dialog.secondaryButton()->isHidden());
    for (Button* b : {dialog.primaryButton(), dialog.closeButton()}) EXPECT_EQ(b->fluentStyle(), Button::Standard);
    dialog.setDefaultButton(ContentDialog::Primary);
    // The default button is marked only by the Accent style; QPushButton's isDefault() stays
    // false.
    EXPECT_EQ(dialog.primaryButton()->fluentStyle(), Button::Accent);
    EXPECT_FALSE(dialog.primaryButton()->isDefault());
}

// Each case builds its own host and dialog, so one dismissal cannot carry over into the next.
TEST(ContentDialog, ButtonsAndEscapeEndExecWithTheirCodes) {
    struct Case {
        const char* name;
        std::function<void(ContentDialog&)> act;
        int expected;
        const char* signal;
    };
    // The codes are primary 1, secondary 2 and close 0; Escape also returns 0 but emits none of
    // the three click signals.
    const Case cases[] = {
        {"primary", [](ContentDialog& d) { d.primaryButton()->click(); }, 1, "primary"},
        {"secondary", [](ContentDialog& d) { d.secondaryButton()->click(); }, 2, "secondary"},
        {"close", [](ContentDialog& d) { d.closeButton()->click(); }, 0, "close"},
        {"escape", [](ContentDialog& d) { pressKey(&d, Qt::Key_Escape); }, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostWindow host;
        ContentDialog dialog(&host.window);
        dialog.setPrimaryButtonText(QStringLiteral("Yes"));
        dialog.setSecondaryButtonText(QStringLiteral("No"));
        dialog.setCloseButtonText(QStringLiteral("Cancel"));
        QString clicked;
        QObject::connect(&dialog, &ContentDialog::primaryButtonClicked, [&] { clicked = "primary"; });
        QObject::connect(&dialog, &ContentDialog::secondaryButtonClicked, [&] { clicked = "secondary"; });
        QObject::connect(&dialog, &ContentDialog::closeButtonClicked, [&] { clicked = "close"; });
        // exec() blocks, so the action runs from the opened signal; with the dialog as context the
        // connection ends with the dialog.
        QObject::connect(&dialog, &ContentDialog::opened, &dialog, [&] { c.act(dialog); });
        EXPECT_EQ(dialog.exec(), c.expected);
        EXPECT_EQ(clicked, QString::fromLatin1(c.signal));
    }
}

TEST(ContentDialog, ContentSitsBetweenTitleAndFooter) {
    HostWindow host;
    ContentDialog dialog(&host.window);
    // Animation is off, so the geometry below can be read straight after open() without waiting.
    dialog.setAnimationEnabled(false);
    dialog.resize(400, 260);
    auto* content = new QWidget;
    content->setMinimumHeight(60);
    dialog.setContent(content);
    dialog.setPrimaryButtonText(QStringLiteral("OK"));
    dialog.open();
    EXPECT_EQ(content->parentWidget(), &dialog);
    // With the title hidden, the content starts 16 + 24 = 40 px from the dialog's top and left
    // edges.
    EXPECT_EQ(content->geometry().top(), 16 + 24);
    EXPECT_EQ(content->geometry().left(), 16 + 24);
    // bottom() is inclusive, so bottom() + 1 is the first row under the content, which must sit 24
    // px above the footer.
    EXPECT_EQ(content->geometry().bottom() + 1, dialog.footer()->geometry().top() - 24);

    // A title that wraps pushes the content down, 12 px under the title.
    dialog.setTitle(QStringLiteral("A rather long title that needs two lines in a dialog of this width"));
    // activate() makes the layout recompute now rather than on a later event pass, so the wrapped
    // title's height is seen.
    dialog.layout()->activate();
    // A title taller than one line of its font shows that it wrapped at 400 px.
    EXPECT_GT(dialog.titleLabel()->height(), QFontMetrics(dialog.titleLabel()->font()).height());
    EXPECT_EQ(content->geometry().top(), dialog.titleLabel()->geometry().bottom() + 1 + 12);

    // A new content widget replaces the old one, which goes away.
    QPointer<QWidget> old = content;
    dialog.setContent(new QWidget);
    // The old content is deleted through a deferred delete, so those posted events are flushed
    // before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

// A field of the host window holding the keyboard focus, as when the user opened the dialog from it.
QLineEdit* focusedField(HostWindow& host) {
    auto* field = new QLineEdit(&host.window);
    field->setGeometry(20, 60, 160, 24);
    field->show();
    field->setFocus(Qt::TabFocusReason);
    // qWaitFor runs events until the field has focus; on timeout the test fails, but the field is
    // still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    return field;
}

TEST(ContentDialog, OpensOnItsDefaultButtonAndIsNamedByItsTitle) {
    HostWindow host;
    // The host field holds the focus first, so the dialog opens from a real focus owner.
    focusedField(host);
    ContentDialog dialog(&host.window);
    dialog.setTitle(QStringLiteral("Stop the output?"));
    dialog.setPrimaryButtonText(QStringLiteral("Stop"));
    dialog.setCloseButtonText(QStringLiteral("Cancel"));
    dialog.setDefaultButton(ContentDialog::Close);
    dialog.open();
    // open() puts the focus on the default button, here Close, rather than on the first button in
    // the tab order.
    EXPECT_EQ(QApplication::focusWidget(), dialog.closeButton());

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&dialog);
    ASSERT_NE(accessible, nullptr);
    // With no accessible name set, the name follows the title and is updated on each setTitle.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Stop the output?"));
    dialog.setTitle(QStringLiteral("Stop recording?"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Stop recording?"));
    // A name given from outside wins over the title.
    dialog.setAccessibleName(QStringLiteral("Confirmation"));
    dialog.setTitle(QStringLiteral("Stop everything?"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Confirmation"));
}

// Escape and the close button must both hand the focus back to the host field while the dialog is
// still visible and fading, so that keys typed then cannot press the default Primary button.
TEST(ContentDialog, FocusLeavesTheButtonsTheMomentClosingStarts) {
    const struct {
        const char* name;
        std::function<void(ContentDialog&)> dismiss;
    } cases[] = {
        {"escape", [](ContentDialog& d) { pressKey(&d, Qt::Key_Escape); }},
        {"cancel", [](ContentDialog& d) { d.closeButton()->click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostWindow host;
        QLineEdit* field = focusedField(host);
        ContentDialog dialog(&host.window);
        dialog.setPrimaryButtonText(QStringLiteral("Stop"));
        dialog.setCloseButtonText(QStringLiteral("Cancel"));
        dialog.setDefaultButton(ContentDialog::Primary);
        int primaryClicks = 0;
        QObject::connect(&dialog, &ContentDialog::primaryButtonClicked, [&] { ++primaryClicks; });
        bool opened = false;
        QObject::connect(&dialog, &ContentDialog::opened, [&] { opened = true; });
        dialog.open();
        // Animation is left on, so open() returns before opened fires; the wait lets the entry
        // finish.
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }));
        ASSERT_EQ(QApplication::focusWidget(), dialog.primaryButton());

        c.dismiss(dialog);
        ASSERT_TRUE(dialog.isVisible()) << "still fading out";
        EXPECT_EQ(QApplication::focusWidget(), field);
        // Keys pressed during and after the fade never reach the cancelled action.
        for (int i = 0; i < 3; ++i) {
            // Tab and Space on the host would press a focused button; any press of Primary would
            // be counted in primaryClicks.
            tapKey(&host.window, Qt::Key_Tab);
            tapKey(&host.window, Qt::Key_Space);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
        for (int i = 0; i < 3; ++i) {
            tapKey(&host.window, Qt::Key_Tab);
            // After the dialog has hidden, Tab must never lead the focus back into it.
            EXPECT_FALSE(dialog.isAncestorOf(QApplication::focusWidget()));
            tapKey(&host.window, Qt::Key_Space);
        }
        EXPECT_EQ(primaryClicks, 0);
    }
}

}  // namespace
