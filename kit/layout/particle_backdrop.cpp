/*
 * ParticleBackdrop is a widget whose state lives in ParticleBackdropPrivate; a timer ticks it,
 * advancing animation time, hover easing and ripple ages, and painting is handed to the private
 * paint routine. updateRunning is the single place that starts or stops the timer, combining
 * speed, enabled state, theme, motion policy, visibility through all ancestors and application
 * state. Ancestors are watched with event filters, and changes to them are coalesced into one
 * deferred refresh of that chain.
 */
#include "kit/layout/particle_backdrop.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/core/motion_policy.h"
#include "kit/layout/particle_backdrop_p.h"

namespace fluent::layout {

namespace {

// Rounds up so the rate is never exceeded: 60 fps gives (1000 + 59) / 60 = 17 ms, 1 fps gives 1000
// ms.
int frameInterval(int framesPerSecond) {
    return (1000 + framesPerSecond - 1) / framesPerSecond;
}

// Qt's fuzzy comparison for doubles, with the exact zero case spelled out.
bool fuzzyEqual(double a, double b) {
    if (a == 0.0 || b == 0.0) return std::abs(a - b) <= 1e-12;
    // Relative test scaled by the smaller magnitude: 1.0 and 1.0 + 1e-13 give 1e-13 * 1e12 = 0.1 ≤
    // 1, so they count as equal.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Events that can change whether the backdrop is visible on screen or which widgets are its
// ancestors.
bool watchedEventType(QEvent::Type type) {
    switch (type) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::WindowStateChange:
            return true;
        default:
            return false;
    }
}

}  // namespace

ParticleBackdropPrivate::ParticleBackdropPrivate() {
    // Each star gets two coordinates in [0, 1) and a third value in [2, 6) from hash values of
    // fixed offsets of its index.
    for (int k = 0; k < kStarCount; ++k) stars[k] = {hash(k), hash(k + 99), hash(k + 6) * 4 + 2};
    // The table has kCircleSegments + 1 points so the last repeats the first and closes the
    // circle.
    for (int k = 0; k <= kCircleSegments; ++k) {
        const double a = k * 2 * std::numbers::pi / kCircleSegments;
        circle[k] = {std::cos(a), std::sin(a)};
    }
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(frameInterval(maximumFrameRate));
}

double ParticleBackdropPrivate::hash(double n) {
    const double v = std::sin(n * 127.1 + 311.7) * 43758.5453;
    // Keeps only the fractional part, so the result lies in [0, 1) and the same n always gives the
    // same value, which makes regenerated particles identical.
    return v - std::floor(v);
}

bool ParticleBackdropPrivate::hasFadeMargin() const {
    return marginIsSet(fadeMargins.left()) || marginIsSet(fadeMargins.top()) || marginIsSet(fadeMargins.right()) ||
           marginIsSet(fadeMargins.bottom());
}

void ParticleBackdropPrivate::generateParticles() {
    if (effect == ParticleBackdrop::FlowingRibbons) {
        particles.clear();
        for (int r = 0; r < 3; ++r) {
            // The count is split over three ribbons with the remainder going to the first ones: 10
            // gives 4, 3, 3.
            const int n = particleCount / 3 + (r < particleCount % 3 ? 1 : 0);
            std::vector<RibbonRecord>& ribbon = ribbons[r];
            ribbon.resize(n);
            for (int j = 0; j < n; ++j) {
                // Per-point values: a phase in [0, 2π), an offset in [-1, 1), and two factors in
                // [0.6, 2.0) and [0.3, 0.95).
                ribbon[j] = {hash(160 * r + j) * 2 * std::numbers::pi, (hash(j + 91) - 0.5) * 2,
                             hash(j + 11) * 1.4 + 0.6, hash(j + 16) * 0.65 + 0.3};
            }
        }
        return;
    }
    // Only one store is filled at a time: ribbons for FlowingRibbons, the flat particle list for
    // every other effect.
    for (auto& ribbon : ribbons) ribbon.clear();
    particles.resize(particleCount);
    for (int i = 0; i < particleCount; ++i)
        particles[i] = {hash(i + 3000), hash(i + 4000), hash(i + 5000), hash(i + 6000)};
}

ParticleBackdrop::ParticleBackdrop(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), d(std::make_unique<ParticleBackdropPrivate>()) {
    setFocusPolicy(Qt::NoFocus);
    d->generateParticles();
    connect(&d->timer, &QTimer::timeout, this, [this] {
        // Real elapsed time drives the tick; the first tick after the clock is invalid advances by
        // zero.
        const double elapsed = d->clock.isValid() ? d->clock.nsecsElapsed() / 1e9 : 0.0;
        d->clock.restart();
        tick(elapsed);
    });
    connect(MotionPolicy::instance(), &MotionPolicy::modeChanged, this, &ParticleBackdrop::updateRunning);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ParticleBackdrop::updateRunning);
    // Installs filters on the current ancestors and decides the first running state.
    refreshAncestors();
}

