/*
 * Exercises CommandBar inside a real, shown, active window, driving it through width changes,
 * layout direction flips, key clicks and mouse clicks, and reading its state back through the
 * ForTesting accessors. The Window fixture places the bar between two line edits so Tab and
 * Shift+Tab have somewhere to leave to. Its helpers add actions, move some to the secondary list,
 * and compute the exact row width a set of actions needs. Most tests size the bar from rowWidth
 * plus the 40-pixel More target, then check which actions overflowed, where the focus landed and
 * whether the popup is open.
 */
#include "kit/menus_toolbars/commands/command_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "kit/dialogs_flyouts/popup.h"
#include "kit/menus_toolbars/command_action_model.h"
#include "kit/menus_toolbars/commands/command_bar_overflow_popup.h"
#include "kit/menus_toolbars/commands/command_presenter.h"
#include "tests/kit/core/base/kit_test_helpers.h"
#include "tests/support/qt_wait.h"

using fluent::menus_toolbars::CommandBar;
using fluent::menus_toolbars::detail::CommandBarOverflowPopup;
using fluent::menus_toolbars::detail::CommandPresenter;

namespace {

// A shown window: a field before the bar, the bar, a field after it.
struct Window {
    // Top-level owner of the fixture; before, bar and after are its children, so destroying the
    // Window destroys them all.
    QWidget window;
    QLineEdit* before = nullptr;
    CommandBar* bar = nullptr;
    QLineEdit* after = nullptr;

    // Waits for activation because the focus and key tests need an active window; a timeout is
    // reported but does not stop construction.
    Window() {
        window.resize(600, 400);
        before = new QLineEdit(&window);
        before->setGeometry(10, 10, 100, 24);
        bar = new CommandBar(&window);
        bar->setGeometry(10, 50, 500, 48);
        after = new QLineEdit(&window);
        after->setGeometry(10, 120, 100, 24);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.isActiveWindow(); }));
    }

    // The action is parented to the bar, so it dies with the bar; priority decides overflow order
    // in OverflowOrderAndReverseReturn.
    QAction* add(const QString& text, QAction::Priority priority = QAction::NormalPriority) {
        auto* a = new QAction(text, bar);
        a->setPriority(priority);
        bar->addAction(a);
        return a;
    }
    QAction* addSecondary(const QString& text) {
        QAction* a = add(text);
        // After this move the action is listed only in the overflow popup, after a group
        // separator, never in the row.
        bar->modelForTesting().moveToSecondaryForTesting(a);
        return a;
    }
    // Yields null when no popup exists yet or it is not a CommandBarOverflowPopup.
    CommandBarOverflowPopup* popup() const {
        return qobject_cast<CommandBarOverflowPopup*>(bar->overflowPopupForTesting());
    }
    QWidget* more() const { return bar->moreButtonForTesting(); }
    // The width the row of these actions needs, without More.
    int rowWidth(const QList<QAction*>& actions) const {
        int w = 0;
        // Each action counts as at least 40 wide, the bar button minimum, and neighbours are 4
        // apart. Widths 50, 30 and 60 give 50 + 40 + 60 + 2 * 4 = 158.
        for (QAction* a : actions) w += std::max(40, bar->presenterForTesting(a)->sizeHint().width());
        return w + 4 * (int(actions.size()) - 1);
    }
    // Adds 8 for the 4-pixel margin on each side, which is why presenters sit at (4, 4); height 48
    // fits 40-high buttons plus margins.
    void setBarWidth(int contentWidth) { bar->resize(contentWidth + 8, 48); }
};

// Renders a list as one comparable string, separators as "|", so a whole overflow state fits in
// one QStringList entry.
QString names(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out.join(QLatin1Char(' '));
}

QWidget* focused() {
    return QApplication::focusWidget();
}

}  // namespace

