#pragma once

// What a container does with a content widget it lets go.

#include <QObject>

namespace fluent {
Q_NAMESPACE

enum class WidgetOwnership {
    Borrowed = 0,    // leaves hidden and parentless; its owner still holds it
    Reparented = 1,  // goes back, hidden, to the parent it had before
    Owned = 2,       // deleted with the container or when replaced
};
Q_ENUM_NS(WidgetOwnership)

}  // namespace fluent
