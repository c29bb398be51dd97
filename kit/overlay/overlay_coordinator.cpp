/*
 * Binds an overlay surface and its optional scrim to a host widget. An event filter on the host
 * tracks its resizes and its destruction. The surface and scrim are reparented into the host as
 * plain child widgets. The scrim is sized to overlaySurfaceRect(host), and on each host resize the
 * scrim is raised first and the surface second. The host and scrim are held in QPointers, so their
 * deletion nulls them; a host Destroy event also clears both pointers and emits hostDestroyed.
 */
#include "kit/overlay/overlay_coordinator.h"

#include <QEvent>

#include "kit/core/widget_utils.h"

namespace fluent::overlay {

OverlayCoordinator::OverlayCoordinator(QWidget* surface, QObject* parent) : QObject(parent), m_surface(surface) {
    // Tags the surface with a dynamic property set to true; nothing in this class ever clears the
    // tag.
    if (surface) surface->setProperty(kOverlaySurfaceProperty, true);
}

OverlayCoordinator::~OverlayCoordinator() {
    // Removes the filter so the host never calls into a destroyed coordinator.
    if (m_host) m_host->removeEventFilter(this);
    // Deletes the scrim at once rather than deferring it, so no scrim outlives its coordinator.
    releaseScrim(true);
}

void OverlayCoordinator::adoptIntoHost(QWidget* widget) {
    // Reparents a widget that is not yet a direct child of the host, or that is a top-level
    // window; the Qt::Widget flag turns a window into a child. Qt hides a widget whose parent
    // changes, so callers must show it again.
    if (widget && m_host && (widget->parentWidget() != m_host || widget->isWindow()))
        widget->setParent(m_host, Qt::Widget);
}

void OverlayCoordinator::attachToHost(QWidget* host) {
    if (!host) return;
    // Attaching to the same host again skips reinstalling the filter.
    if (m_host != host) {
        if (m_host) m_host->removeEventFilter(this);
        m_host = host;
        host->installEventFilter(this);
    }
    adoptIntoHost(m_surface);
    adoptIntoHost(m_scrim);
    layoutScrim();
}

void OverlayCoordinator::detachHost() {
    if (m_host) m_host->removeEventFilter(this);
    m_host.clear();
}

OverlayScrim* OverlayCoordinator::ensureScrim(const QString& objectName) {
    if (!m_host) return nullptr;
    if (m_scrim) {
        adoptIntoHost(m_scrim);
    } else {
        m_scrim = new OverlayScrim(m_host, objectName);
        // Connected only when the scrim is created, so repeated ensureScrim calls never add
        // duplicate connections.
        connect(m_scrim, &OverlayScrim::pressed, this, &OverlayCoordinator::scrimPressed);
    }
    layoutScrim();
    return m_scrim;
}

void OverlayCoordinator::raise() {
    if (m_scrim) m_scrim->raise();
    if (m_surface && m_surface->isVisible()) m_surface->raise();
}

void OverlayCoordinator::releaseScrim(bool immediately) {
    if (!m_scrim) return;
    OverlayScrim* scrim = m_scrim;
    // Cleared before hiding, so scrim() already returns null during anything hide() triggers.
    m_scrim.clear();
    scrim->hide();
    if (immediately)
        delete scrim;
    else
        scrim->deleteLater();
}

void OverlayCoordinator::layoutScrim() {
    if (m_scrim && m_host) m_scrim->setGeometry(overlaySurfaceRect(m_host));
}

bool OverlayCoordinator::eventFilter(QObject* watched, QEvent* event) {
    if (watched && watched == m_host.data()) {
        if (event->type() == QEvent::Destroy) {
            // The scrim is the host's child and dies with it.
            m_scrim.clear();
            m_host.clear();
            emit hostDestroyed();
        } else if (event->type() == QEvent::Resize) {
            layoutScrim();
            // Same order as raise(): the surface must end up above the scrim.
            if (m_scrim) m_scrim->raise();
            if (m_surface && m_surface->isVisible()) m_surface->raise();
            emit hostGeometryChanged();
        }
    }
    // Returns the base result, so the host still receives every event.
    return QObject::eventFilter(watched, event);
}

}  // namespace fluent::overlay
