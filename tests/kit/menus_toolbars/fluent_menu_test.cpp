/*
 * Exercises FluentMenu's text and column helpers, shortcut handling across a chain of open
 * submenus, the triggered connections it keeps per contained action, and the native menu animation
 * flag. It also covers presentMenu, which places a menu for a source widget and point. Placement
 * is always checked on the visible surface, the window geometry less shadowMargin on each side.
 * presentMenu records its source and point as menu properties, which must be readable from
 * aboutToShow and gone afterwards.
 */
#include "kit/menus_toolbars/fluent_menu.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>
#include <QPixmap>
#include <QTransform>

#include "kit/menus_toolbars/menu_presentation.h"
#include "kit/overlay/presentation.h"
#include "tests/kit/menus_toolbars/menu_test_support.h"

using fluent::menus_toolbars::FluentMenu;
using fluent::menus_toolbars::detail::presentMenu;
using fluent::testing::ScreenWindow;

namespace {

// Where the menu's visible surface ends up (the window less its shadow margin).
QRect surfaceOf(const FluentMenu& menu) {
    // Insets every side by the margin: with m = 8, a 200 x 100 window at (10, 10) gives a 184 x 84
    // surface at (18, 18).
    const int m = menu.shadowMargin();
    return menu.geometry().adjusted(m, m, -m, -m);
}

// visibleActionText drops mnemonic markers and the part after the tab. The asserts give
// actionShortcutText's precedence: a trimmed shortcutText property beats the action's
// QKeySequence, which beats the text after the tab; a separator gives an empty string.
TEST(FluentMenu, TextsShortcutsAndColumns) {
    EXPECT_EQ(FluentMenu::visibleActionText(QStringLiteral("Save && E&xit\tCtrl+Q")), QStringLiteral("Save & Exit"));

    FluentMenu menu;
    QAction* plain = menu.addAction(QStringLiteral("Save && Exit\tCtrl+Q"));
    EXPECT_EQ(fluent::menus_toolbars::actionShortcutText(&menu, plain), QStringLiteral("Ctrl+Q"));
    plain->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(fluent::menus_toolbars::actionShortcutText(&menu, plain), QStringLiteral("Ctrl+S"));
    plain->setProperty("shortcutText", QStringLiteral("  F2 "));
    EXPECT_EQ(fluent::menus_toolbars::actionShortcutText(&menu, plain), QStringLiteral("F2"));
    EXPECT_EQ(fluent::menus_toolbars::actionShortcutText(&menu, menu.addSeparator()), QString());

    // No icons and no check boxes: no icon column; no submenu: an 8 px chevron gap.
    EXPECT_EQ(menu.iconColumnWidth(), 0);
    EXPECT_EQ(menu.chevronColumnWidth(), 8);
    // A single checkable item is enough to reserve the 24 px icon column.
    menu.addAction(QStringLiteral("Bold"))->setCheckable(true);
    EXPECT_EQ(menu.iconColumnWidth(), 24);
    // Any submenu widens the chevron column from 8 to 24 px.
    menu.addMenu(QStringLiteral("More"));
    EXPECT_EQ(menu.chevronColumnWidth(), 24);
    // Only a lower bound: the shortcut column fits at least the widest shortcut text, F2, plus 6
    // px.
    const int shortcutWidth = QFontMetrics(menu.font()).horizontalAdvance(QStringLiteral("F2")) + 6;
    EXPECT_GE(menu.shortcutColumnWidth(), shortcutWidth);

    menu.popup(QPoint(100, 100));
    // actionGeometry stays empty until the shown menu has been laid out, so it serves as the
    // readiness check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.actionGeometry(plain).isEmpty(); }));
    // Rows span the surface: they start after the left shadow margin and are as wide as the window
    // less both margins.
    const QRect row = menu.rowRect(plain);
    EXPECT_EQ(row.left(), menu.shadowMargin());
    EXPECT_EQ(row.width(), menu.width() - 2 * menu.shadowMargin());
    const QRect shortcut = menu.shortcutRect(plain);
    // The shortcut ends 12 px of padding plus the 24 px chevron column before the row's end;
    // right() + 1 turns both inclusive edges into exclusive ones.
    EXPECT_EQ(shortcut.right() + 1, row.right() + 1 - 12 - 24) << "right-aligned before the chevron column";
    EXPECT_GE(menu.width(), menu.sizeHint().width());
    menu.hide();
}

// A shortcut sent to the open submenu triggers its action once and hides both the submenu and its
// parent, so the whole chain closes, not only the menu that got the key.
TEST(FluentMenu, ShortcutKeyTriggersTheItemAndClosesTheChain) {
    ScreenWindow screen;
    FluentMenu root(&screen.window);
    auto* sub = new FluentMenu(QStringLiteral("Sub"), &root);
    root.addMenu(sub);
    QAction* copy = sub->addAction(QStringLiteral("Copy"));
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    int triggered = 0;
    QObject::connect(copy, &QAction::triggered, [&] { ++triggered; });
    root.popup(QPoint(50, 50));
    sub->popup(QPoint(200, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.isVisible() && sub->isVisible(); }));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(sub, &key);
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(root.isVisible());
}

