/*
 * Keeps a native child window placed and clipped as its non-native ancestors move. The constructor
 * filters events of the widget and of each ancestor up to its window. Any move, resize or show
 * calls apply, and a parent change first rebuilds the watched ancestor list. apply moves the
 * native window to the widget's place in its nearest native parent and masks it to visibleRect.
 */
#include "app/updates/dialog/native_clip.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace tovask::updates {

NativeClip::NativeClip(QWidget* widget) : QObject(widget), m_widget(widget) {
    widget->installEventFilter(this);
    watchAncestors();
}

QRect NativeClip::visibleRect(const QWidget* widget) {
    QRect visible = widget->rect();
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        // Each ancestor's rectangle is mapped into the widget's coordinates and intersected in
        // turn, stopping at the top-level window.
        visible &= QRect(widget->mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
        if (ancestor->isWindow()) break;
    }
    return visible;
}

void NativeClip::watchAncestors() {
    // QPointer skips ancestors already destroyed, so a reparent after a deletion does not touch
    // freed widgets.
    for (const QPointer<QWidget>& ancestor : std::as_const(m_ancestors)) {
        if (ancestor) ancestor->removeEventFilter(this);
    }
    m_ancestors.clear();
    for (QWidget* ancestor = m_widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_ancestors.append(ancestor);
        if (ancestor->isWindow()) break;
    }
}

bool NativeClip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ParentChange:
            watchAncestors();
            apply();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            apply();
            break;
        case QEvent::WinIdChange:
            if (watched == m_widget) apply();
            break;
        default:
            break;
    }
    // Returns false so watched widgets still receive every event.
    return false;
}

void NativeClip::apply() {
    QWindow* window = m_widget->windowHandle();
    QWidget* nativeParent = m_widget->nativeParentWidget();
    // Does nothing until the widget has a native window and a native parent, and while it is
    // top-level or hidden. The next Show or WinIdChange tries again.
    if (!window || !nativeParent || m_widget->isWindow() || !m_widget->isVisible()) return;
    const QRect placed(m_widget->mapTo(nativeParent, QPoint(0, 0)), m_widget->size());
    // Geometry is set only when it changes, since setting it causes further events.
    if (window->geometry() != placed) window->setGeometry(placed);
    const QRect visible = visibleRect(m_widget);
    // A fully visible widget drops its mask instead of carrying one equal to its rectangle.
    if (visible == m_widget->rect()) {
        m_widget->clearMask();
    } else if (visible.isEmpty()) {
        // An empty region would mean "no mask": a pixel beside the window keeps nothing of it.
        m_widget->setMask(QRegion(-1, -1, 1, 1));
    } else {
        m_widget->setMask(visible);
    }
}

}  // namespace tovask::updates
