/*
 * Tests Dialog, the base overlay dialog that sits as a child widget inside its host window, with
 * an optional smoke scrim found by its object name. The tests pin down the order of the open and
 * close signals with and without animation, and show that slots which close or delete the dialog
 * partway through stop the sequence. They also cover reopening during the exit fade and modal Tab
 * trapping with presses on the smoke. Focus return on close, parked focus places, the Escape close
 * policy, exec() codes, the top-level form without a parent, and dragging are covered as well.
 * makeDialog and watchAll give every test the same 300 x 200 smoked dialog and the same signal
 * log.
 */
#include "kit/dialogs_flyouts/dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/core/keyboard_focus.h"
#include "kit/overlay/overlay_coordinator.h"
#include "kit/overlay/overlay_scrim.h"
#include "tests/kit/dialogs_flyouts/overlay_test_support.h"

using fluent::dialogs_flyouts::Dialog;
using fluent::testing::clickAt;
using fluent::testing::HostWindow;
using fluent::testing::pressKey;
using fluent::testing::SignalLog;

namespace {

// Logs each lifecycle signal by name in firing order, so a test can compare a whole sequence at
// once.
void watchAll(SignalLog& log, Dialog* d) {
    log.watch(d, &Dialog::opening, "opening");
    log.watch(d, &Dialog::aboutToShow, "aboutToShow");
    log.watch(d, &Dialog::isOpenChanged, "isOpenChanged");
    log.watch(d, &Dialog::opened, "opened");
    log.watch(d, &Dialog::closing, "closing");
    log.watch(d, &Dialog::aboutToHide, "aboutToHide");
    log.watch(d, &Dialog::closed, "closed");
}

// isOpenChanged is third in both orders: after aboutToShow or aboutToHide, and before opened or
// closed.
const QStringList kOpenOrder{"opening", "aboutToShow", "isOpenChanged", "opened"};
const QStringList kCloseOrder{"closing", "aboutToHide", "isOpenChanged", "closed"};

// A smoked dialog of 300 x 200 in the host window.
Dialog* makeDialog(HostWindow& host, bool animated) {
    // The dialog is parented to the host window, so the host deletes it unless a test deletes it
    // first.
    auto* dialog = new Dialog(&host.window);
    dialog->setAnimationEnabled(animated);
    dialog->setSmokeEnabled(true);
    dialog->resize(300, 200);
    return dialog;
}

fluent::overlay::OverlayScrim* smokeOf(const HostWindow& host) {
    // The scrim is a child of the host window named DialogSmokeScrim; nullptr means that no smoke
    // is present.
    return host.window.findChild<fluent::overlay::OverlayScrim*>(QStringLiteral("DialogSmokeScrim"));
}

TEST(Dialog, OpensAndClosesInOrderInsideItsWindow) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "immediate");
        HostWindow host;
        Dialog* dialog = makeDialog(host, animated);
        SignalLog log;
        watchAll(log, dialog);
        dialog->open();
        // A second open() on an open dialog adds no signals, so the log ends with exactly four
        // names.
        dialog->open();  // already open: nothing
        // With animation the signals spread over several event passes; the wait covers both modes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.names.size() == 4; }));
        EXPECT_EQ(log.names, kOpenOrder);
        EXPECT_FALSE(dialog->isWindow());
        EXPECT_EQ(dialog->parentWidget(), &host.window);
        // Centring needs a 600 x 400 host: (600 - 300) / 2 = 150 and (400 - 200) / 2 = 100.
        EXPECT_EQ(dialog->geometry(), QRect(150, 100, 300, 200));  // centred
        auto* smoke = smokeOf(host);
        ASSERT_NE(smoke, nullptr);
        EXPECT_EQ(smoke->geometry(), host.window.rect());
        // The scrim's progress must reach 1.0, which marks it as fully shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return smoke->progress() == 1.0; }));

        log.names.clear();
        dialog->done(3);
        // A second done() during the exit fade is ignored, so result() stays 3 and not 4.
        if (animated) dialog->done(4);  // during the exit fade: ignored
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.names.size() == 4; }));
        EXPECT_EQ(log.names, kCloseOrder);
        EXPECT_EQ(dialog->result(), 3);
        EXPECT_FALSE(dialog->isVisible());
        // The scrim is removed on a later event pass, so events are processed before checking that
        // it is gone.
        QCoreApplication::processEvents();
        EXPECT_EQ(smokeOf(host), nullptr);
        // The size is unchanged after closing, so the exit leaves no shrunken geometry behind.
        EXPECT_EQ(dialog->size(), QSize(300, 200));
    }
}

