#pragma once

// Selection mode shared by the kit's item views.

#include <QObject>

namespace fluent::collections {
Q_NAMESPACE

enum class SelectionMode { None = 0, Single = 1, Multiple = 2, Extended = 3 };
Q_ENUM_NS(SelectionMode)

}  // namespace fluent::collections
