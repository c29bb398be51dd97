/*
 * Maps widgets through two kinds of indirect presentation. One is a presentation host: an ancestor
 * in the same window whose dynamic property holds an invertible QTransform. The other is
 * graphics-view embedding, where a window is shown through a QGraphicsProxyWidget and seen in a
 * view's viewport. presentationTransform composes both kinds level by level, up to the window that
 * is really on screen, and the rect, point, visibility and window helpers are built on it and on
 * presentationWindow. Every climb stops after kMaxPresentationLevels levels, so cyclic embedding
 * cannot loop forever.
 */
#include "kit/overlay/presentation.h"

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QVariant>
#include <QWidget>

namespace fluent::overlay {
namespace {

bool hostTransform(const QWidget* widget, QTransform* transform) {
    const QVariant value = widget->property(kPresentationTransformProperty);
    if (!value.isValid() || !value.canConvert<QTransform>()) return false;
    const QTransform t = value.value<QTransform>();
    // A singular transform is rejected because it would make the composed transform impossible to
    // invert in mapFromPresentationGlobal.
    if (!t.isInvertible()) return false;
    if (transform) *transform = t;
    return true;
}

QTransform translation(const QPoint& p) {
    return QTransform::fromTranslate(p.x(), p.y());
}

}  // namespace

QWidget* findPresentationHost(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (hostTransform(w, nullptr)) return const_cast<QWidget*>(w);
        // The nearest host wins, and the search never leaves the widget's own window.
        if (w->isWindow()) break;
    }
    return nullptr;
}

GraphicsPresentation graphicsPresentation(const QWidget* widget) {
    GraphicsPresentation result;
    if (!widget) return result;
    const QGraphicsProxyWidget* proxy = widget->window()->graphicsProxyWidget();
    if (!proxy || !proxy->scene()) return result;
    const QList<QGraphicsView*> views = proxy->scene()->views();
    if (views.isEmpty()) return result;
    QGraphicsView* chosen = views.first();
    for (QGraphicsView* view : views) {
        if (view->isVisible() && view->isActiveWindow()) {
            chosen = view;
            break;
        }
        // Prefers the first view that is visible and active. Otherwise it keeps the first visible
        // view, and failing that the first view. For example, with A hidden and B and C visible
        // but inactive, B is chosen.
        if (!chosen->isVisible() && view->isVisible()) chosen = view;
    }
    result.viewport = chosen->viewport();
    // Maps proxy coordinates into the chosen view's viewport coordinates.
    result.transform = proxy->deviceTransform(chosen->viewportTransform());
    result.visible = proxy->isVisible();
    return result;
}

QWidget* presentationWindow(const QWidget* widget) {
    const QWidget* w = widget;
    for (int level = 0; w && level < kMaxPresentationLevels; ++level) {
        const GraphicsPresentation gp = graphicsPresentation(w);
        // Returns the real window reached; null only when the climb runs out of levels.
        if (!gp.viewport) return w->window();
        w = gp.viewport;
    }
    return nullptr;
}

QTransform presentationTransform(const QWidget* widget) {
    QTransform t;
    const QWidget* w = widget;
    for (int level = 0; w && level < kMaxPresentationLevels; ++level) {
        const QWidget* win = w->window();
        QTransform hostT;
        if (const QWidget* host = findPresentationHost(w); host && hostTransform(host, &hostT))
            t = t * translation(w->mapTo(host, QPoint(0, 0))) * hostT * translation(host->mapTo(win, QPoint(0, 0)));
        else
            t = t * translation(w->mapTo(win, QPoint(0, 0)));
        const GraphicsPresentation gp = graphicsPresentation(w);
        if (!gp.viewport) break;
        // Carries window coordinates into the viewport, and the next level continues from there.
        t = t * gp.transform;
        w = gp.viewport;
    }
    return t;
}

QRect presentationRect(const QWidget* widget) {
    if (!widget) return {};
    // toAlignedRect covers the whole mapped area, even when the transform scales or rotates it.
    return presentationTransform(widget).mapRect(QRectF(QPointF(0, 0), QSizeF(widget->size()))).toAlignedRect();
}

