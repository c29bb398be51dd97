/*
 * Integration tests for `CommandBarFlyout` against a real shown top-level window. Commands are
 * projected into a primary row with a More button, plus overflow and secondary menu rows. The
 * tests check card sizes in pixels, the two show modes and always-expanded, keyboard focus
 * movement and focus return, and right-to-left order. They also cover tiny and empty hosts,
 * coalesced reprojection on host resizes, in-place refreshes, and deleting the flyout from its own
 * signals. `Host` creates the window with a field that holds the focus beforehand and an anchor to
 * open from. Tests read results through the flyout's testing hooks.
 */
#include "kit/menus_toolbars/commands/command_bar_flyout.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "kit/menus_toolbars/command_action_model.h"
#include "kit/menus_toolbars/commands/command_presenter.h"
#include "tests/kit/core/base/kit_test_helpers.h"
#include "tests/support/qt_wait.h"

using fluent::menus_toolbars::CommandBarFlyout;
using fluent::menus_toolbars::detail::CommandPresenter;

namespace {

// Logging category checked for the tiny-host warning.
const QString kCategory = QStringLiteral("ombrekit.commandbar");

// A shown host window with a field and an anchor button, and a flyout for it.
struct Host {
    QWidget window;
    QLineEdit* field = nullptr;
    QPushButton* anchor = nullptr;
    // A `QPointer`, so tests that delete the flyout can check for null instead of touching freed
    // memory.
    QPointer<CommandBarFlyout> flyout;

    explicit Host(const QSize& size = QSize(300, 400)) {
        window.resize(size);
        field = new QLineEdit(&window);
        field->setGeometry(4, 4, 60, 24);
        anchor = new QPushButton(QStringLiteral("Open"), &window);
        anchor->setGeometry(4, 32, 60, 24);
        flyout = new CommandBarFlyout(&window);
        window.show();
        window.activateWindow();
        // Focus assertions need an active window, so the test waits for activation before going
        // on.
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.isActiveWindow(); }));
        // Focus starts on the field, the widget the flyout must hand the focus back to.
        field->setFocus(Qt::OtherFocusReason);
    }
    QAction* add(const QString& text) {
        auto* a = new QAction(text, &window);
        flyout->addAction(a);
        return a;
    }
    QAction* addSecondary(const QString& text) {
        QAction* a = add(text);
        // Moves the command into the secondary group through the model's testing hook.
        flyout->modelForTesting().moveToSecondaryForTesting(a);
        return a;
    }
    // Open and closed once the fade (if any) has run.
    void open() {
        QSignalSpy opened(flyout.data(), &fluent::dialogs_flyouts::Popup::opened);
        flyout->showAt(anchor);
        // The signal may already have fired without a fade, so the test waits only if the spy is
        // still empty.
        if (opened.isEmpty()) opened.wait(2000);
    }
    void close() {
        flyout->close();
        waitClosed();
    }
    // Deleted and merely hidden both count as closed.
    void waitClosed() { ASSERT_EVENTUALLY(!flyout || !flyout->isVisible(), 5000); }
    // The presenter's size hint is used as the command's width in the size arithmetic.
    int width(QAction* a) const { return flyout->primaryWidgetForTesting(a)->sizeHint().width(); }
};

QWidget* focused() {
    return QApplication::focusWidget();
}

QString rowText(QWidget* w) {
    auto* p = qobject_cast<CommandPresenter*>(w);
    // Returns an empty string when the focus is not on a presenter that has an action.
    return p && p->action() ? p->action()->text() : QString();
}

}  // namespace

