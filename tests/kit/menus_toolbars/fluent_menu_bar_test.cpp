/*
 * Exercises FluentMenuBar through direct calls and synthetic events. It covers the static label
 * and access-key helpers, plate geometry from itemRect and sizeHint, keyboard navigation and
 * submenu placement, press-and-release activation, and how F10, a lone Alt and Escape move focus
 * between a line edit, the bar and its open menus. Events go through QApplication::sendEvent,
 * which is synchronous, so state can be asserted right after each send. Menus appear
 * asynchronously, so their visibility is awaited with QTest::qWaitFor.
 */
#include "kit/menus_toolbars/fluent_menu_bar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "kit/menus_toolbars/fluent_menu.h"
#include "tests/kit/menus_toolbars/menu_test_support.h"

using fluent::menus_toolbars::FluentMenu;
using fluent::menus_toolbars::FluentMenuBar;
using fluent::testing::ScreenWindow;

namespace {

// Builds a key press with optional modifiers and text and delivers it synchronously. The text
// matters for mnemonic presses such as Alt+F, which pass "f" so the bar can match the &F marker.
void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

// Sends a left-button mouse event at a bar-local point together with its matching global position.
// A release reports no buttons held, as after the button goes up, while presses and moves report
// the left button as held.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& pos) {
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Each case sets the action text and, when given, an accessKey property, then checks the plate
// label and accessKeyFor. The table shows the rules: an ampersand marks the key letter, a doubled
// ampersand is a literal one, text after a tab is dropped, an accessKey property is trimmed and
// upper-cased (" x " gives "X"), and a lone ampersand yields an empty label and no key.
TEST(FluentMenuBar, LabelsAndAccessKeys) {
    struct Case {
        const char* text;
        QVariant accessKey;
        const char* label;
        const char* key;
    };
    const Case cases[] = {
        {"&File", {}, "File", "F"},
        {"Save && Exit", {}, "Save & Exit", ""},
        {"E&dit\tCtrl+E", {}, "Edit", "D"},
        {"Tools", QStringLiteral(" x "), "Tools", "X"},
        {"&", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QAction action(QString::fromUtf8(c.text));
        // Only cases with a valid QVariant set the property, so the rest exercise mnemonic parsing
        // alone.
        if (c.accessKey.isValid()) action.setProperty("accessKey", c.accessKey);
        EXPECT_EQ(FluentMenuBar::menuBarLabel(action.text()), QString::fromUtf8(c.label));
        EXPECT_EQ(FluentMenuBar::accessKeyFor(&action), QString::fromUtf8(c.key));
    }
}

// Plates in a 40 px tall bar are 32 px tall and centred, so they start at y = (40 - 32) / 2 = 4.
// Each is the label's advance plus 16 px wide, but never under 32. A hidden action gets an empty
// rect and no space, and the size hint ends exactly at the last plate and is 32 px high.
TEST(FluentMenuBar, PlatesSkipHiddenItemsAndCentreVertically) {
    FluentMenuBar bar;
    QAction* file = bar.addAction(QStringLiteral("&File"));
    QAction* hidden = bar.addAction(QStringLiteral("Hidden"));
    QAction* view = bar.addAction(QStringLiteral("View"));
    hidden->setVisible(false);
    bar.resize(400, 40);
    const QFontMetrics fm(bar.font());
    const QRect filePlate = bar.itemRect(file);
    EXPECT_EQ(filePlate, QRect(0, 4, std::max(32, fm.horizontalAdvance(QStringLiteral("File")) + 16), 32));
    EXPECT_TRUE(bar.itemRect(hidden).isEmpty());
    // right() + 1 is the first column past File, so plates are 4 px apart with nothing reserved
    // for the hidden item between them.
    EXPECT_EQ(bar.itemRect(view).left(), filePlate.right() + 1 + 4);
    EXPECT_EQ(bar.sizeHint(), QSize(bar.itemRect(view).right() + 1, 32));
}

// Home, End, Left and Right wrap at both ends, Return triggers a plain action, and Alt+F opens the
// File submenu directly under its plate.
TEST(FluentMenuBar, KeyboardWrapsAndOpensSubmenusUnderThePlate) {
    ScreenWindow screen;
    auto* bar = new FluentMenuBar(&screen.window);
    auto* fileMenu = new FluentMenu(QStringLiteral("&File"), bar);
    fileMenu->addAction(QStringLiteral("Open"));
    QAction* file = bar->addMenu(fileMenu);
    QAction* edit = bar->addAction(QStringLiteral("Edit"));
    QAction* help = bar->addAction(QStringLiteral("Help"));
    int helpTriggered = 0;
    QObject::connect(help, &QAction::triggered, [&] { ++helpTriggered; });
    bar->setGeometry(0, 0, 400, 32);
    bar->show();

    sendKey(bar, Qt::Key_Home);
    EXPECT_EQ(bar->currentAction(), file);
    sendKey(bar, Qt::Key_Left);
    EXPECT_EQ(bar->currentAction(), help) << "Left on the first wraps to the last";
    sendKey(bar, Qt::Key_Right);
    EXPECT_EQ(bar->currentAction(), file) << "Right on the last wraps to the first";
    sendKey(bar, Qt::Key_End);
    EXPECT_EQ(bar->currentAction(), help);
    // Return on the current plain action triggers it exactly once.
    sendKey(bar, Qt::Key_Return);
    EXPECT_EQ(helpTriggered, 1);

    // Alt with the text "f" matches the &F mnemonic of the File menu; the menu shows
    // asynchronously, so its visibility is awaited before geometry is read.
    sendKey(bar, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileMenu->isVisible(); }));
    EXPECT_EQ(bar->openAction(), file);
    const QRect plate = bar->itemRect(file);
    // Directly under the plate: the surface starts at its left edge, 4 px below it.
    const int m = fileMenu->shadowMargin();
    // The menu window carries a shadow margin on every side, so its top-left plus (m, m) is the
    // visible surface. If the plate fills the 32 px bar, under is (0, 32) and the surface is
    // expected at (0, 36).
    const QPoint under = bar->mapToGlobal(QPoint(plate.left(), plate.bottom() + 1));
    EXPECT_EQ(fileMenu->geometry().topLeft() + QPoint(m, m), under + QPoint(0, 4));

