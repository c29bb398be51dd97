/*
 * Tests Flyout, a popup surface placed beside an anchor widget inside its host window. The pure
 * function flyoutSurfacePosition is checked against a table covering each side, Auto flipping and
 * clamping 4 px inside the window. The widget tests then check that a shown flyout lands on those
 * numbers and follows its anchor when it moves, hides or is destroyed. They also check that a new
 * anchor is announced to accessibility once, that Tab is trapped and the focus goes straight back
 * to the anchor, and that menus and flyouts opened from inside count as inside. FlyoutWithFields
 * builds the open flyout that the focus and menu tests share.
 */
#include "kit/dialogs_flyouts/flyout.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/textfields/line_edit.h"
#include "kit/textfields/text_editing_context_menu.h"
#include "tests/kit/accessibility/event_recorder.h"
#include "tests/kit/dialogs_flyouts/overlay_test_support.h"

using fluent::dialogs_flyouts::Flyout;
using fluent::dialogs_flyouts::detail::FlyoutGeometry;
using fluent::dialogs_flyouts::detail::flyoutSurfacePosition;
using fluent::testing::clickAt;
using fluent::testing::HostWindow;
using fluent::testing::pressKey;

namespace {

TEST(FlyoutPlacement, EachSideFlipAndClamp) {
    const QRect window(0, 0, 600, 400);
    const QRect anchor(250, 180, 100, 30);  // centre (299, 194), bottom 209, right 349
    const QSize content(120, 60);
    struct Case {
        const char* name;
        QRect anchor;
        QSize content;
        int placement;
        QPoint expected;
    };
    // Worked numbers: Top y = 180 - 8 - 60 = 112, Bottom y = 209 + 8 = 217, Left x = 250 - 8 - 120
    // = 122, Right x = 349 + 8 = 357; Top and Bottom centre x at 299 - 60 = 239, Left and Right
    // centre y at 194 - 30 = 164; Full gives (600 - 120) / 2 and (400 - 60) / 2.
    const Case cases[] = {
        {"top", anchor, content, Flyout::Top, {239, 112}},
        {"bottom", anchor, content, Flyout::Bottom, {239, 217}},
        {"left", anchor, content, Flyout::Left, {122, 164}},
        {"right", anchor, content, Flyout::Right, {357, 164}},
        {"full centres in the window", anchor, content, Flyout::Full, {240, 170}},
        // Auto: exactly ch + 8 below (bottom 331: 399 - 331 = 68) -> Bottom, then kept 4 px inside.
        {"auto, exact room below", QRect(250, 302, 100, 30), content, Flyout::Auto, {239, 336}},
        // Less below than above and less than ch + 8 below -> Top.
        {"auto flips up", QRect(250, 303, 100, 30), content, Flyout::Auto, {239, 235}},
        // Equal room above and below, both short -> Bottom (then clamped).
        {"auto, equal short room", QRect(250, 170, 100, 60), QSize(120, 200), Flyout::Auto, {239, 196}},
        // A 300 px surface under a 100 px anchor at the right edge ends 4 px inside.
        {"clamped at the right edge", QRect(500, 100, 100, 30), QSize(300, 60), Flyout::Bottom, {296, 137}},
        {"clamped at the top edge", QRect(250, 10, 100, 30), content, Flyout::Top, {239, 4}},
        {"too large: pinned to the left and top", anchor, QSize(700, 500), Flyout::Bottom, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last field, 8, is the gap between anchor and surface used for every case in the
        // table.
        EXPECT_EQ(flyoutSurfacePosition(FlyoutGeometry{c.anchor, c.content, window, 8}, c.placement), c.expected);
    }
    // Without clamping the surface may leave the window.
    EXPECT_EQ(
        flyoutSurfacePosition(FlyoutGeometry{QRect(500, 100, 100, 30), QSize(300, 60), QRect(), 8}, Flyout::Bottom),
        QPoint(399, 137));
    // A larger offset moves the surface further away.
    EXPECT_EQ(flyoutSurfacePosition(FlyoutGeometry{anchor, content, window, 20}, Flyout::Right), QPoint(369, 164));
}

TEST(Flyout, OpensBesideItsAnchorInTheWindow) {
    HostWindow host;
    auto* anchor = new QWidget(&host.window);
    anchor->setGeometry(250, 180, 100, 30);
    anchor->show();
    auto* flyout = new Flyout(&host.window);
    flyout->setAnimationEnabled(false);
    // The widget is 32 px wider and taller than the 120 x 60 surface, and its top-left sits 16 px
    // before the surface position from the Bottom case.
    flyout->resize(120 + 32, 60 + 32);
    flyout->showAt(anchor);
    ASSERT_TRUE(flyout->isOpen());
    EXPECT_EQ(flyout->geometry().topLeft(), QPoint(239 - 16, 217 - 16));

    // A placement change waits for the next reposition; moving the anchor is one.
    flyout->setPlacement(Flyout::Right);
    // setPlacement alone does not move the open flyout.
    EXPECT_EQ(flyout->geometry().topLeft(), QPoint(239 - 16, 217 - 16));
    anchor->move(250, 200);
    // With the anchor at (250, 200), its centre y is 200 + 14 = 214, and 214 - 30 = 184; the move
    // is applied later, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return flyout->pos() == QPoint(357 - 16, 184 - 16); }));

    // Hiding the anchor closes the flyout on the next turn; destroying it closes with TargetDestroyed.
    anchor->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !flyout->isOpen(); }));
    anchor->show();
    flyout->open();
    Flyout::CloseReason reason = Flyout::Programmatic;
    // reason starts as Programmatic, so the check shows that closing really reported
    // TargetDestroyed.
    QObject::connect(flyout, &Flyout::closing, [&](Flyout::CloseReason r) { reason = r; });
    delete anchor;
    // Deleting the anchor closes the flyout at once, unlike hiding it, which waits a turn.
    EXPECT_FALSE(flyout->isOpen());
    EXPECT_EQ(reason, Flyout::TargetDestroyed);
    EXPECT_EQ(flyout->anchor(), nullptr);
}