TEST(CommandBarFlyout, ProjectionAndCardSizeOnA300PxHost) {
    Host host;
    // Equal captions, so equal widths between 93 and 118 px: three need more than
    // the 284 px of the row, two and More fit.
    QAction* a = host.add(QStringLiteral("Mirror output"));
    QAction* b = host.add(QStringLiteral("Mirror output"));
    QAction* c = host.add(QStringLiteral("Mirror output"));
    // Three commands need at least 3 × 93 + 8 = 287 px, more than the 284 px row. Two plus More
    // need at most 2 × 118 + 40 + 8 = 284 px.
    const int w = host.width(a);
    ASSERT_GE(w, 93);
    ASSERT_LE(w, 118);
    EXPECT_EQ(host.flyout->primaryCommandsForTesting(), (QList<QAction*>{a, b}));
    EXPECT_EQ(host.flyout->overflowCommandsForTesting(), QList<QAction*>{c});
    ASSERT_EQ(host.flyout->menuWidgetsForTesting().size(), 1);
    EXPECT_EQ(host.flyout->menuWidgetsForTesting()[0]->objectName(),
              QStringLiteral("FluentCommandBarFlyout.OverflowRow"));

    // Standard opens expanded: row 40, divider 9, the overflow row 40, padding 8.
    QSignalSpy expandedSpy(host.flyout, &CommandBarFlyout::expandedChanged);
    host.open();
    ASSERT_TRUE(host.flyout->isOpen());
    EXPECT_TRUE(host.flyout->expanded());
    EXPECT_EQ(expandedSpy.count(), 1);
    // 97 px of content, plus the 32 px added to every card size in these tests.
    EXPECT_EQ(host.flyout->size().height(), 40 + 9 + 40 + 8 + 32);

    // With a secondary command: the overflow row, a group separator and the secondary row.
    QAction* s = host.addSecondary(QStringLiteral("Settings"));
    QStringList names;
    for (QWidget* row : host.flyout->menuWidgetsForTesting()) names << row->objectName().section(u'.', 1);
    EXPECT_EQ(names, (QStringList{"OverflowRow", "GroupSeparator", "SecondaryRow"}));
    // 40 + 9 + 40 + 9 + 40 + 8 = 146: the row, a divider, the overflow row, the group separator,
    // the secondary row and padding.
    EXPECT_EQ(host.flyout->size().height(), 146 + 32);
    EXPECT_GE(host.flyout->size().width(), 180 + 8 + 32);

    // Collapsed: only the row with More.
    host.flyout->setExpanded(false);
    EXPECT_FALSE(host.flyout->expanded());
    // Two commands, two 4 px gaps, a 40 px More button and 8 px padding across. The height is a 40
    // px row with 8 px padding, and 32 is added to both.
    EXPECT_EQ(host.flyout->size(), QSize(2 * w + 4 + 4 + 40 + 8 + 32, 48 + 32));
    QWidget* more = host.flyout->moreButtonForTesting();
    // `right()` is the last pixel (x + width − 1), so +5 means a 4 px gap before More.
    EXPECT_EQ(more->x(), host.flyout->primaryWidgetForTesting(b)->geometry().right() + 5);
    Q_UNUSED(s);

    // Closed: expanding does nothing and says nothing.
    host.close();
    expandedSpy.clear();
    // A closed flyout ignores `setExpanded` and emits nothing.
    host.flyout->setExpanded(true);
    EXPECT_FALSE(host.flyout->expanded());
    EXPECT_EQ(expandedSpy.count(), 0);
}

TEST(CommandBarFlyout, ShowModesAndAlwaysExpanded) {
    Host host;
    host.add(QStringLiteral("Cut"));
    host.addSecondary(QStringLiteral("Settings"));
    host.flyout->setShowMode(CommandBarFlyout::ShowMode::Transient);
    host.open();
    EXPECT_FALSE(host.flyout->expanded());
    // Transient opens collapsed, so only the 48 px row is shown.
    EXPECT_EQ(host.flyout->size().height(), 48 + 32);
    EXPECT_EQ(focused(), host.field);  // transient leaves the focus alone
    host.close();

    host.flyout->setShowMode(CommandBarFlyout::ShowMode::Standard);
    host.open();
    EXPECT_TRUE(host.flyout->expanded());
    // Standard mode moves the focus into the flyout.
    EXPECT_NE(focused(), host.field);
    host.close();

    host.flyout->setAlwaysExpanded(true);
    host.flyout->setShowMode(CommandBarFlyout::ShowMode::Transient);
    host.open();
    EXPECT_TRUE(host.flyout->expanded());
    EXPECT_FALSE(host.flyout->moreButtonForTesting()->isVisible());
    host.flyout->setExpanded(false);
    // Always-expanded hides More and ignores a collapse request.
    EXPECT_TRUE(host.flyout->expanded());
    host.close();

    // Only secondary commands: opens expanded in both modes and refuses to collapse.
    Host onlySecondary;
    onlySecondary.addSecondary(QStringLiteral("Settings"));
    onlySecondary.flyout->setShowMode(CommandBarFlyout::ShowMode::Transient);
    onlySecondary.open();
    EXPECT_TRUE(onlySecondary.flyout->expanded());
    onlySecondary.flyout->setExpanded(false);
    EXPECT_TRUE(onlySecondary.flyout->expanded());
}