// Shrinking overflows LowPriority first, then normal actions from the end backwards (Gamma, Beta,
// Alpha), and HighPriority last; growing must undo this in exact reverse.
TEST(CommandBar, OverflowOrderAndReverseReturn) {
    Window w;
    QAction* a = w.add(QStringLiteral("Alpha"));
    QAction* low = w.add(QStringLiteral("Low"), QAction::LowPriority);
    QAction* b = w.add(QStringLiteral("Beta"));
    QAction* high = w.add(QStringLiteral("High"), QAction::HighPriority);
    QAction* c = w.add(QStringLiteral("Gamma"));
    const int full = w.rowWidth({a, low, b, high, c});
    w.setBarWidth(full);
    EXPECT_TRUE(w.bar->overflowedActionsForTesting().isEmpty());
    EXPECT_FALSE(w.more()->isVisible());

    QSignalSpy changed(w.bar, &CommandBar::overflowedPrimaryActionsChanged);
    QStringList shrinking;
    // Steps one pixel at a time and records only distinct states, so each entry is one change in
    // the overflowed set.
    for (int width = full; width >= 0; --width) {
        w.setBarWidth(width);
        const QString now = names(w.bar->overflowedActionsForTesting());
        if (shrinking.isEmpty() || shrinking.last() != now) shrinking << now;
    }
    EXPECT_EQ(shrinking, (QStringList{"", "Low", "Low Gamma", "Low Beta Gamma", "Alpha Low Beta Gamma",
                                      "Alpha Low Beta High Gamma"}));
    // One signal per distinct change: widths that leave the set unchanged must not emit.
    EXPECT_EQ(changed.count(), shrinking.size() - 1);
    EXPECT_TRUE(w.more()->isVisible());

    changed.clear();
    QStringList growing;
    for (int width = 0; width <= full; ++width) {
        w.setBarWidth(width);
        const QString now = names(w.bar->overflowedActionsForTesting());
        if (growing.isEmpty() || growing.last() != now) growing << now;
    }
    // Reversing the shrink sequence gives the expected grow sequence, so an action returns in the
    // opposite order to the one it left in.
    std::reverse(shrinking.begin(), shrinking.end());
    EXPECT_EQ(growing, shrinking);
    EXPECT_EQ(changed.count(), growing.size() - 1);
    EXPECT_FALSE(w.more()->isVisible());

    // A presentation change that moves nothing does not signal.
    changed.clear();
    // Changing a tooltip relayouts nothing that moves between row and popup, so the overflow
    // signal stays silent.
    a->setToolTip(QStringLiteral("First"));
    EXPECT_EQ(changed.count(), 0);
}

// Checks row placement: 4-pixel margin, a 9 by 40 divider for a separator, and a 4-pixel gap
// (right() is x + width - 1, so right() + 5 leaves 4 clear pixels). Right to left mirrors the same
// spacing from the content's right edge.
TEST(CommandBar, RowPlacementBothDirections) {
    Window w;
    QAction* a = w.add(QStringLiteral("Alpha"));
    auto* sep = new QAction(w.bar);
    sep->setSeparator(true);
    w.bar->addAction(sep);
    QAction* b = w.add(QStringLiteral("Beta"));
    QWidget* pa = w.bar->presenterForTesting(a);
    QWidget* pb = w.bar->presenterForTesting(b);
    QWidget* divider = w.bar->presenterForTesting(sep);
    EXPECT_EQ(pa->geometry().topLeft(), QPoint(4, 4));
    EXPECT_EQ(divider->geometry(), QRect(pa->geometry().right() + 5, 4, 9, 40));
    EXPECT_EQ(pb->x(), divider->geometry().right() + 5);

    w.bar->setLayoutDirection(Qt::RightToLeft);
    const int right = w.bar->contentsRect().right();
    EXPECT_EQ(pa->geometry().right(), right);
    EXPECT_EQ(divider->geometry().right(), pa->x() - 5);
    EXPECT_EQ(pb->geometry().right(), divider->x() - 5);

    // Separators at the ends or doubled never show.
    auto* trailing = new QAction(w.bar);
    // A separator with nothing after it gets a presenter, but the presenter stays hidden.
    trailing->setSeparator(true);
    w.bar->addAction(trailing);
    EXPECT_FALSE(w.bar->presenterForTesting(trailing)->isVisible());
}