    // While a submenu is open, hovering a plain item only hovers it.
    sendMouse(bar, QEvent::MouseMove, bar->itemRect(edit).center());
    EXPECT_EQ(bar->hoveredAction(), edit);
    EXPECT_EQ(bar->openAction(), file);
    // Escape closes the open submenu and clears openAction back to nullptr.
    sendKey(bar, Qt::Key_Escape);
    EXPECT_FALSE(fileMenu->isVisible());
    EXPECT_EQ(bar->openAction(), nullptr);
}

// A press records pressedAction. A release outside every plate clears it and triggers nothing;
// only a press and release on the same plate trigger the action.
TEST(FluentMenuBar, PressOnAPlateAndReleaseOutsideActivatesNothing) {
    ScreenWindow screen;
    auto* bar = new FluentMenuBar(&screen.window);
    QAction* edit = bar->addAction(QStringLiteral("Edit"));
    int triggered = 0;
    QObject::connect(edit, &QAction::triggered, [&] { ++triggered; });
    bar->setGeometry(0, 0, 400, 32);
    bar->show();
    const QRect plate = bar->itemRect(edit);
    sendMouse(bar, QEvent::MouseButtonPress, plate.center());
    EXPECT_EQ(bar->pressedAction(), edit);
    // (380, 16) is inside the 400 px bar but to the right of the single Edit plate.
    sendMouse(bar, QEvent::MouseButtonRelease, QPoint(380, 16));
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(bar->pressedAction(), nullptr);
    sendMouse(bar, QEvent::MouseButtonPress, plate.center());
    sendMouse(bar, QEvent::MouseButtonRelease, plate.center());
    EXPECT_EQ(triggered, 1);

    // Nothing available: the navigation keys leave the current item null.
    edit->setEnabled(false);
    // This second bar is never shown and holds only a disabled action, so Home and Right find no
    // candidate, and currentAction stays nullptr rather than landing on a disabled item.
    FluentMenuBar empty;
    empty.addAction(QStringLiteral("Off"))->setEnabled(false);
    sendKey(&empty, Qt::Key_Home);
    sendKey(&empty, Qt::Key_Right);
    EXPECT_EQ(empty.currentAction(), nullptr);
}

