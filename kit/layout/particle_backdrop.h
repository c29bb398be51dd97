#pragma once

// Decorative animated background: flowing ribbons, floating dots or a
// starfield in colours taken from the theme's accent, with an optional pointer
// swirl and click ripples and fades towards chosen margins. Its frame timer
// runs only while the widget can be seen and motion is allowed.

#include <QMarginsF>
#include <QPointF>
#include <QWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::layout {

class ParticleBackdropPrivate;

class ParticleBackdrop : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(Effect effect READ effect WRITE setEffect NOTIFY effectChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(bool gpuAccelerationEnabled READ gpuAccelerationEnabled WRITE setGpuAccelerationEnabled NOTIFY
                   gpuAccelerationEnabledChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(int particleCount READ particleCount WRITE setParticleCount NOTIFY particleCountChanged)
    Q_PROPERTY(int maximumFrameRate READ maximumFrameRate WRITE setMaximumFrameRate NOTIFY maximumFrameRateChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool pauseWhenInactive READ pauseWhenInactive WRITE setPauseWhenInactive NOTIFY pauseWhenInactiveChanged)
    Q_PROPERTY(BackgroundMode backgroundMode READ backgroundMode WRITE setBackgroundMode NOTIFY backgroundModeChanged)
    Q_PROPERTY(QMarginsF fadeMargins READ fadeMargins WRITE setFadeMargins NOTIFY fadeMarginsChanged)
public:
    enum Effect { FlowingRibbons = 0, FloatingDots = 1, Starfield = 2 };
    Q_ENUM(Effect)
    enum BackgroundMode { Transparent = 0, Solid = 1 };
    Q_ENUM(BackgroundMode)

    explicit ParticleBackdrop(QWidget* parent = nullptr);
    ~ParticleBackdrop() override;

    Effect effect() const;
    void setEffect(Effect effect);
    bool animationEnabled() const;
    void setAnimationEnabled(bool enabled);
    bool animating() const;
    bool gpuAccelerationEnabled() const;
    void setGpuAccelerationEnabled(bool enabled);
    double speed() const;
    void setSpeed(double speed);  // non-finite ignored; 0..4
    int particleCount() const;
    void setParticleCount(int count);  // 0..960
    int maximumFrameRate() const;
    void setMaximumFrameRate(int framesPerSecond);  // 1..60
    bool interactive() const;
    void setInteractive(bool interactive);
    bool pauseWhenInactive() const;
    void setPauseWhenInactive(bool pause);
    BackgroundMode backgroundMode() const;
    void setBackgroundMode(BackgroundMode mode);
    QMarginsF fadeMargins() const;
    void setFadeMargins(const QMarginsF& margins);  // negative sides become 0; non-finite ignored

    Q_INVOKABLE void triggerRipple(QPointF position);

    void onThemeChanged() override;

    // Test hooks: the model's state, one tick with a chosen elapsed time, and
    // an application state that stands in for the real one.
    const ParticleBackdropPrivate& stateForTesting() const { return *d; }
    void tickForTesting(double elapsedSeconds);
    void setApplicationStateForTesting(Qt::ApplicationState state);
    int frameIntervalForTesting() const;
    // Paints one frame into the painter (the benchmark's entry).
    void paintFrameForTesting(QPainter* painter);

signals:
    void effectChanged(fluent::layout::ParticleBackdrop::Effect effect);
    void animationEnabledChanged(bool enabled);
    void animatingChanged(bool animating);
    void gpuAccelerationEnabledChanged(bool enabled);
    void speedChanged(double speed);
    void particleCountChanged(int count);
    void maximumFrameRateChanged(int framesPerSecond);
    void interactiveChanged(bool interactive);
    void pauseWhenInactiveChanged(bool pause);
    void backgroundModeChanged(fluent::layout::ParticleBackdrop::BackgroundMode mode);
    void fadeMarginsChanged(QMarginsF margins);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class ParticleBackdropPrivate;
    void tick(double elapsedSeconds);
    void updateRunning();
    bool ripplesAllowed() const;
    bool effectivelyVisible() const;
    void scheduleAncestorRefresh();
    void refreshAncestors();
    void addRipple(double x, double y);
    void paintFrame(QPainter* painter);

    std::unique_ptr<ParticleBackdropPrivate> d;
};

}  // namespace fluent::layout