// With only secondary commands the row is empty and More takes the first slot; sizeHint 48 is 40
// plus 4 + 4 margins.
TEST(CommandBar, OnlySecondaryCommandsPutMoreAtTheRowStart) {
    Window w;
    w.addSecondary(QStringLiteral("Settings"));
    EXPECT_TRUE(w.bar->inBarActionsForTesting().isEmpty());
    ASSERT_TRUE(w.more()->isVisible());
    EXPECT_EQ(w.more()->geometry(), QRect(4, 4, 40, 40));
    EXPECT_EQ(w.bar->sizeHint(), QSize(48, 48));
    w.bar->setLayoutDirection(Qt::RightToLeft);
    // right() + 1 - 40 is the left x that puts More's right edge on the content's right edge.
    EXPECT_EQ(w.more()->geometry(), QRect(w.bar->contentsRect().right() + 1 - 40, 4, 40, 40));

    // Narrower than More: More still stands at the row start; one warning in the bar's life.
    kittest::MessageLog log;
    w.bar->setLayoutDirection(Qt::LeftToRight);
    w.setBarWidth(20);
    w.setBarWidth(10);
    EXPECT_EQ(w.more()->geometry(), QRect(4, 4, 40, 40));
    const auto warnings = log.warnings(QStringLiteral("ombrekit.commandbar"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].text,
              QStringLiteral("CommandBar geometry is narrower than its minimum More target availableWidth= 20 "
                             "minimumWidth= 40"));

    // A bar with no actions has zero width and refuses to open its overflow, since there is
    // nothing to show.
    CommandBar empty;
    EXPECT_EQ(empty.sizeHint(), QSize(0, 48));
    EXPECT_EQ(empty.minimumSizeHint(), QSize(0, 48));
    empty.setOverflowOpen(true);
    EXPECT_FALSE(empty.overflowOpen());
}

