/*
 * Exercises the Popup lifecycle in a real host window. It checks the order of opening and closing
 * signals with and without the fade, and that re-entrant open, close or deletion from a slot does
 * no harm. It checks light dismiss by an outside press or Escape under each close policy, the
 * modal scrim, reversing a fade and giving focus back. It also covers anchoring to a point on
 * another widget and finishing a fade when animation is switched off. watchAll records the emitted
 * signals by name, so each sequence is compared as a list.
 */
#include "kit/dialogs_flyouts/popup.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "kit/overlay/overlay_coordinator.h"
#include "tests/kit/dialogs_flyouts/overlay_test_support.h"

using fluent::dialogs_flyouts::Popup;
using fluent::testing::clickAt;
using fluent::testing::HostWindow;
using fluent::testing::pressKey;
using fluent::testing::SignalLog;

namespace {

// Connects all seven lifecycle signals under the names that kOpenOrder and kCloseOrder use.
void watchAll(SignalLog& log, Popup* p) {
    log.watch(p, &Popup::opening, "opening");
    log.watch(p, &Popup::aboutToShow, "aboutToShow");
    log.watch(p, &Popup::isOpenChanged, "isOpenChanged");
    log.watch(p, &Popup::opened, "opened");
    log.watch(p, &Popup::closing, "closing");
    log.watch(p, &Popup::aboutToHide, "aboutToHide");
    log.watch(p, &Popup::closed, "closed");
}

// isOpenChanged fires after aboutToShow and before opened, and on close after aboutToHide and
// before closed.
const QStringList kOpenOrder{"opening", "aboutToShow", "isOpenChanged", "opened"};
const QStringList kCloseOrder{"closing", "aboutToHide", "isOpenChanged", "closed"};

TEST(Popup, OpensAndClosesInOrderWithAndWithoutFade) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "immediate");
        HostWindow host;
        auto* popup = new Popup(&host.window);
        popup->setAnimationEnabled(animated);
        SignalLog log;
        watchAll(log, popup);
        popup->open();
        EXPECT_TRUE(popup->isOpen());
        EXPECT_EQ(popup->parentWidget(), &host.window);
        EXPECT_FALSE(popup->isWindow());
        // With the fade the later signals come on later event-loop turns, hence the wait. Without
        // it, the next test shows all four are emitted inside open().
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.names.size() == 4; }));
        EXPECT_EQ(log.names, kOpenOrder);
        // Progress reaches 1.0 in both modes. The widget is 352 x 192, that is the surface plus
        // the 16 px shadow margin on each side, so centring gives a top-left of (124, 104).
        EXPECT_DOUBLE_EQ(popup->popupProgress(), 1.0);
        // Centred in the window, margins included.
        EXPECT_EQ(popup->geometry(), QRect(QPoint((600 - 352) / 2, (400 - 192) / 2), QSize(352, 192)));

        log.names.clear();
        popup->close();
        EXPECT_FALSE(popup->isOpen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.names.size() == 4; }));
        EXPECT_EQ(log.names, kCloseOrder);
        EXPECT_FALSE(popup->isVisible());

        log.names.clear();
        // A close on an already closed popup must be a no-op, so it can never emit a second
        // closed.
        popup->close();  // hidden, nothing running
        EXPECT_TRUE(log.names.isEmpty());
    }
}

// Slots re-enter open() from aboutToShow and close() from aboutToHide, and open() is also called
// again once the popup is open. Each extra call is dropped, so each sequence appears exactly once
// and in order.
TEST(Popup, SecondOpenOrCloseDuringTheSequenceIsIgnored) {
    HostWindow host;
    auto* popup = new Popup(&host.window);
    popup->setAnimationEnabled(false);
    SignalLog log;
    watchAll(log, popup);
    QObject::connect(popup, &Popup::aboutToShow, popup, [popup] { popup->open(); });
    QObject::connect(popup, &Popup::aboutToHide, popup, [popup] { popup->close(); });
    popup->open();
    popup->open();
    EXPECT_EQ(log.names, kOpenOrder);
    log.names.clear();
    popup->close();
    EXPECT_EQ(log.names, kCloseOrder);
}