TEST(Flyout, NewAnchorIsAnnouncedOnce) {
    HostWindow host;
    auto* anchor = new QWidget(&host.window);
    anchor->setGeometry(10, 10, 50, 20);
    auto* flyout = new Flyout(&host.window);
    flyout->setAnimationEnabled(false);
    fluent::testing::EventRecorder recorder;
    flyout->showAt(anchor);
    flyout->close();
    flyout->showAt(anchor);
    // The recorder starts before the first show, and two shows at the same anchor raise one
    // ObjectReorder, so the event marks a new anchor and not each show.
    EXPECT_EQ(recorder.ofType(QAccessible::ObjectReorder).size(), 1);
}

// An open flyout under the host's button holding a kit line edit over a button.
struct FlyoutWithFields {
    HostWindow host;
    QLineEdit* after = nullptr;  // a field of the window that follows the anchor in the tab order
    Flyout* flyout = nullptr;
    fluent::textfields::LineEdit* edit = nullptr;
    QPushButton* inner = nullptr;

    FlyoutWithFields() {
        after = new QLineEdit(&host.window);
        after->setGeometry(20, 360, 160, 24);
        after->show();
        flyout = new Flyout(&host.window);
        flyout->setAnimationEnabled(false);
        auto* layout = new QVBoxLayout(flyout);
        layout->setContentsMargins(24, 24, 24, 24);
        edit = new fluent::textfields::LineEdit(flyout);
        edit->setText(QStringLiteral("hello"));
        inner = new QPushButton(QStringLiteral("More"), flyout);
        layout->addWidget(edit);
        layout->addWidget(inner);
        // The anchor holds the focus before showAt, so closing has a control to hand the focus
        // back to.
        host.button->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return host.button->hasFocus(); }));
        flyout->showAt(host.button);
    }
    bool outsideSurface(const QPoint& global) const {
        // surfaceRect() is in the flyout's own coordinates, so the global point is mapped into
        // them first.
        return !flyout->surfaceRect().contains(flyout->mapFromGlobal(global));
    }
};

