#pragma once

// Accessibles of the layout widgets: a divider is a separator, a card a
// grouping of what it holds.

namespace fluent::layout::detail {

// Installs the family's factory once per process; the widgets' constructors call it.
void installLayoutAccessibleFactory();

}  // namespace fluent::layout::detail
