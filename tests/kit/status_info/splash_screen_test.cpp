/*
 * Tests the splash screen that covers its parent widget: its branded and simple layouts, how its
 * setters clamp values and when they signal, the rule of one splash per parent, modal input
 * blocking with focus return and a busy accessibility state, the motion-driven reveal, and the
 * fading dismissal. Most tests build a shown 640 x 480 host through Window, create the splash as a
 * child of it and inspect it through the ForTesting accessors. Tests that change the motion mode
 * use MotionScope, which puts Full mode back when it leaves scope. waitFor pumps the event loop
 * until an animated value has moved.
 */
#include "kit/status_info/splash_screen.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "kit/core/motion_policy.h"
#include "kit/status_info/progress_bar.h"
#include "kit/status_info/progress_ring.h"
#include "kit/textfields/label.h"
#include "tests/kit/status_info/status_test_support.h"

using fluent::MotionPolicy;
using fluent::status_info::SplashScreen;
using fluent::testing::EventRecorder;
using statustest::MotionScope;
using statustest::waitFor;

namespace {

// Builds a solid pixmap icon of the given side, so the layout checks can rely on a known icon
// size.
QIcon squareIcon(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

// The host is shown at 640 x 480 so the splash has a visible parent to cover; the geometry checks
// below are worked from these numbers.
struct Window {
    Window() {
        widget.resize(640, 480);
        widget.show();
    }
    QWidget widget;
};

TEST(SplashScreen, BrandedLayout) {
    Window window;
    // The host owns the splash through Qt parenting, so the test never deletes it.
    auto* splash = new SplashScreen(&window.widget);
    splash->show();
    EXPECT_EQ(splash->geometry(), QRect(0, 0, 640, 480));
    // Worked numbers: the bar is 640 - 2 x 32 = 576 px wide starting at x 32, and it starts at y
    // 444, so its 4 px height ends at 448, which is 32 px above the bottom edge at 480.
    EXPECT_EQ(splash->progressBarForTesting()->geometry(), QRect(32, 444, 576, 4));
    // The defaults are an indeterminate splash with no title and no ring: the bar animates, and
    // the percentage, title and ring all stay hidden.
    EXPECT_TRUE(splash->progressBarForTesting()->isAnimating());
    EXPECT_FALSE(splash->percentageLabelForTesting()->isVisible());
    EXPECT_FALSE(splash->titleLabelForTesting()->isVisible());
    EXPECT_FALSE(splash->progressRingForTesting()->isVisible());

    splash->setIcon(squareIcon(96));
    splash->setTitle("Vantrel");
    // The 96 px icon is centred horizontally: (640 - 96) / 2 = 272.
    EXPECT_EQ(splash->iconRectForTesting(), QRect(272, 163, 96, 96));
    EXPECT_TRUE(splash->titleLabelForTesting()->isVisible());

    // A determinate splash shows its percentage at the bottom right and the status line gives way.
    splash->setText("Loading presets");
    // The status label's width is read before the switch so the test can measure how much it
    // shrinks.
    const int fullWidth = splash->statusLabelForTesting()->width();
    splash->setIndeterminate(false);
    EXPECT_TRUE(splash->percentageLabelForTesting()->isVisible());
    // The percentage label is a textfields Label, so the cast is needed to read its text; a splash
    // that has just become determinate shows 0%.
    EXPECT_EQ(static_cast<fluent::textfields::Label*>(splash->percentageLabelForTesting())->text(), "0%");
    // right() is inclusive, so adding 1 gives the outer edge, which must sit at the 32 px right
    // margin: 640 - 32 = 608.
    EXPECT_EQ(splash->percentageLabelForTesting()->geometry().right() + 1, 640 - 32);
    // The status label gives up exactly the percentage label's width.
    EXPECT_EQ(splash->statusLabelForTesting()->width(), fullWidth - splash->percentageLabelForTesting()->width());
    QSignalSpy progress(splash, &SplashScreen::progressChanged);
    // 150 is out of range: it is clamped to 100 and progressChanged fires once.
    splash->setProgress(150);
    EXPECT_EQ(splash->progress(), 100);
    EXPECT_EQ(static_cast<fluent::textfields::Label*>(splash->percentageLabelForTesting())->text(), "100%");
    EXPECT_EQ(progress.count(), 1);

    // Resizing the parent keeps the splash covering it.
    window.widget.resize(500, 300);
    // The splash follows the parent's new size only after the event loop delivers the resize.
    QApplication::processEvents();
    EXPECT_EQ(splash->geometry(), QRect(0, 0, 500, 300));
}

TEST(SplashScreen, SimpleLayout) {
    Window window;
    window.widget.resize(200, 200);
    auto* splash = new SplashScreen(&window.widget);
    // The presentation, icon size and text are set before show, so the first layout already uses
    // the simple form.
    splash->setPresentation(SplashScreen::Presentation::Simple);
    splash->setIconSize(QSize(64, 64));
    splash->setText("Starting");
    splash->show();
    const QWidget* ring = splash->progressRingForTesting();
    // The simple presentation replaces the bar with a progress ring that is active.
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(splash->progressRingForTesting()->isActive());
    EXPECT_FALSE(splash->progressBarForTesting()->isVisible());
    // Without an icon the ring and the text line are centred as a block.
    const QRect text = splash->statusLabelForTesting()->geometry();
    // The slack above the ring, less a 16 px margin, must equal the slack below the text, less the
    // same margin, on the 200 px parent; the 1 px tolerance allows for rounding.
    EXPECT_NEAR(ring->geometry().top() - 16, 200 - 16 - (text.bottom() + 1), 1);

    splash->setIcon(squareIcon(64));
    const QRect icon = splash->iconRectForTesting();
    EXPECT_FALSE(icon.isEmpty());
    // With an icon, the ring sits at least 12 px below the icon, and the text still ends inside
    // the 16 px bottom margin.
    EXPECT_GE(ring->geometry().top(), icon.bottom() + 1 + 12);
    EXPECT_LE(splash->statusLabelForTesting()->geometry().bottom(), 200 - 16);
}

TEST(SplashScreen, SetterRules) {
    SplashScreen splash;
    // A size below 1 in either dimension is raised to 1, so 0 x -5 becomes 1 x 1.
    splash.setIconSize(QSize(0, -5));
    EXPECT_EQ(splash.iconSize(), QSize(1, 1));

    QSignalSpy target(&splash, &SplashScreen::transitionTargetChanged);
    // The splash's own progress bar and the splash itself are both refused as transition targets,
    // and a refused target emits no signal.
    splash.setTransitionTarget(splash.progressBarForTesting());
    splash.setTransitionTarget(&splash);
    EXPECT_EQ(target.count(), 0);
    // A foreign widget is accepted; deleting it clears the target, which emits a second change
    // that carries null.
    auto* elsewhere = new QWidget;
    splash.setTransitionTarget(elsewhere);
    EXPECT_EQ(splash.transitionTarget(), elsewhere);
    delete elsewhere;
    EXPECT_EQ(splash.transitionTarget(), nullptr);
    ASSERT_EQ(target.count(), 2);
    EXPECT_EQ(target.last().at(0).value<QWidget*>(), nullptr);

    QSignalSpy presentation(&splash, &SplashScreen::presentationChanged);
    // A value outside the Presentation enumerators is ignored and emits no signal.
    splash.setPresentation(SplashScreen::Presentation(7));
    EXPECT_EQ(presentation.count(), 0);
}

// A splash shown on a widget inside the host replaces the visible splash on the host, hiding it
// and emitting replaced once; the splash under an unrelated top-level widget is left alone.
TEST(SplashScreen, OneSplashPerParent) {
    Window window;
    auto* inner = new QWidget(&window.widget);
    inner->setGeometry(0, 0, 300, 300);
    inner->show();
    QWidget other;
    other.resize(300, 300);
    other.show();
    auto* first = new SplashScreen(&window.widget);
    auto* unrelated = new SplashScreen(&other);
    first->show();
    unrelated->show();
    QSignalSpy replaced(first, &SplashScreen::replaced);
    QSignalSpy unrelatedReplaced(unrelated, &SplashScreen::replaced);
    auto* second = new SplashScreen(inner);
    second->show();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_TRUE(unrelated->isVisible());
    EXPECT_EQ(unrelatedReplaced.count(), 0);
}

TEST(SplashScreen, ModalCoverAndFocus) {
    Window window;
    auto* edit = new QLineEdit(&window.widget);
    auto* button = new QPushButton("Press", &window.widget);
    button->setGeometry(10, 10, 80, 30);
    edit->setGeometry(10, 50, 80, 30);
    edit->show();
    button->show();
    window.widget.activateWindow();
    // Focus checks need an active window, so the test stops here if the window never becomes
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.widget));
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());

    auto* splash = new SplashScreen(&window.widget);
    QSignalSpy clicked(button, &QPushButton::clicked);
    // The recorder is created before show so it catches the busy state change on show and again on
    // hide.
    EventRecorder recorder;
    splash->show();
    EXPECT_TRUE(splash->hasFocus());
    // While the splash is shown, it swallows the click and the key press aimed at the widgets
    // beneath it.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(edit->text().isEmpty());
    // Focus moved into the parent comes back to the splash.
    edit->setFocus();
    EXPECT_TRUE(splash->hasFocus());
    // While shown, the splash reports itself busy to accessibility clients.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(splash)->state().busy);

    // Hiding gives focus back to the edit, lets input through again and clears busy; the test
    // expects two StateChanged events, one for each transition.
    splash->hide();
    EXPECT_TRUE(edit->hasFocus());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(statustest::countOf(recorder, QAccessible::StateChanged), 2);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(splash)->state().busy);
}

