#include "kit/windowing/painted_material.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <array>

using namespace fluent::windowing;

namespace {

using Rgb = std::array<int, 3>;
Rgb rgb8(const QColor& c) {
    EXPECT_EQ(c.alpha(), 255);
    return {c.red(), c.green(), c.blue()};
}

QByteArray pixelChecksum(const QPixmap& tile) {
    const QImage image = tile.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4));
    return hash.result().toHex().left(16);
}

TEST(PaintedMaterial, NoiseTilesAreFixedPerRatioStepAndEffect) {
    struct Case {
        double ratio;
        BackdropEffect effect;
        int devicePixels;
        double tileRatio;
        const char* checksum;  // first 8 bytes of the SHA-256 of the pixels, worked out apart from the kit
    };
    const Case cases[] = {
        {1.0, BackdropEffect::Mica, 96, 1.0, "f6deaa75b8ebb9bc"},
        {1.0, BackdropEffect::Acrylic, 96, 1.0, "e3b65d3a949ca558"},
        {1.3, BackdropEffect::Mica, 120, 1.25, "e1c14e56d72ce125"},
        {1.3, BackdropEffect::Acrylic, 120, 1.25, "ec9c799f6d852eb5"},
        {10.0, BackdropEffect::Mica, 384, 4.0, "2afcc43f1305b97b"},
        {10.0, BackdropEffect::Acrylic, 384, 4.0, "3fd679f321b13320"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ratio << " " << int(c.effect));
        // The caller clamps the ratio to 0.5..4 before asking.
        const QPixmap tile = materialNoiseTile(std::min(c.ratio, 4.0), c.effect);
        EXPECT_EQ(tile.width(), c.devicePixels);
        EXPECT_EQ(tile.height(), c.devicePixels);
        EXPECT_DOUBLE_EQ(tile.devicePixelRatio(), c.tileRatio);
        EXPECT_EQ(pixelChecksum(tile), QByteArray(c.checksum));
    }
    EXPECT_NE(pixelChecksum(materialNoiseTile(1.0, BackdropEffect::Mica)),
              pixelChecksum(materialNoiseTile(1.0, BackdropEffect::Acrylic)));
}

TEST(PaintedMaterial, SurfaceColoursAndFallbacks) {
    // Worked out by hand: Mica is 90 % of the way from the base to the tint, and
    // inactive 34 % of the way back; light tint (243, 242, 241).
    PaintedMaterialSpec mica = makePaintedMaterialSpec(false, QColor(243, 243, 243), QColor(0, 95, 184));
    mica.effect = BackdropEffect::Mica;
    EXPECT_EQ(rgb8(materialSurfaceColor(mica)), (Rgb{243, 242, 241}));  // 243, 242.1, 241.2
    mica.active = false;
    EXPECT_EQ(rgb8(materialSurfaceColor(mica)), (Rgb{243, 242, 242}));  // 243, 242.41, 241.81
    mica.baseColor = QColor(200, 100, 0);
    mica.tintColor = QColor(0, 100, 200);
    mica.active = true;
    EXPECT_EQ(rgb8(materialSurfaceColor(mica)), (Rgb{20, 100, 180}));
    mica.active = false;
    EXPECT_EQ(rgb8(materialSurfaceColor(mica)), (Rgb{81, 100, 119}));  // 81.2, 100, 118.8

    // Acrylic: the luminosity colour lifted (light: 252 grey x 1.06 saturates at white;
    // dark: 44 grey x 1.22 = 53.7), mixed in by the highlight opacity, then the luminosity
    // colour by its opacity; inactive at 72 % strength and 18 % back to the base.
    PaintedMaterialSpec acrylic = makePaintedMaterialSpec(false, QColor(), QColor());
    acrylic.effect = BackdropEffect::Acrylic;
    EXPECT_EQ(rgb8(materialSurfaceColor(acrylic)), (Rgb{249, 249, 249}));  // 245.64 -> 249.46
    acrylic.active = false;
    EXPECT_EQ(rgb8(materialSurfaceColor(acrylic)), (Rgb{247, 247, 247}));  // 244.90 -> 247.97 -> 247.07
    PaintedMaterialSpec darkAcrylic = makePaintedMaterialSpec(true, QColor(), QColor());
    darkAcrylic.effect = BackdropEffect::Acrylic;
    EXPECT_EQ(rgb8(materialSurfaceColor(darkAcrylic)), (Rgb{41, 41, 41}));  // 35.47 -> 41.01

    PaintedMaterialSpec dark = makePaintedMaterialSpec(true, QColor(), QColor());
    EXPECT_EQ(materialSurfaceColor(dark), QColor(32, 32, 32)) << "Solid: the base; an invalid dark base is 32 grey";
    EXPECT_DOUBLE_EQ(dark.luminosityOpacity, 0.65);
    EXPECT_DOUBLE_EQ(dark.highlightOpacity, 0.16);

    EXPECT_EQ(mixMaterialColor(QColor(), QColor(), 0.5), QColor(243, 243, 243));
    EXPECT_EQ(mixMaterialColor(QColor(0, 0, 0), QColor(200, 100, 50, 10), std::nan("")), QColor(200, 100, 50));
    EXPECT_EQ(mixMaterialColor(QColor(0, 0, 0), QColor(200, 100, 50), -3), QColor(0, 0, 0));
}

TEST(PaintedMaterial, PaintsOnlyTheBaseForSolidAndNothingForAnEmptyRect) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter painter(&image);
    PaintedMaterialSpec spec = makePaintedMaterialSpec(false, QColor(10, 20, 30), QColor());
    paintPaintedMaterial(&painter, QRectF(), spec);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    paintPaintedMaterial(&painter, QRectF(0, 0, 40, 40), spec);
    for (const QPoint p : {QPoint(0, 0), QPoint(17, 23), QPoint(39, 39)})
        EXPECT_EQ(image.pixelColor(p), QColor(10, 20, 30));

    // Acrylic glows in the default accent when none is given; it differs from the plain surface.
    spec.effect = BackdropEffect::Acrylic;
    paintPaintedMaterial(&painter, QRectF(0, 0, 40, 40), spec);
    EXPECT_NE(image.pixelColor(36, 2), materialSurfaceColor(spec));
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver) << "the painter is left as it was";
}

}  // namespace
