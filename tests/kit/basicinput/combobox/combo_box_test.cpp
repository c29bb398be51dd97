// ComboBox with its drop-down: placement, keyboard while closed and open, the
// ways of closing without a change, one currentIndexChanged per change, item data.

#include "kit/basicinput/combobox/combo_box.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QWheelEvent>

#include "kit/basicinput/combobox/combo_box_item_delegate.h"
#include "kit/basicinput/combobox/combo_box_popup.h"
#include "kit/collections/list_view.h"
#include "kit/core/fluent_theme_manager.h"
#include "kit/overlay/presentation.h"
#include "kit/scrolling/scroll_bar.h"

using fluent::basicinput::ComboBox;
using fluent::basicinput::ComboBoxItemDelegate;
using Popup = ComboBox::ComboBoxPopup;

namespace {

// Delivers a key press and release straight to w, whether or not it has focus. Whatever happens
// next is decided by w itself. The events carry no text.
void sendKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A full left click at pos. The release carries NoButton as the buttons still held, as after a
// real release, and both events carry the matching global position.
void sendPress(QWidget* w, QPoint pos) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Each test gets a 400x600 window holding a focused 200x32 ComboBox at (20, 20). The box has ten
// items, "Option 0" to "Option 9", each with data 100 + i. changes and activated record every
// index the two signals report. changes is emptied so that each test starts with no recorded
// change.
struct ComboFixture : ::testing::Test {
    QWidget window;
    ComboBox* box = nullptr;
    QList<int> changes;
    QList<int> activated;

    void SetUp() override {
        window.resize(400, 600);
        box = new ComboBox(&window);
        for (int i = 0; i < 10; ++i) box->addItem(QStringLiteral("Option %1").arg(i), QVariant(100 + i));
        box->setGeometry(20, 20, 200, 32);
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [this](int i) { changes << i; });
        QObject::connect(box, &QComboBox::activated, box, [this](int i) { activated << i; });
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        changes.clear();
    }
    // Checks that showPopup opened both the box's state and the popup widget. A fatal ASSERT here
    // returns only from this helper, not from the calling test.
    void open() {
        box->showPopup();
        ASSERT_TRUE(box->isPopupOpen());
        ASSERT_NE(box->popupWidget(), nullptr);
        ASSERT_TRUE(box->popupWidget()->isOpen());
    }
    Popup* popup() const { return box->popupWidget(); }
    // The popup's visible card in the window's coordinates.
    QRect surfaceInWindow() const {
        // The popup reaches 16 px beyond its card on every side, so the card is its rect inset by
        // 16. The card is then mapped into window coordinates so it can be compared with the box
        // geometry.
        const QRect card = popup()->rect().adjusted(16, 16, -16, -16);
        return QRect(popup()->mapTo(&window, card.topLeft()), card.size());
    }
};

// The card's left edge matches the box's, at 20. Its top is the box bottom, 52, plus 8, which
// gives 60. The list is six rows of the ten tall, each row max(font height + 16, 40). The
// delegate's highlight ends 5 px plus the scroll bar's thickness before the row's right edge.
TEST_F(ComboFixture, OpensBelowTheBoxWithinTheWindowShowingTheCurrentRow) {
    box->setCurrentIndex(7);
    changes.clear();
    open();
    EXPECT_EQ(popup()->objectName(), QStringLiteral("ComboBoxPopup"));
    const QRect surface = surfaceInWindow();
    EXPECT_EQ(surface.left(), 20);
    EXPECT_EQ(surface.top(), 20 + 32 + 8);
    EXPECT_TRUE(window.rect().contains(surface));
    fluent::collections::ListView* list = popup()->list();
    EXPECT_EQ(list->objectName(), QStringLiteral("ComboBoxPopupListView"));
    EXPECT_EQ(list->currentIndex().row(), 7);
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())))
        << "the current row is scrolled into the list";
    const int rowHeight = std::max(QFontMetrics(list->font()).height() + 16, 40);
    EXPECT_EQ(list->height(), 6 * rowHeight) << "six rows of ten";
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, list->viewport()->width(), rowHeight);
    EXPECT_EQ(popup()->delegate()->rowRect(option).right(),
              option.rect.right() - 5 - list->fluentVerticalScrollBar()->thickness())
        << "the highlight keeps clear of the overlay bar";
    EXPECT_GE(surface.width(), 200);
    EXPECT_TRUE(changes.isEmpty()) << "opening changes nothing";
}