// An action the menu no longer holds must not close it; one added again closes it once.
TEST(FluentMenu, OneChainConnectionPerContainedAction) {
    // Makes QObject::receivers, which is protected, callable to count slots on triggered(bool).
    // Counts are only compared with each other, so the test does not depend on how many
    // connections Qt makes itself.
    struct CountingAction : QAction {
        using QAction::QAction;
        int triggeredReceivers() const { return receivers(SIGNAL(triggered(bool))); }
    };
    ScreenWindow screen;
    FluentMenu menu(&screen.window);
    CountingAction save(QStringLiteral("Save"));
    // Baseline count while no menu holds the action.
    const int outside = save.triggeredReceivers();
    menu.addAction(&save);
    const int contained = save.triggeredReceivers();  // Qt's own menu connection and ours
    EXPECT_GT(contained, outside);
    // Removing and re-adding must return to the same count, so a re-add does not stack a second
    // connection.
    menu.removeAction(&save);
    menu.addAction(&save);
    EXPECT_EQ(save.triggeredReceivers(), contained);

    menu.removeAction(&save);
    EXPECT_EQ(save.triggeredReceivers(), outside);
    menu.addAction(QStringLiteral("Open"));
    menu.popup(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    save.trigger();  // triggered elsewhere, by a toolbar or a shortcut
    // The action no longer belongs to the menu, so triggering it must leave the open menu shown.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

// Inside aboutToShow, UI_AnimateMenu reads as off; after the popup it is switched back on, which
// the final wait polls for. Both flags are set off again at the end.
TEST(FluentMenu, NativeMenuAnimationIsOffOnlyWhileOpening) {
    // The menu effect counts only while effects in general are on.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
    ASSERT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
    FluentMenu menu;
    menu.addAction(QStringLiteral("One"));
    // Starts true, so the check also fails if aboutToShow is never emitted.
    bool duringOpen = true;
    QObject::connect(&menu, &QMenu::aboutToShow,
                     [&] { duringOpen = QApplication::isEffectEnabled(Qt::UI_AnimateMenu); });
    menu.popup(QPoint(10, 10));
    EXPECT_FALSE(duringOpen);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::isEffectEnabled(Qt::UI_AnimateMenu); }));
    menu.hide();
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_General, false);
}