// Three cases: done() from aboutToShow, delete from isOpenChanged during open, and delete from
// closing during done(); each must stop the rest of the sequence and leave no smoke.
TEST(Dialog, SlotThatClosesOrDeletesMidSequenceStopsIt) {
    {
        HostWindow host;
        Dialog* dialog = makeDialog(host, false);
        SignalLog log;
        watchAll(log, dialog);
        QObject::connect(dialog, &Dialog::aboutToShow, dialog, [dialog] { dialog->done(0); });
        dialog->open();
        // Closing from aboutToShow cuts the open sequence before isOpenChanged and opened, and the
        // close sequence then skips isOpenChanged because the dialog never counted as open.
        EXPECT_EQ(log.names, (QStringList{"opening", "aboutToShow", "closing", "aboutToHide", "closed"}));
        EXPECT_FALSE(dialog->isOpen());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(smokeOf(host), nullptr);
    }
    {
        HostWindow host;
        QPointer<Dialog> dialog = makeDialog(host, false);
        // The QPointer lets the test see the deletion, after which the open sequence must not
        // touch the dialog.
        QObject::connect(dialog, &Dialog::isOpenChanged, dialog, [&dialog] { delete dialog.data(); });
        dialog->open();
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(smokeOf(host), nullptr);
    }
    {
        HostWindow host;
        QPointer<Dialog> dialog = makeDialog(host, false);
        dialog->open();
        QObject::connect(dialog, &Dialog::closing, dialog, [&dialog] { delete dialog.data(); });
        dialog->done(1);
        EXPECT_TRUE(dialog.isNull());
        QCoreApplication::processEvents();
        EXPECT_EQ(smokeOf(host), nullptr);
        clickAt(&host.window, QPoint(60, 30));
        // host.clicks counting this click shows that nothing left behind still blocks presses on
        // the window.
        EXPECT_EQ(host.clicks, 1);
    }
}

// Reopening while isClosing() is true must run the full open sequence again and end with the
// dialog fully shown, at its first size and with smoke.
TEST(Dialog, ReopenDuringTheExitFadeShowsItAgain) {
    HostWindow host;
    Dialog* dialog = makeDialog(host, true);
    SignalLog log;
    watchAll(log, dialog);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.names.contains("opened"); }));
    dialog->done(0);
    ASSERT_TRUE(dialog->isClosing());
    log.names.clear();
    dialog->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.names.contains("opened"); }));
    EXPECT_EQ(log.names, kOpenOrder);
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_TRUE(dialog->isVisible());
    // animationProgress() of 1.0 means the entry finished rather than stopping partway through the
    // interrupted exit.
    EXPECT_DOUBLE_EQ(dialog->animationProgress(), 1.0);
    EXPECT_EQ(dialog->size(), QSize(300, 200));
    ASSERT_NE(smokeOf(host), nullptr);
    // It still closes normally afterwards, and the smoke goes with it.
    dialog->done(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(smokeOf(host), nullptr);
}