TEST_F(ComboFixture, OpensAboveWhenTheBoxSitsLowAndStaysInTheWindow) {
    box->setGeometry(20, 520, 200, 32);
    open();
    const QRect surface = surfaceInWindow();
    // With the box low at y 520, the card's bottom plus one lands at 520 - 8 = 512, the same 8 px
    // gap as when it opens below.
    EXPECT_EQ(surface.bottom() + 1, 520 - 8) << "the card ends one offset above the box";
    EXPECT_TRUE(window.rect().contains(surface));

    box->hidePopup();
    // With the box at x 300 and 90 px wide, a card of at least 120 px would run past x 400, so its
    // right edge is pulled back to at most 400 - 4 = 396.
    box->setGeometry(300, 20, 90, 32);  // right edge: the card is clamped back into the window
    open();
    EXPECT_LE(surfaceInWindow().right(), window.width() - 4);
    EXPECT_GE(surfaceInWindow().width(), 120);
}

// While closed and focused, Down, Down, Up from index 2 give 3, 4, 3, one signal per step.
TEST_F(ComboFixture, KeyboardWhileClosedStepsTheIndexOncePerChange) {
    box->setCurrentIndex(2);
    changes.clear();
    ASSERT_TRUE(box->hasFocus());
    sendKey(box, Qt::Key_Down);
    sendKey(box, Qt::Key_Down);
    sendKey(box, Qt::Key_Up);
    EXPECT_EQ(changes, (QList<int>{3, 4, 3}));
    EXPECT_FALSE(box->isPopupOpen());

    // Without focus, the box must ignore both the key and the wheel, even though sendEvent
    // delivers them to it directly.
    box->clearFocus();
    window.setFocus();
    sendKey(box, Qt::Key_Down);
    // An angle delta of -120 on y is one wheel notch scrolled down.
    QWheelEvent wheel(QPointF(10, 10), box->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_EQ(box->currentIndex(), 3) << "without focus keys and wheel go to the page";
}

// While the popup is open, focus sits in its list. Arrow keys move only the list's current row,
// and Return commits it. That gives one currentIndexChanged and one activated, both with 3, and
// the item data 103.
TEST_F(ComboFixture, KeyboardWhileOpenMovesInTheListAndReturnCommits) {
    box->setCurrentIndex(1);
    changes.clear();
    open();
    QWidget* list = popup()->list();
    ASSERT_EQ(QApplication::focusWidget(), list);
    sendKey(list, Qt::Key_Down);
    sendKey(list, Qt::Key_Down);
    EXPECT_TRUE(changes.isEmpty()) << "moving in the list changes nothing yet";
    EXPECT_EQ(box->currentIndex(), 1);
    sendKey(list, Qt::Key_Return);
    EXPECT_FALSE(box->isPopupOpen());
    EXPECT_FALSE(popup()->isOpen());
    EXPECT_EQ(changes, QList<int>{3});
    EXPECT_EQ(activated, QList<int>{3});
    EXPECT_EQ(box->currentData(Qt::UserRole).toInt(), 103);
}

// Escape after moving in the list closes without a change. A press at (380, 580), far from both
// box and card, also closes the popup. Neither emits anything, and the index stays 4.
TEST_F(ComboFixture, EscapeAndOutsidePressCloseWithoutChangingTheValue) {
    box->setCurrentIndex(4);
    changes.clear();
    open();
    sendKey(popup()->list(), Qt::Key_Down);
    sendKey(popup()->list(), Qt::Key_Escape);
    EXPECT_FALSE(box->isPopupOpen());
    EXPECT_FALSE(popup()->isOpen());

    open();
    sendPress(&window, QPoint(380, 580));
    EXPECT_FALSE(box->isPopupOpen());
    EXPECT_FALSE(popup()->isOpen());
    EXPECT_EQ(box->currentIndex(), 4);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(activated.isEmpty());
}

TEST_F(ComboFixture, PressOnTheBoxWhileOpenClosesWithoutReopening) {
    // The first click opens the popup. The single press below, sent to the box alone, must close
    // it and not open it again. The click after that opens it as usual.
    sendPress(box, QPoint(50, 16));
    EXPECT_TRUE(box->isPopupOpen());
    // In use the press on the box reaches the popup's filter first, then the box.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 16), box->mapToGlobal(QPointF(50, 16)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    EXPECT_FALSE(box->isPopupOpen());
    EXPECT_FALSE(popup()->isOpen());
    sendPress(box, QPoint(50, 16));
    EXPECT_TRUE(box->isPopupOpen()) << "the next press opens again";
}

// Clearing ItemIsSelectable on row 5 makes a press on that row do nothing. Row 4 then commits with
// data 104. Pressing the current row again closes the popup with a second activated but no
// currentIndexChanged, because the index is unchanged.
TEST_F(ComboFixture, ClickingARowCommitsWithUserDataAndDisabledRowsRefuse) {
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    ASSERT_NE(model, nullptr);
    model->item(5)->setFlags(model->item(5)->flags() & ~Qt::ItemIsSelectable);
    box->setCurrentIndex(0);
    changes.clear();
    open();
    fluent::collections::ListView* list = popup()->list();
    // Scrolls row 5 into view, so that visualRect gives a point inside the viewport.
    list->scrollTo(model->index(5, 0));
    sendPress(list->viewport(), list->visualRect(model->index(5, 0)).center());
    EXPECT_TRUE(box->isPopupOpen()) << "an unselectable row closes nothing";
    EXPECT_TRUE(changes.isEmpty());

    sendPress(list->viewport(), list->visualRect(model->index(4, 0)).center());
    EXPECT_FALSE(box->isPopupOpen());
    EXPECT_EQ(changes, QList<int>{4});
    EXPECT_EQ(activated, QList<int>{4});
    EXPECT_EQ(box->itemData(box->currentIndex(), Qt::UserRole).toInt(), 104);

    open();
    sendPress(list->viewport(), list->visualRect(list->currentIndex()).center());
    EXPECT_EQ(changes, QList<int>{4}) << "choosing the current row again is no change";
    EXPECT_EQ(activated, (QList<int>{4, 4}));
}

// Neither a disabled box nor a box without items opens.
TEST_F(ComboFixture, DisabledOrEmptyBoxDoesNotOpen) {
    box->setEnabled(false);
    box->showPopup();
    EXPECT_FALSE(box->isPopupOpen());
    ComboBox empty(&window);
    empty.showPopup();
    EXPECT_FALSE(empty.isPopupOpen());
}

// Four rows fit without scrolling, so the list is exactly four rows high and the highlight loses
// only its 5 px inset. The card is at its 120 px minimum, which is the popup width less 2 x 16.
// For a 116 px row the right edge is 115 - 5 = 110.
TEST_F(ComboFixture, ShortListNeedsNoScrollBarAllowance) {
    ComboBox small(&window);
    small.addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    small.setGeometry(20, 100, 60, 32);
    small.show();
    small.showPopup();
    ASSERT_TRUE(small.isPopupOpen());
    fluent::collections::ListView* list = small.popupWidget()->list();
    const int rowHeight = std::max(QFontMetrics(list->font()).height() + 16, 40);
    EXPECT_EQ(list->height(), 4 * rowHeight);
    EXPECT_EQ(small.popupWidget()->width() - 32, 120) << "at least 120 px wide";
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 116, rowHeight);
    EXPECT_EQ(small.popupWidget()->delegate()->rowRect(option).right(), 116 - 1 - 5);
}