TEST(CommandBarFlyout, TabWrapsEscapeGivesTheFocusBack) {
    Host host;
    QAction* a = host.add(QStringLiteral("Cut"));
    QAction* b = host.add(QStringLiteral("Copy"));
    QAction* s1 = host.addSecondary(QStringLiteral("Settings"));
    QAction* s2 = host.addSecondary(QStringLiteral("About"));
    host.open();
    QWidget* pa = host.flyout->primaryWidgetForTesting(a);
    QWidget* pb = host.flyout->primaryWidgetForTesting(b);
    QWidget* more = host.flyout->moreButtonForTesting();
    // Opening in Standard mode focuses the first primary command.
    ASSERT_EQ(focused(), pa);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), pb);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), more);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(rowText(focused()), s1->text());
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(rowText(focused()), s2->text());
    QTest::keyClick(focused(), Qt::Key_Tab);
    // Tab passes through pa, pb, More and the secondary rows, then wraps back to pa.
    EXPECT_EQ(focused(), pa);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    // Backtab from the first command wraps to the last secondary row.
    EXPECT_EQ(rowText(focused()), s2->text());
    // Menu rows: Down wraps, Up wraps, Left does nothing.
    QTest::keyClick(focused(), Qt::Key_Down);
    // Down from the last row wraps to the first.
    EXPECT_EQ(rowText(focused()), s1->text());
    QTest::keyClick(focused(), Qt::Key_Up);
    EXPECT_EQ(rowText(focused()), s2->text());
    // Row: Left and Right stop at the ends.
    pb->setFocus();
    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), more);
    QTest::keyClick(focused(), Qt::Key_Right);
    // Right on More, the last item in the row, leaves the focus where it is.
    EXPECT_EQ(focused(), more);
    QTest::keyClick(focused(), Qt::Key_Home);
    EXPECT_EQ(focused(), pa);

    // Escape from a menu row closes and gives the focus back.
    QTest::keyClick(focused(), Qt::Key_Down);
    ASSERT_EQ(rowText(focused()), s1->text());
    QTest::keyClick(focused(), Qt::Key_Escape);
    host.waitClosed();
    EXPECT_FALSE(host.flyout->isOpen());
    EXPECT_FALSE(host.flyout->expanded());
    // Escape both closes and collapses, and returns the focus to the field focused before opening.
    EXPECT_EQ(focused(), host.field);

    // Reopening returns to the command focused last.
    host.open();
    // The focused command is remembered across close and reopen.
    EXPECT_EQ(rowText(focused()), s1->text());

    // A press outside closes without giving the focus back.
    QTest::mouseClick(host.anchor, Qt::LeftButton);
    host.waitClosed();
    EXPECT_FALSE(host.flyout->isOpen());
    // The clicked anchor keeps the focus; the flyout does not pull it back to the field.
    EXPECT_EQ(focused(), host.anchor);
}

TEST(CommandBarFlyout, RightToLeftOrder) {
    Host host;
    host.window.setLayoutDirection(Qt::RightToLeft);
    QAction* a = host.add(QStringLiteral("Cut"));
    QAction* b = host.add(QStringLiteral("Copy"));
    host.addSecondary(QStringLiteral("Settings"));
    host.open();
    host.flyout->setExpanded(false);
    QWidget* pa = host.flyout->primaryWidgetForTesting(a);
    QWidget* pb = host.flyout->primaryWidgetForTesting(b);
    QWidget* more = host.flyout->moreButtonForTesting();
    const QWidget* row = pa->parentWidget();
    // In right-to-left, the first command sits at the row's right edge.
    EXPECT_EQ(pa->geometry().right(), row->rect().right());
    // Each item ends 5 px left of the previous one's x, again a 4 px gap because `right()` is
    // inclusive.
    EXPECT_EQ(pb->geometry().right(), pa->x() - 5);
    EXPECT_EQ(more->geometry().right(), pb->x() - 5);
    pa->setFocus();
    QTest::keyClick(focused(), Qt::Key_Left);
    // In right-to-left, Left moves forward through the row.
    EXPECT_EQ(focused(), pb);
    QTest::keyClick(focused(), Qt::Key_Left);
    EXPECT_EQ(focused(), more);
}

TEST(CommandBarFlyout, TinyHostWarnsOnceAndKeepsTheMinimumCard) {
    kittest::MessageLog log;
    Host host(QSize(40, 40));
    host.add(QStringLiteral("Cut"));
    host.open();
    // Shrinking further does not repeat the warning.
    host.window.resize(30, 30);
    QCoreApplication::processEvents();
    int warnings = 0;
    for (const auto& m : log.warnings(kCategory))
        if (m.text.contains(QStringLiteral("CommandBarFlyout host is smaller than one"))) ++warnings;
    EXPECT_EQ(warnings, 1);
    // The card stays at least 80 px, the 48 px minimum card plus 32.
    EXPECT_GE(host.flyout->width(), 80);
    EXPECT_GE(host.flyout->height(), 80);

    // No commands at all: the empty 48 x 48 card, which closes itself once open.
    Host empty;
    EXPECT_EQ(empty.flyout->sizeHint(), QSize(80, 80));
    empty.open();
    // An open flyout with no commands closes itself.
    ASSERT_EVENTUALLY(!empty.flyout->isOpen(), 5000);
}

