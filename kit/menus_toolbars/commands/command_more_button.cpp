/*
 * Sets up a subtle, icon-only button of at least 40 by 40 that takes focus only by click. It
 * carries the translated "More commands" text as tool tip, accessible name and command text
 * property. It starts closed and unavailable in its expand state, and setOverflowState forwards
 * later changes to setCommandExpandState.
 */
#include "kit/menus_toolbars/commands/command_more_button.h"

#include <QCoreApplication>

#include "kit/core/icon_font.h"
#include "kit/menus_toolbars/command_accessible.h"

namespace fluent::menus_toolbars::detail {

CommandMoreButton::CommandMoreButton(QWidget* parent) : Button(parent) {
    setCommandAccessibleRole(this, int(CommandAccessibleRole::MoreButton));
    setFluentStyle(Subtle);
    setFluentLayout(IconOnly);
    setIconGlyph(QString(QChar(0xE712)), 20, iconFontFamilyName());
    setFocusVisual(true);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(40, 40);
    const QString text = QCoreApplication::translate("fluent::menus_toolbars::CommandBar", "More commands");
    setToolTip(text);
    setAccessibleName(text);
    setProperty(kCommandTextProperty, text);
    setCommandExpandState(this, false, false);
}

CommandMoreButton::~CommandMoreButton() = default;

void CommandMoreButton::setOverflowState(bool open, bool available) {
    setCommandExpandState(this, open, available);
}

}  // namespace fluent::menus_toolbars::detail
