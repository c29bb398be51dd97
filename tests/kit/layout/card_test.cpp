/*
 * Tests for Card, a frame that paints a themed surface with an optional border. Each appearance
 * maps to one theme colour, which the card exposes through surfaceColor(), the fluentSurfaceColor
 * property and the palette's Window and Base roles. The tests check that setters emit only on real
 * changes and that a theme switch refreshes the colour. They sample rendered pixels to tell fill,
 * border and nothing apart.
 */
#include "kit/layout/card.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>
#include <QPalette>
#include <QSignalSpy>

#include "kit/core/fluent_theme_manager.h"

using fluent::layout::Card;

namespace {

// Reads the fluentSurfaceColor dynamic property as a QColor; if the property is unset this yields
// an invalid colour, which fails the comparisons.
QColor publishedColor(const QWidget& w) {
    return w.property("fluentSurfaceColor").value<QColor>();
}

// Renders the widget and its children over an image prefilled with background, so any pixel the
// widget leaves unpainted keeps that colour.
QImage renderOn(QWidget& w, QColor background) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Setting Light again on exit undoes the Dark switch made in FollowsTheThemeSwitch before the next
// test runs.
struct LightTheme {
    LightTheme() { fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Light); }
    ~LightTheme() { fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Light); }
};

}  // namespace

TEST(Card, PublishesTheColourOfEachAppearance) {
    LightTheme theme;
    Card card;
    EXPECT_EQ(card.appearance(), Card::Layer);
    EXPECT_TRUE(card.borderVisible());
    EXPECT_EQ(card.frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(card.autoFillBackground());
    EXPECT_EQ(publishedColor(card), card.themeColors().bgLayer);

    QSignalSpy appearanceSpy(&card, &Card::appearanceChanged);
    const struct {
        Card::Appearance appearance;
        // Pointer to the ThemeColors member expected for the appearance; it is read from
        // card.themeColors() after each switch, so it reflects the current theme.
        QColor fluent::ThemeColors::*slot;
    } cases[] = {{Card::Canvas, &fluent::ThemeColors::bgCanvas},
                 {Card::LayerAlt, &fluent::ThemeColors::bgLayerAlt},
                 {Card::Layer, &fluent::ThemeColors::bgLayer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appearance);
        card.setAppearance(c.appearance);
        const QColor expected = card.themeColors().*c.slot;
        EXPECT_EQ(card.surfaceColor(), expected);
        EXPECT_EQ(publishedColor(card), expected);
        // An Active and a Disabled role are both checked, so the colour must be set across colour
        // groups, not just the active one.
        EXPECT_EQ(card.palette().brush(QPalette::Active, QPalette::Window).color(), expected);
        EXPECT_EQ(card.palette().brush(QPalette::Disabled, QPalette::Base).color(), expected);
    }
    EXPECT_EQ(appearanceSpy.count(), 3);
    // Layer is already current after the loop, so this emits nothing.
    card.setAppearance(Card::Layer);
    EXPECT_EQ(appearanceSpy.count(), 3);

    QSignalSpy borderSpy(&card, &Card::borderVisibleChanged);
    card.setBorderVisible(false);
    card.setBorderVisible(false);
    ASSERT_EQ(borderSpy.count(), 1);
    EXPECT_EQ(borderSpy.at(0).at(0).toBool(), false);
}

TEST(Card, FollowsTheThemeSwitch) {
    LightTheme theme;
    Card card;
    card.setAppearance(Card::Canvas);
    const QColor light = publishedColor(card);
    fluent::FluentThemeManager::instance().setTheme(fluent::Theme::Dark);
    card.onThemeChanged();  // what the manager does for a hidden widget in a later batch
    EXPECT_NE(publishedColor(card), light);
    EXPECT_EQ(publishedColor(card), card.themeColors().bgCanvas);
    EXPECT_EQ(card.palette().brush(QPalette::Inactive, QPalette::Window).color(), card.themeColors().bgCanvas);
}

TEST(Card, PaintsFillBorderOrNothing) {
    LightTheme theme;
    Card card;
    card.resize(60, 40);
    const QColor fill = card.themeColors().bgLayer;
    const QColor under(255, 0, 0);

    QImage bordered = renderOn(card, under);
    // (30, 20) lies inside the fill; (0, 20) on the left edge is the border stroke; the corner
    // pixel lies outside the rounded arc, so the red underlay shows.
    EXPECT_EQ(bordered.pixelColor(30, 20), fill);
    EXPECT_NE(bordered.pixelColor(0, 20), fill);  // the card border
    EXPECT_EQ(bordered.pixelColor(0, 0), under);  // outside the corner arc

    card.setBorderVisible(false);
    QImage plain = renderOn(card, under);
    // Without the border the fill reaches the left edge.
    EXPECT_EQ(plain.pixelColor(0, 20), fill);

    // A fully transparent bgLayer for the light theme, with the border already off, leaves nothing
    // painted: red shows both inside and at the edge.
    ASSERT_TRUE(card.setThemeOverrides(QJsonObject{{"light", QJsonObject{{"bgLayer", "#00000000"}}}}));
    QImage nothing = renderOn(card, under);
    EXPECT_EQ(nothing.pixelColor(30, 20), under);
    EXPECT_EQ(nothing.pixelColor(0, 20), under);
}
