/*
 * Records adopted widgets and lets them go by ownership. adoptWidget captures the widget, its
 * parent and a destroyed-signal connection. releaseAdoptedWidget disconnects that signal, then
 * deletes, restores or detaches a living widget and resets the record.
 */
#include "kit/core/widget_ownership.h"

namespace fluent {

AdoptedWidget adoptWidget(QWidget* widget, WidgetOwnership ownership, QObject* context,
                          std::function<void(const QObject*)> onDestroyed) {
    AdoptedWidget entry;
    if (!widget) return entry;
    entry.widget = widget;
    entry.identity = widget;
    entry.previousParent = widget->parentWidget();
    entry.ownership = ownership;
    const QObject* identity = widget;
    entry.destroyedConnection =
        QObject::connect(widget, &QObject::destroyed, context, [onDestroyed = std::move(onDestroyed), identity] {
            if (onDestroyed) onDestroyed(identity);
        });
    return entry;
}

void releaseAdoptedWidget(AdoptedWidget& entry, OwnedRelease owned) {
    // Disconnecting first means a later deleteLater does not report the widget back to the
    // container.
    QObject::disconnect(entry.destroyedConnection);
    if (QWidget* widget = entry.widget.data()) {
        switch (entry.ownership) {
            case WidgetOwnership::Owned:
                if (owned == OwnedRelease::Delete) widget->deleteLater();
                break;
            case WidgetOwnership::Reparented:
                widget->setParent(entry.previousParent.data());
                break;
            case WidgetOwnership::Borrowed:
            default:
                widget->setParent(nullptr);
                break;
        }
    }
    entry = AdoptedWidget{};
}

}  // namespace fluent