TEST(Dialog, ModalDialogBlocksTheWindowAndKeepsTabInside) {
    HostWindow host;
    Dialog* dialog = makeDialog(host, false);
    auto* layout = new QVBoxLayout(dialog);
    auto* first = new QLineEdit(dialog);
    auto* second = new QLineEdit(dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    dialog->open();
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->hasFocus());

    QList<QWidget*> visited;
    for (int i = 0; i < 4; ++i) {
        pressKey(dialog, Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    // Tab from the last field wraps to the first, so four presses alternate between second and
    // first.
    EXPECT_EQ(visited, (QList<QWidget*>{second, first, second, first}));
    pressKey(dialog, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), second);

    clickAt(&host.window, QPoint(60, 30));
    // A press on the smoke never reaches the host button, and under the default policy it leaves
    // the dialog open.
    EXPECT_EQ(host.clicks, 0);
    EXPECT_TRUE(dialog->isOpen()) << "a press on the smoke only closes with CloseOnPressOutside";
    dialog->setClosePolicy(Dialog::CloseOnPressOutside);
    clickAt(&host.window, QPoint(60, 30));
    EXPECT_FALSE(dialog->isOpen());
    // Under CloseOnPressOutside the same press closes the dialog but is still swallowed, so
    // host.clicks stays 0.
    EXPECT_EQ(host.clicks, 0);
}

// A closed dialog gives the focus back to the control that opened it: also
// to one whose work had parked its place on the window when the dialog opened,
// and to the stop after it when that control is out of reach by then.
TEST(Dialog, ClosedItGivesTheFocusBackToItsOpenerOrTheStopAfterIt) {
    const struct {
        const char* name;
        bool parkedWhenOpened;
        bool enabledWhenClosed;
    } cases[] = {{"opener at hand", false, true},
                 {"opener's place parked, back when closed", true, true},
                 {"opener out of reach when closed", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostWindow host;
        auto* after = new QPushButton(QStringLiteral("After"), &host.window);
        after->setGeometry(140, 20, 100, 30);
        after->show();
        host.button->setFocus(Qt::TabFocusReason);
        pressKey(&host.window, Qt::Key_Shift);  // the user is at the keyboard
        if (c.parkedWhenOpened) {
            // Parking the place and then disabling the button leaves the focus on the window
            // itself, as the assert checks.
            fluent::parkFocusPlace(host.button);
            host.button->setEnabled(false);
            ASSERT_EQ(QApplication::focusWidget(), &host.window);
        }
        Dialog* dialog = makeDialog(host, false);
        auto* inside = new QPushButton(QStringLiteral("Inside"), dialog);
        dialog->setLayout(new QVBoxLayout);
        dialog->layout()->addWidget(inside);
        // After the dialog's own in the focus chain: where Qt itself would send the focus.
        auto* later = new QPushButton(QStringLiteral("Later"), &host.window);
        later->setGeometry(260, 20, 100, 30);
        later->show();
        dialog->open();
        inside->setFocus(Qt::TabFocusReason);
        // This is set just before closing, so in the third case the opener is disabled and the
        // focus goes to after, the next stop, not to later.
        host.button->setEnabled(c.enabledWhenClosed);
        pressKey(dialog, Qt::Key_Escape);
        ASSERT_FALSE(dialog->isOpen());
        // The focus comes back on a later event pass, so events are processed before the check.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.enabledWhenClosed ? host.button : after);
        delete dialog;
    }
}

// A place parked on a control inside a modal dialog stays in the dialog: Tab
// goes round the dialog's stops, never to the window behind it, and the
// control takes the focus back when it returns, unless the user moved it.
TEST(Dialog, APlaceParkedInsideStaysInside) {
    HostWindow host;
    Dialog* dialog = makeDialog(host, false);
    auto* layout = new QVBoxLayout(dialog);
    auto* first = new QPushButton(QStringLiteral("First"), dialog);
    auto* working = new QPushButton(QStringLiteral("Working"), dialog);
    layout->addWidget(first);
    layout->addWidget(working);
    dialog->open();
    working->setFocus(Qt::TabFocusReason);
    // For a control inside an open dialog, focusSurface is the dialog itself.
    EXPECT_EQ(fluent::focusSurface(working), dialog);

    fluent::parkFocusPlace(working);
    working->setEnabled(false);
    // Disabling the parked control moves the focus to the dialog, and the place is recorded on the
    // dialog, not on the host window.
    EXPECT_EQ(QApplication::focusWidget(), dialog);
    EXPECT_EQ(fluent::parkedFocusPlace(dialog), working);
    EXPECT_EQ(fluent::parkedFocusPlace(&host.window), nullptr);
    for (const int key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        pressKey(dialog, key);
        EXPECT_TRUE(fluent::isSelfOrDescendant(dialog, QApplication::focusWidget())) << "the keyboard left the dialog";
        // The focus goes back onto the dialog before the next key, so both keys start from the
        // same parked state.
        dialog->setFocus(Qt::OtherFocusReason);
    }
    working->setEnabled(true);
    // The re-enabled control gets its focus back on a later event pass.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), working);

    // Moved by the user meanwhile, the focus stays where they put it.
    fluent::parkFocusPlace(working);
    working->setEnabled(false);
    first->setFocus(Qt::TabFocusReason);
    working->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), first);
    // The user's move clears the parked place, so re-enabling working takes nothing from first.
    EXPECT_EQ(fluent::parkedFocusPlace(dialog), nullptr);
}

