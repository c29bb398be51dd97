/*
 * Checks CommandPresenter in its BarButton and MenuRow forms, and CommandMoreButton, with no bar
 * around them. Each presenter is built from a QAction and an activation callback. The tests then
 * change the action and confirm that text, icon, layout, tool tip, shortcut text, published
 * properties, accessible data and enabled and checked state follow it. Size tests set a fixed
 * pixel font on both presenter and QFontMetrics so expected widths can be computed.
 */
#include "kit/menus_toolbars/commands/command_presenter.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QFontMetrics>
#include <QPixmap>
#include <QSignalSpy>
#include <memory>

#include "kit/menus_toolbars/command_accessible.h"
#include "kit/menus_toolbars/commands/command_more_button.h"

using fluent::basicinput::Button;
using namespace fluent::menus_toolbars::detail;

namespace {

// A pixel size, not a point size, keeps the metrics independent of screen DPI; presenters and
// QFontMetrics use the same font, so the expected widths agree.
QFont testFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    return font;
}

// Any non-null icon will do; a solid pixmap gives one without resource files.
QIcon someIcon() {
    QPixmap pm(20, 20);
    pm.fill(Qt::red);
    return QIcon(pm);
}

}  // namespace

// The & mnemonic marker is stripped from the shown text; with no icon the layout is text only.
TEST(CommandPresenter, BarButtonLabelIconAndLayout) {
    QAction action(QStringLiteral("&Crop"));
    CommandPresenter p(&action, CommandPresenter::BarButton, {});
    EXPECT_EQ(p.text(), QStringLiteral("Crop"));
    EXPECT_EQ(p.fluentLayout(), Button::TextOnly);
    EXPECT_EQ(p.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(p.fluentStyle(), Button::Subtle);

    // Collapsed without an icon still shows the label.
    p.setLabelCollapsed(true);
    EXPECT_EQ(p.text(), QStringLiteral("Crop"));
    EXPECT_TRUE(p.toolTip().isEmpty());

    // With an icon only the icon, and the label becomes the tool tip.
    action.setIcon(someIcon());
    EXPECT_TRUE(p.text().isEmpty());
    EXPECT_EQ(p.fluentLayout(), Button::IconOnly);
    EXPECT_EQ(p.toolTip(), QStringLiteral("Crop"));
    action.setToolTip(QStringLiteral("Crop the picture"));
    EXPECT_EQ(p.toolTip(), QStringLiteral("Crop the picture"));

    p.setLabelCollapsed(false);
    EXPECT_EQ(p.fluentLayout(), Button::IconBefore);
    // The test calls refreshFromAction after changing direction, and only then expects the icon to
    // switch to IconAfter.
    p.setLayoutDirection(Qt::RightToLeft);
    p.refreshFromAction();
    EXPECT_EQ(p.fluentLayout(), Button::IconAfter);

    // The icon text wins in a bar, the text in a menu row.
    action.setIconText(QStringLiteral("Cut out"));
    EXPECT_EQ(p.label(), QStringLiteral("Cut out"));
    CommandPresenter row(&action, CommandPresenter::MenuRow, {});
    EXPECT_EQ(row.label(), QStringLiteral("Crop"));
    EXPECT_TRUE(row.text().isEmpty());
    EXPECT_TRUE(row.icon().isNull());
}

TEST(CommandPresenter, ShortcutTextAndProperties) {
    // Text after a tab becomes the shortcut text; a real shortcut replaces it and is shown in
    // native text form.
    QAction fromText(QStringLiteral("Mirror\tF8"));
    CommandPresenter row(&fromText, CommandPresenter::MenuRow, {});
    EXPECT_EQ(row.label(), QStringLiteral("Mirror"));
    EXPECT_EQ(row.shortcutText(), QStringLiteral("F8"));
    fromText.setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    EXPECT_EQ(row.shortcutText(), QKeySequence(QStringLiteral("Ctrl+M")).toString(QKeySequence::NativeText));
    EXPECT_EQ(row.property("commandShortcut").toString(), row.shortcutText());
    EXPECT_EQ(row.property("commandText").toString(), QStringLiteral("Mirror"));
    EXPECT_EQ(row.property("commandAction").value<QAction*>(), &fromText);
    EXPECT_EQ(row.property("_ombrekit_commandAccessibleRole").toInt(), 5);

    // The accessible reads what the presenter published.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::MenuItem);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Mirror"));
    EXPECT_EQ(iface->text(QAccessible::Accelerator), row.shortcutText());

    // State follows the action.
    fromText.setCheckable(true);
    fromText.setChecked(true);
    fromText.setEnabled(false);
    EXPECT_TRUE(row.isChecked());
    EXPECT_FALSE(row.isEnabled());
}

// Bar buttons are 40 high with a 40 by 40 minimum. Menu rows are 40 high, at least 180 wide, and
// at least label width plus 68, or plus the shortcut width and 76 when a shortcut exists; their
// minimum is 120 by 40.
TEST(CommandPresenter, SizeHints) {
    QAction plain(QStringLiteral("Go"));
    QAction withShortcut(QStringLiteral("Open the recordings folder\tCtrl+Shift+O"));
    QAction longOne(QStringLiteral("A rather long caption for a command menu row"));
    for (QAction* a : {&plain, &withShortcut, &longOne}) {
        CommandPresenter bar(a, CommandPresenter::BarButton, {});
        CommandPresenter row(a, CommandPresenter::MenuRow, {});
        bar.setFont(testFont());
        row.setFont(testFont());
        const QFontMetrics fm(testFont());
        EXPECT_EQ(bar.sizeHint().height(), 40);
        EXPECT_GE(bar.sizeHint().width(), 40);
        EXPECT_EQ(bar.minimumSizeHint(), QSize(40, 40));
        EXPECT_EQ(row.sizeHint().height(), 40);
        EXPECT_GE(row.sizeHint().width(), 180);
        const int extra = row.shortcutText().isEmpty() ? 68 : fm.horizontalAdvance(row.shortcutText()) + 76;
        EXPECT_GE(row.sizeHint().width(), fm.horizontalAdvance(row.label()) + extra);
        EXPECT_EQ(row.minimumSizeHint(), QSize(120, 40));
    }
    CommandPresenter shortRow(&plain, CommandPresenter::MenuRow, {});
    shortRow.setFont(testFont());
    // "Go" is far shorter than 180 - 68, so the 180 floor sets the width.
    EXPECT_EQ(shortRow.sizeHint(), QSize(180, 40));
    CommandPresenter longRow(&longOne, CommandPresenter::MenuRow, {});
    longRow.setFont(testFont());
    // A long label exceeds the floor, so the width is exactly label width plus 68.
    EXPECT_EQ(longRow.sizeHint().width(), QFontMetrics(testFont()).horizontalAdvance(longRow.label()) + 68);
}

TEST(CommandPresenter, ActivationAndDestroyedAction) {
    auto action = std::make_unique<QAction>(QStringLiteral("Snap"));
    int calls = 0;
    auto* p = new CommandPresenter(action.get(), CommandPresenter::BarButton, [&](QAction* a) {
        EXPECT_EQ(a, action.get());
        ++calls;
    });
    p->click();
    EXPECT_EQ(calls, 1);
    // Once the action is destroyed the presenter drops it and its property; later clicks do not
    // run the callback and refreshFromAction must cope with no action.
    action.reset();
    EXPECT_EQ(p->action(), nullptr);
    EXPECT_FALSE(p->property("commandAction").isValid());
    p->click();
    EXPECT_EQ(calls, 1);
    p->refreshFromAction();
    delete p;

    // A callback that deletes its presenter.
    QAction close(QStringLiteral("Close"));
    CommandPresenter* self = nullptr;
    // The callback deletes its own presenter during click, so the presenter must not touch itself
    // after running it.
    self = new CommandPresenter(&close, CommandPresenter::MenuRow, [&](QAction*) {
        delete self;
        self = nullptr;
    });
    self->click();
    EXPECT_EQ(self, nullptr);
}

// The More button has a fixed tool tip and text, shows only its glyph, and is at least 40 by 40.
// Its accessible state is not expandable by default and becomes expanded after
// setOverflowState(true, true).
TEST(CommandMoreButton, Construction) {
    CommandMoreButton more;
    EXPECT_EQ(more.toolTip(), QStringLiteral("More commands"));
    EXPECT_EQ(more.property("commandText").toString(), QStringLiteral("More commands"));
    EXPECT_EQ(more.fluentLayout(), Button::IconOnly);
    EXPECT_EQ(more.iconGlyph(), QString(QChar(0xE712)));
    EXPECT_EQ(more.minimumSize(), QSize(40, 40));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&more);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PushButton);
    EXPECT_FALSE(iface->state().expandable);
    more.setOverflowState(true, true);
    EXPECT_TRUE(iface->state().expanded);
}