ParticleBackdrop::~ParticleBackdrop() {
    d->timer.stop();
}

ParticleBackdrop::Effect ParticleBackdrop::effect() const {
    return d->effect;
}
bool ParticleBackdrop::animationEnabled() const {
    return d->animationEnabled;
}
bool ParticleBackdrop::animating() const {
    return d->timer.isActive();
}
bool ParticleBackdrop::gpuAccelerationEnabled() const {
    return d->gpuAcceleration;
}
double ParticleBackdrop::speed() const {
    return d->speed;
}
int ParticleBackdrop::particleCount() const {
    return d->particleCount;
}
int ParticleBackdrop::maximumFrameRate() const {
    return d->maximumFrameRate;
}
bool ParticleBackdrop::interactive() const {
    return d->interactive;
}
bool ParticleBackdrop::pauseWhenInactive() const {
    return d->pauseWhenInactive;
}
ParticleBackdrop::BackgroundMode ParticleBackdrop::backgroundMode() const {
    return d->backgroundMode;
}
QMarginsF ParticleBackdrop::fadeMargins() const {
    return d->fadeMargins;
}
int ParticleBackdrop::frameIntervalForTesting() const {
    return d->timer.interval();
}

void ParticleBackdrop::setEffect(Effect effect) {
    // Values outside the enum range are ignored, as is re-setting the current effect.
    if (effect < FlowingRibbons || effect > Starfield || effect == d->effect) return;
    d->effect = effect;
    // A new effect starts from a clean animation: time, hover and ripples reset and cached
    // drawings are dropped.
    d->time = 0.0;
    d->pointerInside = false;
    d->hover = 0.0;
    d->ripples.clear();
    d->clock.restart();
    d->generateParticles();
    d->dropCaches();
    update();
    emit effectChanged(effect);
}

void ParticleBackdrop::setAnimationEnabled(bool enabled) {
    if (enabled == d->animationEnabled) return;
    d->animationEnabled = enabled;
    // updateRunning may emit animatingChanged, and a slot on it may delete the widget, so the own
    // signal is only sent if it still exists.
    QPointer<ParticleBackdrop> alive(this);
    updateRunning();
    if (alive) emit animationEnabledChanged(enabled);
}

void ParticleBackdrop::setPauseWhenInactive(bool pause) {
    if (pause == d->pauseWhenInactive) return;
    d->pauseWhenInactive = pause;
    QPointer<ParticleBackdrop> alive(this);
    updateRunning();
    if (alive) emit pauseWhenInactiveChanged(pause);
}

void ParticleBackdrop::setSpeed(double speed) {
    if (!std::isfinite(speed)) return;
    // Non-finite speeds are ignored and others clamped, so 5 becomes 4; a speed of 0 stops the
    // timer through ripplesAllowed.
    speed = std::clamp(speed, 0.0, 4.0);
    if (speed == d->speed) return;
    d->speed = speed;
    QPointer<ParticleBackdrop> alive(this);
    updateRunning();
    if (alive) emit speedChanged(speed);
}

void ParticleBackdrop::setGpuAccelerationEnabled(bool enabled) {
    if (enabled == d->gpuAcceleration) return;
    d->gpuAcceleration = enabled;
    update();
    emit gpuAccelerationEnabledChanged(enabled);
}

void ParticleBackdrop::setParticleCount(int count) {
    count = std::clamp(count, 0, 960);
    if (count == d->particleCount) return;
    d->particleCount = count;
    d->generateParticles();
    update();
    emit particleCountChanged(count);
}

