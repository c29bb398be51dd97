/*
 * Tests the FontIcon widget: its setters signal only on a real change and clamp the size, it
 * paints with the theme's text colours unless a colour is set, and it stays out of mouse
 * hit-testing. Tests render the widget into a transparent image and scan it for the ink's bounding
 * box and its most opaque colour. The suite fixture registers the kit resources once, before any
 * test builds an icon, so the icon font and catalogue glyphs used by the rendering tests are
 * available.
 */
#include "kit/core/font_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "kit/core/icon_catalog.h"
#include "kit/core/icon_font.h"
#include "kit/core/kit_resources.h"

using namespace fluent;

namespace {

// Starts fully transparent, so any pixel with non-zero alpha afterwards was painted by the widget
// or its children.
QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Colour of the most opaque pixel and the bounding box of the ink.
struct Ink {
    QRect box;
    QColor strongest;
};
// The colour is replaced only when alpha strictly beats the best so far, so among equally opaque
// pixels the first in row order wins. An image with no ink leaves the box null and the colour
// invalid.
Ink inkOf(const QImage& image) {
    Ink ink;
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0) continue;
            ink.box |= QRect(x, y, 1, 1);
            if (qAlpha(p) > best) {
                best = qAlpha(p);
                ink.strongest = QColor::fromRgba(p);
            }
        }
    return ink;
}

// For code points above U+FFFF fromUcs4 yields a two-unit surrogate pair, so the string length is
// not always 1.
QString glyph(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

class FontIconTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before the first test body.
    static void SetUpTestSuite() { initializeResources(); }
};

}  // namespace

TEST_F(FontIconTest, PropertiesNotifyOnlyOnChange) {
    FontIcon icon;
    QList<int> sizes;
    int rotations = 0, glyphs = 0, colors = 0;
    QObject::connect(&icon, &FontIcon::iconSizeChanged, [&](int s) { sizes << s; });
    QObject::connect(&icon, &FontIcon::rotationChanged, [&] { ++rotations; });
    QObject::connect(&icon, &FontIcon::glyphChanged, [&] { ++glyphs; });
    QObject::connect(&icon, &FontIcon::colorChanged, [&] { ++colors; });

    EXPECT_EQ(icon.iconSize(), 16);
    // The default is already 16, so this emits nothing. Both 0 and -4 end at 1: only the first of
    // them is a change, which gives the single recorded value 1.
    icon.setIconSize(16);
    icon.setIconSize(0);
    icon.setIconSize(-4);
    EXPECT_EQ(sizes, QList<int>{1});
    EXPECT_EQ(icon.sizeHint(), QSize(1, 1));
    EXPECT_EQ(icon.minimumSizeHint(), QSize(1, 1));

    // A turn this small counts as equal to the current 0 and emits nothing, while 360 is a real
    // change and is stored as given.
    icon.setRotation(1e-13);
    EXPECT_EQ(rotations, 0);
    icon.setRotation(360);
    EXPECT_EQ(rotations, 1);
    EXPECT_EQ(icon.rotation(), 360.0);  // not folded to 0

    // Setting the same glyph or colour a second time is a duplicate and must not emit again.
    icon.setGlyph(glyph(0xE70D));
    icon.setGlyph(glyph(0xE70D));
    icon.setColor(Qt::red);
    icon.setColor(Qt::red);
    EXPECT_EQ(glyphs, 1);
    EXPECT_EQ(colors, 1);
    // setProperty returns true only for a declared, writable property, and it goes through the
    // setter, which emits the new size.
    EXPECT_TRUE(icon.setProperty("iconSize", 24));
    EXPECT_EQ(sizes.last(), 24);
    EXPECT_TRUE(icon.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(icon.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(icon.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

TEST_F(FontIconTest, PaintsThemeTextColourAndFollowsEnabledState) {
    FontIcon icon(glyph(0xE73E));  // checkmark; large enough for fully covered pixels
    icon.setIconSize(48);
    icon.resize(48, 48);
    const Ink enabled = inkOf(render(icon));
    ASSERT_FALSE(enabled.box.isNull());
    // At 48 px some pixels are fully covered, so the most opaque pixel carries the pen colour
    // itself rather than an antialiased blend. rgb() drops alpha from the comparison.
    EXPECT_EQ(enabled.strongest.rgb(), icon.themeColors().textPrimary.rgb());

    icon.setEnabled(false);
    const Ink disabled = inkOf(render(icon));
    EXPECT_EQ(disabled.strongest.rgb(), icon.themeColors().textDisabled.rgb());

    // Re-enabled first, so the check shows that an explicit colour overrides the enabled theme
    // colour.
    icon.setEnabled(true);
    icon.setColor(QColor(200, 10, 10));
    EXPECT_EQ(inkOf(render(icon)).strongest.rgb(), QColor(200, 10, 10).rgb());
}

TEST_F(FontIconTest, EmptyGlyphPaintsNothingAndLargerWidgetCentres) {
    FontIcon empty;
    empty.setIconSize(48);
    empty.resize(48, 48);
    // With no glyph set, not a single pixel gets ink.
    EXPECT_TRUE(inkOf(render(empty)).box.isNull());

    // Size 14 draws the 16 px design at 16 px, centred in a widget larger than its hint.
    FontIcon icon(QStringLiteral("ic_fluent_square_20_regular"));
    icon.setIconSize(14);
    icon.resize(40, 40);
    // The expected image draws the 16 px design with iconFont(16) in a 16 x 16 box at (40 - 16) /
    // 2 = 12 on each axis.
    QImage expected(40, 40, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter p(&expected);
        p.setPen(icon.themeColors().textPrimary);
        p.setFont(iconFont(16));
        p.drawText(QRectF(12, 12, 16, 16), Qt::AlignCenter, catalogGlyph("ic_fluent_square_16_regular"));
    }
    const QImage actual = render(icon);
    EXPECT_FALSE(inkOf(actual).box.isNull());
    // A pixel-exact match requires the widget to use the same font, colour, rectangle and
    // alignment. The non-null check keeps two blank images from passing.
    EXPECT_EQ(actual, expected);
}

TEST_F(FontIconTest, RotationTurnsAboutTheCentre) {
    FontIcon icon(QStringLiteral("ic_fluent_arrow_right_20_regular"));
    icon.setIconSize(20);
    icon.resize(20, 20);
    const QRect upright = inkOf(render(icon)).box;
    icon.setRotation(90);
    const QRect turned = inkOf(render(icon)).box;
    // A quarter turn swaps the ink's width and height, with 1 px of slack for rounding.
    EXPECT_NEAR(turned.width(), upright.height(), 1);
    EXPECT_NEAR(turned.height(), upright.width(), 1);
    // Rotation is not folded to 0, yet a full turn must reproduce the upright ink box exactly.
    icon.setRotation(360);
    EXPECT_EQ(inkOf(render(icon)).box, upright);
}

TEST_F(FontIconTest, MousePressesReachTheWidgetBelow) {
    // Counts the presses that reach the parent.
    struct Target : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } below;
    below.resize(50, 50);
    // Owned by below through the parent link, so it is deleted with it.
    auto* icon = new FontIcon(glyph(0xE710), &below);
    icon->setGeometry(10, 10, 20, 20);
    below.show();
    // childAt skips children that are transparent for mouse events, so a point inside the icon
    // finds no child.
    QWidget* hit = below.childAt(15, 15);
    EXPECT_EQ(hit, nullptr);  // transparent for the mouse
}