// Expected width is the widest item text, at least 80, plus 11 + 12 + 11 + 8. An explicit setFont
// survives onThemeChanged. Setting the font role, even to its current value, drops the explicit
// font so the theme's font returns, and fontRoleChanged is not emitted because the role is
// unchanged.
TEST_F(ComboFixture, SizeHintAndExplicitFont) {
    EXPECT_EQ(box->height(), 32);
    const QFontMetrics fm(box->font());
    int widest = 80;
    for (int i = 0; i < box->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(box->itemText(i)));
    EXPECT_EQ(box->sizeHint().width(), widest + 11 + 12 + 11 + 8);

    int roleSignals = 0;
    QObject::connect(box, &ComboBox::fontRoleChanged, box, [&] { ++roleSignals; });
    QFont explicitFont = box->font();
    explicitFont.setPixelSize(20);
    box->setFont(explicitFont);
    EXPECT_TRUE(box->fontExplicit());
    box->onThemeChanged();
    EXPECT_EQ(box->font().pixelSize(), 20);
    box->setFontRole(box->fontRole());
    EXPECT_FALSE(box->fontExplicit());
    EXPECT_NE(box->font().pixelSize(), 20);
    EXPECT_EQ(roleSignals, 0);
}

}  // namespace

namespace {

// The open popup reports itself as a visible Pane with a "dismiss" action. Running that action
// closes the popup and resets the box, with no index change.
TEST_F(ComboFixture, OpenPopupIsAnAccessiblePaneThatCanBeDismissed) {
    box->setCurrentIndex(2);
    changes.clear();
    open();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(popup());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Pane);
    EXPECT_FALSE(iface->state().invisible);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QStringLiteral("dismiss")));
    actions->doAction(QStringLiteral("dismiss"));
    EXPECT_FALSE(popup()->isOpen());
    EXPECT_FALSE(box->isPopupOpen()) << "the closed feedback resets the box";
    EXPECT_TRUE(changes.isEmpty());
}