TEST(Dialog, EscapeFollowsTheClosePolicy) {
    HostWindow host;
    Dialog* dialog = makeDialog(host, false);
    // Under NoAutoClose, Escape neither closes the dialog nor emits QDialog::rejected; under
    // CloseOnEscape it closes with result 0.
    dialog->setClosePolicy(Dialog::NoAutoClose);
    int rejected = 0;
    QObject::connect(dialog, &QDialog::rejected, [&] { ++rejected; });
    dialog->open();
    EXPECT_TRUE(pressKey(dialog, Qt::Key_Escape));
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(rejected, 0);
    dialog->setClosePolicy(Dialog::CloseOnEscape);
    pressKey(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(dialog->result(), 0);
}

// When animated, exec() does not return at done(7) but only after the exit fade ends and closed
// has fired.
TEST(Dialog, ExecReturnsTheCodeAfterTheExitFade) {
    HostWindow host;
    Dialog* dialog = makeDialog(host, true);
    bool closedBeforeReturn = false;
    QObject::connect(dialog, &Dialog::opened, dialog, [dialog] { dialog->done(7); });
    QObject::connect(dialog, &Dialog::closed, [&] { closedBeforeReturn = true; });
    EXPECT_EQ(dialog->exec(), 7);
    EXPECT_TRUE(closedBeforeReturn);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(smokeOf(host), nullptr);
}

// With no parent there is no host to cover, so the dialog becomes a frameless, translucent
// top-level window with no scrim, even though smoke is on.
TEST(Dialog, WithoutParentItIsAFramelessTranslucentWindow) {
    Dialog dialog;
    dialog.setAnimationEnabled(false);
    dialog.setSmokeEnabled(true);
    dialog.resize(200, 120);
    dialog.open();
    EXPECT_TRUE(dialog.isWindow());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialog.coordinator()->scrim(), nullptr);
    EXPECT_EQ(dialog.hostWidget(), nullptr);
    dialog.done(0);
    EXPECT_FALSE(dialog.isVisible());
}

// Sends a synthetic left-button event straight to the target; a release carries no held buttons,
// while a press or move holds the left one.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local, const QPoint& global) {
    QMouseEvent event(type, local, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Without dim, a dragged position survives host resizes; once dimmed, the next resize centres the
// dialog again.
TEST(Dialog, DraggedPositionSurvivesAHostResizeUnlessDimmed) {
    HostWindow host;
    Dialog* dialog = makeDialog(host, false);
    dialog->setSmokeEnabled(false);
    dialog->setModal(true);
    dialog->open();
    ASSERT_EQ(dialog->pos(), QPoint(150, 100));
    // Dragged by its body from (150, 100) to (20, 30).
    const QPoint grip(40, 40);
    const QPoint start = dialog->mapToGlobal(grip);
    sendMouse(dialog, QEvent::MouseButtonPress, grip, start);
    // The move is 130 px left and 70 px up in global terms, which takes the dialog from (150, 100)
    // to (20, 30).
    sendMouse(dialog, QEvent::MouseMove, grip, start + QPoint(-130, -70));
    sendMouse(dialog, QEvent::MouseButtonRelease, grip, start + QPoint(-130, -70));
    EXPECT_EQ(dialog->pos(), QPoint(20, 30));
    // No cursor override is left set once the drag ends.
    EXPECT_FALSE(dialog->testAttribute(Qt::WA_SetCursor));
    host.window.resize(640, 420);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->pos(), QPoint(20, 30));
    dialog->setDim(true);
    host.window.resize(600, 400);
    QCoreApplication::processEvents();
    // When dimmed, the resize back to 600 x 400 recentres the dialog at (150, 100).
    EXPECT_EQ(dialog->pos(), QPoint(150, 100));
}

}  // namespace