TEST(SplashScreen, RevealFollowsMotion) {
    Window window;
    auto* splash = new SplashScreen(&window.widget);
    splash->setIcon(squareIcon(96));
    splash->show();
    // The reveal starts at 0 on show and rises over time while motion is Full.
    EXPECT_EQ(splash->revealProgressForTesting(), 0.0);
    ASSERT_TRUE(waitFor([&] { return splash->revealProgressForTesting() > 0.0; }));
    {
        // Switching to reduced motion completes the reveal at once.
        MotionScope reduced(MotionPolicy::Mode::Reduced);
        // Changing the mode alone, with no new show, snaps the running reveal to 1.0, and a new
        // show under reduced motion starts at 1.0 instead of 0.
        EXPECT_EQ(splash->revealProgressForTesting(), 1.0);
        splash->hide();
        splash->show();
        EXPECT_EQ(splash->revealProgressForTesting(), 1.0);
    }
}

TEST(SplashScreen, DismissFadesHidesAndReports) {
    Window window;
    auto* target = new QWidget(&window.widget);
    target->setGeometry(600, 10, 24, 24);
    target->show();
    auto* splash = new SplashScreen(&window.widget);
    splash->setIcon(squareIcon(96));
    // A transition target is set so that dismissing creates the ghost widget checked below.
    splash->setTransitionTarget(target);
    splash->show();
    QSignalSpy dismissed(splash, &SplashScreen::dismissed);
    // dismiss() starts a fade: the splash reports that it is dismissing, the ring reports
    // inactive, and the host gains a child named splashTransitionGhost.
    splash->dismiss();
    EXPECT_TRUE(splash->isDismissing());
    EXPECT_FALSE(splash->progressRingForTesting()->isActive());
    ASSERT_TRUE(window.widget.findChild<QWidget*>("splashTransitionGhost"));
    // dismissed fires when the fade ends; by then the splash is hidden and no longer dismissing.
    ASSERT_TRUE(waitFor([&] { return dismissed.count() == 1; }));
    EXPECT_FALSE(splash->isVisible());
    EXPECT_FALSE(splash->isDismissing());

    // Without motion the fade takes no time.
    MotionScope off(MotionPolicy::Mode::Disabled);
    // With motion disabled, show and then dismiss emit dismissed synchronously, so the count
    // reaches 2 without any waiting.
    splash->show();
    splash->dismiss();
    EXPECT_EQ(dismissed.count(), 2);
}

}  // namespace