// A slot on opening either closes the popup or deletes it. Closing abandons the rest of the open
// sequence and runs the full close sequence. Deleting ends the log after opening and leaves the
// QPointer null. The block after the loop deletes the popup from aboutToHide, in the middle of
// close().
TEST(Popup, SlotThatClosesOrDeletesMidSequenceStopsIt) {
    struct Case {
        const char* name;
        bool deleteIt;
        QStringList expected;
    };
    const Case cases[] = {
        {"close in opening", false, {"opening", "closing", "aboutToHide", "closed"}},
        {"delete in opening", true, {"opening"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostWindow host;
        QPointer<Popup> popup = new Popup(&host.window);
        popup->setAnimationEnabled(false);
        SignalLog log;
        watchAll(log, popup);
        // The slot goes through the QPointer by reference, so the delete also leaves that same
        // pointer null for the checks below.
        QObject::connect(popup, &Popup::opening, popup, [&popup, &c] {
            if (c.deleteIt)
                delete popup.data();
            else
                popup->close();
        });
        popup->open();
        EXPECT_EQ(log.names, c.expected);
        // After an aborted open, none of the open or transition flags may remain set.
        if (!c.deleteIt) {
            EXPECT_FALSE(popup->isOpen());
            EXPECT_FALSE(popup->isVisible());
            EXPECT_FALSE(popup->isOpening());
            EXPECT_FALSE(popup->isClosing());
        } else {
            EXPECT_TRUE(popup.isNull());
        }
    }
    // A slot deleting the popup while it closes.
    HostWindow host;
    QPointer<Popup> popup = new Popup(&host.window);
    popup->setAnimationEnabled(false);
    popup->open();
    QObject::connect(popup, &Popup::aboutToHide, popup, [&popup] { delete popup.data(); });
    popup->close();
    EXPECT_TRUE(popup.isNull());
}

// A press on the surface keeps the popup open, while a press in the shadow margin counts as
// outside. clickAt sends each press to the widget under the point, so the press that dismisses a
// non-modal popup still clicks the button below it.
TEST(Popup, LightDismissByPressOutsideOrEscape) {
    HostWindow host;
    auto* popup = new Popup(&host.window);
    popup->setAnimationEnabled(false);
    QList<Popup::CloseReason> reasons;
    QObject::connect(popup, &Popup::closing, [&](Popup::CloseReason r) { reasons << r; });
    // Maps popup coordinates to host coordinates. With the 16 px margin, x = 40 lies on the
    // surface and x = 8 in the shadow.
    auto geometryPoint = [&](QPoint local) { return popup->mapTo(&host.window, local); };

    popup->open();
    clickAt(&host.window, geometryPoint(QPoint(40, 40)));  // inside the surface
    EXPECT_TRUE(popup->isOpen());
    clickAt(&host.window, geometryPoint(QPoint(8, 40)));  // in the shadow margin
    EXPECT_FALSE(popup->isOpen());
    popup->open();
    clickAt(&host.window, QPoint(60, 30));  // on the button behind a non-modal popup
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(host.clicks, 1) << "the dismissing press reaches the widget below";

    popup->open();
    // pressKey returns whether the event was accepted. Escape is consumed when it closes the popup
    // and passes through when the policy lacks CloseOnEscape.
    EXPECT_TRUE(pressKey(&host.window, Qt::Key_Escape));
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(reasons, (QList<Popup::CloseReason>{Popup::LightDismiss, Popup::LightDismiss, Popup::Escape}));

    // Escape passes by without CloseOnEscape; presses pass by with NoAutoClose.
    popup->setClosePolicy(Popup::CloseOnPressOutside);
    popup->open();
    EXPECT_FALSE(pressKey(&host.window, Qt::Key_Escape));
    EXPECT_TRUE(popup->isOpen());
    popup->setClosePolicy(Popup::NoAutoClose);
    clickAt(&host.window, QPoint(60, 30));
    EXPECT_TRUE(popup->isOpen());
}

// A modal popup lays a scrim over the whole host window that takes presses, so the button behind
// it gets none. Once the popup is closed, presses reach the button again.
TEST(Popup, ModalPopupBlocksTheWindowBehind) {
    HostWindow host;
    auto* popup = new Popup(&host.window);
    popup->setAnimationEnabled(false);
    popup->setModal(true);
    popup->setClosePolicy(Popup::NoAutoClose);
    popup->open();
    auto* scrim = popup->coordinator()->scrim();
    ASSERT_NE(scrim, nullptr);
    EXPECT_EQ(scrim->objectName(), QStringLiteral("PopupScrim"));
    EXPECT_EQ(scrim->geometry(), host.window.rect());
    clickAt(&host.window, QPoint(60, 30));
    EXPECT_EQ(host.clicks, 0);
    EXPECT_TRUE(popup->isOpen());
    popup->close();
    // Lets any events posted during close() run before the next press, so that press reaches the
    // button.
    QCoreApplication::processEvents();
    clickAt(&host.window, QPoint(60, 30));
    EXPECT_EQ(host.clicks, 1);
}

// Uses the default fade. close() starts the exit fade while the widget is still visible, and
// open() during that fade reverses it. The popup ends opened at full progress and never emits
// closed.
TEST(Popup, ReopenDuringTheExitFadeFadesBackIn) {
    HostWindow host;
    auto* popup = new Popup(&host.window);
    SignalLog log;
    watchAll(log, popup);
    popup->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.names.contains("opened"); }));
    popup->close();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_TRUE(popup->isClosing());
    log.names.clear();
    popup->open();
    EXPECT_TRUE(popup->isOpen());
    EXPECT_FALSE(popup->isClosing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.names.contains("opened"); }));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_DOUBLE_EQ(popup->popupProgress(), 1.0);
    EXPECT_FALSE(log.names.contains("closed"));
}

