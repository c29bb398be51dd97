#pragma once

// State of the particle backdrop, shared by its model and its painting.

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kit/layout/particle_backdrop.h"

class QPainter;

namespace fluent {
struct ThemeColors;
}

namespace fluent::layout {

class ParticleBackdropPrivate {
public:
    struct Ripple {
        double x = 0.0;
        double y = 0.0;
        double start = 0.0;
    };
    struct Particle {
        double x = 0.0;
        double y = 0.0;
        double phase = 0.0;
        double depth = 0.0;
    };
    struct RibbonRecord {
        double angleOffset = 0.0;
        double radiusJitter = 0.0;
        double size = 0.0;
        double alpha = 0.0;
    };
    struct Star {
        double x = 0.0;
        double y = 0.0;
        double drift = 0.0;
    };
    // Everything a frame needs that depends only on size, ratio, theme and settings.
    struct Caches {
        bool valid = false;
        QSize deviceSize;
        double ratio = 0.0;
        QPixmap background;
        QImage layer;
        std::array<QPixmap, 3> sprites;
        // Left, top, right, bottom. Solid: the whole strip, drawn over the frame. Transparent: one
        // device pixel across the strip, whose alphas scale the layer's pixels.
        std::array<QImage, 4> fadeStrips;
        // Small filled discs, rendered once per colour, radius step and quarter-pixel offset.
        mutable std::unordered_map<quint32, QImage> discs;
    };
    // The colours of one frame.
    struct Palette {
        QColor base;
        std::array<QColor, 3> colors;
        bool dark = false;
    };

    static constexpr int kMaxRipples = 3;
    static constexpr double kRippleLife = 1.6;
    static constexpr int kStarCount = 72;
    static constexpr int kCircleSegments = 192;

    ParticleBackdropPrivate();

    // fract(sin(n * 127.1 + 311.7) * 43758.5453)
    static double hash(double n);
    static Palette makePalette(const ThemeColors& colors, bool dark);
    // The fade strips' rectangles for a widget size: left, top, right, bottom.
    static std::array<QRectF, 4> fadeStripRects(const QMarginsF& margins, double width, double height);
    static bool marginIsSet(double value) { return std::abs(value) > 1e-12; }

    void generateParticles();
    void dropCaches() { caches = Caches{}; }
    bool hasFadeMargin() const;

    // Painting (particle_backdrop_painting.cpp).
    void paint(QPainter* painter, const ThemeColors& colors, bool dark, bool highContrast, QSize size, double ratio);
    void updateCaches(const Palette& palette, QSize size, double ratio);
    void drawEffect(QPainter* painter, const Palette& palette, double width, double height) const;
    void drawFadeStrips(QPainter* painter, double width, double height) const;
    void maskLayer(double width, double height);
    QPointF warp(double x, double y) const;

    ParticleBackdrop::Effect effect = ParticleBackdrop::FlowingRibbons;
    bool animationEnabled = true;
    bool gpuAcceleration = false;
    double speed = 1.0;
    int particleCount = 240;
    int maximumFrameRate = 30;
    bool interactive = false;
    bool pauseWhenInactive = true;
    ParticleBackdrop::BackgroundMode backgroundMode = ParticleBackdrop::Transparent;
    QMarginsF fadeMargins;

    QTimer timer;
    QElapsedTimer clock;
    double time = 0.0;
    int pointerX = 0;
    int pointerY = 0;
    bool pointerInside = false;
    double hover = 0.0;
    QList<Ripple> ripples;
    std::vector<Particle> particles;
    std::array<std::vector<RibbonRecord>, 3> ribbons;
    std::array<Star, kStarCount> stars;
    std::array<QPointF, kCircleSegments + 1> circle;
    Caches caches;

    QList<QPointer<QWidget>> watchedAncestors;
    bool refreshPending = false;
    std::optional<Qt::ApplicationState> applicationStateOverride;

private:
    void drawRibbons(QPainter* painter, const Palette& palette, double width, double height) const;
    void drawDots(QPainter* painter, double width, double height) const;
    void drawStarfield(QPainter* painter, const Palette& palette, double width, double height) const;
    void drawRipples(QPainter* painter, const QColor& color) const;
    // An antialiased filled disc of colour index `colorIndex` at `alpha`; from the disc images when
    // `sprites` is set (the painter maps straight onto device pixels), else drawn as an ellipse.
    void drawDisc(QPainter* painter, bool sprites, const Palette& palette, int colorIndex, QPointF centre,
                  double radius, double alpha) const;
};

}  // namespace fluent::layout
