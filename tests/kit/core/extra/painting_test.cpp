/*
 * Tests the painting helpers and widget utilities. PixelGrid snaps rectangles and stroke
 * rectangles to device pixels, but only for axis-aligned transforms. The path and region helpers
 * clamp and select rounded corners. paintSurface fills and strokes and then restores the painter's
 * pen. typographyFont builds fonts from a style record. The utility tests read the kit's widget
 * properties, copy the nearest ancestor's theme override, and notify FluentElement widgets in
 * depth-first order.
 */
#include "kit/core/painting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/pixel_grid.h"
#include "kit/core/widget_utils.h"

using namespace fluent;
using fluent::detail::PixelGrid;

TEST(PixelGrid, SnapsStrokesToDevicePixels) {
    // Ratio 1.5: a 1 px stroke covers 2 device pixels, inset by one device pixel.
    const PixelGrid hiDpi(QTransform::fromScale(1.5, 1.5));
    ASSERT_TRUE(hiDpi.axisAligned);
    // The left edge becomes 10.2 * 1.5 = 15.3 device pixels, rounded to 15.
    const QRectF snapped = hiDpi.alignedRect(QRectF(10.2, 10.2, 20, 20));
    EXPECT_DOUBLE_EQ(snapped.left(), 10.0);  // 15.3 -> 15 device pixels
    // The stroke's outer edge is the snapped edge at device pixel 15, and the stroke rectangle's
    // edge sits one device pixel inside it, at 16 / 1.5. The right edge moves in by the same
    // device pixel.
    const auto stroke = hiDpi.alignedStrokeRect(QRectF(10.2, 10.2, 20, 20), 1.0);
    EXPECT_NEAR(stroke.width, 2.0 / 1.5, 1e-9);
    EXPECT_NEAR(stroke.rect.left(), (15 + 1) / 1.5, 1e-9);
    EXPECT_NEAR(stroke.rect.right(), (snapped.right() * 1.5 - 1) / 1.5, 1e-9);

    // Under the identity transform a 1 px stroke is inset by half a pixel, so it lies on pixel
    // centres.
    const PixelGrid plain{QTransform()};
    const auto one = plain.alignedStrokeRect(QRectF(0, 0, 10, 10), 1.0);
    EXPECT_EQ(one.rect, QRectF(0.5, 0.5, 9, 9));
    EXPECT_DOUBLE_EQ(one.width, 1.0);
    // Widths below one device pixel are raised to one.
    EXPECT_DOUBLE_EQ(plain.alignedStrokeRect(QRectF(0, 0, 10, 10), 0.4).width, 1.0);

    // A zero width or an empty rectangle gives a null stroke rectangle.
    const auto none = plain.alignedStrokeRect(QRectF(0, 0, 10, 10), 0.0);
    EXPECT_TRUE(none.rect.isNull());
    EXPECT_EQ(none.width, 0.0);
    EXPECT_TRUE(plain.alignedStrokeRect(QRectF(), 1.0).rect.isNull());
}

TEST(PixelGrid, LeavesRotatedAndUnevenTransformsAlone) {
    QTransform rotated;
    rotated.rotate(30);
    // A rotation is not axis-aligned, so rectangles are left unsnapped and a stroke is only inset
    // by half its width, 2 / 2 = 1.
    const PixelGrid turned(rotated);
    EXPECT_FALSE(turned.axisAligned);
    const QRectF r(1.3, 1.3, 10, 10);
    EXPECT_EQ(turned.alignedRect(r), r);
    EXPECT_EQ(turned.alignedStrokeRect(r, 2.0).rect, r.adjusted(1, 1, -1, -1));

    // Unequal scales still count as axis-aligned, yet the rectangle is not snapped: 1.3 stays and
    // is only inset by half the 1 px stroke.
    const PixelGrid uneven(QTransform::fromScale(1.0, 2.0));
    EXPECT_TRUE(uneven.axisAligned);
    const auto s = uneven.alignedStrokeRect(r, 1.0);
    EXPECT_EQ(s.rect, r.adjusted(0.5, 0.5, -0.5, -0.5));
    EXPECT_DOUBLE_EQ(s.width, 1.0);
    // A zero scale is not treated as axis-aligned.
    EXPECT_FALSE(PixelGrid(QTransform::fromScale(0, 1)).axisAligned);
}