// Width for Alpha, a gap and More overflows only Beta. The popup lists overflowed primary commands
// first, then a group separator, then the secondary ones.
TEST(CommandBar, PopupGroupsWrapsAndIsNotReopenedByTheDismissingPress) {
    Window w;
    QAction* a = w.add(QStringLiteral("Alpha"));
    QAction* b = w.add(QStringLiteral("Beta"));
    QAction* s1 = w.addSecondary(QStringLiteral("Settings"));
    QAction* s2 = w.addSecondary(QStringLiteral("About"));
    w.setBarWidth(w.rowWidth({a}) + 4 + 40);
    ASSERT_EQ(w.bar->overflowedActionsForTesting(), QList<QAction*>{b});

    QSignalSpy openChanged(w.bar, &CommandBar::overflowOpenChanged);
    w.bar->setOverflowOpen(true);
    ASSERT_TRUE(w.bar->overflowOpen());
    EXPECT_EQ(openChanged.count(), 1);
    CommandBarOverflowPopup* popup = w.popup();
    QStringList kinds;
    for (const auto& s : popup->sectionsForTesting())
        kinds << (s.kind == CommandBarOverflowPopup::GroupSeparator ? QStringLiteral("group") : s.action->text());
    EXPECT_EQ(kinds, (QStringList{"Beta", "group", "Settings", "About"}));
    // actions() returns the commands alone, without the group separator section.
    EXPECT_EQ(popup->actions(), (QList<QAction*>{b, s1, s2}));

    // Opened with the focus on the first row; Up wraps to the last, Down back to the first.
    auto rowOf = [](QWidget* wdg) {
        auto* p = qobject_cast<CommandPresenter*>(wdg);
        return p && p->action() ? p->action()->text() : QString();
    };
    // Opening through setOverflowOpen puts the focus on the first row; Up and Down wrap, Home and
    // End jump to the ends.
    EXPECT_EQ(rowOf(focused()), QStringLiteral("Beta"));
    QTest::keyClick(focused(), Qt::Key_Up);
    EXPECT_EQ(rowOf(focused()), QStringLiteral("About"));
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(rowOf(focused()), QStringLiteral("Beta"));
    QTest::keyClick(focused(), Qt::Key_End);
    EXPECT_EQ(rowOf(focused()), QStringLiteral("About"));
    QTest::keyClick(focused(), Qt::Key_Home);
    EXPECT_EQ(rowOf(focused()), QStringLiteral("Beta"));

    // A click on More while open: the press dismisses, the click does not reopen.
    QTest::mouseClick(w.more(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(w.bar->overflowOpen());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.bar->overflowOpen());
    EXPECT_EQ(focused(), w.more());
    // The next click opens it again, without moving the focus into it.
    QTest::mouseClick(w.more(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(w.bar->overflowOpen());
    EXPECT_EQ(focused(), w.more());

    // Escape from inside gives the focus back to More.
    w.bar->setOverflowOpen(false);
    // Down on More opens the popup and moves the focus into it, which Escape needs in order to
    // return it.
    QTest::keyClick(w.more(), Qt::Key_Down);
    ASSERT_TRUE(w.bar->overflowOpen());
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_FALSE(w.bar->overflowOpen());
    EXPECT_EQ(focused(), w.more());

    // A command activated from the popup runs and closes it.
    QSignalSpy triggered(s1, &QAction::triggered);
    // Down opens on Beta, the second Down skips the group separator to Settings, and Return
    // triggers s1.
    QTest::keyClick(w.more(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(w.bar->overflowOpen());
}

// Widening the bar until every command fits removes More, and the popup must close with it.
TEST(CommandBar, PopupClosesWhenTheLayoutNoLongerNeedsMore) {
    Window w;
    QAction* a = w.add(QStringLiteral("Alpha"));
    QAction* b = w.add(QStringLiteral("Beta"));
    w.setBarWidth(w.rowWidth({a}) + 4 + 40);
    w.bar->setOverflowOpen(true);
    ASSERT_TRUE(w.bar->overflowOpen());
    w.setBarWidth(w.rowWidth({a, b}));
    EXPECT_FALSE(w.bar->overflowOpen());
    EXPECT_FALSE(w.more()->isVisible());
}

// Tab enters at the first command; Left and Right move within the row and stop at its ends; End
// and Home jump to More and to the first command. The secondary command keeps More visible so End
// has a target.
TEST(CommandBar, TabInArrowsAndTabOut) {
    Window w;
    QAction* a = w.add(QStringLiteral("Alpha"));
    QAction* b = w.add(QStringLiteral("Beta"));
    QAction* c = w.add(QStringLiteral("Gamma"));
    w.addSecondary(QStringLiteral("Settings"));
    QWidget* pa = w.bar->presenterForTesting(a);
    QWidget* pb = w.bar->presenterForTesting(b);
    QWidget* pc = w.bar->presenterForTesting(c);

    w.before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.before, Qt::Key_Tab);
    EXPECT_EQ(focused(), pa);
    QTest::keyClick(focused(), Qt::Key_Left);  // stops at the end
    EXPECT_EQ(focused(), pa);
    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), pb);
    QTest::keyClick(focused(), Qt::Key_End);
    EXPECT_EQ(focused(), w.more());
    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), w.more());
    QTest::keyClick(focused(), Qt::Key_Home);
    EXPECT_EQ(focused(), pa);
    QTest::keyClick(focused(), Qt::Key_Right);
    QTest::keyClick(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), pc);
    // Down on a command does nothing.
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), pc);
    EXPECT_FALSE(w.bar->overflowOpen());

    // Tab leaves forward; Shift+Tab comes back to the remembered command.
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), w.after);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), pc);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), w.before);

    // A click makes a command current.
    QTest::mouseClick(pb, Qt::LeftButton);
    EXPECT_EQ(focused(), pb);
    w.after->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), pb);

    // Right to left: Left moves to the next command in model order, Home to More.
    w.bar->setLayoutDirection(Qt::RightToLeft);
    ASSERT_EVENTUALLY_EQ(focused(), pb, 5000);
    QTest::keyClick(focused(), Qt::Key_Left);
    EXPECT_EQ(focused(), pc);
    QTest::keyClick(focused(), Qt::Key_Home);
    EXPECT_EQ(focused(), w.more());
}