// The popup takes focus when it opens and gives it back to the previous focus widget when it
// closes. If another widget took focus while the popup was open, that widget keeps it.
TEST(Popup, GivesTheFocusBackUnlessItMovedElsewhere) {
    HostWindow host;
    auto* edit = new QLineEdit(&host.window);
    edit->setGeometry(20, 60, 100, 24);
    edit->show();
    auto* other = new QLineEdit(&host.window);
    other->setGeometry(20, 100, 100, 24);
    other->show();
    auto* popup = new Popup(&host.window);
    popup->setAnimationEnabled(false);

    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    popup->open();
    EXPECT_TRUE(popup->hasFocus());
    popup->close();
    EXPECT_TRUE(edit->hasFocus());

    popup->open();
    other->setFocus();
    popup->close();
    EXPECT_TRUE(other->hasFocus());
}

// The anchor point places the surface corner. Button (20, 20) plus (10, 30) gives (30, 50), and
// the widget sits 16 px up and left of that point. After the button moves to (40, 40) the point
// becomes (50, 70), and the popup follows once the event loop runs.
TEST(Popup, AnchorPointPutsTheSurfaceCornerThere) {
    HostWindow host;
    auto* popup = new Popup(&host.window);
    popup->setAnimationEnabled(false);
    popup->setAnchorPoint(host.button, QPoint(10, 30));
    popup->open();
    EXPECT_EQ(popup->geometry().topLeft() + QPoint(Popup::kShadowMargin, Popup::kShadowMargin), QPoint(30, 50));
    // It follows the widget at the next turn.
    host.button->move(40, 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->pos() == QPoint(50 - 16, 70 - 16); }));
}

// With the default fade, opened has not fired when open() returns. Turning animation off mid-fade
// completes the fade at once, emitting opened and setting progress to 1.0.
TEST(Popup, TurningAnimationOffDuringTheFadeFinishesIt) {
    HostWindow host;
    auto* popup = new Popup(&host.window);
    int opened = 0;
    QObject::connect(popup, &Popup::opened, [&] { ++opened; });
    popup->open();
    EXPECT_EQ(opened, 0);
    popup->setAnimationEnabled(false);
    EXPECT_EQ(opened, 1);
    EXPECT_DOUBLE_EQ(popup->popupProgress(), 1.0);
}

}  // namespace
