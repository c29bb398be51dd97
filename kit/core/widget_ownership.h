#pragma once

// What a kit container does with a caller's widget when it lets it go, and the
// record containers keep for every widget they adopt.
//
// This header carries the meta-object of namespace `fluent`: further
// namespace-level enums registered with Q_ENUM_NS belong here too.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace fluent {
Q_NAMESPACE

enum class WidgetOwnership {
    Borrowed = 0,    // never deleted; detached when let go
    Reparented = 1,  // given back to the parent it had when adopted (detached when that is gone)
    Owned = 2,       // deleted by the container, or dies with it as a child
};
Q_ENUM_NS(WidgetOwnership)

// One adopted widget. `identity` outlives the guarded pointer so that the
// container can still recognise the widget when its destroyed signal arrives.
struct AdoptedWidget {
    QPointer<QWidget> widget;
    const QObject* identity = nullptr;
    QPointer<QWidget> previousParent;
    WidgetOwnership ownership = WidgetOwnership::Owned;
    QMetaObject::Connection destroyedConnection;

    bool isAlive() const { return !widget.isNull(); }
};

// Records the widget and its current parent and connects its destroyed signal
// to `onDestroyed` (called with the widget's address, in `context`). Does not
// re-parent: the container does that where it wants the widget.
AdoptedWidget adoptWidget(QWidget* widget, WidgetOwnership ownership, QObject* context,
                          std::function<void(const QObject*)> onDestroyed);

// How an Owned widget leaves: with the container (stays a child) or now.
enum class OwnedRelease { KeepAsChild, Delete };

// Disconnects the destroyed handler and lets a living widget go by its
// ownership. Deletion is deferred, so a widget may be let go from its own signal.
// The record is cleared afterwards.
void releaseAdoptedWidget(AdoptedWidget& entry, OwnedRelease owned);

}  // namespace fluent