TEST(CommandBarFlyout, HostResizesAreCoalescedAndReproject) {
    Host host(QSize(600, 400));
    QAction* a = host.add(QStringLiteral("Mirror output"));
    QAction* b = host.add(QStringLiteral("Mirror output"));
    QAction* c = host.add(QStringLiteral("Mirror output"));
    host.open();
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.flyout->overflowCommandsForTesting().isEmpty());
    const int before = host.flyout->refreshCountForTesting();
    host.window.resize(590, 400);
    host.window.resize(400, 400);
    // The final width fits two commands plus More but not all three, so `c` overflows.
    host.window.resize(2 * host.width(a) + 4 + 40 + 8 + 8 + 8, 400);
    // Three synchronous resizes cause no refresh yet.
    EXPECT_EQ(host.flyout->refreshCountForTesting(), before);
    QCoreApplication::processEvents();
    // They are coalesced into a single refresh once the turn ends.
    EXPECT_EQ(host.flyout->refreshCountForTesting(), before + 1);
    EXPECT_EQ(host.flyout->primaryCommandsForTesting(), (QList<QAction*>{a, b}));
    EXPECT_EQ(host.flyout->overflowCommandsForTesting(), QList<QAction*>{c});
}

TEST(CommandBarFlyout, PresentationChangesRefreshInPlace) {
    Host host;
    QAction* a = host.add(QStringLiteral("Cut"));
    host.addSecondary(QStringLiteral("Settings"));
    QWidget* presenter = host.flyout->primaryWidgetForTesting(a);
    QWidget* row = host.flyout->menuWidgetsForTesting().value(0);
    a->setText(QStringLiteral("Cut out"));
    // A text change refreshes in place: the same presenter and the same menu row widget stay.
    EXPECT_EQ(host.flyout->primaryWidgetForTesting(a), presenter);
    EXPECT_EQ(host.flyout->menuWidgetsForTesting().value(0), row);
    a->setSeparator(true);
    // Turning the action into a separator replaces its presenter widget.
    EXPECT_NE(host.flyout->primaryWidgetForTesting(a), presenter);
}

TEST(CommandBarFlyout, ActivationClosesAndDeletingSlotsAreSafe) {
    Host host;
    QAction* a = host.add(QStringLiteral("Cut"));
    host.addSecondary(QStringLiteral("Settings"));
    QSignalSpy triggered(a, &QAction::triggered);
    host.open();
    // Return triggers the focused first command once, then the flyout closes and the focus goes
    // back to the field.
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(triggered.count(), 1);
    host.waitClosed();
    EXPECT_FALSE(host.flyout->isOpen());
    EXPECT_EQ(focused(), host.field);

    // A slot deleting the flyout while it collapses on close.
    host.open();
    // The flyout is deleted from inside its own collapse signal, emitted during close.
    QObject::connect(host.flyout, &CommandBarFlyout::expandedChanged, host.flyout, [&host](bool expanded) {
        if (!expanded) delete host.flyout;
    });
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(host.flyout.isNull(), 5000);
    // Runs any pending work, which must not touch the deleted flyout.
    QCoreApplication::processEvents();

    // A command whose handler deletes the flyout.
    host.flyout = new CommandBarFlyout(&host.window);
    QAction* del = host.add(QStringLiteral("Delete"));
    QObject::connect(del, &QAction::triggered, [&host] { delete host.flyout; });
    host.open();
    QTest::keyClick(focused(), Qt::Key_Return);
    // The flyout is already gone when the key click returns, deleted by the triggered handler.
    EXPECT_TRUE(host.flyout.isNull());
    QCoreApplication::processEvents();
}

TEST(CommandBarFlyout, TransientMoreClickExpandsWithoutTakingTheFocusUntilKeysAreUsed) {
    Host host;
    host.add(QStringLiteral("Cut"));
    QAction* s = host.addSecondary(QStringLiteral("Settings"));
    host.flyout->setShowMode(CommandBarFlyout::ShowMode::Transient);
    host.open();
    QWidget* more = host.flyout->moreButtonForTesting();
    ASSERT_TRUE(more->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_TRUE(host.flyout->expanded());
    // A mouse click on More in transient mode expands without moving the focus into the menu.
    EXPECT_NE(rowText(focused()), s->text());

    // After a key press in the flyout the same click moves the focus into the menu.
    more->setFocus(Qt::OtherFocusReason);
    // Right on More moves nothing, but it counts as a key press in the flyout.
    QTest::keyClick(more, Qt::Key_Right);
    QTest::mouseClick(more, Qt::LeftButton);  // collapses
    EXPECT_FALSE(host.flyout->expanded());
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_TRUE(host.flyout->expanded());
    // After keyboard use, expanding by click moves the focus to the first secondary row.
    EXPECT_EQ(rowText(focused()), s->text());
}
