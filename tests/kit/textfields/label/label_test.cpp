/*
 * Tests for Label. It elides to its width while text() and the text property keep the full string,
 * and screen readers get the full text unless an accessible name was set from outside. While
 * elided, hovering shows a bubble with the full text 8 px above the label, or below it at the top
 * of the screen. Colour roles are appended to the caller's style sheet between marker comments, an
 * explicitly set font survives theme changes, and a context menu is offered only for selectable
 * text. Motion is disabled in the bubble tests so the bubble shows and hides at once, and the
 * context menu presenter is replaced so the test captures the menu instead of opening it.
 */
#include "kit/textfields/label.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>

#include "kit/core/fluent_theme_manager.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/theme_palette.h"
#include "kit/textfields/context_menu_presenter.h"
#include "kit/textfields/tool_tip.h"

using fluent::status_info::ToolTip;
using fluent::textfields::Label;

namespace {

// Long enough that it cannot fit in the 120 px widths used below, so every eliding mode actually
// has to cut it.
const QString kLongText = QStringLiteral("Recording folder: /home/user/Videos/Vantrel/segments");

// Turns motion off for one scope and back to Full when the scope ends, whatever the mode was
// before.
struct MotionOff {
    MotionOff() { fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Disabled); }
    ~MotionOff() { fluent::MotionPolicy::instance()->setMode(fluent::MotionPolicy::Mode::Full); }
};

// Delivers a synthetic enter event at (3, 3) directly to the widget, since no real pointer moves
// over it in a test.
void enter(QWidget* w) {
    QEnterEvent event(QPointF(3, 3), QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)));
    QCoreApplication::sendEvent(w, &event);
}

void leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// Returns null until the label has created its bubble, which the tests below show happens only
// when hovering elided text.
ToolTip* bubbleOf(const Label& label) {
    return label.findChild<ToolTip*>(QStringLiteral("LabelElideToolTip"));
}

TEST(Label, ElidesToItsWidthAndKeepsTheFullText) {
    struct Case {
        Qt::TextElideMode mode;
        bool elided;
    };
    // ElideNone must leave the shown text whole, and each of the other modes must shorten it.
    const Case cases[] = {
        {Qt::ElideNone, false}, {Qt::ElideRight, true}, {Qt::ElideLeft, true}, {Qt::ElideMiddle, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Label label(kLongText);
        label.resize(120, 24);
        label.setTextElideMode(c.mode);
        EXPECT_EQ(label.text(), kLongText);
        EXPECT_EQ(label.property("text").toString(), kLongText);
        EXPECT_EQ(label.isElided(), c.elided);
        // Calls QLabel::text() past Label's own text() to read the string actually displayed,
        // which must carry the ellipsis U+2026 and fit within 120 px.
        const QString shown = label.QLabel::text();
        if (c.elided) {
            EXPECT_TRUE(shown.contains(QChar(0x2026)));
            EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(shown), 120);
        } else {
            EXPECT_EQ(shown, kLongText);
        }
    }
}

