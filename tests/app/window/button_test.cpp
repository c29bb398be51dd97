/*
 * Checks that tovask::ui::Button takes its fluent style from its object name, with a 40 px minimum
 * height, and that a navButton narrows its content rectangle to the text, 15 px in from the inner
 * left edge. It also checks that tovask::ui::Menu is a kit FluentMenu.
 */
#include "app/window/button.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "app/window/menu.h"
#include "window_test_support.h"

namespace {

using Style = fluent::basicinput::Button::ButtonStyle;

TEST(ApplicationButton, StyleFollowsTheObjectName) {
    windowtest::useApplicationTheme();
    const struct {
        const char* name;
        Style style;
    } cases[] = {
        {"primary", Style::Accent},   {"saveNaming", Style::Accent},
        {"navButton", Style::Subtle}, {"namingAdvancedToggle", Style::Subtle},
        {"Primary", Style::Standard}, {"other", Style::Standard},
    };
    for (const auto& c : cases) {
        tovask::ui::Button button(QStringLiteral("text"));
        button.setObjectName(QString::fromLatin1(c.name));
        EXPECT_EQ(button.fluentStyle(), c.style) << c.name;
        EXPECT_EQ(button.minimumHeight(), 40);
    }
    // A name outside the four keeps the style the button already has.
    tovask::ui::Button renamed(QStringLiteral("text"));
    renamed.setObjectName(QStringLiteral("primary"));
    // Only the four names change the style; this rename leaves the earlier Accent in place.
    renamed.setObjectName(QStringLiteral("cancelOutputExit"));
    EXPECT_EQ(renamed.fluentStyle(), Style::Accent);
}

TEST(ApplicationButton, SidebarTextStartsFifteenPixelsInAndIsAsWideAsItsWidestLine) {
    windowtest::useApplicationTheme();
    tovask::ui::Button button(QStringLiteral("short\na much longer line"));
    const QRectF inner(4, 2, 180, 40);
    EXPECT_EQ(button.contentRect(inner), inner);  // other names: the kit's rectangle

    button.setObjectName(QStringLiteral("navButton"));
    const QFontMetrics metrics(button.font());
    const QRectF twoLines = button.contentRect(inner);
    // The inner left of 4 plus the 15 px inset gives 19; top and height stay the inner
    // rectangle's.
    EXPECT_DOUBLE_EQ(twoLines.left(), 19.0);
    EXPECT_DOUBLE_EQ(twoLines.top(), 2.0);
    EXPECT_DOUBLE_EQ(twoLines.height(), 40.0);
    // For two lines the width is the widest line's, as QFontMetrics::size measures multi-line
    // text.
    EXPECT_DOUBLE_EQ(twoLines.width(), metrics.size(0, button.text()).width());
    EXPECT_GE(twoLines.width(), metrics.horizontalAdvance(QStringLiteral("a much longer line")));

    button.setText(QStringLiteral("分段录制"));
    EXPECT_DOUBLE_EQ(button.contentRect(inner).width(), metrics.horizontalAdvance(button.text()));
}

TEST(ApplicationMenu, IsTheKitMenu) {
    windowtest::useApplicationTheme();
    tovask::ui::Menu menu(QString(), nullptr);
    // A non-null qobject_cast shows Menu derives from the kit menu.
    EXPECT_NE(qobject_cast<fluent::menus_toolbars::FluentMenu*>(&menu), nullptr);
}

}  // namespace