void ParticleBackdrop::setMaximumFrameRate(int framesPerSecond) {
    framesPerSecond = std::clamp(framesPerSecond, 1, 60);
    if (framesPerSecond == d->maximumFrameRate) return;
    d->maximumFrameRate = framesPerSecond;
    d->timer.setInterval(frameInterval(framesPerSecond));
    // Restarting the clock keeps the next tick from measuring time counted under the old interval.
    d->clock.restart();
    emit maximumFrameRateChanged(framesPerSecond);
}

void ParticleBackdrop::setInteractive(bool interactive) {
    if (interactive == d->interactive) return;
    d->interactive = interactive;
    // Mouse tracking makes move events arrive without a pressed button, which hover tracking
    // needs.
    setAttribute(Qt::WA_MouseTracking, interactive);
    // Clearing the flag lets hover ease back to 0 on later ticks.
    if (!interactive) d->pointerInside = false;
    emit interactiveChanged(interactive);
}

void ParticleBackdrop::setBackgroundMode(BackgroundMode mode) {
    if (mode < Transparent || mode > Solid || mode == d->backgroundMode) return;
    d->backgroundMode = mode;
    // A solid background paints every pixel, so Qt can skip erasing beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, mode == Solid);
    d->dropCaches();
    update();
    emit backgroundModeChanged(mode);
}

void ParticleBackdrop::setFadeMargins(const QMarginsF& margins) {
    const double sides[] = {margins.left(), margins.top(), margins.right(), margins.bottom()};
    for (double side : sides)
        if (!std::isfinite(side)) return;
    const QMarginsF clamped(std::max(0.0, sides[0]), std::max(0.0, sides[1]), std::max(0.0, sides[2]),
                            std::max(0.0, sides[3]));
    const QMarginsF& old = d->fadeMargins;
    // Fuzzy comparison keeps tiny floating-point differences from dropping caches and re-emitting.
    if (fuzzyEqual(clamped.left(), old.left()) && fuzzyEqual(clamped.top(), old.top()) &&
        fuzzyEqual(clamped.right(), old.right()) && fuzzyEqual(clamped.bottom(), old.bottom()))
        return;
    d->fadeMargins = clamped;
    d->dropCaches();
    update();
    emit fadeMarginsChanged(d->fadeMargins);
}

bool ParticleBackdrop::ripplesAllowed() const {
    // These conditions also gate the timer in updateRunning, so ripples and animation stop
    // together.
    return d->speed > 0 && isEnabled() && effectiveTheme() != Theme::HighContrast &&
           MotionPolicy::instance()->shouldAnimate(d->animationEnabled, MotionPolicy::Kind::Continuous);
}

void ParticleBackdrop::triggerRipple(QPointF position) {
    // Unlike a mouse press, this path does not require interactive mode.
    if (!std::isfinite(position.x()) || !std::isfinite(position.y()) || !ripplesAllowed()) return;
    addRipple(position.x(), position.y());
}

void ParticleBackdrop::addRipple(double x, double y) {
    // At kMaxRipples the oldest ripple is dropped, so the list never grows past that size.
    if (d->ripples.size() >= ParticleBackdropPrivate::kMaxRipples) d->ripples.removeFirst();
    // Ripples are stamped with animation time, which is scaled by speed, so their age follows the
    // animation rather than the wall clock.
    d->ripples.append({x, y, d->time});
    update();
}

void ParticleBackdrop::tick(double elapsedSeconds) {
    // A stall longer than 0.1 s advances by 0.1 s only, so the animation never jumps.
    const double dt = std::min(elapsedSeconds, 0.1);
    d->time += dt * d->speed;
    const double target = d->pointerInside ? 1.0 : 0.0;
    // Hover eases exponentially toward its target; at dt = 0.05 it closes 0.3 of the remaining
    // gap.
    d->hover += std::min(dt * 6, 1.0) * (target - d->hover);
    d->ripples.removeIf([t = d->time](const ParticleBackdropPrivate::Ripple& r) {
        return t - r.start > ParticleBackdropPrivate::kRippleLife;
    });
    update();
}

void ParticleBackdrop::tickForTesting(double elapsedSeconds) {
    tick(elapsedSeconds);
}

void ParticleBackdrop::setApplicationStateForTesting(Qt::ApplicationState state) {
    d->applicationStateOverride = state;
    updateRunning();
}