TEST(Label, ScreenReadersHearTheFullTextOfAnElidedLabel) {
    Label label(kLongText);
    label.resize(120, 24);
    label.setTextElideMode(Qt::ElideRight);
    ASSERT_TRUE(label.isElided());
    // The interface is queried once and then read again after each change, so its name must track
    // the label's text live.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), kLongText);
    label.setText(QStringLiteral("Short"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Short"));
    // A name given from outside stays.
    label.setAccessibleName(QStringLiteral("Folder"));
    label.setText(kLongText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Folder"));
}

TEST(Label, HoverOverElidedTextShowsTheFullTextAbove) {
    MotionOff motionOff;
    Label label(kLongText);
    label.setGeometry(300, 300, 120, 24);
    label.setTextElideMode(Qt::ElideRight);
    label.show();

    enter(&label);
    ToolTip* bubble = bubbleOf(label);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->text(), kLongText);
    // The bubble's bottom edge sits 8 px above the label's top at y 300; QRect::bottom() is top +
    // height − 1, hence 300 − 8 − 1 = 291.
    EXPECT_EQ(bubble->geometry().bottom(), 300 - 8 - 1);
    // The bubble must be horizontally centred on the label within one pixel, which allows for
    // rounding with odd widths.
    EXPECT_LE(qAbs(bubble->geometry().center().x() - label.geometry().center().x()), 1);

    leave(&label);
    EXPECT_FALSE(bubble->isVisible());

    enter(&label);
    ASSERT_TRUE(bubble->isVisible());
    label.resize(600, 24);  // now it fits: the bubble goes
    EXPECT_FALSE(label.isElided());
    EXPECT_FALSE(bubble->isVisible());
    // Entering again while the text fits must not bring the bubble back.
    enter(&label);
    EXPECT_FALSE(bubble->isVisible());
}

TEST(Label, NoBubbleWithoutElisionAndBelowAtTheTopEdge) {
    MotionOff motionOff;
    Label plain(kLongText);
    plain.setGeometry(300, 300, 120, 24);
    plain.show();
    enter(&plain);
    // Without an elide mode the label never elides, so no bubble child is created at all.
    EXPECT_EQ(bubbleOf(plain), nullptr);

    Label top(kLongText);
    top.setTextElideMode(Qt::ElideRight);
    top.setGeometry(0, 0, 120, 24);
    top.show();
    enter(&top);
    ASSERT_NE(bubbleOf(top), nullptr);
    // At y 0 there is no room above, so the bubble goes below the label at its top + its 24 px
    // height + the 8 px gap.
    EXPECT_EQ(bubbleOf(top)->y(), top.mapToGlobal(QPoint(0, 0)).y() + 24 + 8);
    EXPECT_EQ(bubbleOf(top)->x(), 0);  // clamped to the screen's left edge
}

TEST(Label, ColourRolesKeepTheCallersStyleSheet) {
    Label label(QStringLiteral("Status"));
    const QString own = QStringLiteral("QLabel { font-style: italic; }");
    label.setStyleSheet(own);
    // Role 2 maps to the secondary text colour; the colour declaration is appended after the
    // caller's own sheet, between begin and end marker comments, so it can be found and replaced
    // later.
    label.setTextColorRole(2);
    const QColor secondary = label.themeColors().textSecondary;
    const QString expected =
        own + QStringLiteral(
                  "\n/* Ombrekit.Label.TextColor.Begin */\ncolor: rgba(%1, %2, %3, %4); background: "
                  "transparent;\n/* Ombrekit.Label.TextColor.End */")
                  .arg(secondary.red())
                  .arg(secondary.green())
                  .arg(secondary.blue())
                  .arg(secondary.alpha());
    EXPECT_EQ(label.styleSheet(), expected);
    label.setTextColorRole(4);
    // Changing the role replaces the existing marked block rather than adding a second one.
    EXPECT_EQ(label.styleSheet().count(QStringLiteral("Ombrekit.Label.TextColor.Begin")), 1);

    // Role 0 removes the block entirely, restoring the caller's sheet unchanged, and the primary
    // text colour then comes through the palette instead.
    label.setTextColorRole(0);
    EXPECT_EQ(label.styleSheet(), own);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), label.themeColors().textPrimary);

    // An unterminated block is cut off; several blocks all go.
    EXPECT_EQ(Label::withoutColorBlock(QStringLiteral("a\n/* Ombrekit.Label.TextColor.Begin */ color: red;")),
              QStringLiteral("a"));
    // Text between an end marker and the next begin marker survives, and the line feed before each
    // block goes with the block, leaving just "b".
    EXPECT_EQ(Label::withoutColorBlock(
                  QStringLiteral("/* Ombrekit.Label.TextColor.Begin */x/* "
                                 "Ombrekit.Label.TextColor.End */b\n/* "
                                 "Ombrekit.Label.TextColor.Begin */y/* Ombrekit.Label.TextColor.End */")),
              QStringLiteral("b"));
}

TEST(Label, ExplicitFontSurvivesThemeChangesUntilTheRoleIsSetAgain) {
    Label label(QStringLiteral("Heading"));
    QFont mono(QStringLiteral("Monospace"));
    mono.setPixelSize(21);
    label.setFont(mono);
    // Two theme switches must not overwrite the explicitly set font; the 21 px pixel size shows it
    // was kept.
    fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Dark);
    fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Light);
    EXPECT_EQ(label.font().pixelSize(), 21);

    int emitted = 0;
    QObject::connect(&label, &Label::typographyChanged, [&] { ++emitted; });
    label.setFluentTypography(Typography::FontRole::Body);  // same role, still re-applied
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(label.font(), fluent::typographyFont(label.typography(Typography::FontRole::Body)));
    // Once the role font is in place, a second identical call changes nothing and emits no further
    // signal.
    label.setFluentTypography(Typography::FontRole::Body);
    EXPECT_EQ(emitted, 1);
}

TEST(Label, ContextMenuOnlyForSelectableTextAndCopiesLineFeeds) {
    QMenu* shown = nullptr;
    QString shownName;
    // The presenter hook receives the menu in place of showing it, so the test can inspect and
    // trigger its actions; it is reset to empty at the end so later tests get the default
    // behaviour.
    fluent::textfields::detail::setContextMenuPresenter([&](QMenu* menu, const QPoint&, const QString& name, QWidget*) {
        shown = menu;
        shownName = name;
    });
    Label label(QStringLiteral("first line\nsecond line"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    QCoreApplication::sendEvent(&label, &event);
    // A label without selectable text gets no menu at all.
    EXPECT_EQ(shown, nullptr);

    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QCoreApplication::sendEvent(&label, &event);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shownName, QStringLiteral("FluentLabel.ContextMenu"));
    const QList<QAction*> actions = shown->actions();
    // Index 0 acts as Copy and index 1 as Select All; Copy stays disabled until something is
    // selected.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_FALSE(actions[0]->isEnabled());  // nothing selected yet
    EXPECT_TRUE(actions[1]->isEnabled());
    actions[1]->trigger();  // Select All
    EXPECT_TRUE(label.hasSelectedText());
    // The test deletes each captured menu itself, and the next right-click builds a fresh one.
    delete shown;

    QCoreApplication::sendEvent(&label, &event);
    ASSERT_TRUE(shown->actions()[0]->isEnabled());
    shown->actions()[0]->trigger();
    // Copy keeps the line feed between the two lines in the clipboard text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first line\nsecond line"));
    delete shown;
    fluent::textfields::detail::setContextMenuPresenter({});
}

}  // namespace