// Release counterpart of sendKey; the lone-Alt entry needs a press and a release with no other key
// between them.
void sendKeyRelease(QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// F10 or a lone Alt sent to the line edit focuses the bar with File current and visibly marked,
// and Escape returns focus to the field. Alt used in a chord does nothing. With a submenu open,
// Left and Right switch to the neighbouring menu, and Escape backs out one level at a time.
TEST(FluentMenuBar, KeyboardReachesTheBarWalksItsMenusAndGoesBack) {
    ScreenWindow screen;
    auto* field = new QLineEdit(&screen.window);
    field->setGeometry(20, 200, 160, 24);
    auto* bar = new FluentMenuBar(&screen.window);
    auto* fileMenu = new FluentMenu(QStringLiteral("&File"), bar);
    fileMenu->addAction(QStringLiteral("Open"));
    auto* editMenu = new FluentMenu(QStringLiteral("&Edit"), bar);
    editMenu->addAction(QStringLiteral("Undo"));
    QAction* file = bar->addMenu(fileMenu);
    QAction* edit = bar->addMenu(editMenu);
    bar->addAction(QStringLiteral("Help"));
    bar->setGeometry(0, 0, 400, 32);
    bar->show();
    field->show();
    // Uses the mouse focus reason and reports whether focus actually arrived, so each round can
    // assert it before sending keys.
    const auto focusField = [&] {
        field->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([&] { return field->hasFocus(); });
    };

    // F10 and a lone Alt press focus the bar; Escape there gives the focus back.
    const struct {
        const char* name;
        std::function<void()> enter;
    } entries[] = {
        {"F10", [&] { sendKey(field, Qt::Key_F10); }},
        {"lone Alt",
         [&] {
             sendKey(field, Qt::Key_Alt, Qt::AltModifier);
             sendKeyRelease(field, Qt::Key_Alt);
         }},
    };
    // Compares a pixel 4 px inside the left edge of the current File plate with the same spot on
    // the idle Edit plate; the check passes only when the current plate is painted differently.
    const auto plateShown = [&] {
        const QImage image = bar->grab().toImage();
        const auto padding = [&](QAction* a) {
            return QPoint(bar->itemRect(a).left() + 4, bar->itemRect(a).center().y());
        };
        return image.pixel(padding(file)) != image.pixel(padding(edit));
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(focusField());
        // The keys go to the field, not the bar, so the bar has to react to keys delivered to
        // another widget in its window.
        e.enter();
        EXPECT_TRUE(bar->hasFocus());
        EXPECT_EQ(bar->currentAction(), file);
        EXPECT_TRUE(plateShown()) << "the current item is marked for keyboard users";
        sendKey(bar, Qt::Key_Escape);
        EXPECT_TRUE(field->hasFocus());
    }
    // Alt as part of a chord is not a lone press.
    ASSERT_TRUE(focusField());
    // A key arrives between the Alt press and the Alt release, so the release does not count as a
    // lone Alt and focus stays in the field.
    sendKey(field, Qt::Key_Alt, Qt::AltModifier);
    sendKey(field, Qt::Key_Left, Qt::AltModifier);
    sendKeyRelease(field, Qt::Key_Alt);
    EXPECT_TRUE(field->hasFocus());

    // Left and Right move between open menus; Escape leaves the menu for the bar, then the bar for the field.
    sendKey(field, Qt::Key_F10);
    // Down on the focused bar opens the menu of the current item, File.
    sendKey(bar, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileMenu->isVisible(); }));
    // Right and Left are sent to the open menu itself; the bar then opens the neighbouring menu,
    // closes the previous one and updates openAction.
    sendKey(fileMenu, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editMenu->isVisible(); }));
    EXPECT_FALSE(fileMenu->isVisible());
    EXPECT_EQ(bar->openAction(), edit);
    sendKey(editMenu, Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileMenu->isVisible(); }));
    EXPECT_EQ(bar->openAction(), file);
    // The first Escape closes the menu and leaves the bar focused with File current; the second
    // Escape hands focus back to the field.
    sendKey(fileMenu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileMenu->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->hasFocus(); }));
    EXPECT_EQ(bar->currentAction(), file);
    sendKey(bar, Qt::Key_Escape);
    EXPECT_TRUE(field->hasFocus());
}

}  // namespace