// Where presentMenu puts a menu of three items for a point of a full-screen
// source, with the pointer at the point (a context click) or elsewhere (the keyboard).
TEST(MenuPresentation, AlignmentScreenEdgesAndRightToLeft) {
    ScreenWindow screen;
    const QRect screenRect(0, 0, 800, 600);
    struct Case {
        const char* name;
        QPoint point;
        bool rightToLeft;
        bool pointerAtPoint;
        std::function<void(const QRect& surface, const QRect& window, const QPoint& global)> check;
    };
    // Left to right, the surface's top-left is the point moved 4 px down. Right to left, its
    // top-right is one pixel left of the point because topRight() is inclusive. Near an edge, only
    // the window staying on screen and the surface flipping away from the edge are checked.
    const Case cases[] = {
        {"surface starts at the point, 4 px lower", QPoint(200, 150), false, false,
         [](const QRect& s, const QRect&, const QPoint& g) { EXPECT_EQ(s.topLeft(), g + QPoint(0, 4)); }},
        {"same under the pointer", QPoint(200, 150), false, true,
         [](const QRect& s, const QRect&, const QPoint& g) { EXPECT_EQ(s.topLeft(), g + QPoint(0, 4)); }},
        {"right edge: shifted left to stay on screen", QPoint(780, 150), false, false,
         [&](const QRect& s, const QRect& w, const QPoint& g) {
             EXPECT_LT(s.right(), g.x());
             EXPECT_LE(w.right(), screenRect.right());
         }},
        {"bottom edge: pushed up", QPoint(200, 595), false, false,
         [&](const QRect& s, const QRect& w, const QPoint& g) {
             EXPECT_LT(s.bottom(), g.y());
             EXPECT_LE(w.bottom(), screenRect.bottom());
         }},
        {"bottom edge under the pointer: opens above it", QPoint(200, 595), false, true,
         [&](const QRect& s, const QRect&, const QPoint& g) { EXPECT_LT(s.bottom(), g.y()); }},
        {"right to left under the pointer: hangs left of the point", QPoint(500, 150), true, true,
         [](const QRect& s, const QRect&, const QPoint& g) { EXPECT_EQ(s.topRight(), g + QPoint(-1, 4)); }},
        {"right to left from the keyboard: the same", QPoint(500, 150), true, false,
         [](const QRect& s, const QRect&, const QPoint& g) { EXPECT_EQ(s.topRight(), g + QPoint(-1, 4)); }},
        {"right to left at the left edge: kept on screen", QPoint(10, 150), true, true,
         [&](const QRect&, const QRect& w, const QPoint&) { EXPECT_GE(w.left(), screenRect.left()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint global = screen.window.mapToGlobal(c.point);
        // For keyboard cases the pointer is parked 300 px to the side of the screen centre, away
        // from the point: (100, 300) for points right of x = 300, (700, 300) otherwise.
        QCursor::setPos(c.pointerAtPoint ? global
                                         : QPoint(400, 300) + (c.point.x() > 300 ? QPoint(-300, 0) : QPoint(300, 0)));
        FluentMenu menu(&screen.window);
        if (c.rightToLeft) menu.setLayoutDirection(Qt::RightToLeft);
        for (const char* text : {"Cut", "Copy", "Paste"}) menu.addAction(QString::fromLatin1(text));
        // A null offset, so the menu goes to c.point in the source's coordinates.
        presentMenu(&menu, &screen.window, c.point, QPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
        // Handles pending events so any repositioning after the show is applied before geometry is
        // read.
        QCoreApplication::processEvents();
        c.check(surfaceOf(menu), menu.geometry(), global);
        // The source property exists only during the popup, so none may remain afterwards.
        EXPECT_FALSE(menu.property(fluent::menus_toolbars::detail::kPresentedMenuSourceProperty).isValid());
        menu.hide();
    }
}

// Through a presentation transform on an ancestor, presentMenu maps the point, exposes the source
// and point as properties during aboutToShow, then restores the earlier source value and removes
// the point property.
TEST(MenuPresentation, TransformedSourceIsRecordedOnlyDuringThePopup) {
    ScreenWindow screen;
    auto* container = new QWidget(&screen.window);
    container->setGeometry(100, 100, 300, 200);
    container->setProperty(fluent::overlay::kPresentationTransformProperty,
                           QVariant::fromValue(QTransform::fromTranslate(40, 20)));
    auto* source = new QWidget(container);
    source->setGeometry(10, 10, 50, 20);
    container->show();
    // The translate on the container makes the source indirectly presented, so placement must go
    // through the transform.
    ASSERT_TRUE(fluent::overlay::isIndirectlyPresented(source));

    FluentMenu menu;
    menu.addAction(QStringLiteral("One"));
    // A prior source value that presentMenu must put back once the popup is done.
    QObject earlier;
    menu.setProperty(fluent::menus_toolbars::detail::kPresentedMenuSourceProperty,
                     QVariant::fromValue<QObject*>(&earlier));
    QVariant seenSource;
    QVariant seenPoint;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        seenSource = menu.property(fluent::menus_toolbars::detail::kPresentedMenuSourceProperty);
        seenPoint = menu.property(fluent::menus_toolbars::detail::kPresentedMenuPointProperty);
    });
    // The last argument is an extra offset added after mapping, as the expected position below
    // shows.
    presentMenu(&menu, source, QPoint(5, 6), QPoint(0, 2));
    EXPECT_EQ(seenSource.value<QObject*>(), source);
    EXPECT_EQ(seenPoint.toPoint(), QPoint(5, 6));
    EXPECT_EQ(menu.property(fluent::menus_toolbars::detail::kPresentedMenuSourceProperty).value<QObject*>(), &earlier);
    EXPECT_FALSE(menu.property(fluent::menus_toolbars::detail::kPresentedMenuPointProperty).isValid());
    // Placed through the transform: the surface starts at the presented point.
    const QPoint presented = fluent::overlay::mapToPresentationGlobal(source, QPoint(5, 6)) + QPoint(0, 2);
    EXPECT_EQ(surfaceOf(menu).topLeft(), presented + QPoint(0, 4));
    menu.hide();

    // A null menu or a null source is ignored, so the menu hidden above stays hidden.
    presentMenu(nullptr, source, QPoint());
    presentMenu(&menu, nullptr, QPoint());
    EXPECT_FALSE(menu.isVisible());
}

}  // namespace