TEST(Flyout, KeyboardFocusStaysInsideAndGoesStraightBackToTheAnchor) {
    FlyoutWithFields f;
    EXPECT_EQ(QApplication::focusWidget(), f.edit) << "the first control takes the focus";
    QList<QWidget*> visited;
    for (int i = 0; i < 3; ++i) {
        pressKey(f.flyout, Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    // Tab wraps between the flyout's two controls and never reaches the window behind.
    EXPECT_EQ(visited, (QList<QWidget*>{f.inner, f.edit, f.inner}));
    pressKey(f.flyout, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), f.edit);

    QList<QWidget*> focusPath;
    QObject focusWatch;  // ends the recording before focusPath goes; the flyout outlives both
    QObject::connect(qApp, &QApplication::focusChanged, &focusWatch, [&](QWidget*, QWidget* now) { focusPath << now; });
    pressKey(f.flyout, Qt::Key_Escape);
    EXPECT_FALSE(f.flyout->isOpen());
    // Escape makes exactly one focus change, straight to the anchor, with no stop on any other
    // widget.
    EXPECT_EQ(focusPath, (QList<QWidget*>{f.host.button}));
}

TEST(Flyout, MenusAndFlyoutsOpenedFromInsideCountAsInside) {
    {
        SCOPED_TRACE("context menu: a press on Cut cuts and keeps the flyout");
        FlyoutWithFields f;
        f.edit->selectAll();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), f.edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(f.edit, &event);
        auto* menu = f.edit->findChild<QMenu*>(QStringLiteral("FluentLineEdit.ContextMenu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QAction* cut = nullptr;
        for (QAction* a : menu->actions())
            if (fluent::menus_toolbars::detail::actionMatchesStandardKey(a, QKeySequence::Cut)) cut = a;
        ASSERT_NE(cut, nullptr);
        const QPoint local = menu->actionGeometry(cut).center();
        const QPoint global = menu->mapToGlobal(local);
        // The Cut item lies outside the flyout's surface, so this press would otherwise count as a
        // press outside.
        ASSERT_TRUE(f.outsideSurface(global));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
        // The press alone must not close the flyout; the release that follows triggers Cut.
        EXPECT_TRUE(f.flyout->isOpen());
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &release);
        EXPECT_TRUE(f.edit->text().isEmpty());
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
        EXPECT_TRUE(f.flyout->isOpen());
    }
    {
        SCOPED_TRACE("context menu: Escape closes the menu only");
        FlyoutWithFields f;
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), f.edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(f.edit, &event);
        QPointer<QMenu> menu = f.edit->findChild<QMenu*>(QStringLiteral("FluentLineEdit.ContextMenu"));
        ASSERT_TRUE(menu && QTest::qWaitFor([&] { return menu->isVisible(); }));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &escape);
        // The menu may have been deleted or just hidden, and either counts as closed.
        EXPECT_TRUE(!menu || !menu->isVisible());
        EXPECT_TRUE(f.flyout->isOpen());
    }
    {
        SCOPED_TRACE("a flyout opened from a button inside");
        FlyoutWithFields f;
        // The nested flyout is parented to and shown at the inner button, so it is opened from
        // inside the outer flyout.
        auto* nested = new Flyout(f.inner);
        nested->setAnimationEnabled(false);
        nested->resize(200, 120);
        nested->showAt(f.inner);
        ASSERT_TRUE(nested->isOpen());
        const QPoint inNested = nested->mapTo(&f.host.window, nested->surfaceRect().center());
        // The nested surface's centre lies outside the outer surface, so the click tests the rule
        // that nested surfaces count as inside.
        ASSERT_TRUE(f.outsideSurface(f.host.window.mapToGlobal(inNested)));
        clickAt(&f.host.window, inNested);
        EXPECT_TRUE(nested->isOpen());
        EXPECT_TRUE(f.flyout->isOpen());
        // Escape closes only the innermost flyout, leaving the outer one open.
        pressKey(nested, Qt::Key_Escape);
        EXPECT_FALSE(nested->isOpen());
        EXPECT_TRUE(f.flyout->isOpen());
        clickAt(&f.host.window, QPoint(300, 380));  // truly outside both
        EXPECT_FALSE(f.flyout->isOpen());
    }
}

}  // namespace