TEST(Painting, RoundedRectPath) {
    // A radius of 50 is clamped to half the shorter side, 20 / 2 = 10, so the path starts 10 px
    // along the top edge and the corner pixel lies outside it.
    const QPainterPath clamped = roundedRectPath(QRectF(0, 0, 40, 20), 50);
    EXPECT_EQ(clamped.boundingRect(), QRectF(0, 0, 40, 20));
    EXPECT_EQ(clamped.currentPosition(), QPointF(10, 0));  // radius limited to 10
    EXPECT_FALSE(clamped.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(clamped.contains(QPointF(20, 10)));

    // With every corner flag off, the corners are square and their pixels lie inside.
    const QPainterPath square = roundedRectPath(QRectF(0, 0, 40, 20), 8, false, false, false, false);
    EXPECT_TRUE(square.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(square.contains(QPointF(39.5, 19.5)));

    // The first two flags round the top corners, so the top-left pixel is cut away while the
    // bottom-left one is kept.
    const QPainterPath topOnly = roundedRectPath(QRectF(0, 0, 40, 20), 8, true, true, false, false);
    EXPECT_FALSE(topOnly.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(topOnly.contains(QPointF(0.5, 19.5)));

    // A zero-width rectangle gives an empty path, and a radius of 0 gives a plain rectangle.
    EXPECT_TRUE(roundedRectPath(QRectF(0, 0, 0, 10), 4).isEmpty());
    EXPECT_EQ(roundedRectPath(QRectF(0, 0, 10, 10), 0).boundingRect(), QRectF(0, 0, 10, 10));
}

TEST(Painting, RoundedRegion) {
    EXPECT_EQ(roundedRegion(QRect(0, 0, 10, 10), 0), QRegion(0, 0, 10, 10));
    // Radius 8 on 10 x 10: d is the whole size, so the region is the inscribed circle.
    const QRegion round = roundedRegion(QRect(0, 0, 10, 10), 8);
    EXPECT_EQ(round.boundingRect(), QRect(0, 0, 10, 10));
    EXPECT_FALSE(round.contains(QPoint(0, 0)));
    EXPECT_TRUE(round.contains(QPoint(5, 5)));
    EXPECT_EQ(round, QRegion(0, 0, 10, 10, QRegion::Ellipse) + QRegion(5, 0, 0, 10));

    // Corner pixels are cut away, while points 4 px along an edge from a corner are inside.
    const QRegion menu = roundedRegion(QRect(10, 20, 100, 50), 4);
    EXPECT_EQ(menu.boundingRect(), QRect(10, 20, 100, 50));
    EXPECT_FALSE(menu.contains(QPoint(10, 20)));
    EXPECT_FALSE(menu.contains(QPoint(109, 69)));
    EXPECT_TRUE(menu.contains(QPoint(14, 20)));
    EXPECT_TRUE(menu.contains(QPoint(10, 24)));
}

TEST(Painting, PaintSurface) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen pen(Qt::green, 3);
    painter.setPen(pen);
    // Three calls that paint nothing: a transparent fill with no stroke colour, an empty
    // rectangle, and a stroke with width 0.
    paintSurface(&painter, QRectF(0, 0, 20, 20), {QColor(0, 0, 0, 0), QColor(), 0, 0});
    paintSurface(&painter, QRectF(), {Qt::black, Qt::black, 1, 0});
    paintSurface(&painter, QRectF(0, 0, 20, 20), {QColor(), Qt::black, 0, 0});  // a stroke needs a width
    EXPECT_EQ(painter.pen(), pen);
    // The pen set before the calls is restored and the centre is still white.
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));

    // The stroke covers the outer device pixel, columns and rows 2 and 11 of the 10 px box, and
    // the fill covers the pixels inside it. Pixels 1 and 12 lie outside and stay white.
    paintSurface(&painter, QRectF(2, 2, 10, 10), {Qt::blue, Qt::red, 1.0, 0.0});
    EXPECT_EQ(painter.pen(), pen);  // state restored
    painter.end();
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));  // stroke on the outer device pixel
    EXPECT_EQ(image.pixel(11, 11), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(6, 6), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(12, 12), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(Painting, TypographyFont) {
    // A weight of 600 maps to QFont::DemiBold.
    const QFont font = typographyFont({"Ombrekit UI Text", "Semibold", 14, 600, 20});
    EXPECT_EQ(font.family(), "Ombrekit UI Text");
    EXPECT_EQ(font.styleName(), "Semibold");
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_EQ(font.weight(), QFont::DemiBold);
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
    EXPECT_EQ(int(font.styleStrategy()), 0x8C0);
    // An empty style name leaves the font's style name empty.
    EXPECT_TRUE(typographyFont({"Ombrekit UI Text", "", 12, 400, 16}).styleName().isEmpty());
}

namespace {
// Appends its object name to the shared log on each theme notification, which records the visiting
// order.
struct Element : QWidget, FluentElement {
    explicit Element(QWidget* parent, QStringList* log) : QWidget(parent), log(log) {}
    void onThemeChanged() override { log->append(objectName()); }
    QStringList* log;
};
}  // namespace

TEST(WidgetUtils, ReadsKitProperties) {
    QWidget w;
    w.resize(100, 50);
    // A null widget, no property, a negative value and a non-numeric value all read as 0, while
    // 7.5 passes through.
    EXPECT_EQ(clientSideFrameRadius(nullptr), 0.0);
    EXPECT_EQ(clientSideFrameRadius(&w), 0.0);
    w.setProperty("fluentClientSideFrameRadius", -3);
    EXPECT_EQ(clientSideFrameRadius(&w), 0.0);
    w.setProperty("fluentClientSideFrameRadius", "abc");
    EXPECT_EQ(clientSideFrameRadius(&w), 0.0);
    w.setProperty("fluentClientSideFrameRadius", 7.5);
    EXPECT_EQ(clientSideFrameRadius(&w), 7.5);

    // With no property set the surface is the widget's own rectangle.
    EXPECT_TRUE(overlaySurfaceRect(nullptr).isNull());
    EXPECT_EQ(overlaySurfaceRect(&w), QRect(0, 0, 100, 50));
    w.setProperty("fluentOverlaySurfaceRect", QRect(10, 30, 200, 10));
    // A stored rectangle is clipped to the widget: (10,30,200,10) meets (0,0,100,50) in
    // (10,30,90,10).
    EXPECT_EQ(overlaySurfaceRect(&w), QRect(10, 30, 90, 10));
    w.setProperty("fluentOverlaySurfaceRect", QRect(300, 300, 10, 10));
    // A rectangle that misses the widget entirely falls back to the whole widget.
    EXPECT_EQ(overlaySurfaceRect(&w), QRect(0, 0, 100, 50));
}

TEST(WidgetUtils, InheritThemeOverride) {
    QWidget root;
    QWidget middle(&root);
    QWidget leaf(&middle);
    QObject target;
    target.setProperty("fluentThemeOverride", "Dark");
    // Returns true only when the target's property changed, which is why repeating the same call
    // gives false.
    EXPECT_TRUE(inheritThemeOverride(&target, &leaf));  // no ancestor has one: removed
    EXPECT_FALSE(target.property("fluentThemeOverride").isValid());
    EXPECT_FALSE(inheritThemeOverride(&target, &leaf));

    // The nearest ancestor's value is copied even when it is 0.
    root.setProperty("fluentThemeOverride", "Dark");
    middle.setProperty("fluentThemeOverride", 0);
    EXPECT_TRUE(inheritThemeOverride(&target, &leaf));  // the nearest one wins
    EXPECT_EQ(target.property("fluentThemeOverride"), QVariant(0));
    EXPECT_FALSE(inheritThemeOverride(&target, &leaf));
    // A null target changes nothing.
    EXPECT_FALSE(inheritThemeOverride(nullptr, &leaf));
}

TEST(WidgetUtils, RefreshFluentChildrenDepthFirst) {
    QStringList log;
    QWidget root;
    auto* a = new Element(&root, &log);
    a->setObjectName("a");
    auto* plain = new QWidget(a);
    auto* a1 = new Element(plain, &log);
    a1->setObjectName("a1");
    auto* b = new Element(&root, &log);
    b->setObjectName("b");
    // Pre-order depth-first: a, then a1 reached through the plain QWidget between them, then b.
    // Widgets that are not FluentElements are passed through, not notified.
    refreshFluentChildren(&root);
    EXPECT_EQ(log, (QStringList{"a", "a1", "b"}));
    // A null root is accepted.
    refreshFluentChildren(nullptr);
}