bool ParticleBackdrop::effectivelyVisible() const {
    // The backdrop counts as hidden when not visible, when its window is minimised, or when its
    // ancestors clip it away entirely.
    if (!isVisible() || window()->isMinimized()) return false;
    QRect visible = rect();
    const QWidget* child = this;
    for (const QWidget* parent = parentWidget(); parent && !child->isWindow(); parent = parent->parentWidget()) {
        // The visible rectangle is moved into each parent's coordinates and cut by that parent; a
        // backdrop at y = 500 inside a 400-pixel-tall parent becomes empty.
        visible = visible.translated(child->pos()).intersected(parent->rect());
        if (visible.isEmpty()) return false;
        child = parent;
    }
    return !visible.isEmpty();
}

void ParticleBackdrop::updateRunning() {
    // Tests can override the application state; otherwise the real one is used.
    const Qt::ApplicationState state = d->applicationStateOverride.value_or(QGuiApplication::applicationState());
    const bool run =
        ripplesAllowed() && effectivelyVisible() && (!d->pauseWhenInactive || state == Qt::ApplicationActive);
    if (run == d->timer.isActive()) return;
    if (run) {
        // The clock restarts on start so the first tick does not count the time spent paused.
        d->clock.restart();
        d->timer.start();
    } else {
        d->timer.stop();
    }
    // Emitted only on an actual change, because of the early return above.
    emit animatingChanged(run);
}

void ParticleBackdrop::onThemeChanged() {
    d->dropCaches();
    QPointer<ParticleBackdrop> alive(this);
    // High contrast disables ripples and animation, so a theme change can start or stop the timer.
    updateRunning();
    if (alive) update();
}

bool ParticleBackdrop::event(QEvent* event) {
    // The base class handles the event first; the visibility and enabled checks then see the
    // updated state.
    const bool handled = QWidget::event(event);
    if (watchedEventType(event->type()) || event->type() == QEvent::EnabledChange) {
        scheduleAncestorRefresh();
        updateRunning();
    }
    return handled;
}

bool ParticleBackdrop::eventFilter(QObject* watched, QEvent* event) {
    // Ancestor events only schedule a refresh; refreshAncestors re-evaluates running afterwards,
    // so reparenting higher up is picked up.
    if (watched != this && watchedEventType(event->type())) scheduleAncestorRefresh();
    return QWidget::eventFilter(watched, event);
}

void ParticleBackdrop::scheduleAncestorRefresh() {
    // Many events in one pass produce a single refresh on the next event-loop turn.
    if (d->refreshPending) return;
    d->refreshPending = true;
    QTimer::singleShot(0, this, &ParticleBackdrop::refreshAncestors);
}

void ParticleBackdrop::refreshAncestors() {
    d->refreshPending = false;
    for (const QPointer<QWidget>& ancestor : std::as_const(d->watchedAncestors))
        if (ancestor) ancestor->removeEventFilter(this);
    d->watchedAncestors.clear();
    // The whole chain is rebuilt from the current parent upward, so a reparented ancestor is
    // handled.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        d->watchedAncestors.append(ancestor);
    }
    updateRunning();
}

void ParticleBackdrop::mouseMoveEvent(QMouseEvent* event) {
    if (d->interactive) {
        // The pointer is stored rounded to whole pixels.
        d->pointerX = qRound(event->position().x());
        d->pointerY = qRound(event->position().y());
        d->pointerInside = true;
    }
    QWidget::mouseMoveEvent(event);
}

void ParticleBackdrop::leaveEvent(QEvent* event) {
    // Cleared regardless of interactive mode, so hover always fades out once the pointer leaves.
    d->pointerInside = false;
    QWidget::leaveEvent(event);
}

void ParticleBackdrop::mousePressEvent(QMouseEvent* event) {
    // Only a left press in interactive mode adds a ripple, and only while ripples are allowed.
    if (d->interactive && event->button() == Qt::LeftButton && ripplesAllowed())
        addRipple(qRound(event->position().x()), qRound(event->position().y()));
    QWidget::mousePressEvent(event);
}

void ParticleBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFrame(&painter);
}

void ParticleBackdrop::paintFrameForTesting(QPainter* painter) {
    paintFrame(painter);
}

void ParticleBackdrop::paintFrame(QPainter* painter) {
    // Painting receives the theme colours, dark and high-contrast flags, size and device pixel
    // ratio; the drawing itself happens in the private paint routine.
    d->paint(painter, themeColors(), isDarkTheme(), effectiveTheme() == Theme::HighContrast, size(),
             devicePixelRatioF());
}

}  // namespace fluent::layout
