#include "kit/overlay/overlay_coordinator.h"

#include <QEvent>

#include "kit/core/widget_utils.h"

namespace fluent::overlay {

OverlayCoordinator::OverlayCoordinator(QWidget* surface, QObject* parent) : QObject(parent), surface_(surface) {
    if (surface) surface->setProperty(kOverlaySurfaceProperty, true);
}

OverlayCoordinator::~OverlayCoordinator() {
    if (host_) host_->removeEventFilter(this);
    releaseScrim(true);
}

void OverlayCoordinator::adoptIntoHost(QWidget* widget) {
    if (widget && host_ && (widget->parentWidget() != host_ || widget->isWindow()))
        widget->setParent(host_, Qt::Widget);
}

void OverlayCoordinator::attachToHost(QWidget* host) {
    if (!host) return;
    if (host_ != host) {
        if (host_) host_->removeEventFilter(this);
        host_ = host;
        host->installEventFilter(this);
    }
    adoptIntoHost(surface_);
    adoptIntoHost(scrim_);
    layoutScrim();
}

void OverlayCoordinator::detachHost() {
    if (host_) host_->removeEventFilter(this);
    host_.clear();
}

OverlayScrim* OverlayCoordinator::ensureScrim(const QString& objectName) {
    if (!host_) return nullptr;
    if (scrim_) {
        adoptIntoHost(scrim_);
    } else {
        scrim_ = new OverlayScrim(host_, objectName);
        connect(scrim_, &OverlayScrim::pressed, this, &OverlayCoordinator::scrimPressed);
    }
    layoutScrim();
    return scrim_;
}

void OverlayCoordinator::raise() {
    if (scrim_) scrim_->raise();
    if (surface_ && surface_->isVisible()) surface_->raise();
}

void OverlayCoordinator::releaseScrim(bool immediately) {
    if (!scrim_) return;
    OverlayScrim* scrim = scrim_;
    scrim_.clear();
    scrim->hide();
    if (immediately)
        delete scrim;
    else
        scrim->deleteLater();
}

void OverlayCoordinator::layoutScrim() {
    if (scrim_ && host_) scrim_->setGeometry(overlaySurfaceRect(host_));
}

bool OverlayCoordinator::eventFilter(QObject* watched, QEvent* event) {
    if (watched && watched == host_.data()) {
        if (event->type() == QEvent::Destroy) {
            // The scrim is the host's child and dies with it.
            scrim_.clear();
            host_.clear();
            emit hostDestroyed();
        } else if (event->type() == QEvent::Resize) {
            layoutScrim();
            if (scrim_) scrim_->raise();
            if (surface_ && surface_->isVisible()) surface_->raise();
            emit hostGeometryChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace fluent::overlay
