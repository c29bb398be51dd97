/*
 * Reads the kit's dynamic properties off Qt objects and widgets so components can share a frame
 * radius, an overlay area, a theme override and a surface colour without knowing each other's
 * types, and pushes theme changes down a widget tree. The ancestor lookups stop at the first
 * widget whose property is set, so the nearest setting wins.
 */
#include "kit/core/widget_utils.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "kit/core/fluent_element.h"

namespace fluent {

double clientSideFrameRadius(const QObject* object) {
    if (!object) return 0.0;
    bool ok = false;
    const double value = object->property("fluentClientSideFrameRadius").toDouble(&ok);
    // Zero, negative and unparsable values all come back as 0, the no-radius case.
    return ok && value > 0 ? value : 0.0;
}

QRect overlaySurfaceRect(const QWidget* widget) {
    if (!widget) return {};
    const QRect whole = widget->rect();
    const QVariant value = widget->property("fluentOverlaySurfaceRect");
    if (!value.isValid() || !value.canConvert<QRect>()) return whole;
    const QRect clipped = value.toRect().intersected(whole);
    // A property that misses the widget, e.g. (500,0,10,10) on a 200×100 widget, gives an empty
    // intersection and falls back to the whole rect.
    return clipped.isEmpty() ? whole : clipped;
}

void refreshFluentChildren(QObject* root) {
    if (!root) return;
    const QList<QWidget*> children = root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The QPointer lets the loop skip a child that an earlier onThemeChanged deleted.
    for (const QPointer<QWidget> child : children) {
        if (!child) continue;
        if (auto* element = dynamic_cast<FluentElement*>(child.data())) element->onThemeChanged();
        refreshFluentChildren(child);
    }
}

bool inheritThemeOverride(QObject* target, const QWidget* from) {
    if (!target) return false;
    QVariant inherited;
    for (const QWidget* w = from; w; w = w->parentWidget()) {
        const QVariant value = w->property("fluentThemeOverride");
        if (value.isValid()) {
            inherited = value;
            break;
        }
    }
    const QVariant own = target->property("fluentThemeOverride");
    if (inherited.isValid()) {
        // An unchanged value returns false so callers can skip restyling.
        if (own == inherited) return false;
        target->setProperty("fluentThemeOverride", inherited);
        return true;
    }
    if (own.isValid()) {
        target->setProperty("fluentThemeOverride", QVariant());
        return true;
    }
    return false;
}

QColor surfaceColorBehind(const QWidget* widget, const QColor& fallback) {
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        const QVariant value = w->property("fluentSurfaceColor");
        if (!value.isValid()) continue;
        const QColor colour = value.value<QColor>();
        if (colour.isValid() && colour.alpha() > 0) return colour;
    }
    return fallback;
}

}  // namespace fluent