// When the focused command leaves the row, the focus moves to the nearest command still in it, or
// to More when none remains.
TEST(CommandBar, FocusFollowsCommandsThatLeaveTheRow) {
    Window w;
    QAction* a = w.add(QStringLiteral("Alpha"));
    QAction* b = w.add(QStringLiteral("Beta"));
    QAction* c = w.add(QStringLiteral("Gamma"));
    QWidget* pa = w.bar->presenterForTesting(a);
    QWidget* pb = w.bar->presenterForTesting(b);
    w.bar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_End);
    ASSERT_EQ(focused(), w.bar->presenterForTesting(c));

    // Gamma overflows: the nearest command still in the row takes the focus.
    w.setBarWidth(w.rowWidth({a, b}) + 4 + 40);
    EXPECT_EQ(focused(), pb);

    // Hidden and disabled: the nearest neighbour, the earlier one first.
    w.setBarWidth(w.rowWidth({a, b, c}));
    QTest::keyClick(focused(), Qt::Key_Right);
    ASSERT_EQ(focused(), w.bar->presenterForTesting(c));
    QTest::keyClick(focused(), Qt::Key_Left);
    ASSERT_EQ(focused(), pb);
    // Disabling the focused Beta sends the focus to Alpha, because the earlier neighbour is
    // preferred.
    b->setEnabled(false);
    EXPECT_EQ(focused(), pa);

    // Focus on More when the bar grows so that More goes: the row's last command.
    b->setEnabled(true);
    w.setBarWidth(w.rowWidth({a}) + 4 + 40);
    QTest::keyClick(focused(), Qt::Key_End);
    ASSERT_EQ(focused(), w.more());
    // More disappears at full width while focused, so the focus goes to the last command in the
    // row, Gamma.
    w.setBarWidth(w.rowWidth({a, b, c}));
    EXPECT_EQ(focused(), w.bar->presenterForTesting(c));

    // Every command overflows: the focus goes to More.
    w.setBarWidth(40);
    EXPECT_EQ(focused(), w.more());
}

// With the only command disabled the focus falls back to the bar itself, and Tab still moves on to
// the next widget.
TEST(CommandBar, NoFocusableCommandKeepsTheFocusOnTheBar) {
    Window w;
    QAction* a = w.add(QStringLiteral("Alpha"));
    w.bar->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), w.bar->presenterForTesting(a));
    a->setEnabled(false);
    EXPECT_EQ(focused(), w.bar);
    QTest::keyClick(w.bar, Qt::Key_Tab);
    EXPECT_EQ(focused(), w.after);
}

// Collapsed labels drop the text of a command that has an icon, so its presenter narrows; an
// invisible action keeps a hidden presenter and is not in the row.
TEST(CommandBar, LabelCollapsingAndHiddenCommands) {
    Window w;
    QPixmap pm(20, 20);
    pm.fill(Qt::blue);
    QAction* a = w.add(QStringLiteral("A long caption for the first command"));
    a->setIcon(QIcon(pm));
    QAction* hidden = w.add(QStringLiteral("Hidden"));
    hidden->setVisible(false);
    auto* presenter = qobject_cast<CommandPresenter*>(w.bar->presenterForTesting(a));
    const int wide = presenter->sizeHint().width();
    w.bar->setLabelPosition(CommandBar::LabelPosition::Collapsed);
    EXPECT_TRUE(presenter->text().isEmpty());
    EXPECT_LT(presenter->sizeHint().width(), wide);
    EXPECT_EQ(w.bar->inBarActionsForTesting(), QList<QAction*>{a});
    EXPECT_FALSE(w.bar->presenterForTesting(hidden)->isVisible());

    // With dynamic overflow off nothing overflows even at width 10, More stays hidden, and the
    // minimum size hint equals the size hint.
    w.bar->setDynamicOverflowEnabled(false);
    w.setBarWidth(10);
    EXPECT_EQ(w.bar->inBarActionsForTesting(), QList<QAction*>{a});
    EXPECT_FALSE(w.more()->isVisible());
    EXPECT_EQ(w.bar->minimumSizeHint(), w.bar->sizeHint());
}

// The action is parented to the window, not the bar, so it outlives the bar that its own trigger
// deletes.
TEST(CommandBar, TriggeringACommandThatDeletesTheBar) {
    auto* w = new Window;
    auto* a = new QAction(QStringLiteral("Close"), &w->window);
    w->bar->addAction(a);
    QObject::connect(a, &QAction::triggered, [w] { delete w->bar; });
    // QPointer turns null on deletion, so the check proves the bar died during the click.
    QPointer<CommandBar> guard(w->bar);
    QTest::mouseClick(w->bar->presenterForTesting(a), Qt::LeftButton);
    EXPECT_FALSE(guard);
    // Runs queued events after the bar is gone; the test then relies on nothing touching the
    // deleted bar.
    QCoreApplication::processEvents();
    delete w;
}