QPoint mapToPresentation(const QWidget* widget, const QPoint& localPos) {
    if (!widget) return {};
    return presentationTransform(widget).map(QPointF(localPos)).toPoint();
}

QPoint mapToPresentationGlobal(const QWidget* widget, const QPoint& localPos) {
    const QWidget* window = presentationWindow(widget);
    return window ? window->mapToGlobal(mapToPresentation(widget, localPos)) : QPoint();
}

QPoint mapFromPresentationGlobal(const QWidget* widget, const QPoint& globalPos) {
    const QWidget* window = presentationWindow(widget);
    if (!window) return {};
    bool invertible = false;
    const QTransform inverse = presentationTransform(widget).inverted(&invertible);
    if (!invertible) return {};
    // Global position to window-local position, then through the inverse back into the widget's
    // own coordinates; with no window or no inverse the result is a default QPoint.
    return inverse.map(QPointF(window->mapFromGlobal(globalPos))).toPoint();
}

bool isIndirectlyPresented(const QWidget* widget) {
    return widget && (findPresentationHost(widget) || graphicsPresentation(widget).viewport);
}

bool isPresentedVisible(const QWidget* widget) {
    if (!widget) return false;
    QRect visible = presentationRect(widget);
    const QWidget* w = widget;
    for (int level = 0; level < kMaxPresentationLevels; ++level) {
        const QWidget* win = w->window();
        for (const QWidget* a = w; a; a = a->parentWidget()) {
            if (!a->isVisibleTo(win)) return false;
            // Each ancestor's presented rectangle clips the visible area, so a widget scrolled out
            // of its parent counts as not visible.
            visible &= presentationRect(a);
            if (visible.isEmpty()) return false;
            if (a == win) break;
        }
        const GraphicsPresentation gp = graphicsPresentation(w);
        // At the top level only the real window's own visibility decides the result.
        if (!gp.viewport) return win->isVisible();
        if (!gp.visible) return false;
        w = gp.viewport;
    }
    // Running out of levels counts as not visible.
    return false;
}

bool affectsPresentation(const QObject* watched, const QEvent* event, const QWidget* target) {
    if (!event || !target) return false;
    switch (event->type()) {
        case QEvent::Wheel:
            // Every wheel event counts, whatever object receives it.
            return true;
        case QEvent::DynamicPropertyChange:
            if (static_cast<const QDynamicPropertyChangeEvent*>(event)->propertyName() !=
                kPresentationTransformProperty)
                return false;
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::LayoutRequest:
            break;
        default:
            return false;
    }
    const auto* watchedWidget = qobject_cast<const QWidget*>(watched);
    if (!watchedWidget) return false;
    const QWidget* w = target;
    for (int level = 0; w && level < kMaxPresentationLevels; ++level) {
        // The watched widget matters when it is the target, or an ancestor of the target or of any
        // viewport the target is embedded through.
        if (watchedWidget == w || watchedWidget->isAncestorOf(w)) return true;
        w = graphicsPresentation(w).viewport;
    }
    return false;
}

void bypassGraphicsProxy(QWidget* widget) {
    if (!widget) return;
    QPointer<QWidget> guard(widget);
    if (!(widget->windowFlags() & Qt::BypassGraphicsProxyWidget)) widget->setWindowFlag(Qt::BypassGraphicsProxyWidget);
    // The guard covers the widget being deleted by something that changing its window flags
    // triggers.
    if (!guard) return;
    if (QGraphicsProxyWidget* proxy = widget->graphicsProxyWidget()) {
        // Detached first, because deleting a proxy also deletes the widget it embeds.
        proxy->setWidget(nullptr);
        delete proxy;
    }
}

QWidget* hostWindowFor(const QPointer<QWidget>& explicitHost, QWidget* fallback) {
    // An explicit host that is still alive wins; a deleted one makes the QPointer null, so the
    // fallback is used.
    if (explicitHost) return presentationWindow(explicitHost.data());
    return fallback ? presentationWindow(fallback) : nullptr;
}

QWidget* presentationWindowFor(QObject* object) {
    if (auto* widget = qobject_cast<QWidget*>(object)) return presentationWindow(widget);
    // For other objects the focus widget is used; with no focus widget the result is null.
    return presentationWindow(QApplication::focusWidget());
}

}  // namespace fluent::overlay
