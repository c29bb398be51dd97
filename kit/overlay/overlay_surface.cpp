/*
 * Three helpers for overlay widgets. OverlaySurface computes the rectangle inside the shadow
 * margin and paints the shadow through paintElevationShadow. OverlayFade installs an opacity
 * effect on the owner and animates either that effect or a property given by the caller.
 * OverlayLifecycle runs the caller's open and close callbacks in order and checks after each one
 * whether the owner was closed, reopened or destroyed.
 */
#include "kit/overlay/overlay_surface.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWidget>
#include <algorithm>

#include "kit/core/motion_policy.h"

namespace fluent::overlay {

// The owner is kept as a raw pointer and dereferenced on every call, so it must outlive this
// object.
OverlaySurface::OverlaySurface(const QWidget* owner, int shadowMargin, ShadowRings shadow)
    : m_owner(owner), m_shadowMargin(shadowMargin), m_shadow(shadow) {}

QRect OverlaySurface::surfaceRect() const {
    const int m = m_shadowMargin;
    // For example, a 200x100 owner with margin 12 gives the rectangle at (12,12) sized 176x76.
    return m_owner->rect().adjusted(m, m, -m, -m);
}

QSize OverlaySurface::contentSize() const {
    // Clamped at zero: width 20 with margin 12 gives 0 instead of -4.
    return {std::max(0, m_owner->width() - 2 * m_shadowMargin), std::max(0, m_owner->height() - 2 * m_shadowMargin)};
}

void OverlaySurface::paintShadow(QPainter* painter, const QRectF& surface, const ElevationSpec& elevation,
                                 double radius) const {
    paintElevationShadow(painter, surface, {elevation, radius, m_shadow.rings, m_shadow.strength, m_shadow.offsetY});
}

OverlayFade::OverlayFade(QWidget* owner, double opacity, QObject* target, const QByteArray& property) : QObject(owner) {
    m_effect = new QGraphicsOpacityEffect(owner);
    m_effect->setOpacity(opacity);
    // QWidget deletes any effect already installed before it installs this one.
    owner->setGraphicsEffect(m_effect);
    // When a target is given, the animation never touches the effect, and the effect's opacity
    // changes only through setOpacity.
    if (target)
        m_animation = new QPropertyAnimation(target, property, owner);
    else
        m_animation = new QPropertyAnimation(m_effect, "opacity", owner);
    connect(m_animation, &QPropertyAnimation::finished, this, &OverlayFade::finished);
}

bool OverlayFade::running() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void OverlayFade::setOpacity(double opacity) {
    m_effect->setOpacity(opacity);
}

double OverlayFade::opacity() const {
    return m_effect->opacity();
}

void OverlayFade::fadeTo(double from, double to, const QEasingCurve& curve, int baseDuration, bool enabled) {
    // Stopping first makes a running fade restart from `from` instead of continuing its old run.
    m_animation->stop();
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->setEasingCurve(curve);
    startAnimation(m_animation, baseDuration, enabled);
}

void OverlayFade::stop() {
    m_animation->stop();
}

void OverlayFade::finish() {
    // Jumping to the duration applies the end value; a fade that is not running is left alone.
    if (running()) m_animation->setCurrentTime(m_animation->duration());
}

bool OverlayLifecycle::openAborted(bool fadeRunning) {
    // Aborted when opening has already ended or a close has begun; with opening true and closing
    // false, the open goes on.
    if (!opening || closing) {
        opening = false;
        if (!fadeRunning) closing = false;
        return true;
    }
    return false;
}

OverlayLifecycle::Announced OverlayLifecycle::announceOpen(const std::function<void()>& onOpening,
                                                           const std::function<void()>& onAboutToShow,
                                                           const std::function<void()>& onOpenChanged,
                                                           const std::function<bool()>& aborted) {
    onOpening();
    if (aborted()) return Announced::Aborted;
    onAboutToShow();
    if (aborted()) return Announced::Aborted;
    // This check comes after the first two callbacks, so opening and aboutToShow fire even on a
    // surface that is already open; only a real change sets isOpen and calls onOpenChanged.
    if (isOpen) return Announced::Unchanged;
    isOpen = true;
    onOpenChanged();
    return aborted() ? Announced::Aborted : Announced::Changed;
}

OverlayLifecycle::Announced OverlayLifecycle::announceClose(const QPointer<QObject>& guard,
                                                            const std::function<void()>& onClosing,
                                                            const std::function<void()>& onAboutToHide,
                                                            const std::function<void()>& onOpenChanged) {
    // The flags live in the owner: read them only while it is alive.
    onClosing();
    if (!guard) return Announced::Aborted;
    onAboutToHide();
    // closing turning false during aboutToHide means a slot cancelled the close.
    if (!guard || !closing) return Announced::Aborted;
    if (!isOpen) return Announced::Unchanged;
    isOpen = false;
    onOpenChanged();
    // isOpen being true again after openChanged means a slot reopened the surface.
    if (!guard || isOpen || !closing) return Announced::Aborted;
    return Announced::Changed;
}

}  // namespace fluent::overlay