// An editable box gives its line edit the box font and keeps it left of width - 12 - 11. When the
// edit is focused with a mouse reason after deselect, it selects all its text, which equals
// currentText.
TEST_F(ComboFixture, EditableBoxHandsTextToItsEditWhichSelectsAllOnFocus) {
    box->setEditable(true);
    box->setCurrentIndex(3);
    QLineEdit* edit = box->lineEdit();
    ASSERT_NE(edit, nullptr);
    box->update();
    QApplication::processEvents();
    EXPECT_EQ(edit->font(), box->font());
    EXPECT_LT(edit->geometry().right(), box->width() - 12 - 11) << "the edit keeps clear of the chevron";
    QLineEdit elsewhere(&window);
    elsewhere.show();
    elsewhere.setFocus();
    ASSERT_FALSE(edit->hasFocus());
    edit->deselect();
    edit->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), box->currentText());
}

}  // namespace

namespace {

// With focus, one wheel notch down steps the index from 2 to 3. A theme change, dark then light,
// while the popup is open keeps it open. It also gives the list the box font and sets the popup's
// Window palette role to the theme's bgLayer.
TEST_F(ComboFixture, WheelWithFocusStepsAndThemeChangeKeepsTheOpenPopupInStep) {
    box->setCurrentIndex(2);
    changes.clear();
    ASSERT_TRUE(box->hasFocus());
    QWheelEvent wheel(QPointF(10, 10), box->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_EQ(changes, QList<int>{3});

    open();
    for (fluent::Theme theme : {fluent::Theme::Dark, fluent::Theme::Light}) {
        fluent::FluentThemeManager::instance().setTheme(theme);
        box->onThemeChanged();
        EXPECT_TRUE(popup()->isOpen());
        EXPECT_EQ(popup()->list()->font(), box->font());
        EXPECT_EQ(popup()->palette().color(QPalette::Window), popup()->themeColors().bgLayer);
    }
}

}  // namespace
