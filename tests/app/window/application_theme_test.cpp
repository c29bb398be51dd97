/*
 * Checks that the application theme, applied through windowtest::useApplicationTheme, installs the
 * MiSans font at 15 px, the Fusion style, the kit's dark theme and its palette, and that a second
 * call changes nothing. The later tests build a window carrying windowStyleSheet plus
 * applicationStyleSheet and read back what those rules give labels by role and message boxes by
 * parent. Each test applies the theme first, so each can run alone.
 */
#include "app/window/application_theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QVBoxLayout>

#include "kit/core/fluent_theme_manager.h"
#include "kit/core/theme_palette.h"
#include "window_test_support.h"

namespace {

TEST(ApplicationTheme, LoadsMiSansDarkKitThemeAndPaletteOnceOnly) {
    windowtest::useApplicationTheme();
    EXPECT_EQ(tovask::ui::applicationFontFamily(), QStringLiteral("MiSans"));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("MiSans"));
    EXPECT_EQ(QApplication::font().pixelSize(), 15);
    // The font really is MiSans, not a fallback that took its name.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("MiSans"));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(fluent::FluentThemeManager::instance().theme(), fluent::Theme::Dark);

    const auto definition = fluent::ThemePalette::instance().definition();
    EXPECT_EQ(definition.fontFamily, QStringLiteral("MiSans"));
    // The scale is the 15 px application size over 14, so a 14 px size comes out at 14 × 15/14 =
    // 15 px.
    EXPECT_DOUBLE_EQ(definition.fontScale, 15.0 / 14.0);
    EXPECT_EQ(definition.light.accentDefault, QColor("#FF2D55"));
    EXPECT_EQ(definition.dark.bgCanvas, QColor("#0B0B0D"));
    // Light-only keys keep the kit's values.
    EXPECT_EQ(definition.light.bgCanvas, fluent::ThemePalette::defaultDefinition().light.bgCanvas);

    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), QColor("#17171B"));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), QColor("#6E6E77"));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), QColor("#F7F7F8"));

    // An unchanged generation after the second call shows the palette definition was not loaded
    // again.
    const auto generation = fluent::ThemePalette::instance().generation();
    windowtest::useApplicationTheme();
    EXPECT_EQ(fluent::ThemePalette::instance().generation(), generation);
}

TEST(ApplicationTheme, SemiboldFaceServesTheHeavierWeights) {
    windowtest::useApplicationTheme();
    // A Medium request must be served by the family's Semibold face, read back through QFontInfo.
    QFont heading(QStringLiteral("MiSans"));
    heading.setWeight(QFont::Medium);
    const QFontInfo info(heading);
    EXPECT_EQ(info.family(), QStringLiteral("MiSans"));
    EXPECT_EQ(info.styleName(), QStringLiteral("Semibold"));
}

TEST(ApplicationTheme, WindowStyleSheetGivesRolesTheirSizeAndColour) {
    windowtest::useApplicationTheme();
    QWidget window;
    window.setObjectName(QStringLiteral("appWindow"));
    window.setStyleSheet(tovask::ui::windowStyleSheet() + tovask::ui::applicationStyleSheet());
    auto* layout = new QVBoxLayout(&window);
    auto* helper = new QLabel(QStringLiteral("hint"));
    helper->setProperty("role", QStringLiteral("helper"));
    auto* plain = new QLabel(QStringLiteral("plain"));
    auto* title = new QLabel(QStringLiteral("title"));
    title->setProperty("role", QStringLiteral("pageTitle"));
    layout->addWidget(helper);
    layout->addWidget(plain);
    layout->addWidget(title);
    // Polishing the window and then each label applies the style sheet's rules before fonts and
    // palettes are read; unpolished labels would still show the plain application font.
    window.ensurePolished();
    for (QLabel* label : {helper, plain, title}) label->ensurePolished();

    // The helper role shrinks to 13 px and greys the text, an unmarked label keeps 15 px and the
    // body colour, and pageTitle grows to 21 px at DemiBold.
    EXPECT_EQ(helper->font().pixelSize(), 13);
    EXPECT_EQ(helper->palette().color(QPalette::WindowText), QColor("#A9A9B2"));
    EXPECT_EQ(plain->font().pixelSize(), 15);
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor("#F7F7F8"));
    EXPECT_EQ(title->font().pixelSize(), 21);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
}

TEST(ApplicationTheme, MessageBoxTextWidths) {
    windowtest::useApplicationTheme();
    const auto messageWidth = [](QMessageBox& box) {
        box.setText(QStringLiteral("x"));
        box.show();
        // The label is found by the object name QMessageBox gives it; -1 when absent fails both
        // width checks below.
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        return label ? label->width() : -1;
    };
    QWidget window;
    window.setObjectName(QStringLiteral("appWindow"));
    window.setStyleSheet(tovask::ui::windowStyleSheet() + tovask::ui::applicationStyleSheet());
    QMessageBox inWindow(&window);
    EXPECT_GE(messageWidth(inWindow), 360);

    QMessageBox own;
    own.setStyleSheet(tovask::ui::messageBoxStyleSheet());
    // The message box's own sheet fixes the label at exactly 520 px, even for one character.
    EXPECT_EQ(messageWidth(own), 520);
}

}  // namespace
